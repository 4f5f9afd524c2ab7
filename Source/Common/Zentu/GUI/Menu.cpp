/*
 * Builds Win32 menus whose action and sub-menu items point, through their item data, to a heap
 * record holding the action or sub-menu. The record listens to its action's enable events and
 * greys or ungreys the item at its stored position; text items and separators carry no record. A
 * choice comes back as WM_MENUCOMMAND, from whose menu handle and position the record is looked up
 * and its action run. Items are only appended or removed all together, which keeps the stored
 * positions right.
 */
#include "Zentu/GUI/Menu.h"

#include "Platform/Win32/User32.h"

#include <cstring>
#include <unordered_set>

namespace Zentu {
namespace GUI {

namespace {

constexpr UINT kTextItemMask = MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_FTYPE;                 // 0x162
constexpr UINT kSeparatorMask = MIIM_ID | MIIM_FTYPE;                                          // 0x120
// MIIM_BITMAP goes with an hbmpItem that ItemInfo leaves null, so the item shows no bitmap.
constexpr UINT kActionItemMask = MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_BITMAP | MIIM_FTYPE; // 0x1E2
constexpr UINT kSubMenuItemMask = kActionItemMask | MIIM_SUBMENU;                              // 0x1E6

// The live item records: item data is checked against them before it is read, so that a
// foreign item's data is never taken for an address.
std::unordered_set<CMenuBase::CItemData const*>& LiveRecords()
{
  // Never destroyed: a menu still open while the process exits (its thread ended by a handler that
  // runs after this one would have) gives its records back through it.
  static auto* const records = new std::unordered_set<CMenuBase::CItemData const*>();
  return *records;
}

MENUITEMINFOA ItemInfo(UINT mask)
{
  MENUITEMINFOA info{};
  info.cbSize = 48;
  info.fMask = mask;
  return info;
}

// Returns 0 both for a failed query and for an item without data; found tells the two apart.
ULONG_PTR ItemData(HMENU menu, int position, bool* found = nullptr)
{
  MENUITEMINFOA info = ItemInfo(MIIM_DATA);
  bool const ok = GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info) != FALSE;
  if (found != nullptr)
    *found = ok;
  return ok ? info.dwItemData : 0;
}

} // namespace

// CItemData

CMenuBase::CItemData::CItemData(CMenuBase& menu, int position, DataModel::Objects::IConstAction* action,
                                bool ownedAction, IMenu* subMenu, bool ownedSubMenu)
  : m_action(action, ownedAction),
    m_subMenu(subMenu, ownedSubMenu),
    m_enableCommand(this, &CItemData::UpdateEnabled),
    m_position(position),
    m_menu(menu)
{
  // A sub-menu record has no action and so listens to nothing.
  if (action != nullptr)
    action->GetEnableEvents().AddListener(m_enableCommand);
  LiveRecords().insert(this);
}

// The body runs before the members are destroyed, so an owned action still exists when the
// listener is removed from it.
CMenuBase::CItemData::~CItemData()
{
  LiveRecords().erase(this);
  m_signature = 0;
  if (m_action.Get() != nullptr)
    m_action->GetEnableEvents().RemoveListener(&m_enableCommand);
}

CMenuBase::CItemData* CMenuBase::CItemData::FromItemData(ULONG_PTR data)
{
  auto* const record = reinterpret_cast<CItemData*>(data);
  // The set compares the pointer's value only; the signature, which needs a dereference, is read
  // last, once the record is known to be live.
  if (record == nullptr || LiveRecords().count(record) == 0 || record->m_signature != kSignature)
    return nullptr;
  return record;
}

void CMenuBase::CItemData::UpdateEnabled()
{
  if (m_action.Get() != nullptr)
    m_menu.SetItemEnabled(m_position, m_action->IsEnabled());
}

// CMenuBase

CMenuBase::CMenuBase(HMENU menu, char const* title) : m_menu(menu), m_title(title != nullptr ? title : "")
{
  MENUINFO info{};
  info.cbSize = 28;
  info.fMask = MIM_STYLE;
  info.dwStyle = MNS_NOTIFYBYPOS;
  SetMenuInfo(m_menu, &info);
}

CMenuBase::~CMenuBase()
{
  // Items go first because DestroyMenu also destroys the sub-menus still attached, and a sub-menu
  // that is not owned must keep its handle.
  RemoveAllItems(false);
  if (m_menu != nullptr)
    DestroyMenu(m_menu);
}

int CMenuBase::GetItemCount() const
{
  int const count = GetMenuItemCount(m_menu);
  // GetMenuItemCount answers -1 on failure; 0 lets the loops and insert positions built on it work
  // unchanged.
  return count < 0 ? 0 : count;
}

// Appends at the end. The ID is the position plus one, so the first item gets 1 and no item gets
// 0; choices are found by position, not by this ID.
void CMenuBase::Insert(UINT mask, UINT type, char const* text, ULONG_PTR data, HMENU subMenu)
{
  int const position = GetItemCount();
  MENUITEMINFOA info = ItemInfo(mask);
  info.fType = type;
  info.wID = static_cast<UINT>(position) + 1;
  info.dwItemData = data;
  info.hSubMenu = subMenu;
  if (text == nullptr)
    info.fMask &= ~MIIM_STRING;
  else
  {
    info.dwTypeData = const_cast<char*>(text);
    info.cch = static_cast<UINT>(std::strlen(text));
  }
  InsertMenuItemA(m_menu, static_cast<UINT>(position), TRUE, &info);
}

void CMenuBase::AddTextItem(char const* text)
{
  Insert(kTextItemMask, MFT_STRING, text != nullptr ? text : "", 0, nullptr);
}

void CMenuBase::AddItem(DataModel::Objects::IConstAction* action, bool owned)
{
  if (action == nullptr)
    return;
  int const position = GetItemCount();
  // The record is made before the insertion, so the count read above is the position the new item
  // will take.
  auto* const record = new CItemData(*this, position, action, owned, nullptr, false);
  Insert(kActionItemMask, MFT_STRING, action->GetInfo().GetName(), reinterpret_cast<ULONG_PTR>(record), nullptr);
  // Insert sets no state, so an action that is already disabled must be applied here; later
  // changes come through the record's listener.
  SetItemEnabled(position, action->IsEnabled());
}

void CMenuBase::AddSeparator()
{
  Insert(kSeparatorMask, MFT_SEPARATOR, nullptr, 0, nullptr);
}

void CMenuBase::AddSubMenu(IMenu* menu, bool owned)
{
  if (menu == nullptr)
    return;
  auto* const record = new CItemData(*this, GetItemCount(), nullptr, false, menu, owned);
  Insert(kSubMenuItemMask, MFT_STRING, menu->GetTitle(), reinterpret_cast<ULONG_PTR>(record), menu->GetHandle());
}

void CMenuBase::RemoveAllItems(bool clearSubMenus)
{
  // Going from last to first keeps the positions still to be visited unchanged by each removal.
  for (int position = GetItemCount() - 1; position >= 0; --position)
  {
    if (CItemData* record = CItemData::FromItemData(ItemData(m_menu, position)))
    {
      if (clearSubMenus && record->GetSubMenu() != nullptr)
        record->GetSubMenu()->RemoveAllItems(true);
      delete record;
    }
    // RemoveMenu detaches a sub-menu without destroying its handle, so one owned elsewhere can be
    // used again.
    RemoveMenu(m_menu, static_cast<UINT>(position), MF_BYPOSITION);
  }
}

void CMenuBase::SetItemState(int position, UINT bits, bool on)
{
  MENUITEMINFOA info = ItemInfo(MIIM_STATE);
  if (!GetMenuItemInfoA(m_menu, static_cast<UINT>(position), TRUE, &info))
    return;
  // The state is read first and only the given bits change. With MFS_CHECKED as 8 and the greyed
  // bits as 3, disabling a checked item gives 11, and enabling it again gives 8, so the check mark
  // survives.
  info.fState = on ? (info.fState | bits) : (info.fState & ~bits);
  SetMenuItemInfoA(m_menu, static_cast<UINT>(position), TRUE, &info);
}

void CMenuBase::SetItemEnabled(int position, bool enabled)
{
  SetItemState(position, MFS_DISABLED | MFS_GRAYED, !enabled);
}

void CMenuBase::SetItemChecked(int position, bool checked)
{
  SetItemState(position, MFS_CHECKED, checked);
}

int CMenuBase::HandleMenuCommand(MSG const& message)
{
  if (message.message != WM_MENUCOMMAND)
    return -1;
  bool found = false;
  // The menu handle comes from the message, not from this object, so a choice inside a nested
  // sub-menu finds its own record.
  ULONG_PTR const data = ItemData(reinterpret_cast<HMENU>(message.lParam), static_cast<int>(message.wParam), &found);
  CItemData const* const record = found ? CItemData::FromItemData(data) : nullptr;
  if (record == nullptr || record->GetAction() == nullptr)
    return -1;
  int const position = static_cast<int>(message.wParam);
  record->GetAction()->Execute(); // last: it may delete the menu, the record and the owner
  return position;
}

// CPopupMenu

CPopupMenu::CPopupMenu() : CMenuBase(CreatePopupMenu(), nullptr) {}

int CPopupMenu::Track(IWidget& owner, Core::C2DPoint const& screenPoint)
{
  HWND const window = owner.GetHandle();
  TrackPopupMenu(GetHandle(), TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, window, nullptr);
  MSG message{};
  // Without TPM_RETURNCMD the choice is posted to the owner's queue, so it is taken out here,
  // before the owner's message loop would see it. An empty queue means the menu was dismissed. The
  // window filter also lets messages for child windows through, hence the check of message.hwnd
  // below.
  if (!PeekMessageA(&message, window, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE))
    return -1;
  // When an action ran, nothing of this menu or the owner is touched afterwards.
  int const position = message.hwnd == window ? HandleMenuCommand(message) : -1;
  if (position >= 0)
    return position;
  DispatchMessageA(&message);
  return -1;
}

// CMenu

CMenu::CMenu(char const* title) : CMenuBase(CreateMenu(), title) {}

} // namespace GUI
} // namespace Zentu
