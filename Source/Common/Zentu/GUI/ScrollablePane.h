#pragma once
// A framework child window with scroll bars over one content widget: the bars follow the
// content's size and the pane's client size; scrolling moves the content (a child window) by
// lines, pages, the thumb, the arrow and page keys, and the mouse wheel.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/Widget.h"
#include "Zentu/Graphics/SimpleGraphics.h"

namespace Zentu {
namespace GUI {
namespace Widgets {

// GUI thread only. The content is not owned and must outlive its place in the pane.
class CScrollablePane : public CWidget
{
public:
  CScrollablePane();
  ~CScrollablePane() override;

  // Null removes the content. The pane becomes the content's parent, the content goes to (0, 0).
  void SetContent(IWidget* content);
  IWidget* GetContent() const { return m_content.Get(); }
  void ScrollVertical(int lines);
  void ScrollHorizontal(int lines);
  // One page (the vertical bar's page).
  void ScrollPage(bool down);
  bool HasVerticalScrollBar() const;
  bool HasHorizontalScrollBar() const;
  void ShowVerticalScrollBar();
  void ShowHorizontalScrollBar();
  // Pixels per line (at least 1).
  void SetLineSteps(int horizontal, int vertical);

  bool CreateNativeWindow(IWidget& parent) override;
  Graphics::I2DGraphics* GetGraphics() override { return &m_background; }
  IMouseTarget& GetMouseTarget() override { return m_mouseTarget; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keyboardTarget; }
  void DispatchNativeEvent(INativeEvent& event) override;

private:
  // The wheel scrolls while the vertical bar shows; other events go on to the widget's own.
  class CPaneMouseTarget : public CMouseTarget
  {
  public:
    explicit CPaneMouseTarget(CScrollablePane& pane);
    void MouseWheel(IMouseWheelEvent const& event) override;

  private:
    CScrollablePane& m_pane;
  };

  // Arrow and page keys scroll along the bars that show; other keys go on.
  class CPaneKeyboardTarget : public virtual IKeyboardTarget
  {
  public:
    explicit CPaneKeyboardTarget(CScrollablePane& pane) : m_pane(pane) {}
    void KeyDown(IKeyEvent const& event) override;
    void KeyUp(IKeyEvent const& event) override { Next().KeyUp(event); }
    void HotKey(IHotKeyEvent const& event) override { Next().HotKey(event); }
    bool HandlesKey(IKeyEvent const& event) override;
    void FocusGained(IEvent const& event) override { Next().FocusGained(event); }
    void FocusLost(IEvent const& event) override { Next().FocusLost(event); }

  private:
    IKeyboardTarget& Next() { return m_pane.CWidget::GetKeyboardTarget(); }
    CScrollablePane& m_pane;
  };

  void UpdateScrollBars();
  void SetRanges(UINT verticalPage, UINT horizontalPage);
  // Moves the bar to position (clamped by the bar) and scrolls the window by the change.
  void ScrollTo(int bar, int position);
  void Scroll(int bar, WORD code);
  SCROLLINFO BarInfo(int bar) const;

  CPaneMouseTarget m_mouseTarget;
  CPaneKeyboardTarget m_keyboardTarget;
  Graphics::CColorDrawer m_background;
  int m_contentWidth = 0;
  int m_contentHeight = 0;
  int m_horizontalStep = 1;
  int m_verticalStep = 1;
  Core::TOwnership<IWidget> m_content;
  Core::TCommand<CScrollablePane> m_relayoutCommand;
};

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
