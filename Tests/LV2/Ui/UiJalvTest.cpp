// The editor in a real LV2 host: jalv.gtk3 on a display of the test's own, playing through a
// JACK server of the test's own (the dummy driver), with the bundle found through LV2_PATH.

#include "Host/HostProcess.h"
#include "Host/JackServer.h"
#include "Host/Live/FactorySkinPlaces.h"
#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"
#include "Support/Watchdog.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "Support/XProbe.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentuTest;

::testing::Environment* const g_jackFiles = ::testing::AddGlobalTestEnvironment(new CJackShmEnvironment);

constexpr const char* kJalv = "/usr/bin/jalv.gtk3";
constexpr const char* kJackd = "/usr/bin/jackd";
constexpr const char* kStdbuf = "/usr/bin/stdbuf";

class UiJalvTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (access(kJalv, X_OK) != 0 || access(kJackd, X_OK) != 0)
      GTEST_SKIP() << "jalv.gtk3 or jackd is not installed (scripts/install-deps installs them)";
    if (kUnderSanitizer)
      GTEST_SKIP() << "a plug-in built with a sanitizer loads only into programs built with it";
    NamePhase("setting up the display and the JACK server");
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    x = OpenProbe(display.GetName());
    ASSERT_NE(x, nullptr);
    jack = std::make_unique<CJackServer>();
    ASSERT_TRUE(jack->AwaitReady()) << jack->GetFailure();
    NamePhase("the test");
  }
  void TearDown() override
  {
    NamePhase("tearing down");
    jalv.reset();
    jack.reset();
    if (x != nullptr)
      XCloseDisplay(x);
  }

  void StartJalv(std::vector<std::string> arguments)
  {
    const std::string own = folder.Path().string();
    arguments.push_back("urn:ostrel:wavelorn#stereo");
    // Its output line by line: what it wrote is there for a failure's message, should it crash.
    arguments.insert(arguments.begin(), {"-oL", kJalv});
    jalv = std::make_unique<CHostProgram>(
        kStdbuf, arguments,
        // The row's server alone: one gone is said so, not started again by the JACK library (as
        // a server of the person's own, on the sound card, under the row's name).
        std::vector<std::string>{"DISPLAY=" + display.GetName(), "JACK_DEFAULT_SERVER=" + jack->GetName(),
                                 "JACK_NO_START_SERVER=1",
                                 "LV2_PATH=" + std::filesystem::path(WAVELORN_LV2_BUNDLE).parent_path().string(),
                                 "XDG_CONFIG_HOME=" + own, "HOME=" + own, "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory"},
        (folder.Path() / "jalv.out").string(), (folder.Path() / "jalv.err").string(), own);
  }
  std::string File(const char* name) const { return (folder.Path() / name).string(); }
  std::string Err() const { return ReadFile(folder.Path() / "jalv.err"); }

  // The window among the descendants of top that names the process as its own (_NET_WM_PID):
  // the editor's, as the UI makes it. 0 when there is none.
  Window EditorIn(Window top)
  {
    const Atom pid = XInternAtom(x, "_NET_WM_PID", False);
    std::vector<Window> pending{top};
    while (!pending.empty())
    {
      const Window at = pending.back();
      pending.pop_back();
      Window root = 0;
      Window up = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(x, at, &root, &up, &children, &count) == 0)
        continue;
      for (unsigned int i = 0; i < count; ++i)
      {
        if (!PropertyValues(x, children[i], pid).empty())
        {
          const Window found = children[i];
          XFree(children);
          return found;
        }
        pending.push_back(children[i]);
      }
      if (children != nullptr)
        XFree(children);
    }
    return 0;
  }

  CVirtualDisplay display;
  CTempFolder folder{"wavelorn-jalv-"};
  Display* x = nullptr;
  std::unique_ptr<CJackServer> jack;
  std::unique_ptr<CHostProgram> jalv;
};

// The editor shows inside jalv's window and moves with the signal of a metronome played into
// jalv; a click on its Bypass button reaches it through jalv's window; jalv ends with the editor
// open, cleanly.
TEST_F(UiJalvTest, TheEditorShowsInsideJalvsWindowMovesWithTheSignalAndTakesClicks)
{
  StartJalv({"-r", "50", "--jack-name", "wavelorn", "-x"});
  ASSERT_TRUE(jalv->IsStarted());
  Window top = 0;
  Window editor = 0;
  ASSERT_TRUE(jalv->WaitWhileRunning([&] {
    top = ClientWindowHolding(x, "Wavelorn");
    editor = top != 0 ? EditorIn(top) : 0;
    return editor != 0 && IsPainted(x, editor);
  })) << "the JACK server said: " << jack->Said();
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(x, editor, &attributes), 0);
  EXPECT_GT(attributes.width, 600);
  EXPECT_GT(attributes.height, 400);
  const SPicture silent = ShownPicture(x, editor);

  const std::vector<std::string> server{"JACK_DEFAULT_SERVER=" + jack->GetName(), "JACK_NO_START_SERVER=1"};
  CHostProgram metro("/usr/bin/jack_metro", {"-n", "metro", "-b", "600", "-f", "440", "-A", "0.8", "-D", "80"},
                     server, File("metro.out"), File("metro.err"));
  ASSERT_TRUE(jalv->WaitWhileRunning([&] {
    CHostProgram connect("/usr/bin/jack_connect", {"metro:600_bpm", "wavelorn:in_l"}, server, File("connect.out"),
                         File("connect.err"));
    return connect.Wait() == 0;
  })) << ReadFile(folder.Path() / "connect.err") << ReadFile(folder.Path() / "metro.err");
  EXPECT_TRUE(jalv->WaitWhileRunning([&] {
    const SPicture now = ShownPicture(x, editor);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::min(now.pixels.size(), silent.pixels.size()); ++i)
      differing += now.pixels[i] != silent.pixels[i] ? 1 : 0;
    return differing > 1000;
  }));

  const auto bypassArea = [&] {
    const SPicture picture = ShownPicture(x, editor);
    std::vector<std::uint32_t> area;
    for (int py = FactorySkinPlaces::kMenuButtonY - 12; py < FactorySkinPlaces::kMenuButtonY + 12; ++py)
      for (int px = FactorySkinPlaces::kBypassButtonX - 30; px < FactorySkinPlaces::kBypassButtonX + 30; ++px)
        if (px < picture.width && py < picture.height)
          area.push_back(picture.At(px, py));
    return area;
  };
  const std::vector<std::uint32_t> before = bypassArea();
  PointAt(x, editor, FactorySkinPlaces::kBypassButtonX, FactorySkinPlaces::kMenuButtonY);
  ClickButton(x, 1);
  EXPECT_TRUE(jalv->WaitWhileRunning([&] { return bypassArea() != before; }));

  jalv->Signal(SIGTERM);
  EXPECT_EQ(jalv->Wait(), 0) << jalv->HowItEnded() << "; " << Err();
  metro.Signal(SIGTERM);
  metro.Wait();
}

} // namespace
