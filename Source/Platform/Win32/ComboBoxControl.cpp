// "ComboBox" as a drop-down list: a closed box showing the selection with its arrow, and a list
// that drops below it in a pop-up window of its own. While dropped, the box holds the mouse
// capture: a click on a row chooses it, a click elsewhere cancels; Up and Down move the
// selection, Return accepts, Escape cancels; F4 (or Alt with Up or Down) drops and closes it.
// Closed, the keys, the wheel and a typed first letter choose at once. In a dialog it asks for
// the keys it uses beyond the arrows and characters.
#include "Platform/Win32/SystemControls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace Win32StandIn {

namespace {

constexpr int kMostRowsShown = 15;

struct CComboBoxState
{
  std::vector<std::string> items;
  int selection = -1;
  int selectionAtDrop = -1;
  int hot = -1; // the row under the pointer while dropped
  int top = 0;  // the first row the list shows
  bool dropped = false;
  HWND list = nullptr;
  HFONT font = nullptr;
};

int Count(CComboBoxState const& state)
{
  return static_cast<int>(state.items.size());
}

int RowsShown(CComboBoxState const& state)
{
  return std::max(1, std::min(Count(state), kMostRowsShown));
}

// Keeps the selection inside the rows the list shows.
void ScrollToSelection(CComboBoxState& state)
{
  int const rows = RowsShown(state);
  if (state.selection >= 0 && state.selection < state.top)
    state.top = state.selection;
  else if (state.selection >= state.top + rows)
    state.top = state.selection - rows + 1;
  state.top = std::max(0, std::min(state.top, Count(state) - rows));
}

void Repaint(HWND window, CComboBoxState const& state)
{
  InvalidateRect(window, nullptr, TRUE);
  if (state.list != nullptr)
    InvalidateRect(state.list, nullptr, TRUE);
}

void Select(HWND window, CComboBoxState& state, int index, bool notify)
{
  index = std::max(0, std::min(index, Count(state) - 1));
  if (index < 0 || index >= Count(state) || index == state.selection)
    return;
  state.selection = index;
  ScrollToSelection(state);
  Repaint(window, state);
  if (notify)
    NotifyParent(window, CBN_SELCHANGE);
}

// A change of the closed box is accepted at once.
void SelectClosed(HWND window, CComboBoxState& state, int index)
{
  int const before = state.selection;
  Select(window, state, index, false);
  if (state.selection == before)
    return;
  NotifyParent(window, CBN_SELCHANGE);
  NotifyParent(window, CBN_SELENDOK);
}

// Keys and the wheel move the selection; in the open list the row under the pointer lets go of it.
void MoveSelection(HWND window, CComboBoxState& state, int index)
{
  if (state.dropped)
  {
    state.hot = -1;
    Select(window, state, index, true);
  }
  else
    SelectClosed(window, state, index);
}

HWND TopLevelOf(HWND window)
{
  HWND top = window;
  while ((GetWindowLongA(top, GWL_STYLE) & WS_CHILD) != 0 && GetParent(top) != nullptr)
    top = GetParent(top);
  return top;
}

// The dropped list: a pop-up window below the box, on top of everything, that shows the rows.
void ShowList(HWND window, CComboBoxState& state)
{
  RECT box{};
  GetWindowRect(window, &box);
  int const height = RowsShown(state) * kComboItemHeight + 2;
  state.list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP, box.left, box.bottom,
                               box.right - box.left, height, TopLevelOf(window), nullptr, nullptr, nullptr);
  if (state.list == nullptr)
    return;
  SetWindowLongPtrA(state.list, 0, reinterpret_cast<LONG_PTR>(window));
  ShowWindow(state.list, SW_SHOWNOACTIVATE);
}

void HideList(CComboBoxState& state)
{
  HWND const list = state.list;
  state.list = nullptr;
  if (list != nullptr)
    DestroyWindow(list);
}

void Drop(HWND window, CComboBoxState& state)
{
  if (state.dropped)
    return;
  NotifyParent(window, CBN_DROPDOWN);
  state.dropped = true;
  state.selectionAtDrop = state.selection;
  state.hot = -1;
  ScrollToSelection(state);
  ShowList(window, state);
  SetCapture(window);
  InvalidateRect(window, nullptr, TRUE);
}

