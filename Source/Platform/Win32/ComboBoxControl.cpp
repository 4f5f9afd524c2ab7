// "ComboBox" as a drop-down list: a closed box showing the selection, and a list that drops
// below it. While dropped, the box holds the mouse capture: a click on a row chooses it, a click
// elsewhere cancels; Up and Down move the selection, Return accepts, Escape cancels.
#include "Platform/Win32/SystemControls.h"

#include <cstring>
#include <vector>

namespace Win32StandIn {

namespace {

struct CComboBoxState
{
  std::vector<std::string> items;
  int selection = -1;
  int selectionAtDrop = -1;
  bool dropped = false;
  HFONT font = nullptr;
};

int Count(CComboBoxState const& state)
{
  return static_cast<int>(state.items.size());
}

void Select(HWND window, CComboBoxState& state, int index, bool notify)
{
  if (index < 0 || index >= Count(state) || index == state.selection)
    return;
  state.selection = index;
  InvalidateRect(window, nullptr, TRUE);
  if (notify)
    NotifyParent(window, CBN_SELCHANGE);
}

void Drop(HWND window, CComboBoxState& state)
{
  if (state.dropped)
    return;
  NotifyParent(window, CBN_DROPDOWN);
  state.dropped = true;
  state.selectionAtDrop = state.selection;
  SetCapture(window);
  InvalidateRect(window, nullptr, TRUE);
}

// Closes the list: accepted keeps the selection, else it returns to what it was at the drop.
void CloseUp(HWND window, CComboBoxState& state, bool accepted)
{
  if (!state.dropped)
    return;
  state.dropped = false;
  if (GetCapture() == window)
    ReleaseCapture();
  if (!accepted && state.selection != state.selectionAtDrop)
  {
    state.selection = state.selectionAtDrop;
    NotifyParent(window, CBN_SELCHANGE);
  }
  NotifyParent(window, CBN_CLOSEUP);
  NotifyParent(window, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
  InvalidateRect(window, nullptr, TRUE);
}

void Draw(HWND window, CComboBoxState const& state, HDC dc)
{
  RECT const client = ClientRect(window);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  FrameControl(dc, client, COLOR_BTNSHADOW);
  int const arrow = client.bottom;
  RECT const button{client.right - arrow, client.top, client.right, client.bottom};
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  SelectControlFont(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (state.selection >= 0)
    DrawControlText(dc, state.items[static_cast<size_t>(state.selection)],
                    RECT{client.left + 3, client.top, client.right - arrow, client.bottom},
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CopyItem(CComboBoxState const& state, WPARAM index, LPARAM buffer)
{
  if (index >= state.items.size())
    return CB_ERR;
  std::string const& text = state.items[index];
  if (buffer != 0)
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
  return static_cast<LRESULT>(text.size());
}

} // namespace

LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_NCDESTROY)
  {
    DeleteControlState<CComboBoxState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CComboBoxState& state = ControlState<CComboBoxState>(window);
  switch (message)
  {
  case CB_ADDSTRING:
    if (lParam == 0)
      return CB_ERR;
    state.items.emplace_back(reinterpret_cast<char const*>(lParam));
    return Count(state) - 1;
  case CB_DELETESTRING:
    if (wParam >= state.items.size())
      return CB_ERR;
    state.items.erase(state.items.begin() + static_cast<std::ptrdiff_t>(wParam));
    if (state.selection == static_cast<int>(wParam))
      state.selection = -1;
    else if (state.selection > static_cast<int>(wParam))
      --state.selection;
    return Count(state);
  case CB_RESETCONTENT:
    state.items.clear();
    state.selection = -1;
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  case CB_GETCOUNT:
    return Count(state);
  case CB_GETCURSEL:
    return state.selection;
  case CB_SETCURSEL: {
    auto const index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    state.selection = index >= 0 && index < Count(state) ? index : -1;
    InvalidateRect(window, nullptr, TRUE);
    return state.selection >= 0 ? state.selection : CB_ERR;
  }
  case CB_GETLBTEXT:
    return CopyItem(state, wParam, lParam);
  case CB_GETLBTEXTLEN:
    return CopyItem(state, wParam, 0);
  case CB_INITSTORAGE:
    state.items.reserve(state.items.size() + wParam);
    return static_cast<LRESULT>(state.items.capacity());
  case CB_SHOWDROPDOWN:
    if (wParam != 0)
      Drop(window, state);
    else
      CloseUp(window, state, true);
    return TRUE;
  case CB_GETDROPPEDSTATE:
    return state.dropped ? TRUE : FALSE;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    if (!state.dropped)
    {
      SetFocus(window);
      Drop(window, state);
      return 0;
    }
    POINT const point = PointFromLParam(lParam);
    RECT const client = ClientRect(window);
    int const row = point.y >= client.bottom ? (point.y - client.bottom) / kComboItemHeight : -1;
    if (point.x >= client.left && point.x < client.right && row >= 0 && row < Count(state))
    {
      Select(window, state, row, true);
      CloseUp(window, state, true);
    }
    else
      CloseUp(window, state, false);
    return 0;
  }
  case WM_KEYDOWN:
    switch (static_cast<int>(wParam))
    {
    case VK_UP:
      Select(window, state, state.selection - 1, true);
      return 0;
    case VK_DOWN:
      Select(window, state, state.selection < 0 ? 0 : state.selection + 1, true);
      return 0;
    case VK_HOME:
      Select(window, state, 0, true);
      return 0;
    case VK_END:
      Select(window, state, Count(state) - 1, true);
      return 0;
    case VK_RETURN:
      CloseUp(window, state, true);
      return 0;
    case VK_ESCAPE:
      CloseUp(window, state, false);
      return 0;
    default:
      return 0;
    }
  case WM_KILLFOCUS:
    CloseUp(window, state, false);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.dropped ? DLGC_WANTALLKEYS : 0);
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
