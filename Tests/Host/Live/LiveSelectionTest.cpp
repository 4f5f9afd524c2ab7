// Selecting text and choosing from lists on a display of the test's own, as a person does with
// the X server's pointer and keys: the selection another program reads, the middle button that
// pastes it, and the keys of drop-down lists and of the editor's list pop-ups.

#include "Host/HostProcess.h"
#include "Host/Live/FactorySkinPlaces.h"

#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "Support/XProbe.h"

#include <climits>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZentuTest::STopWindow;
using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

// The settings dialog's skin file path box, in the dialog's coordinates: its left and right
// ends and its middle row.
constexpr int kSkinPathLeft = 25;
constexpr int kSkinPathRight = 473;
constexpr int kSkinPathY = 63;
// The MIDI page's first "Response" list.
constexpr int kResponseListX = 460;
constexpr int kResponseListY = 128;

class LiveSelectionTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    x = ZentuTest::OpenProbe(display.GetName());
    ASSERT_NE(x, nullptr);
    requestor = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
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

  void Start()
  {
    const std::string home = folder.Path().string();
    program = std::make_unique<ZentuTest::CHostProgram>(
        WAVELORN_HOST_PROGRAM, std::vector<std::string>{"--show"},
        std::vector<std::string>{"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + home, "HOME=" + home},
        (folder.Path() / "stdout.txt").string(), (folder.Path() / "stderr.txt").string(), home);
    ASSERT_TRUE(program->IsStarted());
    ASSERT_TRUE(WaitFor([&] { return (editor = ZentuTest::TopWindowHolding(x, "Wavelorn")) != 0; })) << Err();
    ASSERT_TRUE(AwaitPainted(editor));
  }

  std::string Out() const { return ZentuTest::ReadFile(folder.Path() / "stdout.txt"); }
  std::string Err() const { return ZentuTest::ReadFile(folder.Path() / "stderr.txt"); }
  // The value the host printed last for the parameter, or "" when none.
  std::string LastPrinted(const std::string& name) const
  {
    std::string value;
    std::istringstream lines(Out());
    std::string line;
    const std::string start = name + " = ";
    while (std::getline(lines, line))
      if (line.rfind(start, 0) == 0)
        value = line.substr(start.size());
    return value;
  }

  // The selection's text as another program pastes it; "(none)" when nobody gives it.
  std::string Selection(const char* name)
  {
    const Atom into = XInternAtom(x, "LIVE_TEST_PASTE", False);
    XConvertSelection(x, XInternAtom(x, name, False), XInternAtom(x, "UTF8_STRING", False), into, requestor,
                      CurrentTime);
    XFlush(x);
    XEvent answer{};
    if (!WaitFor([&] { return XCheckTypedWindowEvent(x, requestor, SelectionNotify, &answer) != False; },
                 std::chrono::seconds(5)) ||
        answer.xselection.property == 0)
      return "(none)";
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(x, requestor, into, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr)
      text.assign(reinterpret_cast<char*>(data), items);
    if (data != nullptr)
      XFree(data);
    return text;
  }

  XWindowAttributes Attributes(Window window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    return attributes;
  }
  std::vector<std::uint32_t> Picture(Window window)
  {
    const XWindowAttributes attributes = Attributes(window);
    return ZentuTest::ShownPixels(x, window, attributes.width, attributes.height);
  }
  bool AwaitPainted(Window window)
  {
    return WaitFor([&] {
      const std::vector<std::uint32_t> shown = Picture(window);
      const auto black = std::count(shown.begin(), shown.end(), 0u);
      return !shown.empty() && static_cast<std::size_t>(black) * 2 < shown.size();
    });
  }
  std::size_t WindowCount() { return ZentuTest::TopWindows(x).size(); }
  // The topmost window once there are more than before, shown; 0 when none came.
  Window AwaitNewWindow(std::size_t before)
  {
    Window found = 0;
    WaitFor([&] {
      const std::vector<STopWindow> tops = ZentuTest::TopWindows(x);
      if (tops.size() <= before)
        return false;
      found = tops.back().window;
      return true;
    });
    return found != 0 && AwaitPainted(found) ? found : 0;
  }
  bool AwaitWindowCount(std::size_t count)
  {
    return WaitFor([&] { return WindowCount() == count; });
  }

  void PointAt(Window window, int px, int py) { ZentuTest::PointAt(x, window, px, py); }
  void Click(Window window, int px, int py, unsigned button = 1, int times = 1)
  {
    PointAt(window, px, py);
    ZentuTest::ClickButton(x, button, times);
  }
  void Press(KeySym key, std::initializer_list<KeySym> modifiers = {})
  {
    const auto pause = [this] {
      XFlush(x);
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    };
    for (KeySym modifier : modifiers)
      XTestFakeKeyEvent(x, XKeysymToKeycode(x, modifier), True, CurrentTime);
    if (modifiers.size() != 0)
      pause();
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), False, CurrentTime);
    if (modifiers.size() != 0)
      pause();
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
      XTestFakeKeyEvent(x, XKeysymToKeycode(x, *modifier), False, CurrentTime);
    XFlush(x);
  }
  // Lower-case letters and spaces.
  void Type(const std::string& text)
  {
    for (char c : text)
      Press(static_cast<KeySym>(c));
  }

  Window OpenGlobalSettings()
  {
    const std::size_t before = WindowCount();
    Click(editor, kMenuX, kMenuY, 3);
    const Window menu = AwaitNewWindow(before);
    if (menu == 0)
      return 0;
    Click(menu, kMenuEntryX, kGlobalSettingsEntryY);
    Window dialog = 0;
    WaitFor([&] { return (dialog = ZentuTest::TopWindowHolding(x, "Global Settings")) != 0; });
    return dialog != 0 && AwaitPainted(dialog) ? dialog : 0;
  }

  ZentuTest::CVirtualDisplay display;
  ZentuTest::CTempFolder folder{"wavelorn-selection-"};
  Display* x = nullptr;
  Window requestor = 0;
  std::unique_ptr<ZentuTest::CHostProgram> program;
  Window editor = 0;
};

