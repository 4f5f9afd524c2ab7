// Menus, pop-up menus answered from the tests' queue, scroll bars and accelerators of the stand-in.

#include "WindowTestSupport.h"

#include "Platform/Win32/User32.h"
#include "Platform/Win32/Screen.h"
#include "Support/ScriptedScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace WindowTest;
using namespace Win32StandIn;

namespace {

// Adds an item at the end of a menu. Identifiers are the position plus one, so the first item has
// position 0 and identifier 1. This keeps 0 free for "nothing chosen" and lets a test tell a
// position from an identifier.
void Append(HMENU menu, char const* text, UINT state = MFS_ENABLED, HMENU subMenu = nullptr, ULONG_PTR data = 0)
{
  MENUITEMINFOA item{};
  item.cbSize = 48;
  // The sub-menu field is announced just when there is one, so ordinary items carry no sub-menu.
  item.fMask = MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_FTYPE | MIIM_STATE | (subMenu ? MIIM_SUBMENU : 0);
  item.fType = MFT_STRING;
  item.fState = state;
  item.wID = static_cast<UINT>(GetMenuItemCount(menu)) + 1;
  item.dwItemData = data;
  item.dwTypeData = const_cast<char*>(text);
  item.hSubMenu = subMenu;
  // A failed ASSERT returns from this helper alone, not from the calling test, and it needs a
  // function returning void.
  ASSERT_TRUE(InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &item));
}

// A separator uses up a position and an identifier like any other item, so the items after it
// count it too.
void AppendSeparator(HMENU menu)
{
  MENUITEMINFOA item{};
  item.fMask = MIIM_ID | MIIM_FTYPE;
  item.fType = MFT_SEPARATOR;
  item.wID = static_cast<UINT>(GetMenuItemCount(menu)) + 1;
  ASSERT_TRUE(InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &item));
}

// Makes a choice arrive as WM_MENUCOMMAND, with the position and the menu handle, instead of
// WM_COMMAND with the identifier. It is set on the outer menu alone, and the tests expect choices
// in its sub-menu to be reported the same way.
void NotifyByPosition(HMENU menu)
{
  MENUINFO info{};
  info.cbSize = 28;
  info.fMask = MIM_STYLE;
  info.dwStyle = MNS_NOTIFYBYPOS;
  ASSERT_TRUE(SetMenuInfo(menu, &info));
}

// Sets up an owner window and one menu. By position it holds "Load..." at 0, a separator at 1,
// "Presets" at 2 and the grayed, checked "Undo" at 3. The sub-menu under "Presets" has "Factory A"
// at 0 and the grayed "Factory B" at 1. The paths, key sequences and counts in the tests rely on
// this layout.
class MenuTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_owner = CreateTopLevel(m_class);
    m_menu = CreatePopupMenu();
    m_sub = CreateMenu();
    NotifyByPosition(m_menu);
    Append(m_sub, "Factory A");
    Append(m_sub, "Factory B", MFS_GRAYED);
    Append(m_menu, "Load...", MFS_ENABLED, nullptr, 0x1234);
    AppendSeparator(m_menu);
    Append(m_menu, "Presets", MFS_ENABLED, m_sub);
    Append(m_menu, "Undo", MFS_GRAYED | MFS_CHECKED);
    TakeMenuRecords();
    Log().Take();
  }
  void TearDown() override
  {
    // Takes m_sub along while it is still attached, so it is not destroyed separately.
    DestroyMenu(m_menu);
    DestroyWindow(m_owner);
  }

  // The WM_MENUCOMMAND left in the owner's queue, or (-1, null).
  std::pair<int, HMENU> TakeChoice()
  {
    MSG message{};
    // Both ends of the filter are WM_MENUCOMMAND, so other messages stay queued. PM_REMOVE keeps
    // one case's choice from being read by the next.
    if (!PeekMessageA(&message, m_owner, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE))
      return {-1, nullptr};
    return {static_cast<int>(message.wParam), reinterpret_cast<HMENU>(message.lParam)};
  }

  CTestClass m_class;
  HWND m_owner = nullptr;
  HMENU m_menu = nullptr;
  HMENU m_sub = nullptr;
};

} // namespace

