// Quick strokes and keys of a person at the live editor, bare and under a window manager: what
// the X server delivers in one burst is acted on in its order, at once, with no event after it.

#include "Host/Live/FactorySkinPlaces.h"
#include "Host/Live/LiveEditorFixture.h"

#include "Support/LastResort.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

class LivePointerTest : public ZentuTest::LiveEditorOnDisplays
{
protected:
  LivePointerTest() : LiveEditorOnDisplays("wavelorn-pointer-", "1366x768x24") {}

  void TearDown() override
  {
    resume.reset();
    LiveEditorOnDisplays::TearDown();
  }

  bool AwaitPrinted(const std::string& line) const
  {
    return WaitFor([&] { return Out().find(line + "\n") != std::string::npos; });
  }

  // A move of the burst to the editor's point: nothing reaches the server before Send.
  void Move(int px, int py)
  {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x, editor, DefaultRootWindow(x), px, py, &rootX, &rootY, &child);
    XTestFakeMotionEvent(x, DefaultScreen(x), rootX, rootY, CurrentTime);
  }
  void Key(KeySym key)
  {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), False, CurrentTime);
  }
  void Send() { XFlush(x); }
  // What follows reaches the program as one burst: it waits, stopped, until the server delivered
  // all of it.
  void Hold()
  {
    program->Signal(SIGSTOP);
    // A program stopped while it held the server would hold the test's round trip too.
    resume = std::make_unique<ZentuTest::CLastResort>([program = program.get()] { program->Signal(SIGCONT); });
  }
  void SendAtOnce()
  {
    const ZentuTest::CStep step("sending a burst to the stopped host program");
    XSync(x, False);
    EXPECT_FALSE(resume->Cancel()) << "the display answered only once the stopped program went on: it held the server";
    resume.reset();
    program->Signal(SIGCONT);
  }
  // The pointer comes to rest at the point, as a hand does before it acts.
  void Rest(int px, int py)
  {
    Move(px, py);
    Send();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  std::unique_ptr<ZentuTest::CLastResort> resume;
};

TEST_P(LivePointerTest, AQuickDragIsActedOnToItsLastMoveWhileTheButtonIsStillDown)
{
  Rest(kTriggerValueKnobX, kKnobY);
  Hold();
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  for (int step = 1; step <= 4; ++step)
    Move(kTriggerValueKnobX, kKnobY - 5 * step);
  SendAtOnce();
  EXPECT_TRUE(AwaitPrinted("Trigger Value = 0.20")) << "the stroke's last move waits: " << Out();
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  Send();
}

TEST_P(LivePointerTest, AKeyRightAfterAMoveGoesToTheKnobThePointerCameTo)
{
  Rest(kTriggerValueKnobX, kKnobY);
  for (const char* value : {"0.1", "0.2", "0.3"})
  {
    // A menu open, then in one go: Escape closes it, the pointer comes to Delay, "+" steps it.
    const std::size_t windows = ZentuTest::TopWindows(x).size();
    // Apart from the last round's click by more than a double click's time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Rest(kMenuX, kMenuY);
    ZentuTest::ClickButton(x, 3);
    ASSERT_TRUE(WaitFor([&] { return ZentuTest::TopWindows(x).size() > windows; })) << "the menu did not open";
    Hold();
    Key(XK_Escape);
    Move(kDelayKnobX, kKnobY);
    Key(XK_KP_Add);
    SendAtOnce();
    EXPECT_TRUE(AwaitPrinted(std::string("Delay = ") + value)) << "the key went elsewhere: " << Out();
    EXPECT_TRUE(WaitFor([&] { return ZentuTest::TopWindows(x).size() == windows; }));
  }
  EXPECT_EQ(Out().find("Trigger Value"), std::string::npos) << Out();
}

TEST_P(LivePointerTest, AClickOnASwitchCountsWhenThePointerLeavesItRightAfterTheRelease)
{
  // A hand that clicks on its way elsewhere: the press, the release and the move away reach the
  // server together, while the program runs, and the switch turns on as it would for a click at
  // rest.
  Rest(kSyncButtonX, kMenuButtonY);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  Move(kSyncButtonX, kKnobY - 200);
  Send();
  EXPECT_TRUE(AwaitPrinted("Sync = 1")) << "the click was lost: " << Out();
}

INSTANTIATE_TEST_SUITE_P(Displays, LivePointerTest, ::testing::Values(false, true), LivePointerTest::DisplayName);

} // namespace