// Closes the list: accepted keeps the selection, else it returns to what it was at the drop.
void CloseUp(HWND window, CComboBoxState& state, bool accepted)
{
  if (!state.dropped)
    return;
  state.dropped = false;
  HideList(state);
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

// The row of the dropped list under a point of the box's client area, or -1.
int RowAt(HWND window, CComboBoxState const& state, POINT point)
{
  if (state.list == nullptr)
  {
    // No list window (it could not be made): the rows lie below the box all the same.
    RECT const client = ClientRect(window);
    int const row = point.y >= client.bottom ? (point.y - client.bottom) / kComboItemHeight : -1;
    return point.x >= client.left && point.x < client.right && row >= 0 && row < Count(state) ? row : -1;
  }
  ClientToScreen(window, &point);
  ScreenToClient(state.list, &point);
  RECT const rows = ClientRect(state.list);
  if (point.x < rows.left || point.x >= rows.right || point.y < 1 || point.y >= rows.bottom - 1)
    return -1;
  int const row = state.top + (point.y - 1) / kComboItemHeight;
  return row < Count(state) ? row : -1;
}

void DrawArrow(HDC dc, RECT const& button, int colorIndex)
{
  int const width = std::max(3, std::min(button.right - button.left, button.bottom - button.top) / 2) | 1;
  int const left = (button.left + button.right - width) / 2;
  int const top = (button.top + button.bottom - width / 2) / 2;
  HBRUSH const brush = GetSysColorBrush(colorIndex);
  for (int row = 0; row <= width / 2; ++row)
  {
    RECT const line{left + row, top + row, left + width - row, top + row + 1};
    FillRect(dc, &line, brush);
  }
}

void Draw(HWND window, CComboBoxState const& state, HDC dc)
{
  RECT const client = ClientRect(window);
  bool const enabled = IsWindowEnabled(window) != FALSE;
  FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  int const arrow = std::min<int>(client.bottom, client.right / 2);
  RECT const button{client.right - arrow, client.top, client.right, client.bottom};
  FillRect(dc, &button, GetSysColorBrush(state.dropped ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  FrameControl(dc, button, COLOR_BTNSHADOW);
  DrawArrow(dc, button, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  SelectControlFont(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  RECT const text{client.left + 1, client.top + 1, button.left - 1, client.bottom - 1};
  bool const focused = GetFocus() == window && !state.dropped;
  if (focused)
    FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  if (state.selection >= 0)
    DrawControlText(dc, state.items[static_cast<size_t>(state.selection)],
                    RECT{text.left + 2, text.top, text.right, text.bottom}, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void DrawList(HWND list, CComboBoxState const& state, HDC dc)
{
  RECT const client = ClientRect(list);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  FrameControl(dc, client, COLOR_WINDOWFRAME);
  SelectControlFont(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  int const marked = state.hot >= 0 ? state.hot : state.selection;
  for (int row = state.top; row < Count(state) && row < state.top + RowsShown(state); ++row)
  {
    RECT const line{client.left + 1, 1 + (row - state.top) * kComboItemHeight, client.right - 1,
                    1 + (row - state.top + 1) * kComboItemHeight};
    if (row == marked)
      FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(row == marked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawControlText(dc, state.items[static_cast<size_t>(row)], RECT{line.left + 3, line.top, line.right, line.bottom},
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

// The next row after the selection whose text starts with the typed character.
int RowStartingWith(CComboBoxState const& state, char typed)
{
  int const count = Count(state);
  for (int step = 1; step <= count; ++step)
  {
    int const row = (std::max(state.selection, -1) + step + count) % count;
    std::string const& text = state.items[static_cast<size_t>(row)];
    if (!text.empty() && std::tolower(static_cast<unsigned char>(text[0])) == std::tolower(static_cast<unsigned char>(typed)))
      return row;
  }
  return -1;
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

LRESULT KeyDown(HWND window, CComboBoxState& state, int key)
{
  int const page = RowsShown(state);
  int target = state.selection;
  switch (key)
  {
  case VK_UP:
    target = state.selection - 1;
    break;
  case VK_DOWN:
    target = state.selection < 0 ? 0 : state.selection + 1;
    break;
  case VK_PRIOR:
    target = state.selection - (page - 1);
    break;
  case VK_NEXT:
    target = state.selection + (page - 1);
    break;
  case VK_HOME:
    target = 0;
    break;
  case VK_END:
    target = Count(state) - 1;
    break;
  case VK_RETURN:
    CloseUp(window, state, true);
    return 0;
  case VK_ESCAPE:
    CloseUp(window, state, false);
    return 0;
  case VK_F4:
    if (state.dropped)
      CloseUp(window, state, true);
    else
      Drop(window, state);
    return 0;
  default:
    return 0;
  }
  MoveSelection(window, state, target);
  return 0;
}

bool WantsKey(WPARAM key)
{
  switch (key)
  {
  case VK_PRIOR:
  case VK_NEXT:
  case VK_HOME:
  case VK_END:
    return true;
  case VK_F4:
    // Alt+F4 closes the window.
    return (GetKeyState(VK_MENU) & 0x8000) == 0;
  default:
    return false;
  }
}

} // namespace

LRESULT CALLBACK ComboListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto const box = reinterpret_cast<HWND>(GetWindowLongPtrA(list, 0));
  auto* const state = box != nullptr && IsWindow(box) ? reinterpret_cast<CComboBoxState*>(GetWindowLongPtrA(box, 0))
                                                      : nullptr;
  switch (message)
  {
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT:
  case WM_PRINTCLIENT:
    PaintControl(list, message, wParam, [&](HDC dc) {
      if (state != nullptr)
        DrawList(list, *state, dc);
    });
    return 0;
  default:
    return DefWindowProcA(list, message, wParam, lParam);
  }
}

LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_NCDESTROY)
  {
    HideList(ControlState<CComboBoxState>(window));
    DeleteControlState<CComboBoxState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CComboBoxState& state = ControlState<CComboBoxState>(window);
  switch (message)
  {
  case WM_CREATE:
    // The vertical scroll bar of a drop-down list belongs to its list, not to the box.
    SetWindowLongA(window, GWL_STYLE, GetWindowLongA(window, GWL_STYLE) & ~static_cast<LONG>(WS_VSCROLL));
    return 0;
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
    state.top = 0;
    Repaint(window, state);
    return 0;
  case CB_GETCOUNT:
    return Count(state);
  case CB_GETCURSEL:
    return state.selection;
  case CB_SETCURSEL: {
    auto const index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    state.selection = index >= 0 && index < Count(state) ? index : -1;
    ScrollToSelection(state);
    Repaint(window, state);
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
    if (point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom)
    {
      // A second click on the box closes the list as it was.
      CloseUp(window, state, true);
      return 0;
    }
    int const row = RowAt(window, state, point);
    if (row >= 0)
    {
      Select(window, state, row, true);
      CloseUp(window, state, true);
    }
    else
      CloseUp(window, state, false);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (state.dropped)
    {
      int const row = RowAt(window, state, PointFromLParam(lParam));
      if (row >= 0 && row != state.hot)
      {
        state.hot = row;
        Repaint(window, state);
      }
    }
    return 0;
  case WM_MOUSEWHEEL: {
    int const notches = static_cast<short>(HIWORD(static_cast<ULONG_PTR>(wParam))) / WHEEL_DELTA;
    if (notches == 0 || Count(state) == 0)
      return 0;
    int const target = std::max(0, state.selection) - notches;
    MoveSelection(window, state, target);
    return 0;
  }
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN: {
    // Alt+Down and Alt+Up open and close the list, as F4 does.
    bool const alt = message == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000) != 0;
    bool const vertical = wParam == static_cast<WPARAM>(VK_DOWN) || wParam == static_cast<WPARAM>(VK_UP);
    if (alt && vertical)
      return KeyDown(window, state, VK_F4);
    // Alt+F4 closes the window, not the list's business.
    if (message == WM_SYSKEYDOWN || (alt && wParam == static_cast<WPARAM>(VK_F4)))
      return DefWindowProcA(window, message, wParam, lParam);
    return KeyDown(window, state, static_cast<int>(wParam));
  }
  case WM_CHAR: {
    char const typed = static_cast<char>(wParam);
    if (static_cast<unsigned char>(typed) < 0x20 || Count(state) == 0)
      return 0;
    int const row = RowStartingWith(state, typed);
    if (row < 0)
      return 0;
    if (state.dropped)
      Select(window, state, row, true);
    else
      SelectClosed(window, state, row);
    return 0;
  }
  case WM_SETFOCUS:
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_KILLFOCUS:
    CloseUp(window, state, false);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_GETDLGCODE:
    // Asked with the key that was pressed: the list wants the keys that choose or drop it.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (state.dropped || WantsKey(wParam) ? DLGC_WANTALLKEYS : 0);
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
