// Menus bound to actions, picked through the stand-in's scripted pop-up menu queue.

#include "GUITestSupport.h"

#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/GUI/Menu.h"
#include "Zentu/GUI/WidgetAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace GUITest;
using namespace Win32StandIn;
using Zentu::DataModel::Objects::CAction;

namespace {

// Plays scripted choices into pop-up menus and checks which action ran, which position came back
// and which choices went to the owner window instead. A test queues a path of item positions
// before it calls Track, which uses it up, and the counters captured by the actions then show what
// was run. The fixture's plain owner window counts menu commands in a global, so a choice that no
// action handles can be told from a dismissed menu. Some tests also read the native menu directly
// to see that its items follow their actions.
int g_menuCommands = 0;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_MENUCOMMAND)
    ++g_menuCommands;
  return DefWindowProcA(window, message, wParam, lParam);
}

class CCall : public Core::ICommand
{
public:
  explicit CCall(std::function<void()> call) : m_call(std::move(call)) {}
  void Execute() override { m_call(); }

private:
  std::function<void()> m_call;
};

// An action named name that counts its runs in count.
CAction* CountingAction(char const* name, int& count)
{
  // The lambda keeps a reference to count, so the caller's counter has to outlive the action.
  auto* action = new CAction(new CCall([&count] { ++count; }), true);
  action->GetInfo().SetName(name);
  return action;
}

// TRUE makes GetMenuItemInfoA read the second argument as a position and not as a command
// identifier.
UINT ItemState(HMENU menu, int position)
{
  MENUITEMINFOA info{};
  info.fMask = MIIM_STATE;
  GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
  return info.fState;
}

class MenuTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.lpszClassName = "MenuTestOwner";
    RegisterClassA(&windowClass);
    m_window = CreateWindowExA(0, "MenuTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    // The counter is global and survives from one test to the next, so it starts again at zero
    // here.
    g_menuCommands = 0;
    // Drops records left by earlier tests, so that a test finds only those of its own Track calls.
    TakeMenuRecords();
  }
  void TearDown() override
  {
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(m_window);
    UnregisterClassA("MenuTestOwner", nullptr);
  }
  IWidget& Owner() { return *WidgetFromHandle(m_window); }

  HWND m_window = nullptr;
};

} // namespace

TEST_F(MenuTest, TrackRunsTheChosenActionAndAnswersItsPosition)
{
  int loads = 0;
  int saves = 0;
  int factory = 0;
  CPopupMenu menu;
  // The flag hands the action over to the menu; a test that keeps its action on the stack passes
  // false.
  menu.AddItem(CountingAction("Load Preset...", loads), true);
  menu.AddItem(CountingAction("Save Preset...", saves), true);
  menu.AddSeparator();
  auto* presets = new CMenu("Factory Presets");
  presets->AddTextItem("(none)");
  presets->AddItem(CountingAction("Default", factory), true);
  menu.AddSubMenu(presets, true);
  menu.AddTextItem("Version 1.7");

  // The counters run on from row to row, so the order of the rows matters. The separator takes
  // position 2, which puts the sub-menu at 3: {3, 1} opens it and picks "Default", raising factory
  // from 0 to 1 and answering 1. {3, 0} picks "(none)", which has no action, so the answer is -1
  // and dispatched goes from 1 to 2.
  struct Case
  {
    std::vector<int> path;
    int position;
    int loads, saves, factory, dispatched;
  } const cases[] = {
      {{1}, 1, 0, 1, 0, 0},     {{3, 1}, 1, 0, 1, 1, 0}, // inside the sub-menu: its own position
      {{}, -1, 0, 1, 1, 0},                              // dismissed
      {{4}, -1, 0, 1, 1, 1},                             // a plain text item goes to the owner
      {{3, 0}, -1, 0, 1, 1, 2}, {{0}, 0, 1, 1, 1, 2},
  };
  for (Case const& c : cases)
  {
    QueueMenuChoice(c.path);
    EXPECT_EQ(menu.Track(Owner(), Core::C2DPoint(10, 20)), c.position) << ::testing::PrintToString(c.path);
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(saves, c.saves);
    EXPECT_EQ(factory, c.factory);
    EXPECT_EQ(g_menuCommands, c.dispatched);
  }
  std::vector<CMenuRecord> const records = TakeMenuRecords();
  ASSERT_EQ(records.size(), 6u);
  ASSERT_EQ(records[0].items.size(), 5u);
  EXPECT_EQ(records[0].items[0].text, "Load Preset...");
  EXPECT_TRUE(records[0].items[2].separator);
  EXPECT_EQ(records[0].items[3].text, "Factory Presets");
  EXPECT_EQ(records[0].items[3].subItems.size(), 2u);
}

