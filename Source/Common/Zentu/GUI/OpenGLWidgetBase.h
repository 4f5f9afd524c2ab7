#pragma once
// A native widget drawn with OpenGL: it owns its window's pixel format and rendering context,
// makes the context current only around each GL sequence (size, paint, and whatever a subclass
// computes), and asks the subclass to set up the viewport and to render.

#include "Zentu/GUI/Widget.h"

#include "Platform/Win32/Wgl.h"

#include <string>

namespace Zentu {
namespace GUI {
namespace OpenGL {

class COpenGLWidgetBase : public CWidget
{
public:
  COpenGLWidgetBase();
  ~COpenGLWidgetBase() override;

  bool CreateNativeWindow(IWidget& parent) override;
  void DispatchNativeEvent(INativeEvent& event) override;

  // Read once when the context exists; empty before.
  char const* GetVendor() const { return TextOrEmpty(m_vendor); }
  char const* GetRenderer() const { return TextOrEmpty(m_renderer); }
  char const* GetVersion() const { return TextOrEmpty(m_version); }
  int GetPixelFormatIndex() const { return m_pixelFormat; }
  HGLRC GetRenderingContext() const { return m_context; }

  virtual void SetupViewport() = 0;
  virtual void Render() = 0;

protected:
  // Makes the context current on the window's DC; EndGL releases both. False (and nothing
  // held) when there is no window or context.
  bool BeginGL();
  void EndGL();

private:
  static char const* TextOrEmpty(std::string const& text) { return text.size() < 1 ? "" : text.c_str(); }
  bool CreateWithPixelFormat(IWidget& parent);
  void ReadRendererStrings();
  bool TryMultisampleFormat();
  void OnCreate(INativeEvent& event);
  void OnPaint();

  HGLRC m_context = nullptr;
  HDC m_dc = nullptr;
  int m_pixelFormat = -1;
  PIXELFORMATDESCRIPTOR m_descriptor{};
  std::string m_vendor;
  std::string m_renderer;
  std::string m_version;
};

} // namespace OpenGL
} // namespace GUI
} // namespace Zentu
