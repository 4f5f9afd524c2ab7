// Input injected at screen points reaches native widgets through the hit test.

#include "GUITestSupport.h"

#include "Zentu/GUI/Cursor.h"
#include "Zentu/GUI/ResourcesManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GUITest;
using namespace Win32StandIn;
using Strings = std::vector<std::string>;

namespace {

// Gives each test two overlapping siblings that record the events they receive, and Take hands
// over what was recorded since the last call. On the screen lower covers (110, 110) to (210, 210)
// and upper (150, 150) to (250, 230). Upper is created second and lies on top where they overlap.
// Injected input is pumped before the records are read.
class WidgetInputTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    // lower at (10, 10) 100 x 100, upper at (50, 50) 100 x 80 in the host at (100, 100).
    CreateIn(m_lower, m_host.Widget(), 10, 10, 100, 100);
    CreateIn(m_upper, m_host.Widget(), 50, 50, 100, 80);
    m_lower.Record();
    m_upper.Record();
    Pump();
  }
  void TearDown() override { ResetInput(); }

  CHostWindow m_host;
  CColorWidget m_lower{Graphics::CRGBColor(255, 0, 0)};
  CColorWidget m_upper{Graphics::CRGBColor(0, 0, 255), true};
};

TEST_F(WidgetInputTest, AClickReachesTheWidgetUnderThePointInItsCoordinates)
{
  // Screen (160, 170) lies in both widgets: (10, 20) in upper, whose corner is at (150, 150), and
  // (50, 60) in lower, whose corner is at (110, 110).
  InjectMouseMove(100 + 60, 100 + 70);
  InjectClick(Win32StandIn::EMouseButton::left);
  Pump();
  EXPECT_EQ(m_upper.Target().Take(), (Strings{"MouseEnter", "LeftDown", "FocusGained", "LeftUp", "LeftClick"}));
  EXPECT_EQ(m_upper.Target().lastPosition, Core::C2DPoint(10, 20));
  EXPECT_TRUE(m_lower.Target().Take().empty());
  EXPECT_TRUE(m_upper.IsMouseOver());
  EXPECT_TRUE(m_upper.HasFocus()); // a click on a mouse-sensitive widget takes the focus

  // Not mouse sensitive: the widget answers HTTRANSPARENT and the click goes below.
  m_upper.SetMouseSensitive(false);
  EXPECT_FALSE(m_upper.HitTest(Core::C2DPoint(10, 20)));
  // The pointer has not moved since the first click, so only the changed sensitivity can send this
  // one to lower.
  InjectClick(Win32StandIn::EMouseButton::left);
  Pump();
  Strings const lower = m_lower.Target().Take();
  EXPECT_NE(std::find(lower.begin(), lower.end(), "LeftClick"), lower.end());
  EXPECT_EQ(m_lower.Target().lastPosition, Core::C2DPoint(50, 60));
}

TEST_F(WidgetInputTest, ReleasedOutsideAfterPressingInsideStillClicksThroughTheCapture)
{
  InjectMouseMove(100 + 20, 100 + 20);
  InjectMouseButton(Win32StandIn::EMouseButton::left, true);
  Pump();
  EXPECT_EQ(GetCapture(), m_lower.GetHandle()); // a target of its own: the widget captures
  InjectMouseMove(5, 5);
  InjectMouseButton(Win32StandIn::EMouseButton::left, false);
  Pump();
  Strings buttons;
  // Enter, leave and focus events are recorded as well; only the words starting with "Left" matter
  // here.
  for (std::string const& word : m_lower.Target().Take())
    if (word.compare(0, 4, "Left") == 0)
      buttons.push_back(word);
  EXPECT_EQ(buttons, (Strings{"LeftDown", "LeftUp", "LeftClick"}));
  // Captured input keeps the widget's coordinates even outside it: 5 - 110 gives -105 both ways.
  EXPECT_EQ(m_lower.Target().lastPosition, Core::C2DPoint(5 - 110, 5 - 110));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WidgetInputTest, DoubleClickOnADoubleClickWidgetClicksOnce)
{
  // Screen (240, 220) is over upper alone, since lower ends at 210. Upper is the one built with
  // the double-click flag.
  InjectMouseMove(100 + 140, 100 + 120);
  InjectClick(Win32StandIn::EMouseButton::left);
  InjectClick(Win32StandIn::EMouseButton::left);
  Pump();
  // The second press arrives as LeftDoubleClick in place of LeftDown, and its release brings
  // LeftUp without another LeftClick.
  EXPECT_EQ(m_upper.Target().Take(),
            (Strings{"MouseEnter", "LeftDown", "FocusGained", "LeftUp", "LeftClick", "LeftDoubleClick", "LeftUp"}));
}

TEST_F(WidgetInputTest, HoverAndLeaveReachTheTargetAndTheEvents)
{
  int overChanges = 0;
  struct CCounter : Core::ICommand
  {
    explicit CCounter(int& n) : count(n) {}
    void Execute() override { ++count; }
    int& count;
  } counter(overChanges);
  m_lower.GetMouseOverEvent().AddListener(counter);

  InjectMouseMove(100 + 20, 100 + 20);
  Pump();
  InjectMouseRest();
  Pump();
  InjectMouseMove(100 + 180, 100 + 5); // onto the host
  Pump();
  EXPECT_EQ(m_lower.Target().Take(), (Strings{"MouseEnter", "MouseHover", "MouseLeave"}));
  // One change on entering and one on leaving; resting the mouse in between does not count.
  EXPECT_EQ(overChanges, 2);
  EXPECT_FALSE(m_lower.IsMouseOver());
  // The counter is a local and is gone before the fixture's widget, so it must not stay
  // registered.
  m_lower.GetMouseOverEvent().RemoveListener(&counter);
}

TEST_F(WidgetInputTest, KeysGoToTheFocusedWidgetOrOnToItsParent)
{
  m_upper.SetFocus(true);
  Pump();
  EXPECT_EQ(m_upper.Target().Take(), (Strings{"FocusGained"}));
  InjectKey(VK_RETURN, true);
  InjectKey(VK_TAB, true); // not handled: posted to the parent window as it came
  InjectMouseWheel(-2 * WHEEL_DELTA);
  Pump();
  // Each key's character comes right after the key, as TranslateMessage made it; Tab itself
  // never arrives.
  EXPECT_EQ(m_upper.Target().Take(), (Strings{"KeyDown:1", "KeyDown:0", "KeyDown:0", "MouseWheel:-2"}));
  m_lower.SetFocus(true);
  Pump();
  EXPECT_EQ(m_upper.Target().Take(), (Strings{"FocusLost"}));
}

TEST_F(WidgetInputTest, SetCursorShowsTheWidgetsOwnCursorAndStops)
{
  HCURSOR const arrow = CResourcesManager::GetSystemCursorHandle(0);
  ::SetCursor(nullptr);
  // Clearing the cursor first means the arrow can only come from this move. No pump is needed, as
  // the cursor is set during the injection.
  InjectMouseMove(100 + 20, 100 + 20);
  EXPECT_EQ(::GetCursor(), arrow);

  std::unique_ptr<CCursor> const hand(CResourcesManager::CreateSystemCursor(1));
  m_lower.SetCursor(hand.get());
  // Sent by hand because the pointer does not move again. The answer 1 tells the system that the
  // cursor is set and that nobody else should handle the message.
  EXPECT_EQ(SendMessageA(m_lower.GetHandle(), WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
  EXPECT_EQ(::GetCursor(), hand->GetHandle());
}

} // namespace
