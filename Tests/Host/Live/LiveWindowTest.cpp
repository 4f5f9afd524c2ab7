// The host program's live window (--show), run as a user runs it on a display of the test's own
// and handled through the X server as a person would handle it.

#include "Host/Live/LiveEditorFixture.h"
#include "HostOptions.h"
#include "HostSession.h"

#include "Host/MemorySweep.h"
#include "Support/EnvironmentGuard.h"
#include "Support/PrivateFontConfig.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace WavelornHost;

using ZentuTest::WaitFor;

// wavelorn-host started with its output in files, on the given display.
class CHostProgram : public ZentuTest::CHostProgram
{
public:
  CHostProgram(const std::vector<std::string>& arguments, const std::string& display, const std::string& configHome,
               const std::string& outPath, const std::string& errPath)
    : ZentuTest::CHostProgram(WAVELORN_HOST_PROGRAM, arguments, {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + configHome},
                              outPath, errPath)
  {
  }
};

class LiveWindowTest : public ZentuTest::LiveDisplayFixture
{
protected:
  LiveWindowTest() : LiveDisplayFixture("wavelorn-live-") {}

  std::unique_ptr<CHostProgram> Start(std::vector<std::string> arguments)
  {
    arguments.insert(arguments.begin(), "--show");
    auto program =
        std::make_unique<CHostProgram>(arguments, display.GetName(), File(""), File("stdout.txt"), File("stderr.txt"));
    EXPECT_TRUE(program->IsStarted());
    return program;
  }

  // The editor's top-level window, titled with the product's name, once it is on screen.
  Window FindEditor()
  {
    Window found = 0;
    WaitFor([&] {
      found = ZentuTest::TopWindowNamed(x, "Ostrel's Wavelorn");
      return found != 0;
    });
    return found;
  }

  // The pixels of the curve's colour the window shows (the factory skin's pen, #40E070).
  int CurvePixels(Window window) { return ScanCurve(window, 0).pixels; }

  struct SCurveScan
  {
    int pixels = 0;
    int rows = 0; // rows holding any: a flat curve keeps to one or two
  };
  // The curve's pixels from column fromX to the window's right edge.
  SCurveScan ScanCurve(Window window, int fromX)
  {
    SCurveScan scan;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) == 0)
      return scan;
    const std::vector<std::uint32_t> pixels = ZentuTest::ShownPixels(x, window, attributes.width, attributes.height);
    if (pixels.empty())
      return scan;
    for (int py = 0; py < attributes.height; ++py)
    {
      int inRow = 0;
      for (int px = fromX; px < attributes.width; ++px)
      {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(py * attributes.width + px)];
        const unsigned red = (pixel >> 16) & 0xFF;
        const unsigned green = (pixel >> 8) & 0xFF;
        const unsigned blue = pixel & 0xFF;
        if (green > 160 && red < 110 && blue < 150)
          ++inRow;
      }
      scan.pixels += inRow;
      scan.rows += inRow > 0 ? 1 : 0;
    }
    return scan;
  }

  void Close(Window window) { ZentuTest::SendClose(x, window); }

  // Why a render with the editor (--snapshot) failed, in the host's words before their "; no
  // snapshot was written": program run with the words and the render's options after them.
  std::string RenderError(const std::string& program, std::vector<std::string> words,
                          std::vector<std::string> environment)
  {
    words.insert(words.end(), {"-q", "-o", File("render.wav"), "--snapshot", File("render.png")});
    environment.insert(environment.end(), {"XDG_CONFIG_HOME=" + File(""), "HOME=" + File("")});
    ZentuTest::CHostProgram render(program, words, environment, File("render-out.txt"), File("render-err.txt"));
    EXPECT_EQ(render.Wait(), kExitModule) << render.Err();
    const std::string err = render.Err();
    const std::string start = "wavelorn-host: ";
    const std::string end = "; no snapshot was written\n";
    const std::size_t at = err.rfind(start);
    if (at == std::string::npos || err.size() < at + start.size() + end.size() ||
        err.compare(err.size() - end.size(), end.size(), end) != 0)
      return "(the render said: " + err + ")";
    return err.substr(at + start.size(), err.size() - end.size() - at - start.size());
  }
};

