/*
 * Shows a menu as a stack of pop-up windows and runs it until an item is chosen or the menu is
 * dismissed. TrackPopupMenuOnScreen makes a tracker, opens the first level and enters a modal loop
 * with Filter and Done as its callbacks. Filter turns input into highlight moves, opened or closed
 * levels, or a recorded choice, while the window procedure passes on painting and loss of the
 * capture. Both work on the tracker's list of levels, where a position is a depth. The windows
 * keep a pointer to the tracker, so its destructor closes them.
 */
#include "Platform/Win32/PopupMenuWindow.h"

#include "Platform/Win32/ModalLoop.h"
#include "Platform/Win32/Utf8.h"
#include "Platform/Win32/WindowState.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Win32StandIn {

namespace {

constexpr int kTextInset = 20; // the check mark column
constexpr int kArrowColumn = 18;
constexpr int kSeparatorHeight = 7;
constexpr int kItemPadding = 6;

struct CItem
{
  std::string text;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  HMENU subMenu = nullptr;
  UINT id = 0;
  RECT rect{}; // in the level's client area

  // A grayed item is passed over: it never shows the selection bar, so it never looks choosable.
  bool Selectable() const { return !separator && !grayed; }
  // An item with a sub-menu can be highlighted but not chosen, because activating it opens the
  // sub-menu.
  bool Choosable() const { return Selectable() && subMenu == nullptr; }
};

// Separators and grayed items stay in the list, so indices count them too. A count of 0, or -1 for
// a failure, gives an empty list, which OpenLevel treats as failure.
std::vector<CItem> ReadItems(HMENU menu)
{
  std::vector<CItem> items;
  int const count = GetMenuItemCount(menu);
  for (int index = 0; index < count; ++index)
  {
    char text[256] = {};
    // Filled anew for each item because the call writes the text length back into cch; after a
    // short text the next one would be cut. A text longer than 255 bytes is truncated to fit the
    // buffer.
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof(text);
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(index), TRUE, &info))
      continue;
    CItem item;
    item.text = text;
    item.separator = (info.fType & MFT_SEPARATOR) != 0;
    item.grayed = (info.fState & MFS_GRAYED) != 0;
    item.checked = (info.fState & MFS_CHECKED) != 0;
    item.subMenu = info.hSubMenu;
    item.id = info.wID;
    items.push_back(std::move(item));
  }
  return items;
}

struct CLevel
{
  HMENU menu = nullptr;
  HWND window = nullptr;
  std::vector<CItem> items;
  // Index of the highlighted item, or -1 for none; test for -1 before using it as an index.
  int hot = -1;
};

// Declared ahead because OpenLevel registers it, while its body needs the complete tracker class.
LRESULT CALLBACK PopupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Holds the state of one tracked menu, from Open to destruction. Input handlers only record the
// outcome in m_done and m_choice; the windows stay up until the destructor runs, so a handler
// never destroys the whole menu beneath itself.
class CMenuTracker
{
public:
  CMenuTracker(HWND owner, bool rightButton) : m_owner(owner), m_rightButton(rightButton) {}
  // The capture is compared with the first level's window, so this must come before the levels are
  // closed. Sub-menus go before the menu that opened them.
  ~CMenuTracker()
  {
    GrabKeyboard(nullptr);
    if (GetCapture() == Top())
      ReleaseCapture();
    while (!m_levels.empty())
      CloseDeepest();
  }
  // Each window stores this object's address, so a copy or a moved tracker would leave the windows
  // pointing at the wrong object.
  CMenuTracker(CMenuTracker const&) = delete;
  CMenuTracker& operator=(CMenuTracker const&) = delete;

  bool Open(HMENU menu, POINT at)
  {
    m_opened = at;
    // Taking the present pointer position makes a first move message at the same spot count as no
    // movement, so it does not disturb the highlight.
    GetCursorPos(&m_pointer);
    if (!OpenLevel(menu, at, nullptr))
      return false;
    // Only the first level takes the mouse and the keyboard. Sub-menus are found by screen
    // position in Hit, so the capture need not move when levels open and close.
    SetCapture(Top());
    GrabKeyboard(Top());
    return true;
  }