TEST_F(MenuTest, ScriptedChoicesPostThePositionAndTheMenuHoldingTheItem)
{
  struct Case
  {
    // One position per menu level: {2, 0} goes through "Presets" to "Factory A".
    std::vector<int> path;
    int position;
    bool sub;
  } const cases[] = {
      {{0}, 0, false},     {{2, 0}, 0, true}, {{}, -1, false}, // dismissed
      {{1}, -1, false},                                        // separator
      {{3}, -1, false},                                        // grayed
      {{2, 1}, -1, false},                                     // grayed inside the sub-menu
      {{2}, -1, false},                                        // a sub-menu item alone chooses nothing
      {{9}, -1, false},
  };
  for (Case const& c : cases)
  {
    QueueMenuChoice(c.path);
    // Without TPM_RETURNCMD the result tells that the menu was shown, not that something was
    // chosen. It is therefore TRUE for the dismissed cases as well.
    EXPECT_TRUE(TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 40, 50, 0, m_owner, nullptr));
    auto const choice = TakeChoice();
    EXPECT_EQ(choice.first, c.position) << ::testing::PrintToString(c.path);
    // A dismissed menu leaves a null handle, so the menu is compared just when a choice is
    // expected.
    if (c.position >= 0)
    {
      EXPECT_EQ(choice.second, c.sub ? m_sub : m_menu);
    }
  }
  // With an empty queue the menu is dismissed.
  TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 0, 0, 0, m_owner, nullptr);
  EXPECT_EQ(TakeChoice().first, -1);
}

// With a person at the screen the menu is a window of its own, tracked with the mouse and keys.
TEST_F(MenuTest, OnScreenTheMenuIsChosenWithMouseOrKeysAndDismissedWithEscapeOrAClickOutside)
{
  // The mouse: the pointer to a place, then a left click; then the keys.
  using TPlace = void (*)();
  // Finds the menu through the capture when the step runs, as its window does not exist yet when
  // the steps are listed.
  TPlace const overFirstItem = [] {
    // The tracked menu's window holds the capture while it is open.
    RECT frame{};
    GetWindowRect(GetCapture(), &frame);
    InjectMouseMove(frame.left + 30, frame.top + 5);
  };
  TPlace const outside = [] { InjectMouseMove(5, 5); };
  struct Case
  {
    char const* name;
    TPlace click;
    std::vector<int> keys;
    int position;
    bool sub;
  } const cases[] = {
      {"click", overFirstItem, {}, 0, false},
      {"keys into the sub-menu", nullptr, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, 0, true},
      {"keys pass over the grayed item", nullptr, {VK_UP, VK_RETURN, VK_RETURN}, 0, true},
      {"escape", nullptr, {VK_DOWN, VK_ESCAPE}, -1, false},
      {"escape closes the sub-menu first", nullptr, {VK_UP, VK_RIGHT, VK_ESCAPE, VK_UP, VK_RETURN}, 0, false},
      {"click outside", outside, {}, -1, false},
  };
  for (Case const& c : cases)
  {
    TestSupport::CScriptedScreen screen;
    if (c.click != nullptr)
    {
      // Move and click are separate steps, so the menu can handle the pointer's new place before
      // the button goes down.
      screen.Add(c.click);
      screen.Add([] {
        InjectMouseButton(EMouseButton::left, true);
        InjectMouseButton(EMouseButton::left, false);
      });
    }
    for (int key : c.keys)
      screen.AddKey(key);
    EXPECT_TRUE(TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 300, 200, 0, m_owner, nullptr)) << c.name;
    // Proves that the menu stayed open until the whole script had run. Had it closed early, keys
    // would be left over.
    EXPECT_TRUE(screen.StepsDone()) << c.name;
    auto const choice = TakeChoice();
    EXPECT_EQ(choice.first, c.position) << c.name;
    if (c.position >= 0)
    {
      EXPECT_EQ(choice.second, c.sub ? m_sub : m_menu) << c.name;
    }
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
  }
  ResetInput();
}

