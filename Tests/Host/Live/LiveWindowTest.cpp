// The host program's live window (--show), run as a user runs it on a display of the test's own
// and handled through the X server as a person would handle it.

#include "HostOptions.h"
#include "HostSession.h"

#include "Support/EnvironmentGuard.h"
#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace WavelornHost;
using Clock = std::chrono::steady_clock;

// Module loading and the skin take a while under the sanitizers.
constexpr std::chrono::seconds kPatience(30);

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience = kPatience)
{
  const auto end = Clock::now() + patience;
  while (!condition())
  {
    if (Clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// wavelorn-host started with its output in files, on the given display.
class CHostProgram
{
public:
  CHostProgram(const std::vector<std::string>& arguments, const std::string& display, const std::string& configHome,
               const std::string& outPath, const std::string& errPath)
  {
    std::vector<std::string> words = {WAVELORN_HOST_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + configHome};
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
      const std::string text = *variable;
      if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0)
        variables.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~CHostProgram()
  {
    if (m_pid > 0 && !m_exited)
    {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  CHostProgram(const CHostProgram&) = delete;
  CHostProgram& operator=(const CHostProgram&) = delete;

  bool IsStarted() const { return m_pid > 0; }
  bool HasExited()
  {
    if (m_exited || m_pid <= 0)
      return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
      return false;
    m_exited = true;
    m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  // The exit code, or -1 when it still runs after the patience.
  int Wait()
  {
    return WaitFor([this] { return HasExited(); }) ? m_code : -1;
  }
  void Signal(int number) { kill(m_pid, number); }

private:
  pid_t m_pid = -1;
  bool m_exited = false;
  int m_code = -1;
};

void WriteStereo(const std::string& path, double seconds)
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

class LiveWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    x = XOpenDisplay(display.GetName().c_str());
    ASSERT_NE(x, nullptr);
  }
  void TearDown() override
  {
    if (x != nullptr)
      XCloseDisplay(x);
  }

  std::string File(const char* name) const { return (folder.Path() / name).string(); }

  std::unique_ptr<CHostProgram> Start(std::vector<std::string> arguments)
  {
    arguments.insert(arguments.begin(), "--show");
    auto program =
        std::make_unique<CHostProgram>(arguments, display.GetName(), File(""), File("stdout.txt"), File("stderr.txt"));
    EXPECT_TRUE(program->IsStarted());
    return program;
  }

  std::string Out() const { return ZentuTest::ReadFile(File("stdout.txt")); }
  std::string Err() const { return ZentuTest::ReadFile(File("stderr.txt")); }

  // The top-level window titled "Wavelorn", once it is on screen.
  Window FindEditor()
  {
    Window found = 0;
    WaitFor([&] {
      Window root = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0)
        return false;
      for (unsigned i = 0; i < count && found == 0; ++i)
      {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(x, children[i], &name) != 0 && name != nullptr && std::string(name) == "Wavelorn" &&
            XGetWindowAttributes(x, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
          found = children[i];
        if (name != nullptr)
          XFree(name);
      }
      if (children != nullptr)
        XFree(children);
      return found != 0;
    });
    return found;
  }

  // The pixels of the curve's colour the window shows (the factory skin's pen, #40E070).
  int CurvePixels(Window window)
  {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) == 0)
      return 0;
    XImage* image = XGetImage(x, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
      return 0;
    int count = 0;
    for (int py = 0; py < attributes.height; ++py)
      for (int px = 0; px < attributes.width; ++px)
      {
        const unsigned long pixel = XGetPixel(image, px, py);
        const unsigned red = (pixel >> 16) & 0xFF;
        const unsigned green = (pixel >> 8) & 0xFF;
        const unsigned blue = pixel & 0xFF;
        if (green > 160 && red < 110 && blue < 150)
          ++count;
      }
    XDestroyImage(image);
    return count;
  }

  void Close(Window window)
  {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    XSendEvent(x, window, False, NoEventMask, &close);
    XFlush(x);
  }

  ZentuTest::CVirtualDisplay display;
  ZentuTest::CTempFolder folder{"wavelorn-live-"};
  Display* x = nullptr;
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
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), px, py, &rootX, &rootY, &child);
    XTestFakeMotionEvent(x, DefaultScreen(x), rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
  }

  // The values the host reported for "Delay", in milliseconds.
  std::vector<double> ReportedDelays() const
  {
    std::vector<double> delays;
    std::istringstream lines(Out());
    std::string line;
    while (std::getline(lines, line))
      if (line.rfind("Delay = ", 0) == 0)
        delays.push_back(std::stod(line.substr(8)));
    return delays;
  }

  // Modules are loaded from the test program's own folder: a temporary folder may forbid it.
  ZentuTest::CTempFolder moduleFolder{ZentuTest::CTempFolder::ProgramFolder(), "live-module-"};
};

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

TEST_F(LiveWindowClickTest, TheEditorsMessagesAreShownOnTheConsole)
{
  UseSkin("<SKIN><NO_SUCH_ELEMENT/>");
  auto program = Start({"-m", Module()});
  ASSERT_TRUE(WaitFor([&] { return Out().find("Please reinstall") != std::string::npos; })) << Out() << Err();
  EXPECT_NE(Out().find("[Error] Could not load factory default skin."), std::string::npos) << Out();
  program->Signal(SIGINT);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
}

TEST_F(LiveWindowTest, AnInterruptEndsTheRunAsClosingDoes)
{
  auto program = Start({});
  ASSERT_NE(FindEditor(), 0u) << Err();
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(), kExitOK) << Err();
  EXPECT_EQ(Err(), "");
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
  for (const char* option : {"--output", "--curves", "--snapshot", "--automation", "--midi", "--midi-out"})
  {
    const SRun run = RunInProcess({"--show", option, "file"});
    EXPECT_EQ(run.code, kExitUsage) << option;
    EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
  }
  EXPECT_EQ(RunInProcess({"--show", "--list"}).code, kExitUsage);
}

} // namespace