  // Besides a recorded end, a level whose window was destroyed from elsewhere ends the menu, since
  // the remaining handlers would work on a dead handle.
  bool Done() const
  {
    if (m_done)
      return true;
    return std::any_of(m_levels.begin(), m_levels.end(), [](CLevel const& level) { return !IsWindow(level.window); });
  }
  CMenuChoice const& Choice() const { return m_choice; }
  HWND Top() const { return m_levels.empty() ? nullptr : m_levels.front().window; }

  // Returns true for input the menu has consumed, so the window under the pointer or with the
  // focus does not act on it as well.
  bool Filter(MSG const& message)
  {
    if (message.message == WM_MOUSEWHEEL)
    {
      // The high word is a signed distance: -240 / 120 gives -2 steps. A turn of less than one
      // notch divides to 0, which Wheel ignores.
      Wheel(static_cast<short>(HIWORD(static_cast<ULONG_PTR>(message.wParam))) / WHEEL_DELTA);
      return true;
    }
    if (message.message >= WM_MOUSEMOVE && message.message <= WM_MBUTTONDBLCLK)
    {
      // With the mouse captured the pointer may lie left of or above the window, so the words are
      // read as signed: 0xFFFB is -5, not 65531. Screen coordinates let one test cover windows of
      // different levels.
      POINT point{static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam))};
      ClientToScreen(message.hwnd, &point);
      Mouse(message.message, point);
      return true;
    }
    switch (message.message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Any other key may type a letter that picks an item.
      if (!Key(static_cast<int>(message.wParam)))
        TranslateMessage(&message);
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      Typed(static_cast<unsigned char>(message.wParam & 0xFF));
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return true;
    default:
      return false;
    }
  }

  // Someone else took the mouse: the menu goes.
  void CaptureLost(HWND to)
  {
    // Capture passing to one of the menu's own windows is not a loss. A null handle matches no
    // open level and so ends the menu.
    if (std::none_of(m_levels.begin(), m_levels.end(), [to](CLevel const& level) { return level.window == to; }))
      m_done = true;
  }

  void Paint(HWND window, HDC dc) const
  {
    // A window that is not in the list, such as one being destroyed, is left unpainted.
    auto const level = std::find_if(m_levels.begin(), m_levels.end(),
                                    [window](CLevel const& candidate) { return candidate.window == window; });
    if (level == m_levels.end())
      return;
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    UseModalFont(dc);
    for (size_t index = 0; index < level->items.size(); ++index)
      PaintItem(dc, level->items[index], static_cast<int>(index) == level->hot);
    HPEN const pen = Pen(GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ const old = SelectObject(dc, pen);
    // Right and bottom edges are exclusive, so the last visible pixel is one less. The first point
    // is repeated to close the outline.
    POINT const frame[] = {
        {0, 0}, {client.right - 1, 0}, {client.right - 1, client.bottom - 1}, {0, client.bottom - 1}, {0, 0}};
    Polyline(dc, frame, 5);
    SelectObject(dc, old);
    DeleteObject(pen);
  }

private:
  static HPEN Pen(COLORREF colour)
  {
    LOGPEN const pen{PS_SOLID, POINT{1, 0}, colour};
    return CreatePenIndirect(&pen);
  }

  static void PaintItem(HDC dc, CItem const& item, bool hot)
  {
    RECT const& r = item.rect;
    if (item.separator)
    {
      HPEN const pen = Pen(GetSysColor(COLOR_BTNSHADOW));
      HGDIOBJ const old = SelectObject(dc, pen);
      int const y = (r.top + r.bottom) / 2;
      MoveToEx(dc, r.left + 2, y, nullptr);
      LineTo(dc, r.right - 2, y);
      // The old pen goes back first because GDI does not delete an object that is still selected
      // into a device context.
      SelectObject(dc, old);
      DeleteObject(pen);
      return;
    }
    if (hot)
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Gray takes precedence over the highlight colour. The same colour serves the text, the check
    // mark and the arrow.
    COLORREF const colour = item.grayed ? GetSysColor(COLOR_GRAYTEXT)
                            : hot       ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                        : GetSysColor(COLOR_BTNTEXT);
    SetTextColor(dc, colour);
    RECT text{r.left + kTextInset, r.top, r.right - kArrowColumn, r.bottom};
    DrawTextA(dc, item.text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    HPEN const pen = Pen(colour);
    HGDIOBJ const old = SelectObject(dc, pen);
    int const middle = (r.top + r.bottom) / 2;
    if (item.checked)
    {
      POINT const tick[] = {{r.left + 6, middle}, {r.left + 9, middle + 3}, {r.left + 15, middle - 3}};
      Polyline(dc, tick, 3);
      // The same stroke one pixel lower makes the check mark two pixels thick.
      POINT const thick[] = {{r.left + 6, middle + 1}, {r.left + 9, middle + 4}, {r.left + 15, middle - 2}};
      Polyline(dc, thick, 3);
    }
    if (item.subMenu != nullptr)
      for (int step = 0; step < 4; ++step)
      {
        MoveToEx(dc, r.right - 12 + step, middle - 3 + step, nullptr);
        LineTo(dc, r.right - 12 + step, middle + 4 - step);
      }
    SelectObject(dc, old);
    DeleteObject(pen);
  }

  // Adds one window to the stack, at the point or next to the rectangle in beside when that is
  // given. Returns false with the stack unchanged when the menu has no readable items or the
  // window cannot be created.
  bool OpenLevel(HMENU menu, POINT at, RECT const* beside)
  {
    CLevel level;
    level.menu = menu;
    level.items = ReadItems(menu);
    if (level.items.empty())
      return false;
    char const* const className = RegisterModalClass("Win32StandInPopupMenu", PopupProcedure);
    // Created with no size because Layout needs the window's device context to measure the text.
    // It is sized and placed while still hidden.
    level.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, className, "", WS_POPUP, at.x, at.y, 0, 0, m_owner,
                                   nullptr, nullptr, nullptr);
    if (level.window == nullptr)
      return false;
    // Until this is set the window procedure finds no tracker and skips painting and capture
    // changes.
    SetWindowLongPtrA(level.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SIZE const size = Layout(level);
    POINT const place = Place(at, size, beside);
    SetWindowPos(level.window, nullptr, place.x, place.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The level must be in the list before the window is shown, or Paint would not find it.
    // Showing without activation leaves the owner the active window.
    m_levels.push_back(std::move(level));
    ShowWindow(m_levels.back().window, SW_SHOWNOACTIVATE);
    return true;
  }

  // Stacks the items from top to bottom, stores each rectangle and returns the window size. With a
  // font height of 13, an item, a separator and an item take 2-21, 21-28 and 28-47, which makes
  // the window 49 high.
  static SIZE Layout(CLevel& level)
  {
    HDC const dc = GetDC(level.window);
    UseModalFont(dc);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    int const itemHeight = static_cast<int>(metrics.tmHeight) + kItemPadding;
    int width = 0;
    for (CItem const& item : level.items)
    {
      SIZE text{};
      GetTextExtentPoint32A(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text);
      width = std::max<int>(width, text.cx);
    }
    ReleaseDC(level.window, dc);
    width += kTextInset + kArrowColumn + 2;
    int y = 2;
    for (CItem& item : level.items)
    {
      int const height = item.separator ? kSeparatorHeight : itemHeight;
      item.rect = RECT{2, y, width - 2, y + height};
      y += height;
    }
    return SIZE{width, y + 2};
  }

  // At the point, or beside the parent level's item; kept on the screen.
  static POINT Place(POINT at, SIZE size, RECT const* beside)
  {
    LONG const screenWidth = GetSystemMetrics(SM_CXSCREEN);
    LONG const screenHeight = GetSystemMetrics(SM_CYSCREEN);
    POINT place = at;
    if (beside != nullptr)
    {
      place = POINT{beside->right, beside->top};
      // A sub-menu with no room on the right goes to the left side of its parent. A first level
      // instead ends at the point: at x 1900 with width 100 on a 1920 screen it starts at 1800.
      if (place.x + size.cx > screenWidth)
        place.x = beside->left - size.cx;
    }
    else if (place.x + size.cx > screenWidth)
      place.x -= size.cx;
    if (place.y + size.cy > screenHeight)
      place.y = std::max<LONG>(0, screenHeight - size.cy);
    place.x = std::max<LONG>(0, place.x);
    return place;
  }

  void CloseDeepest()
  {
    HWND const window = m_levels.back().window;
    // Removed from the list before destruction, so messages sent while the window goes find no
    // level for it and Done does not see a dead handle.
    m_levels.pop_back();
    DestroyWindow(window);
  }

  void CloseBelow(size_t depth)
  {
    while (m_levels.size() > depth + 1)
      CloseDeepest();
  }

  void SetHot(size_t depth, int hot)
  {
    CLevel& level = m_levels[depth];
    if (level.hot == hot)
      return;
    level.hot = hot;
    // No background erase is needed, since Paint fills the whole client area.
    InvalidateRect(level.window, nullptr, FALSE);
  }

  // The level must have a highlighted item, as hot is used as an index unchecked. Nothing happens
  // when a deeper level is already open, so repeated mouse moves over the item do not reopen it.
  void OpenSubMenu(size_t depth, bool selectFirst)
  {
    CLevel const& level = m_levels[depth];
    CItem const& item = level.items[static_cast<size_t>(level.hot)];
    if (item.subMenu == nullptr || item.grayed || m_levels.size() > depth + 1)
      return;
    POINT corner{item.rect.left, item.rect.top};
    ClientToScreen(level.window, &corner);
    RECT beside{0, corner.y, 0, corner.y + item.rect.bottom - item.rect.top};
    RECT frame{};
    GetWindowRect(level.window, &frame);
    // The vertical position comes from the item but the sides come from the whole window, so the
    // sub-menu lies beside its parent and does not cover it.
    beside.left = frame.left;
    beside.right = frame.right;
    // Opening adds to m_levels and may move its elements, so level and item must not be used
    // afterwards. Keyboard opening highlights the first selectable item; mouse opening leaves that
    // to the pointer.
    if (OpenLevel(item.subMenu, POINT{beside.right, beside.top}, &beside) && selectFirst)
      Step(m_levels.size() - 1, 1);
  }

  void Choose(size_t depth, int index)
  {
    CItem const& item = m_levels[depth].items[static_cast<size_t>(index)];
    m_choice = CMenuChoice{m_levels[depth].menu, index, item.id};
    m_done = true;
  }

  // The level and item under a screen point; false outside every level.
  bool Hit(POINT point, size_t& depth, int& index) const
  {
    // Deepest level first, because a sub-menu pushed back by the screen edge can cover its parent.
    // Inside a window but on its margin above or below the items, the result is true with index
    // -1.
    for (size_t level = m_levels.size(); level-- > 0;)
    {
      RECT frame{};
      GetWindowRect(m_levels[level].window, &frame);
      if (point.x < frame.left || point.x >= frame.right || point.y < frame.top || point.y >= frame.bottom)
        continue;
      depth = level;
      index = -1;
      POINT const local{point.x - frame.left, point.y - frame.top};
      std::vector<CItem> const& items = m_levels[level].items;
      for (size_t i = 0; i < items.size(); ++i)
        if (local.y >= items[i].rect.top && local.y < items[i].rect.bottom)
          index = static_cast<int>(i);
      return true;
    }
    return false;
  }

  bool ChoosingButton(UINT message) const
  {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK)
      return true;
    return m_rightButton && (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK);
  }

  void Mouse(UINT message, POINT point)
  {
    // A screen reports the pointer with every button and wheel notch: where it has not moved,
    // the highlight the keys or the wheel gave stays.
    bool const still = point.x == m_pointer.x && point.y == m_pointer.y;
    m_pointer = point;
    if (message == WM_MOUSEMOVE && still)
      return;
    // Together with m_armed this tells a deliberate release from the one that ends the opening
    // click. Opened at (100, 100), a release at that same point without a press on the menu
    // chooses nothing.
    if (point.x != m_opened.x || point.y != m_opened.y)
      m_moved = true;
    size_t depth = 0;
    int index = -1;
    bool const inside = Hit(point, depth, index);
    bool const press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                       message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
    if (!inside)
    {
      // A click anywhere else ends the menu without a choice.
      if (press)
        m_done = true;
      else if (!m_levels.empty())
        SetHot(m_levels.size() - 1, m_levels.size() > 1 ? m_levels.back().hot : -1);
      return;
    }
    if (press)
      m_armed = true;
    bool const selectable = index >= 0 && m_levels[depth].items[static_cast<size_t>(index)].Selectable();
    if (m_levels[depth].hot != index || m_levels.size() > depth + 1)
    {
      // Returning to the item whose sub-menu is open keeps that sub-menu. Moving to another item,
      // or to none, closes everything deeper first.
      bool const sameBranch = m_levels[depth].hot == index && m_levels.size() > depth + 1;
      if (!sameBranch)
        CloseBelow(depth);
      SetHot(depth, selectable ? index : -1);
    }
    if (!selectable)
      return;
    CItem const& item = m_levels[depth].items[static_cast<size_t>(index)];
    if (item.subMenu != nullptr)
      OpenSubMenu(depth, false);
    else if ((message == WM_LBUTTONUP || message == WM_RBUTTONUP) && ChoosingButton(message) && (m_armed || m_moved) &&
             item.Choosable())
      Choose(depth, index);
  }

  // Moves the highlight of a level to the next selectable item in the direction, wrapping.
  void Step(size_t depth, int direction)
  {
    CLevel const& level = m_levels[depth];
    int const count = static_cast<int>(level.items.size());
    int index = level.hot;
    for (int tries = 0; tries < count; ++tries)
    {
      index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
      if (level.items[static_cast<size_t>(index)].Selectable())
      {
        SetHot(depth, index);
        return;
      }
    }
  }

  // Moves the highlight of the deepest level by steps selectable items, stopping at either end;
  // without one it moves from the checked item (the current value of a list of values).
  void Wheel(int steps)
  {
    if (m_levels.empty() || steps == 0)
      return;
    size_t const depth = m_levels.size() - 1;
    CLevel const& level = m_levels[depth];
    int const count = static_cast<int>(level.items.size());
    int const direction = steps < 0 ? 1 : -1; // the wheel turned towards the person goes down
    int index = level.hot;
    for (int i = 0; index < 0 && i < count; ++i)
      if (level.items[static_cast<size_t>(i)].checked && level.items[static_cast<size_t>(i)].Selectable())
        index = i;
    // Entering the list uses up one step: -2 with nothing highlighted or checked takes the first
    // selectable item, then moves one further.
    if (index < 0)
    {
      Step(depth, direction);
      index = level.hot;
      steps += steps < 0 ? 1 : -1;
    }
    for (int candidate = index + direction; steps != 0 && candidate >= 0 && candidate < count; candidate += direction)
      if (level.items[static_cast<size_t>(candidate)].Selectable())
      {
        index = candidate;
        steps += steps < 0 ? 1 : -1;
      }
    SetHot(depth, index);
  }

  // The first (or last) selectable item of the deepest level.
  void StepToEnd(bool last)
  {
    size_t const depth = m_levels.size() - 1;
    // Clearing the highlight makes Step enter from the end that its direction implies.
    SetHot(depth, -1);
    Step(depth, last ? -1 : 1);
  }

  // A typed character moves the highlight to the next item whose text starts with it; the
  // bytes of a character beyond ASCII arrive one by one and are gathered first.
  void Typed(unsigned char byte)
  {
    if (byte < 0x20 || byte == 0x7F || m_levels.empty())
      return;
    // A lead byte starts afresh and drops an unfinished character; a continuation byte with
    // nothing begun is ignored. For C3 A9 the first byte waits and the second completes the
    // character.
    if (!IsContinuation(static_cast<char>(byte)))
      m_typed.assign(1, static_cast<char>(byte));
    else if (!m_typed.empty())
      m_typed += static_cast<char>(byte);
    if (m_typed.empty() || m_typed.size() < static_cast<size_t>(SequenceLength(static_cast<unsigned char>(m_typed[0]))))
      return;
    std::string const typed = std::move(m_typed);
    // A moved-from string has unspecified contents, so it is emptied explicitly before the next
    // character.
    m_typed.clear();
    size_t const depth = m_levels.size() - 1;
    CLevel const& level = m_levels[depth];
    int const count = static_cast<int>(level.items.size());
    for (int step = 1; step <= count; ++step)
    {
      // The search starts after the highlight and tests the highlighted item last: with 5 items
      // and index 2 it goes 3, 4, 0, 1, 2. Repeating a letter therefore cycles through its
      // matches.
      int const index = (std::max(level.hot, -1) + step + count) % count;
      CItem const& item = level.items[static_cast<size_t>(index)];
      if (item.Selectable() && StartsWith(item.text, typed))
      {
        SetHot(depth, index);
        return;
      }
    }
  }

  // Whether the text as shown (without the "&" that marks a mnemonic) starts with the character,
  // ASCII letters in either case.
  static bool StartsWith(std::string const& text, std::string const& character)
  {
    size_t start = 0;
    // A lone "&" is kept as text. For "&Open" the comparison starts at "O", so both "O" and "o"
    // match.
    if (text.size() > 1 && text[0] == '&')
      start = 1;
    if (text.compare(start, character.size(), character) == 0)
      return true;
    auto const lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return character.size() == 1 && start < text.size() && lower(text[start]) == lower(character[0]);
  }

  // Answers whether the key does something in a menu.
  bool Key(int key)
  {
    size_t const depth = m_levels.size() - 1;
    CLevel const& level = m_levels[depth];
    switch (key)
    {
    case VK_ESCAPE:
    case VK_LEFT:
      if (depth > 0)
        CloseDeepest();
      else if (key == VK_ESCAPE)
        m_done = true;
      return true;
    case VK_UP:
    case VK_DOWN:
      Step(depth, key == VK_UP ? -1 : 1);
      return true;
    case VK_HOME:
    case VK_END:
      StepToEnd(key == VK_END);
      return true;
    case VK_RIGHT:
    case VK_RETURN:
    case VK_SPACE:
      if (level.hot < 0)
        return true;
      if (level.items[static_cast<size_t>(level.hot)].subMenu != nullptr)
        OpenSubMenu(depth, true);
      else if (key != VK_RIGHT && level.items[static_cast<size_t>(level.hot)].Choosable())
        Choose(depth, level.hot);
      return true;
    default:
      return false;
    }
  }

  HWND m_owner;
  bool m_rightButton;
  std::vector<CLevel> m_levels; // the tracked menu first, then each open sub-menu
  POINT m_opened{};
  POINT m_pointer{};    // where the pointer was last seen
  bool m_moved = false; // the pointer moved since the menu opened
  bool m_armed = false; // a button went down on the menu
  bool m_done = false;
  std::string m_typed; // the bytes of a character still arriving
  CMenuChoice m_choice;
};

LRESULT CALLBACK PopupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto* const tracker = reinterpret_cast<CMenuTracker*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message)
  {
  case WM_PAINT: {
    PAINTSTRUCT paint{};
    HDC const dc = BeginPaint(window, &paint);
    if (tracker != nullptr)
      tracker->Paint(window, dc);
    // BeginPaint and EndPaint run even without a tracker, because otherwise the area stays invalid
    // and the window is asked to paint again.
    EndPaint(window, &paint);
    return 0;
  }
  case WM_CAPTURECHANGED:
    if (tracker != nullptr)
      tracker->CaptureLost(reinterpret_cast<HWND>(lParam));
    return 0;
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

} // namespace

CMenuChoice TrackPopupMenuOnScreen(HMENU menu, bool rightButton, POINT at, HWND owner)
{
  CMenuTracker tracker(owner, rightButton);
  if (!tracker.Open(menu, at))
    return CMenuChoice{};
  bool const ended = RunModalLoop(
      owner, [&tracker] { return tracker.Done(); }, [&tracker](MSG const& message) { return tracker.Filter(message); });
  // A loop that ended without success yields the dismissed value, whatever the tracker recorded.
  // The result is formed before the tracker's destructor closes the windows.
  return ended ? tracker.Choice() : CMenuChoice{};
}

} // namespace Win32StandIn