// Opened at any point of the screen, a menu and its sub-menu lie wholly inside it: shifted up
// from the bottom edge, flipped leftwards at the right one.
TEST_F(MenuTest, OnScreenMenusAndSubMenusStayInsideTheScreen)
{
  // Three places near the edges: the bottom right corner, the right edge near the top and the
  // bottom left corner.
  for (POINT const at : {POINT{1360, 760}, POINT{1300, 10}, POINT{5, 760}})
  {
    TestSupport::CScriptedScreen screen;
    screen.SetSize(SIZE{1366, 768});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1366);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    std::vector<STopLevelWindow> shown;
    // Up lands on "Presets", as "Undo" is grayed, and right opens its sub-menu. The snapshot is
    // taken with both open, and two Escapes then close one level each.
    for (int key : {VK_UP, VK_RIGHT})
      screen.AddKey(key);
    screen.Add([&] { shown = VisibleTopLevelWindows(GetCurrentThreadId()); });
    screen.AddKey(VK_ESCAPE);
    screen.AddKey(VK_ESCAPE);
    EXPECT_TRUE(TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, at.x, at.y, 0, m_owner, nullptr));
    int menus = 0;
    for (STopLevelWindow const& window : shown)
    {
      if (window.window == m_owner)
        continue;
      ++menus;
      EXPECT_GE(window.client.left, 0) << at.x << "," << at.y;
      EXPECT_GE(window.client.top, 0) << at.x << "," << at.y;
      // The right and bottom edges of a RECT are exclusive, so a value equal to the screen size
      // still lies inside.
      EXPECT_LE(window.client.right, 1366) << at.x << "," << at.y;
      EXPECT_LE(window.client.bottom, 768) << at.x << "," << at.y;
    }
    // Guards the loop above: if the sub-menu had not opened, the bounds checks would pass without
    // having looked at it.
    EXPECT_EQ(menus, 2) << "the menu and its sub-menu";
  }
  ResetInput();
}

TEST_F(MenuTest, OnScreenTheMenuShowsTheHighlightedItemAndEndsWhenItsOwnerCloses)
{
  TestSupport::CScriptedScreen screen;
  bool highlighted = false;
  HWND popup = nullptr;
  screen.AddKey(VK_DOWN);
  // An empty step lets one more screen update go by, so the highlight is drawn before the window
  // is captured.
  screen.Add([] {}); // painted
  screen.Add([&] {
    popup = GetCapture();
    CWindowImage const image = CaptureWindow(popup);
    COLORREF const c = GetSysColor(COLOR_HIGHLIGHT);
    // COLORREF keeps red in the lowest byte, while the image pixels have blue there, so the two
    // are swapped. For example, 0x00D77800 becomes 0x000078D7.
    uint32_t const rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    // A threshold and not an exact count, since the item's text covers part of the bar and its
    // size depends on the font.
    highlighted = std::count(image.pixels.begin(), image.pixels.end(), rgb) > 50;
    // Closes the owner from within the menu's own wait. TrackPopupMenu must still return, with the
    // menu window destroyed and the capture released.
    DestroyWindow(m_owner);
  });
  EXPECT_TRUE(TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 300, 200, 0, m_owner, nullptr));
  EXPECT_TRUE(highlighted);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(GetCapture(), nullptr);
  ResetInput();
}

