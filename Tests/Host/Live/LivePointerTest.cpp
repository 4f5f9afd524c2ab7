// Quick strokes and keys of a person at the live editor, bare and under a window manager: what
// the X server delivers in one burst is acted on in its order, at once, with no event after it.

#include "Host/HostProcess.h"
#include "Host/Live/FactorySkinPlaces.h"

#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "Support/WindowManager.h"
#include "Support/XProbe.h"

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

// Bare (false) or under a window manager (true).
class LivePointerTest : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    x = ZentuTest::OpenProbe(display.GetName());
    ASSERT_NE(x, nullptr);
    if (GetParam())
    {
      manager = std::make_unique<ZentuTest::CWindowManager>(display.GetName());
      if (!manager->IsStarted())
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
      ASSERT_TRUE(ZentuTest::AwaitWindowManager(x));
    }
    const std::string home = folder.Path().string();
    program = std::make_unique<ZentuTest::CHostProgram>(
        WAVELORN_HOST_PROGRAM, std::vector<std::string>{"--show"},
        std::vector<std::string>{"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + home, "HOME=" + home},
        (folder.Path() / "stdout.txt").string(), (folder.Path() / "stderr.txt").string(), home);
    ASSERT_TRUE(program->IsStarted());
    ASSERT_TRUE(WaitFor([&] {
      return (editor = ZentuTest::TopWindowNamed(x, "Ostrel's Wavelorn")) != 0 || (editor = FindFramed()) != 0;
    })) << Out();
    ASSERT_TRUE(WaitFor([&] { return IsPainted(editor); }));
  }
  void TearDown() override
  {
    if (program != nullptr)
    {
      program->Signal(SIGKILL);
      program->Wait();
    }
    if (x != nullptr)
      XCloseDisplay(x);
  }

  // The editor beneath a window manager's frame.
  Window FindFramed()
  {
    for (const ZentuTest::STopWindow& frame : ZentuTest::TopWindows(x))
    {
      Window root = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      Window found = 0;
      if (XQueryTree(x, frame.window, &root, &parent, &children, &count) == 0)
        continue;
      for (unsigned i = 0; i < count && found == 0; ++i)
      {
        char* name = nullptr;
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr && std::string(name) == "Ostrel's Wavelorn")
          found = children[i];
        if (name != nullptr)
          XFree(name);
      }
      if (children != nullptr)
        XFree(children);
      if (found != 0)
        return found;
    }
    return 0;
  }
  bool IsPainted(Window window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    const std::vector<std::uint32_t> shown = ZentuTest::ShownPixels(x, window, attributes.width, attributes.height);
    std::size_t black = 0;
    for (std::uint32_t rgb : shown)
      black += rgb == 0 ? 1 : 0;
    return !shown.empty() && black * 2 < shown.size();
  }

  std::string Out() const { return ZentuTest::ReadFile(folder.Path() / "stdout.txt"); }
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
  void Hold() { program->Signal(SIGSTOP); }
  void SendAtOnce()
  {
    XSync(x, False);
    program->Signal(SIGCONT);
  }
  // The pointer comes to rest at the point, as a hand does before it acts.
  void Rest(int px, int py)
  {
    Move(px, py);
    Send();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  ZentuTest::CVirtualDisplay display{"1366x768x24"};
  ZentuTest::CTempFolder folder{"wavelorn-pointer-"};
  Display* x = nullptr;
  std::unique_ptr<ZentuTest::CWindowManager> manager;
  std::unique_ptr<ZentuTest::CHostProgram> program;
  Window editor = 0;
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

INSTANTIATE_TEST_SUITE_P(Displays, LivePointerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "UnderAWindowManager" : "Bare";
                         });

} // namespace
