// Menus in memory, pop-up menus (on screen with a person there, else answered from the tests' queue), accelerators and
// the common controls initialisation.
#include "Platform/Win32/PopupMenuWindow.h"
#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// One entry of a menu. Its place in the items vector is its position, so inserting or removing an
// entry shifts the positions of those after it.
struct CMenuItem
{
  UINT type = MFT_STRING;
  UINT state = MFS_ENABLED;
  UINT id = 0;
  // A handle, not a pointer: if the sub-menu is destroyed elsewhere, the next Find answers null
  // instead of leaving a dangling reference.
  HMENU subMenu = nullptr;
  HBITMAP bitmap = nullptr;
  ULONG_PTR data = 0;
  std::string text;
};

struct CMenuObject
{
  bool popup = false;
  DWORD style = 0;
  std::vector<CMenuItem> items;
};

// State shared by the functions here and guarded by lock. The mutex is not recursive, so the
// helpers that expect it held must not call the public menu functions, which take it themselves.
struct CMenuState
{
  std::mutex lock;
  std::unordered_map<HMENU, std::unique_ptr<CMenuObject>> menus;
  // Only ever counts up, so the handle of a destroyed menu is not given to a later one.
  ULONG_PTR nextHandle = 0x20000;
  std::deque<std::vector<int>> choices;
  std::vector<Win32StandIn::CMenuRecord> records;
  std::unordered_map<HACCEL, std::vector<ACCEL>> accelerators;
  ULONG_PTR nextAccelerator = 0x30000;
};

// The state is allocated once and never deleted, so it can still be used while other static
// objects are being destroyed.
CMenuState& Menus()
{
  static CMenuState& state = *new CMenuState;
  return state;
}

std::atomic<int> g_commonControlsInits{0};

using TMenuLock = std::lock_guard<std::mutex>;

// The caller must hold the lock, and the pointer is good only as long as the lock is held, since
// DestroyMenu may free the object afterwards.
CMenuObject* Find(HMENU menu)
{
  auto const found = Menus().menus.find(menu);
  return found == Menus().menus.end() ? nullptr : found->second.get();
}

HMENU NewMenu(bool popup)
{
  CMenuState& state = Menus();
  TMenuLock lock(state.lock);
  HMENU const handle = reinterpret_cast<HMENU>(state.nextHandle++);
  auto menu = std::make_unique<CMenuObject>();
  menu->popup = popup;
  state.menus.emplace(handle, std::move(menu));
  return handle;
}

// The index of an item by position or identifier (also inside sub-menus for identifiers);
// the menu that holds it is returned in owner.
int FindItem(HMENU menu, UINT item, BOOL byPosition, CMenuObject*& owner, int depth = 0)
{
  owner = Find(menu);
  if (owner == nullptr || depth > 32)
    return -1;
  // A position counts only in the menu itself; sub-menus are not entered.
  if (byPosition)
    return item < owner->items.size() ? static_cast<int>(item) : -1;
  // The menu's own items are searched before any sub-menu, so with duplicate identifiers the outer
  // one wins. An item that opens a sub-menu never matches by identifier and can be reached only by
  // position.
  for (size_t i = 0; i < owner->items.size(); ++i)
    if (owner->items[i].id == item && owner->items[i].subMenu == nullptr)
      return static_cast<int>(i);
  // The recursive calls overwrite owner even when they find nothing, so this menu is kept aside
  // and put back before the failure return.
  CMenuObject* const self = owner;
  for (CMenuItem const& candidate : self->items)
  {
    if (candidate.subMenu == nullptr)
      continue;
    int const found = FindItem(candidate.subMenu, item, FALSE, owner, depth + 1);
    if (found >= 0)
      return found;
  }
  owner = self;
  return -1;
}

// Changes only the fields named in fMask; the rest keep their earlier or default values.
void Apply(CMenuItem& item, MENUITEMINFOA const& info)
{
  if (info.fMask & MIIM_FTYPE)
    item.type = info.fType;
  if (info.fMask & MIIM_STATE)
    item.state = info.fState;
  if (info.fMask & MIIM_ID)
    item.id = info.wID;
  if (info.fMask & MIIM_SUBMENU)
    item.subMenu = info.hSubMenu;
  if (info.fMask & MIIM_DATA)
    item.data = info.dwItemData;
  if (info.fMask & MIIM_BITMAP)
    item.bitmap = info.hbmpItem;
  if (info.fMask & (MIIM_STRING | MIIM_TYPE))
  {
    if ((info.fMask & MIIM_TYPE) != 0)
      item.type = info.fType;
    // Tests the type as just updated, so an item turned into a separator in the same call keeps
    // its old text. For other items a null string clears the text.
    if ((item.type & MFT_SEPARATOR) == 0)
      item.text = info.dwTypeData != nullptr ? info.dwTypeData : "";
  }
}