TEST_F(LiveWindowTest, PlaysAShortFileInALoopUntilTheWindowIsClosed)
{
  WriteStereo(File("short.wav"), 0.2);
  auto program = Start({"-i", File("short.wav"), "--save-state", File("state.bin")});
  const Window editor = FindEditor();
  ASSERT_NE(editor, 0u) << Err();
  // The waveform is drawn live from the audio that plays.
  EXPECT_TRUE(WaitFor([&] { return CurvePixels(editor) > 100; })) << Err();
  // Long past the file's end the window still runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_FALSE(program->HasExited()) << Err();
  Close(editor);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
  EXPECT_NE(Out().find("close its window"), std::string::npos) << Out();
  EXPECT_GT(ZentuTest::ReadFile(File("state.bin")).size(), 16u);
}

// An input found cut short as it plays, a chained Ogg file whose second link has another rate
// and channels, or a WAV whose header gives its audio no size, is said to be so once its first
// lap is played, in the words of a render, and once only.
TEST_F(LiveWindowTest, AnInputFoundCutShortOrChainedIsSaidToBeAsARenderSaysIt)
{
  const auto write = [&](const char* name, int format, int channels, int rate) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    std::vector<float> samples(static_cast<std::size_t>(rate / 2 * channels));
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = 0.5f * std::sin(0.05f * static_cast<float>(n));
    SNDFILE* file = sf_open(File(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, samples.data(), rate / 2);
    sf_close(file);
  };
  write("whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100);
  const std::string whole = ZentuTest::ReadFile(File("whole.flac"));
  ZentuTest::WriteFile(File("cut.flac"), whole.substr(0, whole.size() * 2 / 3));
  write("first.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100);
  write("second.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050);
  ZentuTest::WriteFile(File("chain.ogg"),
                       ZentuTest::ReadFile(File("first.ogg")) + ZentuTest::ReadFile(File("second.ogg")));
  // A recorder that ended before it went back to the data chunk's size leaves 0 there.
  write("sized.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100);
  std::string unsized = ZentuTest::ReadFile(File("sized.wav"));
  const std::size_t data = unsized.find("data", 12);
  ASSERT_NE(data, std::string::npos);
  unsized.replace(data + 4, 4, std::string(4, '\0'));
  ZentuTest::WriteFile(File("unsized.wav"), unsized);
  for (const auto& [input, words] : {std::pair<const char*, const char*>{"cut.flac", "is cut short"},
                                     {"chain.ogg", "its Ogg stream 2 of 2 (a chain of files joined end to end)"},
                                     {"unsized.wav", "gives its audio no size"}})
  {
    SCOPED_TRACE(input);
    ZentuTest::CHostProgram render(WAVELORN_HOST_PROGRAM, {"-q", "-i", File(input), "-o", File("o.wav")},
                                   {"XDG_CONFIG_HOME=" + File("")}, File("render-out.txt"), File("render-err.txt"));
    ASSERT_EQ(render.Wait(), kExitOK) << render.Err();
    const std::string said = render.Err();
    ASSERT_NE(said.find(words), std::string::npos) << said;
    auto program = Start({"-q", "-i", File(input)});
    const Window editor = FindEditor();
    ASSERT_NE(editor, 0u) << Err();
    EXPECT_TRUE(WaitFor([&] { return Err() == said; })) << Err();
    Close(editor);
    EXPECT_EQ(program->Wait(), kExitOK) << Err();
    EXPECT_EQ(Err(), said);
  }
}

// The module, copied beside a data folder of the test's own; by default its factory skin is a
// pad over the whole window that sets "Delay" from where the pointer is.
class LiveWindowClickTest : public LiveWindowTest
{
protected:
  void SetUp() override
  {
    LiveWindowTest::SetUp();
    ASSERT_FALSE(moduleFolder.Path().empty());
    std::filesystem::copy_file(WAVELORN_TEST_MODULE, moduleFolder.Path() / "Wavelorn.dpm");
    UseSkin(R"(<SKIN width="200" height="100" background_color="#203040">
  <XY_PARAM_PAD x_param_id="dsp.input4" width="200" height="100"/>
</SKIN>)");
  }

  void UseSkin(const std::string& text)
  {
    const std::filesystem::path skins = moduleFolder.Path() / "Wavelorn data" / "Skins";
    std::filesystem::create_directories(skins);
    ZentuTest::WriteFile(skins / "default.xml", text);
  }

  std::string Module() const { return (moduleFolder.Path() / "Wavelorn.dpm").string(); }

  // Moves the display's pointer over the window's point and clicks there.
  void ClickAt(Window window, int px, int py)
  {
    ZentuTest::PointAt(x, window, px, py);
    ZentuTest::ClickButton(x, 1);
  }

  // The values the host reported for "Delay", in milliseconds.
  std::vector<double> ReportedDelays() const
  {
    std::vector<double> delays;
    for (const std::string& value : PrintedValues("Delay"))
      delays.push_back(std::stod(value));
    return delays;
  }

  // Modules are loaded from the test program's own folder: a temporary folder may forbid it.
  ZentuTest::CTempFolder moduleFolder{ZentuTest::CTempFolder::ProgramFolder(), "live-module-"};
};

// The menus and message boxes the editor opens are windows of their own on the display, used
// through its pointer and keys.
class LiveWindowModalTest : public LiveWindowClickTest
{
protected:
  // The viewable top-level windows of the display.
  int ViewableWindows() { return static_cast<int>(ZentuTest::TopWindows(x).size()); }

  // Moves the pointer over the topmost viewable window (the newest box or dialog): without a
  // window manager the keys go to the window under the pointer, as they do for a person there.
  void PointAtTopWindow() { PointAtTopWindow(0.5); }
  // ... at the height given as a fraction of the window's, from its top.
  void PointAtTopWindow(double height)
  {
    const std::vector<ZentuTest::STopWindow> tops = ZentuTest::TopWindows(x);
    if (tops.empty())
      return;
    const XWindowAttributes& attributes = tops.back().attributes;
    XTestFakeMotionEvent(x, DefaultScreen(x), attributes.x + attributes.width / 2,
                         attributes.y + static_cast<int>(attributes.height * height), CurrentTime);
    XFlush(x);
  }

  // Presses key on the topmost window, pointed at as a person would, until done holds: again
  // once another window is topmost, or when the last press seems lost.
  template <class Done>
  bool AnswerTopWindowUntil(KeySym key, Done done)
  {
    Window answered = 0;
    return ZentuTest::RepeatUntil(
        [&] {
          answered = TopWindow();
          PointAtTopWindow();
          PressKey(key);
        },
        done,
        [&] {
          const Window top = TopWindow();
          return top != 0 && top != answered;
        });
  }
  Window TopWindow()
  {
    const std::vector<ZentuTest::STopWindow> tops = ZentuTest::TopWindows(x);
    return tops.empty() ? 0 : tops.back().window;
  }

  void PressKey(KeySym key) { ZentuTest::TypeKey(x, key); }

  // The viewable top-level window whose title holds text, 0 when there is none.
  Window FindTopLevel(const std::string& text) { return ZentuTest::TopWindowHolding(x, text); }

  // Clicks the window's point and waits for a second window (the menu) to show.
  bool OpenAt(Window window, int px, int py)
  {
    ClickAt(window, px, py);
    return WaitFor([&] { return ViewableWindows() > 1; });
  }
};

TEST_F(LiveWindowModalTest, AParameterMenuButtonListsTheValuesAndEscapeOrAChoiceEndsIt)
{
  UseSkin(R"(<SKIN width="200" height="100" background_color="#203040">
  <INVISIBLE_PARAM_MENU_BUTTON param_id="dsp.input2" width="200" height="100"/>
</SKIN>)");
  auto program = Start({"-m", Module()});
  const Window editor = FindEditor();
  ASSERT_NE(editor, 0u) << Err();
  ASSERT_TRUE(OpenAt(editor, 50, 50)) << Err();
  ASSERT_TRUE(AnswerTopWindowUntil(XK_Escape, [&] { return ViewableWindows() == 1; })) << Err();
  ASSERT_TRUE(OpenAt(editor, 50, 50)) << Err();
  // Flow, Loop, Trigger: a click on the middle entry.
  PointAtTopWindow(0.5);
  ZentuTest::ClickButton(x, 1);
  ASSERT_TRUE(WaitFor([&] { return Out().find("View Mode = Loop") != std::string::npos; })) << Out() << Err();
  EXPECT_EQ(Out().find("View Mode = "), Out().find("View Mode = Loop")) << "Escape changed the value";
  EXPECT_TRUE(WaitFor([&] { return ViewableWindows() == 1; }));
  Close(editor);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
}

TEST_F(LiveWindowModalTest, TheMenuOpensTheAboutBoxWhichShowsAndCloses)
{
  UseSkin(R"(<SKIN width="200" height="100" background_color="#203040">
  <INVISIBLE_ACTION_BUTTON action="OpenMenu" width="200" height="100"/>
</SKIN>)");
  auto program = Start({"-m", Module()});
  const Window editor = FindEditor();
  ASSERT_NE(editor, 0u) << Err();
  ASSERT_TRUE(OpenAt(editor, 50, 50)) << Err();
  // A click on the last entry.
  PointAtTopWindow(0.95);
  ZentuTest::ClickButton(x, 1);
  // The menu goes and the box comes; Return answers it.
  ASSERT_TRUE(WaitFor([&] { return Out().find("[About ") != std::string::npos; })) << Out() << Err();
  // The box is said before it maps: two windows may still be the editor and the going menu,
  // which would take the Return.
  ASSERT_TRUE(WaitFor([&] { return FindTopLevel("About") != 0 && ViewableWindows() == 2; })) << Err();
  ASSERT_TRUE(AnswerTopWindowUntil(XK_Return, [&] { return ViewableWindows() == 1; })) << Err();
  Close(editor);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
}

// Whatever is open, a signal ends the run with its own exit code and a lost display with code 5,
// the state saved either way: no menu, dialog or box keeps the program waiting. However the run
// ended, closed with the window's close button too, it says that the state was saved.
TEST_F(LiveWindowModalTest, ASignalOrALostDisplayEndsTheRunWhateverIsOpen)
{
  UseSkin(R"(<SKIN width="200" height="100" background_color="#203040">
  <INVISIBLE_ACTION_BUTTON action="OpenMenu" width="200" height="100"/>
</SKIN>)");
  enum EOpen
  {
    kNothing,
    kMenu,
    kSettings
  };
  constexpr int kLost = 0;
  constexpr int kClosed = -1; // the editor's close button
  const struct
  {
    EOpen open;
    int signal; // kLost: the display goes away
    int code;
  } cases[] = {
      {kNothing, SIGTERM, kExitInterrupted + SIGTERM},
      {kNothing, SIGHUP, kExitInterrupted + SIGHUP},
      {kMenu, SIGINT, kExitInterrupted + SIGINT},
      {kNothing, SIGQUIT, kExitInterrupted + SIGQUIT},
      {kMenu, SIGUSR1, kExitInterrupted + SIGUSR1},
      {kSettings, SIGTERM, kExitInterrupted + SIGTERM},
      {kSettings, kLost, kExitDisplayLost},
      {kMenu, kLost, kExitDisplayLost},
      {kNothing, kClosed, kExitOK},
  };
  for (const auto& c : cases)
  {
    const std::string row = std::to_string(c.open) + "/" + std::to_string(c.signal);
    std::filesystem::remove(File("state.bin"));
    auto program = Start({"-m", Module(), "--save-state", File("state.bin")});
    const Window editor = FindEditor();
    ASSERT_NE(editor, 0u) << Err();
    if (c.open != kNothing)
    {
      ASSERT_TRUE(OpenAt(editor, 50, 50)) << row << Err();
    }
    Window dialog = 0;
    if (c.open == kSettings)
    {
      // "Global Settings..." lies two thirds down the editor's menu.
      PointAtTopWindow(0.66);
      ZentuTest::ClickButton(x, 1);
      ASSERT_TRUE(WaitFor([&] { return (dialog = FindTopLevel("Global Settings")) != 0; })) << row << Err();
    }
    if (c.signal == kLost)
      XKillClient(x, dialog != 0 ? dialog : editor);
    else if (c.signal == kClosed)
      Close(editor);
    else
      program->Signal(c.signal);
    XFlush(x);
    EXPECT_EQ(program->Wait(), c.code) << row << " " << Err();
    EXPECT_GT(ZentuTest::ReadFile(File("state.bin")).size(), 16u) << row;
    // The program's last line of its own: a leak checker's report may follow it.
    const std::string said = Err();
    const std::size_t own = said.rfind("wavelorn-host: ");
    const std::string last =
        own == std::string::npos ? said : said.substr(own, said.find('\n', own) + 1 - own);
    EXPECT_EQ(last.size() >= 22 ? last.substr(last.size() - 22) : last, "; the state was saved\n")
        << row << " " << said;
    if (c.signal == kClosed)
    {
      EXPECT_EQ(said.substr(0, last.size()), "wavelorn-host: the window was closed; the state was saved\n") << said;
    }
    // What the person left open goes with the program.
    EXPECT_TRUE(WaitFor([&] { return ViewableWindows() == 0; })) << row;
  }
}

TEST_F(LiveWindowClickTest, AClickOnAControlChangesItsParameterInTheHost)
{
  auto program = Start({"-m", Module()});
  const Window editor = FindEditor();
  ASSERT_NE(editor, 0u) << Err();
  ClickAt(editor, 150, 50);
  ASSERT_TRUE(WaitFor([&] { return !ReportedDelays().empty(); })) << Out() << Err();
  const double right = ReportedDelays().back();
  EXPECT_GT(right, 150.0);
  EXPECT_LE(right, 300.0);
  ClickAt(editor, 40, 50);
  ASSERT_TRUE(WaitFor([&] { return ReportedDelays().back() < 100.0; })) << Out();
  Close(editor);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
}

// The message boxes are on screen, and their texts on the console while they show. An editor
// left without a skin is no editor: the run ends as a render ends for it, in its words, with the
// state saved.
TEST_F(LiveWindowModalTest, TheEditorsMessagesAreShownOnTheConsoleAndAnEditorWithoutASkinEndsTheRun)
{
  UseSkin("<SKIN><NO_SUCH_ELEMENT/>");
  ZentuTest::WriteFile(File("s.state"), "old");
  auto program = Start({"-m", Module(), "--save-state", File("s.state")});
  ASSERT_TRUE(WaitFor([&] { return Out().find("[Skin Parsing Error]") != std::string::npos; })) << Out() << Err();
  // Each box and dialog is answered in turn until the run ends: Escape answers a box and cancels
  // the dialog that offers another skin.
  const auto shown = [&] { return Out().find("Showing the editor") != std::string::npos; };
  EXPECT_TRUE(AnswerTopWindowUntil(XK_Escape, [&] { return program->HasExited() || shown(); })) << Out();
  ASSERT_FALSE(shown()) << "a blank editor was shown\n" << Out();
  EXPECT_NE(Out().find("Please reinstall"), std::string::npos) << Out();
  EXPECT_NE(Out().find("[Error] Could not load factory default skin."), std::string::npos) << Out();
  EXPECT_EQ(program->Wait(), kExitModule) << Err();
  const std::string words = "the plug-in's editor could load no skin";
  EXPECT_EQ(Err(), "wavelorn-host: " + words + "; the state was saved\n");
  EXPECT_EQ(RenderError(WAVELORN_HOST_PROGRAM, {"-m", Module()}, {}), words);
  EXPECT_GT(ZentuTest::ReadFile(File("s.state")).size(), 16u);
}

// A click on the bypass in the editor takes the plug-in out of the signal as the host's own
// bypass does: the waveform, newest at the right, goes flat from its newest end on.
TEST_F(LiveWindowClickTest, ClickingTheBypassFlattensTheDisplay)
{
  UseSkin(R"(<SKIN width="300" height="200" background_color="#203040">
  <LAYER_STACK>
    <CURVE_GRAPH curve_id="dsp.output_curve0" width="300" height="200" color="#40E070"/>
    <INVISIBLE_PARAM_BUTTON param_id="dsp.input0" width="300" height="200"/>
  </LAYER_STACK>
</SKIN>)");
  WriteStereo(File("tone.wav"), 1.0);
  auto program = Start({"-m", Module(), "-i", File("tone.wav")});
  const Window editor = FindEditor();
  ASSERT_NE(editor, 0u) << Err();
  ASSERT_TRUE(WaitFor([&] { return ScanCurve(editor, 0).rows > 40; })) << Err();
  ClickAt(editor, 150, 100);
  ASSERT_TRUE(WaitFor([&] { return Out().find("Bypass = On") != std::string::npos; })) << Out() << Err();
  // The newest tenth of the last second, then all of it once the second has passed. While that
  // second scrolls through the display, its newest end stays flat: the bypass holds.
  EXPECT_TRUE(WaitFor([&] { return ScanCurve(editor, 270).rows <= 2; })) << Err();
  bool cameBack = false;
  EXPECT_TRUE(WaitFor([&] {
    cameBack = cameBack || ScanCurve(editor, 270).rows > 2;
    return ScanCurve(editor, 0).rows <= 2;
  })) << Err();
  EXPECT_FALSE(cameBack) << "the display came back while bypassed";
  Close(editor);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
}

TEST_F(LiveWindowTest, TheXWindowDestroyedFromOutsideEndsTheRunWithTheStateSaved)
{
  auto program = Start({"--save-state", File("state.bin")});
  const Window editor = FindEditor();
  ASSERT_NE(editor, 0u) << Err();
  XDestroyWindow(x, editor);
  XFlush(x);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
  EXPECT_GT(ZentuTest::ReadFile(File("state.bin")).size(), 16u);
}

// A report that could not be written fails the run, and says whether the state was saved all the
// same.
TEST_F(LiveWindowTest, AStandardOutputThatCannotBeWrittenFailsTheRunAndSaysWhatWasSaved)
{
  const struct
  {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--save-state", File("state.bin")},
       "wavelorn-host: cannot write to standard output: No space left on device; the state was saved\n"},
      {{}, "wavelorn-host: cannot write to standard output: No space left on device\n"},
  };
  for (const auto& c : cases)
  {
    std::vector<std::string> arguments = {"--show"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    CHostProgram program(arguments, display.GetName(), File(""), "/dev/full", File("stderr.txt"));
    ASSERT_TRUE(program.IsStarted());
    const Window editor = FindEditor();
    ASSERT_NE(editor, 0u) << Err();
    XDestroyWindow(x, editor);
    XFlush(x);
    EXPECT_EQ(program.Wait(), kExitFile) << Err();
    EXPECT_NE(Err().find(c.message), std::string::npos) << Err();
  }
  EXPECT_GT(ZentuTest::ReadFile(File("state.bin")).size(), 16u);
}

// The editor's window names the program's process and machine: a window manager can then offer
// to end a program that stopped answering, and tools find the editor by its process.
TEST_F(LiveWindowTest, TheEditorsWindowNamesItsProcessAndMachine)
{
  auto program = Start({});
  const Window editor = FindEditor();
  ASSERT_NE(editor, 0u) << Err();
  const std::vector<long> process = ZentuTest::PropertyValues(x, editor, XInternAtom(x, "_NET_WM_PID", False));
  ASSERT_EQ(process.size(), 1u);
  std::error_code error;
  EXPECT_TRUE(std::filesystem::equivalent("/proc/" + std::to_string(process[0]) + "/exe", WAVELORN_HOST_PROGRAM, error))
      << "process " << process[0] << " is not the host program";
  XTextProperty machine{};
  ASSERT_NE(XGetWMClientMachine(x, editor, &machine), 0);
  char name[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(machine.value), machine.nitems), name);
  XFree(machine.value);
  Close(editor);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
}

// Fonts that cannot be read for want of memory (a folder fontconfig must scan first, with a font file
// too large to scan in the room there is) leave the editor's skin without its texts: the run
// ends as a render ends for it, in its words, with the state saved, though no box could be shown.
TEST_F(LiveWindowTest, AnEditorShortOfMemoryForItsSkinEndsTheRunWithTheStateSaved)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limit leaves";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const std::string dejaVu = "/usr/share/fonts/truetype/dejavu";
  ASSERT_TRUE(std::filesystem::is_directory(dejaVu)) << dejaVu << " is missing (scripts/install-deps installs it)";
  // Sparse: it takes no room on the disk.
  std::filesystem::create_directory(Path("huge-font"));
  ZentuTest::WriteFile(File("huge-font/huge.ttf"), "");
  std::filesystem::resize_file(Path("huge-font/huge.ttf"), std::uintmax_t(64) << 30);
  const ZentuTest::CPrivateFontConfig fonts({dejaVu, File("huge-font")});
  // Room for all the run does but that scan; one arena for all threads, so that the room taken
  // does not depend on how many run.
  const std::size_t limit = std::size_t(2) << 30;
  const std::vector<std::string> environment = {"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + File(""),
                                                "HOME=" + File(""), "MALLOC_ARENA_MAX=1", fonts.Variable()};
  ZentuTest::WriteFile(File("s.state"), "old");
  ZentuTest::CHostProgram program(
      "/usr/bin/prlimit",
      ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM, {"--show", "--save-state", File("s.state")}), environment,
      File("stdout.txt"), File("stderr.txt"));
  ASSERT_TRUE(program.IsStarted());
  ASSERT_FALSE(program.WaitWhileRunning([&] { return Out().find("Showing the editor") != std::string::npos; }))
      << "a blank editor was shown\n"
      << Out() << Err();
  EXPECT_EQ(program.Wait(), kExitModule) << Err();
  EXPECT_NE(Out().find("[Error] Could not load factory default skin. There is not enough memory."), std::string::npos)
      << Out();
  const std::string words = "not enough memory for the plug-in's editor to load its skin";
  EXPECT_EQ(Err(), "wavelorn-host: " + words + "; the state was saved\n");
  EXPECT_EQ(RenderError("/usr/bin/prlimit", ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM, {}),
                        {"MALLOC_ARENA_MAX=1", fonts.Variable()}),
            words);
  EXPECT_GT(ZentuTest::ReadFile(File("s.state")).size(), 16u);
}

