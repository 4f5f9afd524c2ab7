#pragma once
// Menus over HMENU handles whose items run model actions: an item follows its action's enabled
// state, and items may carry sub-menus. Every menu notifies by position: a chosen item arrives
// as WM_MENUCOMMAND (position, holding menu). GUI thread only.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/DataModel/Objects/ActionInterfaces.h"
#include "Zentu/GUI/GUIObject.h"

#include "Platform/Win32/User32.h"

#include <cstdint>

namespace Zentu {
namespace GUI {

class IMenu
{
public:
  virtual char const* GetTitle() const = 0;
  virtual void AddTextItem(char const* text) = 0;
  // owned: the menu deletes the action with the item.
  virtual void AddItem(DataModel::Objects::IConstAction* action, bool owned) = 0;
  virtual void AddSeparator() = 0;
  // The item's text is the sub-menu's title. owned: the menu deletes the sub-menu.
  virtual void AddSubMenu(IMenu* menu, bool owned) = 0;
  // clearSubMenus: empty the sub-menus first (owned ones are deleted in any case).
  virtual void RemoveAllItems(bool clearSubMenus) = 0;
  virtual void SetItemChecked(int position, bool checked) = 0;
  virtual HMENU GetHandle() const = 0;
  virtual ~IMenu() = default;
};

class CMenuBase : public virtual IMenu
{
public:
  // What an action or sub-menu item keeps in its item data.
  class CItemData
  {
  public:
    static constexpr uint32_t kSignature = 0x49746D44; // "DmtI" in memory

    CItemData(CMenuBase& menu, int position, DataModel::Objects::IConstAction* action, bool ownedAction, IMenu* subMenu,
              bool ownedSubMenu);
    ~CItemData();
    CItemData(CItemData const&) = delete;
    CItemData& operator=(CItemData const&) = delete;

    // The record behind an item's data, or null for data that is no live record.
    static CItemData* FromItemData(ULONG_PTR data);

    DataModel::Objects::IConstAction* GetAction() const { return m_action.Get(); }
    IMenu* GetSubMenu() const { return m_subMenu.Get(); }
    int GetPosition() const { return m_position; }
    void UpdateEnabled();

  private:
    uint32_t m_signature = kSignature;
    Core::TOwnership<DataModel::Objects::IConstAction> m_action;
    Core::TOwnership<IMenu> m_subMenu;
    Core::TCommand<CItemData> m_enableCommand;
    int m_position;
    CMenuBase& m_menu;
  };

  ~CMenuBase() override;
  CMenuBase(CMenuBase const&) = delete;
  CMenuBase& operator=(CMenuBase const&) = delete;

  char const* GetTitle() const override { return m_title.GetString(); }
  void AddTextItem(char const* text) override;
  void AddItem(DataModel::Objects::IConstAction* action, bool owned) override;
  void AddSeparator() override;
  void AddSubMenu(IMenu* menu, bool owned) override;
  void RemoveAllItems(bool clearSubMenus) override;
  void SetItemChecked(int position, bool checked) override;
  HMENU GetHandle() const override { return m_menu; }

  void SetItemEnabled(int position, bool enabled);
  int GetItemCount() const;

protected:
  // Takes the new menu and switches it to notification by position.
  CMenuBase(HMENU menu, char const* title);

  // Runs the action of a WM_MENUCOMMAND's item as the very last step; answers its position,
  // or -1 when the item has no record with an action.
  static int HandleMenuCommand(MSG const& message);

private:
  void Insert(UINT mask, UINT type, char const* text, ULONG_PTR data, HMENU subMenu);
  void SetItemState(int position, UINT bits, bool on);

  HMENU m_menu;
  Core::CCharString m_title;
};

// A pop-up menu shown at a screen point.
class CPopupMenu : public CMenuBase
{
public:
  CPopupMenu();
  // Modal. Runs the chosen item's action and answers its position (within the menu that
  // holds it), or -1 when the menu was dismissed or the item runs nothing; such a choice is
  // dispatched to the owner. The action runs last: it may delete this menu and its owner.
  virtual int Track(IWidget& owner, Core::C2DPoint const& screenPoint);
};

// A sub-menu with a title.
class CMenu : public CMenuBase
{
public:
  explicit CMenu(char const* title);
};

} // namespace GUI
} // namespace Zentu