void DestroyLocked(HMENU menu, int depth)
{
  auto found = Menus().menus.find(menu);
  if (found == Menus().menus.end() || depth > 32)
    return;
  // The object leaves the map before its sub-menus are visited. A menu that contains itself
  // through a sub-menu is then no longer found, which ends the recursion, and the items being
  // looped over stay alive until the return.
  std::unique_ptr<CMenuObject> object = std::move(found->second);
  Menus().menus.erase(found);
  for (CMenuItem const& item : object->items)
    if (item.subMenu != nullptr)
      DestroyLocked(item.subMenu, depth + 1);
}

// Copies the menu tree into plain records, so later changes to the menu do not alter what was
// recorded. The caller must hold the lock.
std::vector<Win32StandIn::CMenuItemRecord> Describe(CMenuObject const& menu, int depth)
{
  std::vector<Win32StandIn::CMenuItemRecord> items;
  for (CMenuItem const& item : menu.items)
  {
    Win32StandIn::CMenuItemRecord record;
    record.text = item.text;
    record.separator = (item.type & MFT_SEPARATOR) != 0;
    record.grayed = (item.state & MFS_GRAYED) != 0;
    record.checked = (item.state & MFS_CHECKED) != 0;
    if (CMenuObject const* sub = item.subMenu != nullptr ? Find(item.subMenu) : nullptr)
    {
      record.hasSubMenu = true;
      // Stops menus that contain each other from recursing without end; at the limit the sub-menu
      // is marked but its items are left out.
      if (depth < 32)
        record.subItems = Describe(*sub, depth + 1);
    }
    items.push_back(std::move(record));
  }
  return items;
}

bool KeyDown(int key)
{
  // The high bit says the key is down and the low bit is the toggle state: 0x8001 counts as down,
  // 0x0001 does not.
  return (GetKeyState(key) & 0x8000) != 0;
}

} // namespace

HMENU CreateMenu()
{
  return NewMenu(false);
}

HMENU CreatePopupMenu()
{
  return NewMenu(true);
}