TEST_F(LiveWindowTest, ALostDisplayEndsTheRunWithAnExitCodeOfItsOwn)
{
  auto program = Start({});
  const Window editor = FindEditor();
  ASSERT_NE(editor, 0u) << Err();
  XKillClient(x, editor);
  XFlush(x);
  EXPECT_EQ(program->Wait(), kExitDisplayLost) << Err();
  EXPECT_NE(Err().find("connection to the X display was lost"), std::string::npos) << Err();
}

struct SRun
{
  int code;
  std::string err;
};

SRun RunInProcess(std::vector<const char*> argv)
{
  argv.insert(argv.begin(), "wavelorn-host");
  SHostOptions options;
  std::string error;
  if (!ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error))
    return {kExitUsage, error};
  std::ostringstream out;
  std::ostringstream err;
  return {RunHost(options, WAVELORN_TEST_MODULE, out, err), err.str()};
}

TEST(LiveWindowOptionsTest, WithoutADisplayTheHostSaysSoAndFails)
{
  ZentuTest::CEnvironmentGuard noDisplay("DISPLAY", nullptr);
  const SRun run = RunInProcess({"--show"});
  EXPECT_EQ(run.code, kExitDisplay);
  EXPECT_NE(run.err.find("no X display"), std::string::npos) << run.err;
}

TEST(LiveWindowOptionsTest, OptionsThatNeedTheAudioToEndAreRefused)
{
  for (const char* option : {"--output", "--curves", "--snapshot", "--midi-out"})
  {
    const SRun run = RunInProcess({"--show", option, "file"});
    EXPECT_EQ(run.code, kExitUsage) << option;
    EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
  }
  EXPECT_EQ(RunInProcess({"--show", "--list"}).code, kExitUsage);
}

// The event files play with every lap; they are read, and refused, before the window opens.
TEST(LiveWindowOptionsTest, EventFilesAreReadBeforeTheWindowOpens)
{
  ZentuTest::CEnvironmentGuard noDisplay("DISPLAY", nullptr);
  for (const char* option : {"--automation", "--midi"})
  {
    const SRun run = RunInProcess({"--show", option, "/nonexistent/events"});
    EXPECT_EQ(run.code, kExitFile) << option;
    EXPECT_NE(run.err.find("cannot read '/nonexistent/events'"), std::string::npos) << run.err;
  }
}

} // namespace
