/*
 * Scrolls one content window under two standard scroll bars, with the bars themselves holding the
 * scroll position. The content's size event leads to UpdateScrollBars and WM_SIZE to SetRanges, so
 * the range follows the content and the page follows the client area. Wheel, keys and bar messages
 * each work out a wanted position and hand it to ScrollTo. ScrollTo lets the bar clamp it, reads
 * it back and moves the window's contents by the real difference.
 */
#include "Zentu/GUI/ScrollablePane.h"

#include "Zentu/GUI/Win32Utilities.h"

#include <algorithm>

namespace Zentu {
namespace GUI {
namespace Widgets {

// Targets

CScrollablePane::CPaneMouseTarget::CPaneMouseTarget(CScrollablePane& pane) : m_pane(pane) {}

// ScrollVertical counts downwards, so the sign is turned: a delta of 1 scrolls one line up.
void CScrollablePane::CPaneMouseTarget::MouseWheel(IMouseWheelEvent const& event)
{
  if (m_pane.HasVerticalScrollBar())
    m_pane.ScrollVertical(-event.GetDelta());
  else
    CMouseTarget::MouseWheel(event);
}

void CScrollablePane::CPaneKeyboardTarget::KeyDown(IKeyEvent const& event)
{
  // Windows may merge the repeats of a held key into one message: a count of 3 scrolls three
  // lines. The page keys ignore the count.
  int const count = std::max(1, event.GetRepeatCount());
  switch (event.GetKey())
  {
  case IKeyEvent::eUp:
    m_pane.ScrollVertical(-count);
    break;
  case IKeyEvent::eDown:
    m_pane.ScrollVertical(count);
    break;
  case IKeyEvent::eLeft:
    m_pane.ScrollHorizontal(-count);
    break;
  case IKeyEvent::eRight:
    m_pane.ScrollHorizontal(count);
    break;
  case IKeyEvent::ePageUp:
    m_pane.ScrollPage(false);
    break;
  case IKeyEvent::ePageDown:
    m_pane.ScrollPage(true);
    break;
  default:
    Next().KeyDown(event);
    break;
  }
}

// KeyDown does not look at the bars itself; the answer for the scrolling keys is given here, by
// whether their bar shows.
bool CScrollablePane::CPaneKeyboardTarget::HandlesKey(IKeyEvent const& event)
{
  switch (event.GetKey())
  {
  case IKeyEvent::eLeft:
  case IKeyEvent::eRight:
    return m_pane.HasHorizontalScrollBar();
  case IKeyEvent::eUp:
  case IKeyEvent::eDown:
  case IKeyEvent::ePageUp:
  case IKeyEvent::ePageDown:
    return m_pane.HasVerticalScrollBar();
  default:
    return Next().HandlesKey(event);
  }
}

// CScrollablePane

CScrollablePane::CScrollablePane()
  : m_mouseTarget(*this),
    m_keyboardTarget(*this),
    m_background(Graphics::CRGBColor::FromGDIColor(GetSysColor(COLOR_WINDOW))),
    m_relayoutCommand(this, &CScrollablePane::UpdateScrollBars)
{
  // The qualified call matters: the pane's own GetMouseTarget returns m_mouseTarget, which would
  // become its own inner target.
  m_mouseTarget.SetInnerTarget(&CWidget::GetMouseTarget());
}

CScrollablePane::~CScrollablePane()
{
  // The content outlives the pane, so its size event must let go of m_relayoutCommand before that
  // member is destroyed.
  SetContent(nullptr);
}

void CScrollablePane::SetContent(IWidget* content)
{
  if (m_content.Get() != nullptr)
    m_content->GetSizeEvent().RemoveListener(&m_relayoutCommand);
  m_content.Set(content, false);
  if (content == nullptr)
    return;
  content->GetSizeEvent().AddListener(m_relayoutCommand);
  content->SetParentWidget(*this);
  content->SetPosition(Core::C2DPoint());
  // The listener hears later size changes; the present size is taken here.
  UpdateScrollBars();
}

bool CScrollablePane::HasVerticalScrollBar() const
{
  // The system sets and clears this style as SetScrollInfo finds the bar needed or not, so the
  // style is the current state.
  return m_handle != nullptr && HasWin32Style(m_handle, WS_VSCROLL);
}

bool CScrollablePane::HasHorizontalScrollBar() const
{
  return m_handle != nullptr && HasWin32Style(m_handle, WS_HSCROLL);
}

void CScrollablePane::ShowVerticalScrollBar()
{
  if (m_handle != nullptr)
    SetWin32Style(m_handle, WS_VSCROLL, true);
}

void CScrollablePane::ShowHorizontalScrollBar()
{
  if (m_handle != nullptr)
    SetWin32Style(m_handle, WS_HSCROLL, true);
}

void CScrollablePane::SetLineSteps(int horizontal, int vertical)
{
  m_horizontalStep = std::max(1, horizontal);
  m_verticalStep = std::max(1, vertical);
}

bool CScrollablePane::CreateNativeWindow(IWidget& parent)
{
  return CreateChildWindow(parent.GetHandle(), /*clipChildren*/ true, /*doubleClicks*/ false, 0);
}

SCROLLINFO CScrollablePane::BarInfo(int bar) const
{
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(m_handle, bar, &info);
  return info;
}

void CScrollablePane::SetRanges(UINT verticalPage, UINT horizontalPage)
{
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // The position is not in the mask, so a new range or page does not reset it to 0.
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = m_contentHeight;
  info.nPage = verticalPage;
  SetScrollInfo(m_handle, SB_VERT, &info, TRUE);
  info.nMax = m_contentWidth;
  info.nPage = horizontalPage;
  SetScrollInfo(m_handle, SB_HORZ, &info, TRUE);
}

void CScrollablePane::UpdateScrollBars()
{
  Core::C2DPoint const size = m_content.Get() != nullptr ? m_content->GetSize() : Core::C2DPoint();
  if (size.x == m_contentWidth && size.y == m_contentHeight)
    return;
  // Kept even without a window, so that the first WM_SIZE can set the ranges from them.
  m_contentWidth = size.x;
  m_contentHeight = size.y;
  if (m_handle == nullptr)
    return;
  Core::C2DPoint const client = GetClientSize();
  // A negative size cast to UINT would become a huge page, hence the floor of 0.
  SetRanges(static_cast<UINT>(std::max(0, client.y)), static_cast<UINT>(std::max(0, client.x)));
}

void CScrollablePane::ScrollTo(int bar, int position)
{
  if (m_handle == nullptr)
    return;
  int const old = BarInfo(bar).nPos;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(m_handle, bar, &info, TRUE);
  int const now = BarInfo(bar).nPos; // clamped by the bar
  if (now == old)
    return;
  // With null rectangles the whole client area moves, child windows included. From 10 to 40 the
  // offset is 10 - 40 = -30, so the content goes up 30 pixels.
  if (bar == SB_VERT)
    ScrollWindow(m_handle, 0, old - now, nullptr, nullptr);
  else
    ScrollWindow(m_handle, old - now, 0, nullptr, nullptr);
  // Paints the uncovered strip now, so that it keeps up while the thumb is dragged.
  UpdateWindow(m_handle);
}

void CScrollablePane::ScrollVertical(int lines)
{
  if (lines != 0 && m_handle != nullptr)
    ScrollTo(SB_VERT, BarInfo(SB_VERT).nPos + lines * m_verticalStep);
}

void CScrollablePane::ScrollHorizontal(int lines)
{
  if (lines != 0 && m_handle != nullptr)
    ScrollTo(SB_HORZ, BarInfo(SB_HORZ).nPos + lines * m_horizontalStep);
}

void CScrollablePane::ScrollPage(bool down)
{
  if (m_handle == nullptr)
    return;
  SCROLLINFO const info = BarInfo(SB_VERT);
  int const page = static_cast<int>(info.nPage);
  ScrollTo(SB_VERT, info.nPos + (down ? page : -page));
}

void CScrollablePane::Scroll(int bar, WORD code)
{
  SCROLLINFO const info = BarInfo(bar);
  int const step = bar == SB_VERT ? m_verticalStep : m_horizontalStep;
  int const page = static_cast<int>(info.nPage);
  int position = info.nPos;
  switch (code)
  {
  case SB_LINEUP:
    position -= step;
    break;
  case SB_LINEDOWN:
    position += step;
    break;
  case SB_PAGEUP:
    position -= page;
    break;
  case SB_PAGEDOWN:
    position += page;
    break;
  case SB_THUMBTRACK:
    // Read from the bar because the message itself carries just 16 bits of the position.
    position = info.nTrackPos;
    break;
  // SB_TOP and SB_BOTTOM have the same values as SB_LEFT and SB_RIGHT; the horizontal bar stays
  // where it is for them.
  case SB_TOP:
    if (bar == SB_VERT)
      position = info.nMin;
    break;
  case SB_BOTTOM:
    if (bar == SB_VERT)
      position = info.nMax;
    break;
  // Other codes, such as SB_ENDSCROLL, keep the position, and ScrollTo then finds no change.
  default:
    break;
  }
  ScrollTo(bar, position);
}

void CScrollablePane::DispatchNativeEvent(INativeEvent& event)
{
  switch (event.GetMessage())
  {
  case WM_SIZE:
    CWidget::DispatchNativeEvent(event);
    // The high word is the client height, which is the vertical page; the low word is the width.
    SetRanges(HIWORD(static_cast<ULONG_PTR>(event.GetLParam())), LOWORD(static_cast<ULONG_PTR>(event.GetLParam())));
    event.SetResult(0);
    return;
  case WM_VSCROLL:
    Scroll(SB_VERT, LOWORD(event.GetWParam()));
    event.SetResult(0);
    return;
  case WM_HSCROLL:
    Scroll(SB_HORZ, LOWORD(event.GetWParam()));
    event.SetResult(0);
    return;
  default:
    CWidget::DispatchNativeEvent(event);
    return;
  }
}

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
