// "Button": push buttons and check boxes.
#include "Platform/Win32/SystemControls.h"

#include <algorithm>
#include <string>

namespace Win32StandIn {

namespace {

constexpr int kCheckBoxSize = 13;

// State of one button window, deleted at WM_NCDESTROY. pushed lasts from a press to its release or
// to the loss of focus. BM_SETCHECK changes checked whatever the button's type, but a click
// toggles it only for BS_AUTOCHECKBOX.
struct CButtonState
{
  bool checked = false;
  bool pushed = false;
  bool focused = false;
  HFONT font = nullptr;
};

DWORD Style(HWND window)
{
  return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

bool IsCheckBox(HWND window)
{
  DWORD const type = Style(window) & BS_TYPEMASK;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

// Repaints only on a real change, so the repeated WM_KEYDOWN of a held space bar costs nothing.
void Push(HWND window, CButtonState& state, bool pushed)
{
  if (state.pushed == pushed)
    return;
  state.pushed = pushed;
  InvalidateRect(window, nullptr, TRUE);
}

// A completed click: an automatic check box toggles, then the parent hears BN_CLICKED.
void Clicked(HWND window, CButtonState& state)
{
  // The toggle comes before the notification, so a parent that asks BM_GETCHECK in its handler
  // gets the new state. A plain BS_CHECKBOX is left for the parent to set.
  if ((Style(window) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
  {
    state.checked = !state.checked;
    InvalidateRect(window, nullptr, TRUE);
  }
  // Kept last, and callers do not use state afterwards: the parent's handler may destroy the
  // window, which deletes it.
  NotifyParent(window, BN_CLICKED);
}

// The check box's square, and its tick when checked. Disabled, the square takes the face colour
// and the frame and tick turn grey, like the caption.
void DrawCheckSquare(HDC dc, int top, bool checked, bool enabled)
{
  int const box = kCheckBoxSize;
  RECT const square{0, top, box, top + box};
  FillRect(dc, &square, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  FrameControl(dc, square, enabled ? COLOR_BTNSHADOW : COLOR_GRAYTEXT);
  if (!checked)
    return;
  // A tick three pixels thick: down from the left to its foot, then up to the right.
  HBRUSH const ink = GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  int const foot = 5;
  for (int column = 0; column < 7; ++column)
  {
    // Columns 0 to 6 give drops 0, 1, 2, 1, 0, -1, -2, so the strokes start 5, 6, 7, 6, 5, 4 and 3
    // pixels below the square's top.
    int const drop = column <= 2 ? column : 2 - (column - 2);
    RECT const stroke{3 + column, top + foot + drop, 4 + column, top + foot + drop + 3};
    FillRect(dc, &stroke, ink);
  }
}

void Draw(HWND window, CButtonState const& state, HDC dc)
{
  RECT const client = ClientRect(window);
  DWORD const style = Style(window);
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  SelectControlFont(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor((style & WS_DISABLED) != 0 ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  bool const pushLike = (style & BS_PUSHLIKE) != 0;
  // A push-like check box skips this branch and is drawn as a button that stays down while
  // checked.
  if (IsCheckBox(window) && !pushLike)
  {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    int const box = kCheckBoxSize;
    // Centres the square vertically: a client height of 21 gives top 4.
    int const top = (client.bottom - box) / 2;
    DrawCheckSquare(dc, top, state.checked, (style & WS_DISABLED) == 0);
    DrawMnemonicText(dc, text, RECT{box + 4, client.top, client.right, client.bottom},
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // A box without a caption frames its square instead.
    if (state.focused && text[0] == '\0')
      DrawFocusFrame(dc, RECT{1, top + 1, box - 1, top + box - 1});
    else if (state.focused)
    {
      // Measured without the mnemonic marker, which takes no width in the drawn caption.
      std::string const shown = StripMnemonic(text).text;
      SIZE extent{};
      GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
      int const textTop = (client.bottom - extent.cy) / 2;
      // The frame leaves 2 pixels on either side of the text: a 30-pixel caption spans 17 to 47
      // and its frame 15 to 49, cut to the client area.
      DrawFocusFrame(dc, RECT{box + 2, std::max(client.top, textTop - 1), std::min(client.right, box + 6 + extent.cx),
                              std::min(client.bottom, textTop + extent.cy + 1)});
    }
    return;
  }
  bool const down = state.pushed || (pushLike && state.checked);
  FillRect(dc, &client, GetSysColorBrush(down ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  FrameControl(dc, client, COLOR_WINDOWFRAME);
  // Button types are numbers, not separate flags: BS_AUTOCHECKBOX (3) contains the bit of
  // BS_DEFPUSHBUTTON (1), so check boxes have to be excluded by type.
  if ((style & BS_DEFPUSHBUTTON) != 0 && !IsCheckBox(window))
    FrameControl(dc, RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1}, COLOR_WINDOWFRAME);
  DrawMnemonicText(dc, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (state.focused)
    DrawFocusFrame(dc, RECT{client.left + 3, client.top + 3, client.right - 3, client.bottom - 3});
}

} // namespace

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Handled before the state is fetched, so that nothing below runs with deleted state.
  if (message == WM_NCDESTROY)
  {
    DeleteControlState<CButtonState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CButtonState& state = ControlState<CButtonState>(window);
  switch (message)
  {
  case WM_LBUTTONDOWN:
  // The system sends this in place of the second press of a quick pair; treating it as a press
  // makes both clicks count.
  case WM_LBUTTONDBLCLK:
    SetFocus(window);
    // Capture brings the release here even when the pointer has left the button.
    SetCapture(window);
    Push(window, state, true);
    return 0;
  case WM_LBUTTONUP: {
    // No press is pending, for instance because the focus was lost in between, so the release is
    // no click.
    if (!state.pushed)
      return 0;
    Push(window, state, false);
    if (GetCapture() == window)
      ReleaseCapture();
    POINT const point = PointFromLParam(lParam);
    RECT const client = ClientRect(window);
    // Releasing outside the button cancels the click; the right and bottom edges count as outside.
    if (point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom)
      Clicked(window, state);
    return 0;
  }
  case WM_KEYDOWN:
    if (wParam == static_cast<WPARAM>(VK_SPACE))
      Push(window, state, true);
    return 0;
  case WM_KEYUP:
    if (wParam == static_cast<WPARAM>(VK_SPACE) && state.pushed)
    {
      Push(window, state, false);
      Clicked(window, state);
    }
    return 0;
  case BM_CLICK: {
    // As the system does: a press and a release at the button's centre.
    RECT const client = ClientRect(window);
    // An 80 by 20 button is clicked at 40, 10. The messages take the normal mouse path, focus and
    // capture included; an empty client area fails the hit test there and gives no click.
    LPARAM const centre = MAKELPARAM(client.right / 2, client.bottom / 2);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    SendMessageA(window, WM_LBUTTONUP, 0, centre);
    return 0;
  }
  case BM_GETCHECK:
    return state.checked ? BST_CHECKED : BST_UNCHECKED;
  case BM_SETCHECK:
    // Any value other than BST_CHECKED clears the check. The parent is not notified, unlike after
    // a click.
    if (state.checked != (wParam == BST_CHECKED))
    {
      state.checked = wParam == BST_CHECKED;
      InvalidateRect(window, nullptr, TRUE);
    }
    return 0;
  case BM_GETSTATE:
    return (state.checked ? BST_CHECKED : 0) | (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0);
  case WM_GETDLGCODE:
    // Tested first for the same reason as in Draw: an automatic check box would otherwise report
    // itself as a default push button.
    if (IsCheckBox(window))
      return DLGC_BUTTON;
    return DLGC_BUTTON | ((Style(window) & BS_DEFPUSHBUTTON) != 0 ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    state.focused = message == WM_SETFOCUS;
    // Losing the focus cancels a pending press, so the later key or mouse release does nothing.
    if (!state.focused)
      Push(window, state, false);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_ENABLE:
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_SETTEXT: {
    // The default procedure stores the new text first; the repaint then draws it.
    LRESULT const result = DefWindowProcA(window, message, wParam, lParam);
    InvalidateRect(window, nullptr, TRUE);
    return result;
  }
  default: {
    LRESULT result = 0;
    if (CommonControlMessage(
            window, message, wParam, lParam, state.font, [&](HDC dc) { Draw(window, state, dc); }, result))
      return result;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  }
}

} // namespace Win32StandIn
