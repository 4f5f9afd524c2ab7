// Text that is not ASCII in the editor's dialogs, typed on a display of the test's own through the
// X server's keyboard as a person types it, and judged by what the screen shows.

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

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

// The settings dialog's skin path box, in the dialog window's coordinates.
constexpr int kSkinPathLeft = 24;
constexpr int kSkinPathTop = 54;
constexpr int kSkinPathRight = 473;
constexpr int kSkinPathBottom = 72;

struct SInk
{
  int left = -1;
  int right = -1;
  int pixels = 0;
  int Width() const { return right - left + 1; }
};

class LiveTextTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    x = ZentuTest::OpenProbe(display.GetName());
    ASSERT_NE(x, nullptr);
  }
  void TearDown() override
  {
    if (program)
    {
      program->Signal(SIGKILL);
      program->Wait();
    }
    if (x != nullptr)
      XCloseDisplay(x);
  }

  std::filesystem::path Path(const char* name) const { return folder.Path() / name; }
  std::string Err() const { return ZentuTest::ReadFile(Path("stderr.txt")); }

  void Start()
  {
    const std::string home = folder.Path().string();
    program = std::make_unique<ZentuTest::CHostProgram>(
        WAVELORN_HOST_PROGRAM, std::vector<std::string>{"--show"},
        std::vector<std::string>{"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + home, "HOME=" + home},
        Path("stdout.txt").string(), Path("stderr.txt").string(), home);
    ASSERT_TRUE(program->IsStarted());
    ASSERT_TRUE(WaitFor([&] { return (editor = ZentuTest::TopWindowHolding(x, "Wavelorn")) != 0; })) << Err();
  }

  XWindowAttributes Attributes(Window window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    return attributes;
  }
  std::vector<std::uint32_t> Picture(Window window, int& width)
  {
    const XWindowAttributes attributes = Attributes(window);
    width = attributes.width;
    return ZentuTest::ShownPixels(x, window, attributes.width, attributes.height);
  }
  void Click(Window window, int px, int py, unsigned button = 1)
  {
    ZentuTest::PointAt(x, window, px, py);
    ZentuTest::ClickButton(x, button);
  }
  Window Topmost()
  {
    const std::vector<ZentuTest::STopWindow> tops = ZentuTest::TopWindows(x);
    return tops.empty() ? 0 : tops.back().window;
  }

  Window OpenGlobalSettings()
  {
    const std::size_t before = ZentuTest::TopWindows(x).size();
    Click(editor, kMenuX, kMenuY, 3);
    Window menu = 0;
    if (!WaitFor([&] { return ZentuTest::TopWindows(x).size() > before && (menu = Topmost()) != 0; }))
      return 0;
    // The menu takes a click once it shows its picture.
    WaitFor([&] {
      int width = 0;
      const std::vector<std::uint32_t> shown = Picture(menu, width);
      return !shown.empty() && std::count(shown.begin(), shown.end(), 0u) * 2 < static_cast<long>(shown.size());
    });
    Click(menu, kMenuEntryX, kGlobalSettingsEntryY);
    Window dialog = 0;
    WaitFor([&] { return (dialog = ZentuTest::TopWindowHolding(x, "Global Settings")) != 0; });
    return dialog;
  }

  // A keycode of its own for the keysym: the display's keyboard has no "ü".
  KeyCode MapKey(KeySym keySym)
  {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(x, &first, &last);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &perCode);
    KeyCode free = 0;
    for (int code = last; code >= first && free == 0; --code)
    {
      bool empty = true;
      for (int i = 0; i < perCode; ++i)
        empty = empty && map[(code - first) * perCode + i] == NoSymbol;
      if (empty)
        free = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (free != 0)
    {
      KeySym symbols[2] = {keySym, keySym};
      XChangeKeyboardMapping(x, free, 2, symbols, 1);
      XSync(x, False);
    }
    return free;
  }

  void Press(KeyCode code)
  {
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
    XFlush(x);
  }
  void SelectAll()
  {
    const KeyCode control = XKeysymToKeycode(x, XK_Control_L);
    XTestFakeKeyEvent(x, control, True, CurrentTime);
    XFlush(x);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    Press(XKeysymToKeycode(x, XK_a));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    XTestFakeKeyEvent(x, control, False, CurrentTime);
    XFlush(x);
  }
  void TypeTimes(KeyCode code, int times)
  {
    for (int i = 0; i < times; ++i)
      Press(code);
  }

  // The dark columns inside the skin path box: its text and caret.
  SInk InkOfSkinPath(Window dialog)
  {
    int width = 0;
    const std::vector<std::uint32_t> shown = Picture(dialog, width);
    SInk ink;
    if (shown.empty())
      return ink;
    for (int py = kSkinPathTop + 2; py < kSkinPathBottom - 2; ++py)
      for (int px = kSkinPathLeft + 2; px < kSkinPathRight - 2; ++px)
      {
        const std::uint32_t rgb = shown[static_cast<std::size_t>(py * width + px)];
        if (((rgb >> 16) & 0xFF) >= 90 || ((rgb >> 8) & 0xFF) >= 90 || (rgb & 0xFF) >= 90)
          continue;
        ++ink.pixels;
        ink.left = ink.left < 0 ? px : std::min(ink.left, px);
        ink.right = std::max(ink.right, px);
      }
    return ink;
  }
  // The box's ink once it stops changing after typing.
  SInk SettledInk(Window dialog, int atLeast)
  {
    SInk last;
    WaitFor([&] {
      const SInk now = InkOfSkinPath(dialog);
      const bool settled = now.Width() >= atLeast && now.pixels == last.pixels && now.right == last.right;
      last = now;
      return settled;
    });
    return last;
  }

  ZentuTest::CVirtualDisplay display;
  ZentuTest::CTempFolder folder{"wavelorn-text-"};
  Display* x = nullptr;
  std::unique_ptr<ZentuTest::CHostProgram> program;
  Window editor = 0;
};

// Ten "u" and ten "ü" take the same room: each "ü" is one glyph, not the two of its UTF-8 bytes.
TEST_F(LiveTextTest, TypedUmlautsTakeTheRoomOfTheirLetters)
{
  Start();
  const Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Err();
  ASSERT_TRUE(WaitFor([&] { return InkOfSkinPath(dialog).pixels > 50; })) << "the skin path is not shown";
  const KeyCode u = XKeysymToKeycode(x, XK_u);
  const KeyCode umlaut = MapKey(XK_udiaeresis);
  ASSERT_NE(umlaut, 0) << "no free keycode";

  // Keys go where the pointer is without a window manager: it stays over the box.
  Click(dialog, (kSkinPathLeft + kSkinPathRight) / 2, (kSkinPathTop + kSkinPathBottom) / 2);
  SelectAll();
  TypeTimes(u, 10);
  const SInk plain = SettledInk(dialog, 40);
  SelectAll();
  TypeTimes(umlaut, 10);
  const SInk dotted = SettledInk(dialog, 40);

  EXPECT_GE(plain.Width(), 40) << "ten letters";
  EXPECT_LT(plain.Width(), 120);
  EXPECT_NEAR(dotted.Width(), plain.Width(), 2) << "plain " << plain.Width() << ", with dots " << dotted.Width();
  EXPECT_GT(dotted.pixels, plain.pixels) << "the dots";
}

} // namespace
