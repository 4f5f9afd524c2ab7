#pragma once

// Click widgets hosted in a test window and driven by injected mouse and keys, with a log of
// what reaches their parameter.

#include "ControlsTestSupport.h"
#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Image.h"

#include "Platform/Win32/User32Input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ClickTest {

using namespace GUITest;

// "capture", "release" and "=value" (value with up to 3 decimals), in the order they happen.
class CParamLog
{
public:
  explicit CParamLog(Zentu::DataModel::Objects::CCaptureParam& param) : m_param(param)
  {
    m_param.GetCaptureEvents().AddListener(m_capture);
    m_param.GetReleaseEvents().AddListener(m_release);
    m_param.GetValueChangedEvents().AddListener(m_value);
  }
  ~CParamLog()
  {
    m_param.GetCaptureEvents().RemoveListener(&m_capture);
    m_param.GetReleaseEvents().RemoveListener(&m_release);
    m_param.GetValueChangedEvents().RemoveListener(&m_value);
  }
  CParamLog(CParamLog const&) = delete;
  CParamLog& operator=(CParamLog const&) = delete;

  // The entries so far; the log starts again.
  std::vector<std::string> Take()
  {
    std::vector<std::string> entries;
    entries.swap(m_entries);
    return entries;
  }

private:
  void OnCapture() { m_entries.push_back("capture"); }
  void OnRelease() { m_entries.push_back("release"); }
  void OnValue()
  {
    char text[32];
    std::snprintf(text, sizeof text, "=%g", static_cast<double>(m_param.GetValue()));
    m_entries.push_back(text);
  }

  Zentu::DataModel::Objects::CCaptureParam& m_param;
  std::vector<std::string> m_entries;
  Zentu::Core::TCommand<CParamLog> m_capture{this, &CParamLog::OnCapture};
  Zentu::Core::TCommand<CParamLog> m_release{this, &CParamLog::OnRelease};
  Zentu::Core::TCommand<CParamLog> m_value{this, &CParamLog::OnValue};
};

using Log = std::vector<std::string>;

// A strip of frames of size x size, stacked from the top, one colour (0xRRGGBB) each.
inline std::unique_ptr<Graphics::ISharedImage> Strip(int size, std::vector<uint32_t> const& colors)
{
  int const frames = static_cast<int>(colors.size());
  Graphics::CDIBBitmap bitmap(32, Core::C2DPoint(size, size * frames));
  {
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    for (int i = 0; i < frames; ++i)
    {
      uint32_t const c = colors[static_cast<std::size_t>(i)];
      surface->SetBackgroundColor(
          Graphics::CRGBColor(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)));
      surface->FillRectangle(Core::C2DRectangle(0, i * size, size, (i + 1) * size));
    }
  }
  return std::unique_ptr<Graphics::ISharedImage>(dynamic_cast<Graphics::ISharedImage*>(bitmap.CreateImage()));
}

// One widget at (kX, kY) in a 60 x 60 black root, hosted at screen (100, 100).
class CHostedWidget
{
public:
  static constexpr int kHostX = 100;
  static constexpr int kHostY = 100;
  static constexpr int kX = 10;
  static constexpr int kY = 10;

  // Takes the widget; it must have its size.
  explicit CHostedWidget(GUI::ILightWidget* widget)
  {
    Win32StandIn::ResetInput();
    widget->SetPosition(Core::C2DPoint(kX, kY));
    m_root->AddChild(widget, true);
    m_adapter.SetSize(Core::C2DPoint(60, 60));
    EXPECT_TRUE(m_adapter.Create(m_host.Widget()));
    Pump();
  }
  ~CHostedWidget() { Win32StandIn::ResetInput(); }
  CHostedWidget(CHostedWidget const&) = delete;
  CHostedWidget& operator=(CHostedWidget const&) = delete;

  HWND Window() const { return m_host.Handle(); }
  // Pixel of the host window at a point of the widget.
  uint32_t PixelAt(int x, int y) const { return Win32StandIn::CaptureWindow(m_host.Handle()).At(kX + x, kY + y); }

  // Positions relative to the widget's corner.
  static void MoveTo(int x, int y)
  {
    Win32StandIn::InjectMouseMove(kHostX + kX + x, kHostY + kY + y);
    Pump();
  }
  static void Left(bool down) { Button(Win32StandIn::EMouseButton::left, down); }
  static void Right(bool down) { Button(Win32StandIn::EMouseButton::right, down); }
  static void Click()
  {
    Left(true);
    Left(false);
  }
  static void KeyState(int key, bool down)
  {
    Win32StandIn::InjectKey(key, down);
    Pump();
  }
  static void Key(int key)
  {
    KeyState(key, true);
    KeyState(key, false);
  }

private:
  static void Button(Win32StandIn::EMouseButton button, bool down)
  {
    Win32StandIn::InjectMouseButton(button, down);
    Pump();
  }

  CHostWindow m_host;
  CColorLight* m_root = new CColorLight(Graphics::CRGBColor(0, 0, 0), 60, 60);
  CLightWidgetAdapter m_adapter{m_root, true};
};

} // namespace ClickTest
