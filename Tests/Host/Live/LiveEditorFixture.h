#pragma once

// The live tests' fixtures: a display of the test's own with the test's connection to it and a
// folder for what the host reads and writes; and on it the host program shown (--show) with the
// factory module and skin, whose editor the test uses through the X server's pointer and keys as
// a person uses it.

#include "Host/HostProcess.h"
#include "Host/Live/FactorySkinPlaces.h"

#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"
#include "Support/Watchdog.h"

// Before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "Support/WindowManager.h"
#include "Support/XProbe.h"

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ZentuTest {

class LiveDisplayFixture : public ::testing::Test
{
protected:
  // folderPrefix names the test's folder; screen is the display's "WIDTHxHEIGHTxDEPTH".
  explicit LiveDisplayFixture(const char* folderPrefix, const std::string& screen = "1280x1024x24")
    : display(screen), folder(folderPrefix)
  {
  }

  void SetUp() override
  {
    NamePhase("setting up the display");
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    x = OpenProbe(display.GetName());
    ASSERT_NE(x, nullptr);
    NamePhase("the test");
  }
  void TearDown() override
  {
    NamePhase("tearing down");
    if (x != nullptr)
      XCloseDisplay(x);
    x = nullptr;
  }

  std::filesystem::path Path(const char* name) const { return folder.Path() / name; }
  std::string File(const char* name) const { return Path(name).string(); }
  // What the host printed, sent to the test's folder.
  std::string Out() const { return ReadFile(Path("stdout.txt")); }
  std::string Err() const { return ReadFile(Path("stderr.txt")); }

  // The values the host printed for the parameter ("NAME = VALUE" lines), in order.
  std::vector<std::string> PrintedValues(const std::string& name) const
  {
    std::vector<std::string> values;
    std::istringstream lines(Out());
    std::string line;
    const std::string start = name + " = ";
    while (std::getline(lines, line))
      if (line.rfind(start, 0) == 0)
        values.push_back(line.substr(start.size()));
    return values;
  }
  // The last of them, "" when there is none.
  std::string LastPrinted(const std::string& name) const
  {
    const std::vector<std::string> values = PrintedValues(name);
    return values.empty() ? std::string() : values.back();
  }

  // An input for the host: seconds of a 300 Hz tone in both channels.
  static void WriteStereo(const std::string& path, double seconds)
  {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::vector<float> samples(static_cast<std::size_t>(2 * seconds * 44100));
    for (std::size_t n = 0; n < samples.size() / 2; ++n)
      samples[2 * n] = samples[2 * n + 1] = 0.8f * std::sin(6.2831853f * 300.0f * static_cast<float>(n) / 44100.0f);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
    sf_close(file);
  }

  CVirtualDisplay display;
  CTempFolder folder;
  Display* x = nullptr;
};

class LiveEditorFixture : public LiveDisplayFixture
{
protected:
  using LiveDisplayFixture::LiveDisplayFixture;

  void TearDown() override
  {
    NamePhase("tearing down");
    program.reset();
    LiveDisplayFixture::TearDown();
  }

  // --show with the arguments, its settings, home and working folder the test's folder; the
  // environment's variables ("NAME=VALUE") come first and replace those defaults they name. Done
  // once the editor shows its picture.
  void Start(std::vector<std::string> arguments = {}, std::vector<std::string> environment = {})
  {
    arguments.insert(arguments.begin(), "--show");
    const std::string own = folder.Path().string();
    for (const std::string& variable : {"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + own, "HOME=" + own})
    {
      bool named = false;
      for (const std::string& given : environment)
        named = named || given.rfind(variable.substr(0, variable.find('=') + 1), 0) == 0;
      if (!named)
        environment.push_back(variable);
    }
    const CStep step("starting the host program and awaiting its editor");
    program = std::make_unique<CHostProgram>(WAVELORN_HOST_PROGRAM, arguments, environment, File("stdout.txt"),
                                             File("stderr.txt"), own);
    ASSERT_TRUE(program->IsStarted());
    ASSERT_TRUE(program->WaitWhileRunning([&] { return (editor = Find("Wavelorn")) != 0; })) << Err() << Out() << "\n"
                                                                                             << program->Activity();
    ASSERT_TRUE(AwaitPainted(editor)) << Err();
  }
  void Stop()
  {
    program->Signal(SIGKILL);
    program->Wait();
  }

  // The viewable top-level windows, bottom first (a window manager's frames, not what they hold).
  std::vector<STopWindow> TopWindows() { return ZentuTest::TopWindows(x); }
  std::size_t WindowCount() { return TopWindows().size(); }
  Window Topmost()
  {
    const std::vector<STopWindow> tops = TopWindows();
    return tops.empty() ? 0 : tops.back().window;
  }
  // The viewable window whose title holds the text, framed by a window manager or not; 0 when
  // there is none.
  Window Find(const std::string& text) { return ClientWindowHolding(x, text); }
  XWindowAttributes Attributes(Window window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    return attributes;
  }
  SPicture Picture(Window window) { return ShownPicture(x, window); }

  // Whether the window comes to show its picture: the program takes keys for a window only once
  // it is on screen.
  bool AwaitPainted(Window window)
  {
    return WaitFor([&] { return IsPainted(x, window); });
  }
  // The topmost window once there are more than before, painted; 0 when none came.
  Window AwaitNewWindow(std::size_t before)
  {
    Window found = 0;
    WaitFor([&] {
      if (WindowCount() <= before)
        return false;
      found = Topmost();
      return true;
    });
    return found != 0 && AwaitPainted(found) ? found : 0;
  }
  bool AwaitWindowCount(std::size_t count)
  {
    return WaitFor([&] { return WindowCount() == count; });
  }
  // The window whose title holds the text once it shows, painted; 0 when none came.
  Window AwaitWindow(const std::string& text)
  {
    Window found = 0;
    return WaitFor([&] { return (found = Find(text)) != 0 && IsPainted(x, found); }) ? found : 0;
  }
  // Whether the window goes from the screen.
  bool Gone(Window window)
  {
    return WaitFor([&] {
      XWindowAttributes attributes{};
      return XGetWindowAttributes(x, window, &attributes) == 0 || attributes.map_state != IsViewable;
    });
  }

  void PointAt(Window window, int px, int py) { ZentuTest::PointAt(x, window, px, py); }
  void Click(Window window, int px, int py, unsigned button = 1, int times = 1)
  {
    PointAt(window, px, py);
    ClickButton(x, button, times);
  }
  // The key with the modifiers held, with a person's pause between the keys of a chord.
  void Press(KeySym key, std::initializer_list<KeySym> modifiers = {}) { PressChord(x, key, modifiers); }
  void Type(const std::string& text) { ASSERT_TRUE(TypeText(x, text)) << "no key types all of " << text; }

  // Opens the editor's menu with a right click and clicks its entry at entryY; answers the menu,
  // 0 when none opened.
  Window OpenMenuEntry(int entryY)
  {
    const std::size_t before = WindowCount();
    Click(editor, FactorySkinPlaces::kMenuX, FactorySkinPlaces::kMenuY, 3);
    const Window menu = AwaitNewWindow(before);
    if (menu == 0)
      return 0;
    Click(menu, FactorySkinPlaces::kMenuEntryX, entryY);
    return menu;
  }
  // The dialog titled title that the menu's entry at entryY opens, painted, with the pointer over
  // it: keys go where the pointer is when no window manager gives the focus. 0 when none came.
  Window OpenDialog(int entryY, const std::string& title)
  {
    if (OpenMenuEntry(entryY) == 0)
      return 0;
    const Window dialog = AwaitWindow(title);
    if (dialog != 0)
      PointAt(dialog, Attributes(dialog).width / 2, Attributes(dialog).height - 60);
    return dialog;
  }
  Window OpenGlobalSettings() { return OpenDialog(FactorySkinPlaces::kGlobalSettingsEntryY, "Global Settings"); }

  std::unique_ptr<CHostProgram> program;
  Window editor = 0;
};

// The editor started bare (parameter false) or under a window manager (true); skipped where the
// window manager is not installed.
class LiveEditorOnDisplays : public LiveEditorFixture, public ::testing::WithParamInterface<bool>
{
public:
  static std::string DisplayName(const ::testing::TestParamInfo<bool>& info)
  {
    return info.param ? "UnderAWindowManager" : "Bare";
  }

protected:
  using LiveEditorFixture::LiveEditorFixture;

  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(LiveEditorFixture::SetUp());
    if (GetParam())
    {
      NamePhase("setting up the window manager");
      manager = std::make_unique<CWindowManager>(display.GetName());
      if (!manager->IsStarted())
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
      ASSERT_TRUE(AwaitWindowManager(x)) << "the openbox found in PATH did not come to manage the display";
    }
    NamePhase("the test");
    ASSERT_NO_FATAL_FAILURE(Start());
  }

  std::unique_ptr<CWindowManager> manager;
};

} // namespace ZentuTest