// The pointer over a grayed item shows no selection bar, and a click there chooses nothing and
// leaves the menu open.
TEST_F(MenuTest, OnScreenAGrayedItemShowsNoSelectionBarAndIgnoresClicks)
{
  TestSupport::CScriptedScreen screen;
  HWND popup = nullptr;
  // Starts at -1 so that the expected 0 can come just from a count that really ran.
  long highlighted = -1;
  screen.Add([&] {
    popup = GetCapture();
    RECT frame{};
    GetWindowRect(popup, &frame);
    // Measured from the bottom edge, so it hits the last item whatever the height of the rows.
    InjectMouseMove(frame.left + 30, frame.bottom - 6); // over "Undo", the last item
  });
  screen.Add([] {}); // painted
  screen.Add([&] {
    CWindowImage const image = CaptureWindow(popup);
    COLORREF const c = GetSysColor(COLOR_HIGHLIGHT);
    uint32_t const rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    highlighted = std::count(image.pixels.begin(), image.pixels.end(), rgb);
    InjectMouseButton(EMouseButton::left, true);
    InjectMouseButton(EMouseButton::left, false);
  });
  bool openAfterClick = false;
  // Looks one step after the click, when the menu has had the chance to react to it.
  screen.Add([&] { openAfterClick = IsWindowVisible(popup) != FALSE; });
  screen.AddKey(VK_ESCAPE);
  EXPECT_TRUE(TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 300, 200, 0, m_owner, nullptr));
  EXPECT_TRUE(screen.StepsDone());
  EXPECT_EQ(highlighted, 0);
  EXPECT_TRUE(openAfterClick);
  EXPECT_EQ(TakeChoice().first, -1);
  ResetInput();
}

TEST_F(MenuTest, OnScreenMenusAndBoxesEndWhenTheScreenCloses)
{
  TestSupport::CScriptedScreen screen;
  // No steps were added, so the screen closes without any key or click. The menu then ends without
  // a choice. The box has no Cancel button, and the answer expected from it is IDNO.
  screen.CloseAfterSteps();
  EXPECT_TRUE(TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 300, 200, 0, m_owner, nullptr));
  EXPECT_EQ(TakeChoice().first, -1);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(MessageBoxA(m_owner, "Closing", "Title", MB_YESNO), IDNO);
  EXPECT_TRUE(IsWindowEnabled(m_owner));
  TakeMessageBoxes();
  ResetInput();
}

// A menu and a message box leave the screen before their caller acts on the answer, which may be
// a slow command: the screen is brought up to date once they are gone, before TrackPopupMenu and
// MessageBoxA return. Each step runs at a screen update; the last one looks at what it shows.
TEST_F(MenuTest, AMenuAndABoxLeaveTheScreenBeforeTheirCallerActs)
{
  const struct
  {
    // Opening the window and finding it differ between the two cases; the script in the loop is
    // shared. The menu is looked up five pixels inside the corner it was opened at, the box as the
    // active window.
    const char* what;
    std::function<void()> open;
    std::function<HWND()> find;
  } cases[] = {
      {"the menu", [this] { TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 300, 200, 0, m_owner, nullptr); },
       [] { return WindowFromPoint(POINT{305, 205}); }},
      {"the box", [this] { MessageBoxA(m_owner, "Slow", "Title", MB_OK); }, [] { return GetActiveWindow(); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    TestSupport::CScriptedScreen screen;
    HWND open = nullptr;
    bool looked = false;
    bool goneWhenLooked = false;
    screen.Add([&] { open = c.find(); });
    // Home gives the menu a highlighted item for Return to choose. In the box, Return presses its
    // single button.
    screen.AddKey(VK_HOME);
    screen.AddKey(VK_RETURN);
    // Return has closed the window by now, so this step runs just if the screen is updated once
    // more before the call returns. Without that update, looked stays false.
    screen.Add([&] {
      looked = true;
      goneWhenLooked = !IsWindow(open);
    });
    c.open();
    ASSERT_NE(open, nullptr);
    // Guards the lookup: had it found the owner, which stays open, the check that the window is
    // gone would be about the wrong window.
    ASSERT_NE(open, m_owner);
    EXPECT_TRUE(looked) << "the caller acted with it still on the screen";
    EXPECT_TRUE(goneWhenLooked);
    TakeChoice();
    TakeMessageBoxes();
    ResetInput();
  }
}

TEST_F(MenuTest, TrackedMenusAreRecordedWithTheirItems)
{
  // No choice is queued, so the menu is dismissed, yet it is recorded. The record includes the
  // sub-menu's items although that was not opened.
  TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 40, 50, 0, m_owner, nullptr);
  std::vector<CMenuRecord> const records = TakeMenuRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].owner, m_owner);
  EXPECT_EQ(records[0].point.x, 40);
  ASSERT_EQ(records[0].items.size(), 4u);
  EXPECT_EQ(records[0].items[0].text, "Load...");
  EXPECT_TRUE(records[0].items[1].separator);
  EXPECT_TRUE(records[0].items[2].hasSubMenu);
  ASSERT_EQ(records[0].items[2].subItems.size(), 2u);
  EXPECT_TRUE(records[0].items[2].subItems[1].grayed);
  EXPECT_TRUE(records[0].items[3].grayed);
  EXPECT_TRUE(records[0].items[3].checked);
}