// A double click on a word of the skin path box offers it to other programs as the primary
// selection; a middle click pastes it where it lands, and a drag selects.
TEST_F(LiveSelectionTest, ADoubleClickedWordIsThePrimarySelectionAndTheMiddleButtonPastesIt)
{
  Start();
  const Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Err();
  // The box's text replaced by words whose middle one is wide.
  Click(dialog, kSkinPathLeft + 20, kSkinPathY);
  Press(XK_a, {XK_Control_L});
  const std::string wide(20, 'w');
  Type("a " + wide + " c");

  Click(dialog, kSkinPathLeft + 60, kSkinPathY, 1, 2);
  EXPECT_TRUE(WaitFor([&] { return Selection("PRIMARY") == wide; })) << Selection("PRIMARY");

  // Pasted at the end of the text, right of which the click lands.
  Click(dialog, kSkinPathRight - 10, kSkinPathY, 2);
  Press(XK_a, {XK_Control_L});
  EXPECT_TRUE(WaitFor([&] { return Selection("PRIMARY") == "a " + wide + " c" + wide; })) << Selection("PRIMARY");

  // A drag from the left end over the first word and into the second.
  PointAt(dialog, kSkinPathLeft + 1, kSkinPathY);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  PointAt(dialog, kSkinPathLeft + 30, kSkinPathY);
  PointAt(dialog, kSkinPathLeft + 60, kSkinPathY);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);
  EXPECT_TRUE(WaitFor([&] {
    const std::string selected = Selection("PRIMARY");
    return selected.size() > 3 && selected.size() < 2 + wide.size() && selected.rfind("a w", 0) == 0;
  })) << Selection("PRIMARY");
  // The clipboard is another thing: nothing was copied.
  EXPECT_EQ(Selection("CLIPBOARD"), "(none)");
  Press(XK_Escape);
}

// F4 drops a dialog's list and closes it again; closed, End chooses.
TEST_F(LiveSelectionTest, FFourOpensADialogsList)
{
  Start();
  const Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Err();
  PointAt(dialog, 300, 400);
  Press(XK_Next, {XK_Control_L});
  // The page shows the list's dark arrow at its right.
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<std::uint32_t> shown = Picture(dialog);
    const int width = Attributes(dialog).width;
    int dark = 0;
    for (int py = kResponseListY - 8; py < kResponseListY + 8; ++py)
      for (int px = kResponseListX + 20; px < kResponseListX + 40; ++px)
      {
        const std::size_t at = static_cast<std::size_t>(py * width + px);
        dark += at < shown.size() && (shown[at] & 0xFFu) < 90 && ((shown[at] >> 8) & 0xFFu) < 90 ? 1 : 0;
      }
    return dark > 3;
  })) << "no MIDI page";
  // The list takes the focus with a click that drops it; Escape closes it and leaves the focus.
  const std::size_t windows = WindowCount();
  Click(dialog, kResponseListX, kResponseListY);
  ASSERT_NE(AwaitNewWindow(windows), 0u) << "the MIDI page's list did not open";
  Press(XK_Escape);
  ASSERT_TRUE(AwaitWindowCount(windows));
  PointAt(dialog, 300, 400);
  Press(XK_F4);
  EXPECT_NE(AwaitNewWindow(windows), 0u) << "F4 did not open the list";
  Press(XK_F4);
  EXPECT_TRUE(AwaitWindowCount(windows)) << "F4 did not close the list";
  EXPECT_NE(ZentuTest::TopWindowHolding(x, "Global Settings"), 0u);
  const std::vector<std::uint32_t> before = Picture(dialog);
  Press(XK_End);
  EXPECT_TRUE(WaitFor([&] { return Picture(dialog) != before; })) << "End chose nothing";
  Press(XK_Escape);
}

// The editor's own lists (a pop-up menu of the parameter's values) choose with End, Home, a
// first letter and the wheel, then Return.
TEST_F(LiveSelectionTest, HomeEndAFirstLetterAndTheWheelChooseInTheEditorsListPopUps)
{
  Start();
  const struct
  {
    const char* name;
    std::vector<KeySym> keys;
    std::vector<unsigned> wheel; // buttons 4 (up) and 5 (down)
    const char* chosen;
  } steps[] = {
      // Each changes the value the step before chose.
      {"End", {XK_End}, {}, "Trigger"},
      {"Home", {XK_Home}, {}, "Flow"},
      {"a first letter", {XK_l}, {}, "Loop"},
      {"the wheel down past the end", {}, {5, 5, 5, 5}, "Trigger"},
      {"the wheel down and up from the current value", {}, {5, 5, 4}, "Loop"},
      {"another first letter", {XK_t}, {}, "Trigger"},
  };
  for (const auto& step : steps)
  {
    const std::size_t windows = WindowCount();
    Click(editor, kViewModeButtonX, kMenuButtonY);
    const Window menu = AwaitNewWindow(windows);
    ASSERT_NE(menu, 0u) << step.name;
    for (KeySym key : step.keys)
      Press(key);
    for (unsigned button : step.wheel)
      ZentuTest::ClickButton(x, button);
    Press(XK_Return);
    EXPECT_TRUE(AwaitWindowCount(windows)) << step.name;
    EXPECT_TRUE(WaitFor([&] { return LastPrinted("View Mode") == step.chosen; }))
        << step.name << ": " << LastPrinted("View Mode");
  }
}

} // namespace
