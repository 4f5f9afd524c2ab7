// "SysTabControl32": a row of tabs at the top; a click on another tab (or Left and Right with
// the focus) asks the parent with TCN_SELCHANGING, selects it unless refused, then tells it with
// TCN_SELCHANGE; Ctrl+Tab and Ctrl+Page Down go to the next tab, with Shift or Page Up to the
// previous one, round the row. Pages are the caller's own windows.
#include "Platform/Win32/SystemControls.h"
#include "Platform/Win32/WindowState.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Win32StandIn {

namespace {

struct CTabItem
{
  std::string text;
  // Stored for TCM_GETITEMA only; Draw paints the text alone.
  int image = -1;
  LPARAM param = 0;
};

// selection is either -1 (none) or a valid index into items. Every change to the list below
// adjusts it to keep that true.
struct CTabState
{
  std::vector<CTabItem> items;
  int selection = -1;
  HFONT font = nullptr;
};

int Count(CTabState const& state)
{
  return static_cast<int>(state.items.size());
}

// Lays the tabs out from left to right by text width. Nothing is cached: painting, clicks and
// TabItemRect all measure here, so they agree after a change of text or font. A first text 30 wide
// gives a tab from 2 to 44, and the next one starts at 44.
std::vector<RECT> TabRects(HWND window, CTabState const& state)
{
  std::vector<RECT> rects;
  HDC dc = GetDC(window);
  // The font has to be selected before measuring, or the widths would belong to another font than
  // the one Draw uses.
  SelectControlFont(dc, state.font);
  int x = 2;
  for (CTabItem const& item : state.items)
  {
    SIZE size{};
    GetTextExtentPoint32A(dc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
    int const width = size.cx + 12;
    rects.push_back(RECT{x, 0, x + width, kTabRowHeight});
    x += width;
  }
  ReleaseDC(window, dc);
  return rects;
}

// Differs from the shared NotifyParent in its UINT code: it sends WM_NOTIFY and returns the
// parent's answer. The header may live on the stack because SendMessageA returns only after the
// parent has handled it. Without a parent the answer is 0, which UserSelect takes as consent.
LRESULT NotifyParent(HWND window, UINT code)
{
  HWND const parent = GetParent(window);
  if (parent == nullptr)
    return 0;
  NMHDR header{window, static_cast<UINT_PTR>(GetWindowLongPtrA(window, GWL_ID)), code};
  return SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// The path for selections made by mouse or keyboard. The index changes between the two
// notifications, so a parent asking TCM_GETCURSEL sees the old tab during TCN_SELCHANGING and the
// new one during TCN_SELCHANGE. An index out of range or already selected does nothing, so callers
// need not check it.
void UserSelect(HWND window, CTabState& state, int index)
{
  if (index < 0 || index >= Count(state) || index == state.selection)
    return;
  if (NotifyParent(window, TCN_SELCHANGING) != 0)
    return;
  state.selection = index;
  InvalidateRect(window, nullptr, TRUE);
  NotifyParent(window, TCN_SELCHANGE);
}

void Draw(HWND window, CTabState const& state, HDC dc)
{
  RECT const client = ClientRect(window);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  FrameControl(dc, RECT{client.left, kTabRowHeight, client.right, client.bottom}, COLOR_BTNSHADOW);
  SelectControlFont(dc, state.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  std::vector<RECT> const rects = TabRects(window, state);
  for (size_t i = 0; i < rects.size(); ++i)
  {
    RECT tab = rects[i];
    // Tabs that are not selected start two pixels lower, which makes the selected one stand out.
    if (static_cast<int>(i) != state.selection)
      tab.top += 2;
    FrameControl(dc, tab, COLOR_BTNSHADOW);
    DrawControlText(dc, state.items[i].text, tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (static_cast<int>(i) == state.selection && GetFocus() == window)
    {
      // Round the caption, inside the tab's frame.
      std::string const& text = state.items[i].text;
      SIZE extent{};
      GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      // The frame leaves two pixels beside the centred text and one above and below. For a tab
      // from 2 to 44 with a text 30 wide, the text spans 8 to 38 and the frame 6 to 40. The limits
      // below keep it inside the tab when the text is too large.
      LONG const left = tab.left + (tab.right - tab.left - extent.cx) / 2 - 2;
      LONG const top = tab.top + (tab.bottom - tab.top - extent.cy) / 2 - 1;
      DrawFocusFrame(dc, RECT{std::max(tab.left + 2, left), std::max(tab.top + 2, top),
                              std::min(tab.right - 2, left + extent.cx + 4),
                              std::min(tab.bottom - 1, top + extent.cy + 2)});
    }
  }
}

// Reads only the fields whose mask bit is set; the others keep their defaults. Returns the
// position used, or -1 without an item.
int Insert(CTabState& state, WPARAM index, TCITEMA const* item)
{
  if (item == nullptr)
    return -1;
  CTabItem added;
  if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr)
    added.text = item->pszText;
  if (item->mask & TCIF_IMAGE)
    added.image = item->iImage;
  if (item->mask & TCIF_PARAM)
    added.param = item->lParam;
  // An index past the end appends.
  int const at = static_cast<int>(std::min<size_t>(index, state.items.size()));
  state.items.insert(state.items.begin() + at, std::move(added));
  // The first tab of an empty control becomes the selection. Otherwise the same tab stays
  // selected: with selection 1, inserting at 0 makes it 2.
  if (state.selection < 0 && Count(state) == 1)
    state.selection = 0;
  else if (state.selection >= at)
    ++state.selection;
  return at;
}

} // namespace

RECT TabItemRect(HWND tabControl, int index)
{
  // Reads the pointer directly instead of through ControlState, so asking about a window without
  // state does not create one.
  auto* state = reinterpret_cast<CTabState*>(GetWindowLongPtrA(tabControl, 0));
  if (state == nullptr || index < 0 || index >= Count(*state))
    return RECT{};
  return TabRects(tabControl, *state)[static_cast<size_t>(index)];
}

LRESULT CALLBACK TabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Must come before ControlState, which would make a new state for a window that has none.
  if (message == WM_NCDESTROY)
  {
    DeleteControlState<CTabState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  CTabState& state = ControlState<CTabState>(window);
  switch (message)
  {
  case TCM_INSERTITEMA: {
    int const at = Insert(state, wParam, reinterpret_cast<TCITEMA const*>(lParam));
    InvalidateRect(window, nullptr, TRUE);
    return at;
  }
  case TCM_GETITEMCOUNT:
    return Count(state);
  case TCM_GETITEMA: {
    auto* item = reinterpret_cast<TCITEMA*>(lParam);
    // wParam is unsigned, so this one comparison also refuses negative indexes.
    if (item == nullptr || wParam >= state.items.size())
      return FALSE;
    CTabItem const& found = state.items[wParam];
    if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0)
    {
      // cchTextMax includes the ending zero: a buffer of 4 receives "Pag" from "Pages".
      size_t const copied = std::min<size_t>(found.text.size(), static_cast<size_t>(item->cchTextMax - 1));
      std::memcpy(item->pszText, found.text.data(), copied);
      item->pszText[copied] = '\0';
    }
    if (item->mask & TCIF_IMAGE)
      item->iImage = found.image;
    if (item->mask & TCIF_PARAM)
      item->lParam = found.param;
    return TRUE;
  }
  case TCM_DELETEITEM:
    if (wParam >= state.items.size())
      return FALSE;
    state.items.erase(state.items.begin() + static_cast<std::ptrdiff_t>(wParam));
    // Deleting the selected tab leaves none selected, and the parent is not told. Deleting one
    // before it moves the index down, so the same tab stays selected.
    if (state.selection == static_cast<int>(wParam))
      state.selection = -1;
    else if (state.selection > static_cast<int>(wParam))
      --state.selection;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
  case TCM_DELETEALLITEMS:
    state.items.clear();
    state.selection = -1;
    InvalidateRect(window, nullptr, TRUE);
    return TRUE;
  case TCM_GETCURSEL:
    return state.selection;
  // Unlike UserSelect, this sends no notifications, so a parent may call it while handling one.
  // The answer -1 means either a refused index or that nothing was selected before.
  case TCM_SETCURSEL: {
    auto const index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    if (index < 0 || index >= Count(state))
      return -1;
    int const previous = state.selection;
    state.selection = index;
    InvalidateRect(window, nullptr, TRUE);
    return previous;
  }
  case TCM_ADJUSTRECT: {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    if (rect == nullptr)
      return 0;
    // FALSE: from the window rectangle to the page area; TRUE: the other way.
    int const sign = wParam != 0 ? -1 : 1;
    // With FALSE, a rectangle from 0 to 200 across becomes 2 to 198, and its top moves down by the
    // tab row plus 2. TRUE turns the sign round and restores the original.
    rect->left += sign * 2;
    rect->right -= sign * 2;
    rect->top += sign * (kTabRowHeight + 2);
    rect->bottom -= sign * 2;
    return 0;
  }
  case WM_LBUTTONDOWN: {
    POINT const point = PointFromLParam(lParam);
    std::vector<RECT> const rects = TabRects(window, state);
    for (size_t i = 0; i < rects.size(); ++i)
    {
      RECT const& tab = rects[i];
      // Right and bottom are excluded, so a click on the border between two tabs belongs to just
      // one of them.
      if (point.x >= tab.left && point.x < tab.right && point.y >= tab.top && point.y < tab.bottom)
      {
        // Taken before UserSelect, so a click on the tab already selected still brings the focus
        // here.
        SetFocus(window);
        UserSelect(window, state, static_cast<int>(i));
        break;
      }
    }
    return 0;
  }
  case WM_KEYDOWN: {
    // The high bit of GetKeyState says that the key is down.
    bool const control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool const shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    int const count = Count(state);
    // Left and Right stop at the ends of the row, because UserSelect ignores an index outside it.
    if (wParam == static_cast<WPARAM>(VK_LEFT))
      UserSelect(window, state, state.selection - 1);
    else if (wParam == static_cast<WPARAM>(VK_RIGHT))
      UserSelect(window, state, state.selection + 1);
    // Ctrl+Tab, Ctrl+Page Down and their reverses go round the tabs.
    else if (control && count > 0 &&
             (wParam == static_cast<WPARAM>(VK_TAB) || wParam == static_cast<WPARAM>(VK_NEXT) ||
              wParam == static_cast<WPARAM>(VK_PRIOR)))
    {
      bool const back = wParam == static_cast<WPARAM>(VK_PRIOR) || (wParam == static_cast<WPARAM>(VK_TAB) && shift);
      // Going back adds count - 1 rather than subtracting 1, which keeps the sum from turning
      // negative: with 3 tabs and the first selected, (0 + 2) % 3 selects the last.
      UserSelect(window, state, (state.selection + (back ? count - 1 : 1)) % count);
    }
    return 0;
  }
  // Draw shows the focus frame only while the window has the focus, so both changes need a
  // repaint.
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_GETDLGCODE: {
    bool const pageKey = wParam == static_cast<WPARAM>(VK_TAB) || wParam == static_cast<WPARAM>(VK_NEXT) ||
                         wParam == static_cast<WPARAM>(VK_PRIOR);
    // The paging keys are claimed only with Ctrl held, so a plain Tab still moves between a
    // dialog's controls.
    return DLGC_WANTARROWS | (pageKey && (GetKeyState(VK_CONTROL) & 0x8000) != 0 ? DLGC_WANTALLKEYS : 0);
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