TEST_F(MenuTest, ItemInfoStatesRemovalAndDestruction)
{
  MENUITEMINFOA info{};
  info.fMask = MIIM_DATA | MIIM_STATE | MIIM_ID | MIIM_STRING;
  // Room for three characters and the terminating null, so "Load..." is cut to "Loa". The call
  // then sets cch to the full length, 7, from which a caller can tell how large a buffer it needs.
  char text[4] = {};
  info.dwTypeData = text;
  info.cch = sizeof text;
  ASSERT_TRUE(GetMenuItemInfoA(m_menu, 0, TRUE, &info));
  EXPECT_EQ(info.dwItemData, 0x1234u);
  EXPECT_EQ(info.wID, 1u);
  EXPECT_STREQ(text, "Loa");
  EXPECT_EQ(info.cch, 7u);

  // The mask limits the change to the state; the other fields still filled from the read above are
  // ignored.
  info.fMask = MIIM_STATE;
  info.fState = MFS_GRAYED;
  ASSERT_TRUE(SetMenuItemInfoA(m_menu, 0, TRUE, &info));
  QueueMenuChoice({0});
  TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, 0, 0, 0, m_owner, nullptr);
  EXPECT_EQ(TakeChoice().first, -1);
  EXPECT_FALSE(GetMenuItemInfoA(m_menu, 9, TRUE, &info));

  // Removing the sub-menu's item keeps the sub-menu; destroying the parent takes it along.
  ASSERT_TRUE(RemoveMenu(m_menu, 2, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(m_menu), 3);
  EXPECT_TRUE(IsMenu(m_sub));
  HMENU parent = CreatePopupMenu();
  Append(parent, "Sub", MFS_ENABLED, m_sub);
  EXPECT_TRUE(DestroyMenu(parent));
  EXPECT_FALSE(IsMenu(m_sub));
  EXPECT_FALSE(DestroyMenu(parent));
  // A destroyed menu reports -1, which differs from the 0 of an empty one.
  EXPECT_EQ(GetMenuItemCount(parent), -1);
}