TEST_F(MenuTest, ItemsFollowTheirActionsEnabledState)
{
  int runs = 0;
  CAction* action = CountingAction("Undo", runs);
  action->SetEnabled(false);
  CPopupMenu menu;
  menu.AddItem(action, true);
  // MFS_GRAYED spans more than one bit, so the masked state is compared with the whole constant.
  EXPECT_EQ(ItemState(menu.GetHandle(), 0) & MFS_GRAYED, MFS_GRAYED);
  QueueMenuChoice({0});
  EXPECT_EQ(menu.Track(Owner(), Core::C2DPoint()), -1);
  EXPECT_EQ(runs, 0);

  action->SetEnabled(true);
  EXPECT_EQ(ItemState(menu.GetHandle(), 0) & MFS_GRAYED, 0u);
  action->SetEnabled(false);
  EXPECT_EQ(ItemState(menu.GetHandle(), 0) & MFS_GRAYED, MFS_GRAYED);

  // Setting the check mark must leave the grayed bits alone, hence the second look at them.
  menu.SetItemChecked(0, true);
  EXPECT_EQ(ItemState(menu.GetHandle(), 0) & MFS_CHECKED, MFS_CHECKED);
  EXPECT_EQ(ItemState(menu.GetHandle(), 0) & MFS_GRAYED, MFS_GRAYED);
}

TEST_F(MenuTest, RemovingItemsEmptiesOrDeletesSubMenus)
{
  CMenu kept("Kept");
  kept.AddTextItem("a");
  CPopupMenu menu;
  menu.AddSubMenu(&kept, false);
  menu.RemoveAllItems(false);
  EXPECT_EQ(kept.GetItemCount(), 1) << "not emptied without the flag";
  EXPECT_EQ(menu.GetItemCount(), 0);

  menu.AddSubMenu(&kept, false);
  auto* owned = new CMenu("Owned");
  owned->AddTextItem("b");
  // The handle is copied now because the CMenu object is gone after RemoveAllItems(true).
  HMENU const ownedHandle = owned->GetHandle();
  menu.AddSubMenu(owned, true);
  menu.RemoveAllItems(true);
  EXPECT_EQ(kept.GetItemCount(), 0);
  EXPECT_FALSE(IsMenu(ownedHandle)) << "an owned sub-menu is deleted";
}

TEST_F(MenuTest, AnActionMayDeleteTheMenuItWasChosenFrom)
{
  auto* menu = new CPopupMenu();
  bool ran = false;
  // The action deletes the menu while Track is still running on it, so Track may not touch the
  // menu after the command returns and yet has to answer position 0.
  CAction action(new CCall([&] {
                   delete menu;
                   menu = nullptr;
                   ran = true;
                 }),
                 true);
  action.GetInfo().SetName("Load Skin...");
  menu->AddItem(&action, false);
  QueueMenuChoice({0});
  EXPECT_EQ(menu->Track(Owner(), Core::C2DPoint()), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(menu, nullptr);
}

TEST_F(MenuTest, ForeignItemDataIsNeverTakenForARecord)
{
  CPopupMenu menu;
  MENUITEMINFOA info{};
  info.fMask = MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_FTYPE;
  info.dwItemData = 0x12345678; // no record lives there
  info.dwTypeData = const_cast<char*>("Foreign");
  // Inserting through Win32 bypasses AddItem, so the item data is no pointer of the menu's own.
  // The choice must end like a plain text item: -1 from Track and one command to the owner.
  InsertMenuItemA(menu.GetHandle(), 0, TRUE, &info);
  QueueMenuChoice({0});
  EXPECT_EQ(menu.Track(Owner(), Core::C2DPoint()), -1);
  EXPECT_EQ(g_menuCommands, 1);
}