BOOL DestroyMenu(HMENU menu)
{
  TMenuLock lock(Menus().lock);
  if (Find(menu) == nullptr)
    return FALSE;
  DestroyLocked(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu)
{
  TMenuLock lock(Menus().lock);
  return Find(menu) != nullptr;
}

int GetMenuItemCount(HMENU menu)
{
  TMenuLock lock(Menus().lock);
  CMenuObject const* object = Find(menu);
  // An unknown menu gives -1, an empty one 0.
  return object == nullptr ? -1 : static_cast<int>(object->items.size());
}

BOOL SetMenuInfo(HMENU menu, MENUINFO const* info)
{
  TMenuLock lock(Menus().lock);
  CMenuObject* object = Find(menu);
  if (object == nullptr || info == nullptr)
    return FALSE;
  if (info->fMask & MIM_STYLE)
    object->style = info->dwStyle;
  return TRUE;
}

BOOL GetMenuInfo(HMENU menu, MENUINFO* info)
{
  TMenuLock lock(Menus().lock);
  CMenuObject const* object = Find(menu);
  if (object == nullptr || info == nullptr)
    return FALSE;
  if (info->fMask & MIM_STYLE)
    info->dwStyle = object->style;
  return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA const* info)
{
  TMenuLock lock(Menus().lock);
  CMenuObject* object = Find(menu);
  if (object == nullptr || info == nullptr)
    return FALSE;
  // Refuses a dead sub-menu handle before anything is changed.
  if ((info->fMask & MIIM_SUBMENU) != 0 && info->hSubMenu != nullptr && Find(info->hSubMenu) == nullptr)
    return FALSE;
  size_t index = object->items.size();
  // A position past the end appends: with 3 items, 0xFFFFFFFF becomes index 3.
  if (byPosition)
    index = std::min<size_t>(item, index);
  else
  {
    CMenuObject* owner = nullptr;
    int const found = FindItem(menu, item, FALSE, owner);
    // FindItem also looks into sub-menus, but an index found there means nothing in this menu, so
    // such a match appends as well.
    if (found >= 0 && owner == object)
      index = static_cast<size_t>(found);
  }
  CMenuItem added;
  Apply(added, *info);
  object->items.insert(object->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(added));
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info)
{
  TMenuLock lock(Menus().lock);
  CMenuObject* owner = nullptr;
  int const index = FindItem(menu, item, byPosition, owner);
  if (index < 0 || info == nullptr)
    return FALSE;
  CMenuItem const& found = owner->items[static_cast<size_t>(index)];
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
    info->fType = found.type;
  if (info->fMask & MIIM_STATE)
    info->fState = found.state;
  if (info->fMask & MIIM_ID)
    info->wID = found.id;
  if (info->fMask & MIIM_SUBMENU)
    info->hSubMenu = found.subMenu;
  if (info->fMask & MIIM_DATA)
    info->dwItemData = found.data;
  if (info->fMask & MIIM_BITMAP)
    info->hbmpItem = found.bitmap;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE))
  {
    // The check for a non-zero cch keeps the unsigned cch - 1 from wrapping. For the text "Open"
    // and cch 3, two characters are copied and the buffer holds "Op" with its terminator.
    if (info->dwTypeData != nullptr && info->cch > 0)
    {
      size_t const copied = std::min<size_t>(found.text.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, found.text.data(), copied);
      info->dwTypeData[copied] = '\0';
    }
    // Reports the full length without the terminator, even if the text was cut or no buffer was
    // given. A caller can ask for the length first, then call again with a buffer one larger.
    info->cch = static_cast<UINT>(found.text.size());
  }
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA const* info)
{
  TMenuLock lock(Menus().lock);
  CMenuObject* owner = nullptr;
  int const index = FindItem(menu, item, byPosition, owner);
  if (index < 0 || info == nullptr)
    return FALSE;
  Apply(owner->items[static_cast<size_t>(index)], *info);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
  TMenuLock lock(Menus().lock);
  CMenuObject* owner = nullptr;
  int const index = FindItem(menu, position, (flags & MF_BYPOSITION) != 0, owner);
  if (index < 0)
    return FALSE;
  // Only the entry goes; a sub-menu it opened stays alive under its own handle. When searching by
  // identifier, owner may be a sub-menu of the given menu.
  owner->items.erase(owner->items.begin() + index);
  return TRUE;
}

namespace {

// The tests' answer: a path of positions from the queue.
Win32StandIn::CMenuChoice QueuedChoice(CMenuObject const* tracked, HMENU menu)
{
  CMenuState& state = Menus();
  Win32StandIn::CMenuChoice choice;
  choice.holder = menu;
  std::vector<int> path;
  if (!state.choices.empty())
  {
    // One path is used up per call, even if it turns out to lead nowhere.
    path = state.choices.front();
    state.choices.pop_front();
  }
  // Walk down the path; only a final, enabled, plain item is a choice.
  CMenuObject const* current = tracked;
  for (size_t step = 0; step < path.size() && current != nullptr; ++step)
  {
    int const index = path[step];
    if (index < 0 || static_cast<size_t>(index) >= current->items.size())
      break;
    CMenuItem const& item = current->items[static_cast<size_t>(index)];
    if ((item.state & MFS_GRAYED) != 0 || (item.type & MFT_SEPARATOR) != 0)
      break;
    if (item.subMenu != nullptr)
    {
      // The position chosen later is relative to this sub-menu, so holder moves down with the
      // walk. For the path {2, 0}, item 2 opens a sub-menu that becomes holder, and its item 0 is
      // the choice.
      choice.holder = item.subMenu;
      current = Find(item.subMenu);
      continue;
    }
    // A path that continues beyond a plain item chooses nothing.
    if (step + 1 == path.size())
    {
      choice.position = index;
      choice.id = item.id;
    }
    break;
  }
  return choice;
}

// What TrackPopupMenu answers for the choice; the command of a chosen item is posted to the owner
// unless the caller asked for it back.
BOOL Answer(Win32StandIn::CMenuChoice const& choice, UINT flags, bool byPosition, HWND owner)
{
  // Without TPM_RETURNCMD the answer is TRUE even when nothing was chosen.
  if (choice.position < 0)
    return (flags & TPM_RETURNCMD) != 0 ? FALSE : TRUE;
  if ((flags & TPM_RETURNCMD) != 0)
    return static_cast<BOOL>(choice.id);
  // A position identifies an item only together with its menu, so WM_MENUCOMMAND carries both.
  if (byPosition)
    PostMessageA(owner, WM_MENUCOMMAND, static_cast<WPARAM>(choice.position), reinterpret_cast<LPARAM>(choice.holder));
  else
    PostMessageA(owner, WM_COMMAND, choice.id, 0);
  return TRUE;
}

} // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner, RECT const* /*rect*/)
{
  bool byPosition = false;
  Win32StandIn::CMenuChoice choice;
  bool const live = Win32StandIn::IsScreenLiveHere();
  {
    CMenuState& state = Menus();
    TMenuLock lock(state.lock);
    CMenuObject const* tracked = Find(menu);
    if (tracked == nullptr)
      return FALSE;
    byPosition = (tracked->style & MNS_NOTIFYBYPOS) != 0;
    // Recorded for live and queued menus alike, before any choice is made. The lock ends with this
    // block because tracking on screen and posting must run without it; tracked must not be used
    // after that.
    state.records.push_back(Win32StandIn::CMenuRecord{owner, POINT{x, y}, Describe(*tracked, 0)});
    if (!live)
      choice = QueuedChoice(tracked, menu);
  }
  if (!live)
    return Answer(choice, flags, byPosition, owner);
  choice = Win32StandIn::TrackPopupMenuOnScreen(menu, (flags & TPM_RIGHTBUTTON) != 0, POINT{x, y}, owner);
  BOOL const answer = Answer(choice, flags, byPosition, owner);
  // The menu leaves the screen before its owner acts on the choice: a slow command would otherwise
  // leave it standing there, and a click where it stood would reach only the gone menu. The
  // choice is posted first, so that the person's input read now comes after it.
  Win32StandIn::Screen().Update();
  return answer;
}

