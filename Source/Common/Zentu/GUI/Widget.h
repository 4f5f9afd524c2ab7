#pragma once
// The creatable native widget: its window class and creation, the dispatch of messages to its
// event targets, hit testing, and painting (offscreen modes, transparent children, the
// graphics drawn on WM_ERASEBKGND and WM_PRINTCLIENT).

#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/WidgetBase.h"

#include <memory>

namespace Zentu {
namespace Graphics {
class CDIBBitmap;
class CDDBOffscreen;
class IDrawSurface;
class ISimple2DRegion;
} // namespace Graphics
namespace GUI {

class CWidget : public CWidgetBase, public virtual ICreatableWidget
{
public:
  CWidget();
  ~CWidget() override;

  // IChildCreate
  bool Create(IWindow& owner) override { return CreateInWindow(owner); }
  bool Create(IWidget& parent) override { return CreateNativeWindow(parent); }
  bool Create(ILightWidget& parent) override { return CreateInLightWidget(parent); }

  virtual bool CreateInLightWidget(ILightWidget& parent);
  virtual bool CreateInWindow(IWindow& owner);
  // Each concrete widget creates its window here.
  virtual bool CreateNativeWindow(IWidget& parent) = 0;
  virtual Graphics::I2DGraphics* GetGraphics() { return nullptr; }
  virtual IWidgetEventsTarget& GetWidgetEventsTarget() { return m_eventsHandler; }
  virtual IMouseTarget& GetMouseTarget() { return m_nativeMouseTarget; }
  virtual IKeyboardTarget& GetKeyboardTarget() { return m_nativeKeyboardTarget; }
  virtual bool ClientHitTest(Core::C2DPoint const& point);

  void DispatchNativeEvent(INativeEvent& event) override;

  bool IsTransparent() const override;
  void SetSize(Core::C2DPoint const& size) override;
  void InvalidateRect(Core::C2DRectangle const& rectangle, bool includeOpaqueChildren) override;
  void SetEraseBackground(bool erase) override { m_eraseBackground = erase; }
  void SetOffscreenMode(int mode) override;
  int GetOffscreenMode() const { return m_offscreenMode; }

  // A child window of the framework's own class (CS_DBLCLKS with doubleClicks).
  bool CreateChildWindow(HWND parent, bool clipChildren, bool doubleClicks, UINT classStyle);
  bool CreateChildWindow(IWidget& parent, bool doubleClicks, UINT classStyle);
  // A window of a system control class, bound to the widget.
  bool CreateNativeControl(DWORD exStyle, char const* className, char const* windowText, DWORD style, IWidget* parent);

  static LRESULT CALLBACK CreationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Painting steps, shared with the windows of the toolkit.
  static void PaintTree(IWidget& widget, Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const& region);
  static void PaintWithChildren(IWidget& widget, Graphics::IDrawSurface& surface,
                                Graphics::ISimple2DRegion const& region);
  static void ApplyClipRegion(HRGN region, Graphics::IDrawSurface& surface);

private:
  void DispatchMouse(INativeEvent& event);
  void PressButton(bool& flag, IMouseEvent const& event, void (IMouseTarget::*handler)(IMouseEvent const&));
  void ReleaseButton(bool& flag, IMouseEvent const& event, void (IMouseTarget::*up)(IMouseEvent const&),
                     void (IMouseTarget::*click)(IMouseEvent const&));
  void AfterPlacement(INativeEvent& event);
  void Paint(INativeEvent& event);
  void PaintOffscreen(Graphics::IDrawSurface& windowSurface, HRGN update);
  void EraseBackground(INativeEvent& event);
  void PrintClient(INativeEvent& event);
  void EnsureOffscreen(Core::C2DPoint const& clientSize);
  void DeleteInvalidRegion();
  bool OwnMouseTarget() { return &GetMouseTarget() == &m_nativeMouseTarget; }

  int m_offscreenMode = 0;
  std::unique_ptr<Graphics::CDIBBitmap> m_offscreenDib;
  std::unique_ptr<Graphics::CDDBOffscreen> m_offscreenDevice;
  HRGN m_invalidRegion = nullptr;
  CNativeWidgetEventsHandler m_eventsHandler;
  CNativeMouseTarget m_nativeMouseTarget;
  CNativeKeyboardTarget m_nativeKeyboardTarget;
  Core::C2DRectangle m_previous;
  bool m_eraseBackground = false;
  bool m_rightDown = false;
  bool m_leftDown = false;
  bool m_middleDown = false;
};

} // namespace GUI
} // namespace Zentu
