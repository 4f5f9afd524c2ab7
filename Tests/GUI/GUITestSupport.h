#pragma once
// A host window, a widget that paints one colour and logs its input, and a message pump for
// the GUI tests.

#include "Zentu/GUI/Widget.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/Graphics/SimpleGraphics.h"

#include "Platform/Win32/User32.h"

#include <string>
#include <vector>

namespace GUITest {

using namespace Zentu;
using namespace Zentu::GUI;

void Pump();

// A visible top-level window at (100, 100) of 200 x 150 with a white background; destroyed
// with the object.
class CHostWindow
{
public:
  CHostWindow();
  ~CHostWindow();
  HWND Handle() const { return m_window; }
  IWidget& Widget() const { return *WidgetFromHandle(m_window); }

private:
  HWND m_window;
};

// Logs every mouse and keyboard call as a word ("LeftDown", "KeyDown:13", ...).
class CRecordingTarget : public CMouseTarget, public virtual IKeyboardTarget
{
public:
  void LeftDown(IMouseEvent const& e) override { Add("LeftDown", e); }
  void LeftUp(IMouseEvent const& e) override { Add("LeftUp", e); }
  void LeftClick(IMouseEvent const& e) override { Add("LeftClick", e); }
  void LeftDoubleClick(IMouseEvent const& e) override { Add("LeftDoubleClick", e); }
  void RightDown(IMouseEvent const& e) override { Add("RightDown", e); }
  void RightUp(IMouseEvent const& e) override { Add("RightUp", e); }
  void RightClick(IMouseEvent const& e) override { Add("RightClick", e); }
  void MouseEnter(IMouseEvent const& e) override { Add("MouseEnter", e); }
  void MouseHover(IMouseEvent const& e) override { Add("MouseHover", e); }
  void MouseLeave(IMouseEvent const&) override { log.push_back("MouseLeave"); }
  void MouseWheel(IMouseWheelEvent const& e) override { log.push_back("MouseWheel:" + std::to_string(e.GetDelta())); }

  void KeyDown(IKeyEvent const& e) override { log.push_back("KeyDown:" + std::to_string(int(e.GetKey()))); }
  void KeyUp(IKeyEvent const& e) override { log.push_back("KeyUp:" + std::to_string(int(e.GetKey()))); }
  void HotKey(IHotKeyEvent const&) override {}
  bool HandlesKey(IKeyEvent const& e) override { return e.GetKey() != IKeyEvent::eTab; }
  void FocusGained(IEvent const&) override { log.push_back("FocusGained"); }
  void FocusLost(IEvent const&) override { log.push_back("FocusLost"); }

  std::vector<std::string> Take()
  {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }

  std::vector<std::string> log;
  Core::C2DPoint lastPosition;

private:
  void Add(char const* word, IMouseEvent const& e)
  {
    log.push_back(word);
    lastPosition = e.GetPosition();
  }
};

// A child window of one colour; with a recording target its input is logged.
class CColorWidget : public CWidget
{
public:
  explicit CColorWidget(Graphics::CRGBColor const& color, bool doubleClicks = false);

  bool CreateNativeWindow(IWidget& parent) override { return CreateChildWindow(parent, m_doubleClicks, 0); }
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  IMouseTarget& GetMouseTarget() override
  {
    return m_recording ? static_cast<IMouseTarget&>(m_target) : CWidget::GetMouseTarget();
  }
  IKeyboardTarget& GetKeyboardTarget() override
  {
    return m_recording ? static_cast<IKeyboardTarget&>(m_target) : CWidget::GetKeyboardTarget();
  }

  void Record() { m_recording = true; }
  Graphics::CColorDrawer& Graphics() { return m_graphics; }
  CRecordingTarget& Target() { return m_target; }
  int Paints() const { return m_paints; }

  void DispatchNativeEvent(INativeEvent& event) override
  {
    if (event.GetMessage() == WM_PAINT)
      ++m_paints;
    CWidget::DispatchNativeEvent(event);
  }

private:
  bool m_doubleClicks;
  bool m_recording = false;
  int m_paints = 0;
  Graphics::CColorDrawer m_graphics;
  CRecordingTarget m_target;
};

// Places and creates the widget in the parent.
void CreateIn(CWidget& widget, IWidget& parent, int x, int y, int width, int height);

// 0x00RRGGBB of a client pixel of the top-level window.
uint32_t PixelAt(HWND topLevel, int x, int y);

} // namespace GUITest