TEST_F(MenuTest, WithoutPositionNotificationOrWithReturnCommandTheIdentifierIsUsed)
{
  HMENU plain = CreatePopupMenu();
  Append(plain, "One");
  Append(plain, "Two");
  QueueMenuChoice({1});
  // The path {1} means the second position, but the result is 2, its identifier. A dismissed menu
  // returns 0 below, which no item made by Append can have.
  EXPECT_EQ(TrackPopupMenu(plain, TPM_RIGHTBUTTON | TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 2);
  QueueMenuChoice({});
  EXPECT_EQ(TrackPopupMenu(plain, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 0);
  QueueMenuChoice({0});
  TrackPopupMenu(plain, 0, 0, 0, 0, m_owner, nullptr);
  MSG message{};
  // With neither position notification nor TPM_RETURNCMD, the choice is posted as WM_COMMAND with
  // the identifier in wParam.
  ASSERT_TRUE(PeekMessageA(&message, m_owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(message.wParam, 1u);
  DestroyMenu(plain);
}

TEST(ScrollInfoTest, ThePositionIsClampedToTheRangeLessAPage)
{
  CTestClass windowClass;
  HWND window = CreateTopLevel(windowClass, 0x02CF0000 | WS_VSCROLL);
  SCROLLINFO info{};
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = 300;
  info.nPage = 100;
  SetScrollInfo(window, SB_VERT, &info, TRUE);

  // The highest position is nMax - nPage + 1 = 300 - 100 + 1 = 201, where the last page ends
  // exactly at the range's end. So 500 is cut to 201 and -20 is raised to nMin.
  struct Case
  {
    int requested;
    int expected;
  } const cases[] = {{50, 50}, {500, 201}, {-20, 0}, {201, 201}};
  for (Case const& c : cases)
  {
    // Just the position is set in the loop. Range and page must keep their values from the first
    // call, which the reads below confirm.
    info.fMask = SIF_POS;
    info.nPos = c.requested;
    EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), c.expected) << c.requested;
    SCROLLINFO read{};
    read.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &read));
    EXPECT_EQ(read.nPos, c.expected);
    EXPECT_EQ(read.nPage, 100u);
    EXPECT_EQ(read.nMax, 300);
  }
  // A page larger than the range pins the position at the start.
  info.fMask = SIF_PAGE | SIF_POS;
  // Here the formula gives 300 - 1000 + 1 = -699, below nMin, so the start of the range wins over
  // the requested 40.
  info.nPage = 1000;
  info.nPos = 40;
  EXPECT_EQ(SetScrollInfo(window, SB_VERT, &info, TRUE), 0);
  EXPECT_EQ(SetScrollInfo(window, 7, &info, TRUE), 0);
  EXPECT_FALSE(GetScrollInfo(nullptr, SB_HORZ, &info));

  Log().Take();
  InjectScroll(window, SB_VERT, SB_THUMBTRACK, 77);
  EXPECT_EQ(Log().Sequence({WM_VSCROLL}).size(), 1u);
  SCROLLINFO track{};
  // The place of a thumb being dragged is read through its own field, apart from the position set
  // above.
  track.fMask = SIF_TRACKPOS;
  GetScrollInfo(window, SB_VERT, &track);
  EXPECT_EQ(track.nTrackPos, 77);
  DestroyWindow(window);
}

TEST(AcceleratorTest, MatchingKeysBecomeCommands)
{
  CTestClass windowClass;
  HWND window = CreateTopLevel(windowClass);
  // The first entry needs Control held, so a plain Z must not match. The second has no modifier.
  ACCEL const entries[] = {{FVIRTKEY | FCONTROL, 'Z', 101}, {FVIRTKEY, 0x70 /* F1 */, 102}};
  HACCEL table = CreateAcceleratorTableA(entries, 2);
  ASSERT_NE(table, nullptr);
  Log().Take();
  MSG plainZ{window, WM_KEYDOWN, 'Z', 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(window, table, &plainZ), 0);
  MSG f1{window, WM_KEYDOWN, 0x70, 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(window, table, &f1), 1);
  // Read without a Pump, so the command has to be sent directly and not posted. The single entry
  // also shows that the unmatched Z produced nothing.
  std::vector<CLoggedMessage> const logged = Log().Take();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].message, WM_COMMAND);
  EXPECT_EQ(LOWORD(logged[0].wParam), 102);
  // A high word of 1 marks the command as coming from an accelerator; a menu choice has 0 there.
  EXPECT_EQ(HIWORD(logged[0].wParam), 1);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_EQ(TranslateAcceleratorA(window, table, &f1), 0);
  DestroyWindow(window);
}

TEST(CommonControlsTest, InitialisationIsCounted)
{
  // The count runs on across tests, so the test compares the difference. It is two: one for each
  // successful call, none for the null argument.
  int const before = CommonControlsInitCount();
  InitCommonControls();
  INITCOMMONCONTROLSEX init{8, ICC_WIN95_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  EXPECT_FALSE(InitCommonControlsEx(nullptr));
  EXPECT_EQ(CommonControlsInitCount(), before + 2);
}