HACCEL CreateAcceleratorTableA(ACCEL const* entries, int count)
{
  if (entries == nullptr || count <= 0)
    return nullptr;
  CMenuState& state = Menus();
  TMenuLock lock(state.lock);
  HACCEL const handle = reinterpret_cast<HACCEL>(state.nextAccelerator++);
  // The entries are copied, so the caller's array need not outlive the call.
  state.accelerators.emplace(handle, std::vector<ACCEL>(entries, entries + count));
  return handle;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
  TMenuLock lock(Menus().lock);
  return Menus().accelerators.erase(table) != 0;
}

int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message)
{
  if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
    return 0;
  WORD command = 0;
  bool matched = false;
  {
    TMenuLock lock(Menus().lock);
    auto const found = Menus().accelerators.find(table);
    if (found == Menus().accelerators.end())
      return 0;
    for (ACCEL const& entry : found->second)
    {
      // Only virtual-key entries can match; character entries are skipped.
      if ((entry.fVirt & FVIRTKEY) == 0 || entry.key != message->wParam)
        continue;
      // Modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is also held.
      // The first matching entry wins.
      if (((entry.fVirt & FSHIFT) != 0) != KeyDown(VK_SHIFT) ||
          ((entry.fVirt & FCONTROL) != 0) != KeyDown(VK_CONTROL) || ((entry.fVirt & FALT) != 0) != KeyDown(VK_MENU))
        continue;
      command = entry.cmd;
      matched = true;
      break;
    }
  }
  if (!matched)
    return 0;
  // Sent after the lock is released, since the window procedure may call menu functions that take
  // it. The 1 in the high word marks an accelerator: command 100 arrives as 0x10064.
  SendMessageA(window, WM_COMMAND, static_cast<WPARAM>(command) | (WPARAM{1} << 16), 0);
  return 1;
}

void InitCommonControls()
{
  ++g_commonControlsInits;
}

BOOL InitCommonControlsEx(INITCOMMONCONTROLSEX const* init)
{
  if (init == nullptr)
    return FALSE;
  ++g_commonControlsInits;
  return TRUE;
}

namespace Win32StandIn {

// Paths answer the pop-ups not shown on a live screen in the order queued. An empty path chooses
// nothing, just like an empty queue.
void QueueMenuChoice(std::vector<int> const& path)
{
  TMenuLock lock(Menus().lock);
  Menus().choices.push_back(path);
}

std::vector<CMenuRecord> TakeMenuRecords()
{
  TMenuLock lock(Menus().lock);
  std::vector<CMenuRecord> records;
  // The swap empties the shared list, so each record is handed out once.
  records.swap(Menus().records);
  return records;
}

int CommonControlsInitCount()
{
  return g_commonControlsInits.load();
}

} // namespace Win32StandIn
