// The live editor (wavelorn-host --show) on an X display of its own, seen from outside as a
// person sees it. Each benchmark starts Xvfb and the host program once and reports:
//  - Moving: on the built-in signal for 10 s, the host's CPU time per second of wall time
//    ("cpu_percent", of one core), the pictures presented per second while the curves move
//    ("fps_moving") and over the whole run ("fps_overall"), in the block --show chooses (no -b):
//    a display period of 882 samples, 50 a second at most.
//  - Idle: on silent input once the display settled, the CPU per wall second for 10 s
//    ("idle_cpu_percent") and the pictures seen meanwhile ("idle_changes"); then the delay from
//    a wheel notch made with XTest to the first changed pixels ("wheel_ms_median", "wheel_ms_max").
//  - Bypassed: the same idle figures on the built-in signal with the plug-in bypassed.
//  - FlacLaps: on a FLAC file of 8 s of noise in 8 channels at 384 kHz played in a loop, the
//    longest the picture stood still over 10 s from 3 s after the editor showed
//    ("longest_still_ms"), which holds the end of the first lap, beside the same for WAV (the
//    argument, 1 or 0).
//  - Jack/N: --show --jack on a dummy JACK server of its own at 48 kHz in periods of N frames,
//    fed by jack_simple_client's tones: the host's CPU per wall second for 10 s, its audio thread
//    included, and the pictures per second.
// Pictures are counted by reading the window's pixels through shared memory a few hundred
// times per second and counting the reads that differ from the one before.

#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"

#include <benchmark/benchmark.h>

#include <jack/jack.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

#include "Support/XProbe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRunTime = std::chrono::seconds(10);
constexpr int kWheelNotches = 20;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience)
{
  const auto end = Clock::now() + patience;
  while (Clock::now() < end)
  {
    if (condition())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A program started with the environment's variables and those given ("NAME=VALUE"); -1 when it
// did not start.
pid_t Spawn(std::vector<std::string> words, const std::vector<std::string>& own)
{
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = own;
  for (char** variable = environ; *variable != nullptr; ++variable)
  {
    const std::string text = *variable;
    if (std::none_of(own.begin(), own.end(),
                     [&](const std::string& given) { return text.rfind(given.substr(0, given.find('=') + 1), 0) == 0; }))
      variables.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void End(pid_t pid)
{
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  if (!WaitFor([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, std::chrono::seconds(5)))
  {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// A dummy JACK server of the benchmark's own at 48 kHz, with a client that plays tones into it.
class CJackServer
{
public:
  explicit CJackServer(int period) : m_name("wvlbench" + std::to_string(getpid()))
  {
    m_server = Spawn({"jackd", "--no-realtime", "-n", m_name, "-d", "dummy", "-r", "48000", "-p",
                      std::to_string(period)},
                     {});
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    m_ready = m_server > 0 && WaitFor(
                                  [this] {
                                    jack_status_t status{};
                                    jack_client_t* probe = jack_client_open(
                                        "probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                        &status, m_name.c_str());
                                    if (probe != nullptr)
                                      jack_client_close(probe);
                                    return probe != nullptr;
                                  },
                                  std::chrono::seconds(20));
    if (m_ready)
      m_tones = Spawn({"jack_simple_client"}, {"JACK_DEFAULT_SERVER=" + m_name});
  }
  ~CJackServer()
  {
    End(m_tones);
    End(m_server);
  }
  CJackServer(const CJackServer&) = delete;
  CJackServer& operator=(const CJackServer&) = delete;

  bool IsReady() const { return m_ready && m_tones > 0; }
  const std::string& GetName() const { return m_name; }

private:
  std::string m_name;
  pid_t m_server = -1;
  pid_t m_tones = -1;
  bool m_ready = false;
};

// The host program, run on the given display until the object goes.
class CHost
{
public:
  CHost(std::vector<std::string> arguments, const std::string& display, const std::string& folder,
        const std::string& server = "")
  {
    std::vector<std::string> words = {WAVELORN_BENCH_HOST, "--show", "--quiet", "--module", WAVELORN_BENCH_MODULE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + folder,
                                          "JACK_DEFAULT_SERVER=" + server};
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
      const std::string text = *variable;
      if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
          text.rfind("JACK_DEFAULT_SERVER=", 0) != 0)
        variables.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
      m_pid = -1;
  }
  ~CHost()
  {
    if (m_pid <= 0)
      return;
    kill(m_pid, SIGTERM);
    if (!WaitFor([this] { return waitpid(m_pid, nullptr, WNOHANG) == m_pid; }, std::chrono::seconds(5)))
    {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  CHost(const CHost&) = delete;
  CHost& operator=(const CHost&) = delete;

  // Time on a processor so far, in seconds. The scheduler's own account of each thread is exact;
  // the user and system times of stat are sampled once per clock tick, and a program that wakes
  // every 20 ms can sit in one phase of that tick for a whole run.
  double CpuSeconds() const
  {
    const std::string folder = "/proc/" + std::to_string(m_pid);
    std::error_code error;
    double seconds = 0.0;
    bool read = false;
    for (const auto& task : std::filesystem::directory_iterator(folder + "/task", error))
    {
      std::ifstream file(task.path() / "schedstat");
      unsigned long long nanoseconds = 0;
      if (file >> nanoseconds)
      {
        seconds += 1e-9 * static_cast<double>(nanoseconds);
        read = true;
      }
    }
    return read ? seconds : TickedCpuSeconds(folder);
  }

private:
  static double TickedCpuSeconds(const std::string& folder)
  {
    std::ifstream file(folder + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
      return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double user = 0.0;
    double system = 0.0;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int index = 3; index <= 15 && fields >> field; ++index)
      if (index == 14)
        user = std::stod(field);
      else if (index == 15)
        system = std::stod(field);
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  pid_t m_pid = -1;
};

// Reads a window's pixels through shared memory and tells whether they changed.
class CWatcher
{
public:
  CWatcher(Display* display, Window window) : m_display(display), m_window(window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    m_image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                              &m_segment, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height));
    if (m_image == nullptr)
      return;
    const std::size_t size = static_cast<std::size_t>(m_image->bytes_per_line) * m_image->height;
    m_segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
    m_segment.readOnly = False;
    XShmAttach(display, &m_segment);
    XSync(display, False);
    shmctl(m_segment.shmid, IPC_RMID, nullptr);
    m_last.assign(size, 0);
    Changed();
  }
  ~CWatcher()
  {
    if (m_image == nullptr)
      return;
    XShmDetach(m_display, &m_segment);
    XSync(m_display, False);
    m_image->data = nullptr;
    XDestroyImage(m_image);
    shmdt(m_segment.shmaddr);
  }
  CWatcher(const CWatcher&) = delete;
  CWatcher& operator=(const CWatcher&) = delete;

  bool IsReady() const { return m_image != nullptr; }

  bool Changed()
  {
    if (m_image == nullptr || !XShmGetImage(m_display, m_window, m_image, 0, 0, AllPlanes))
      return false;
    if (std::memcmp(m_last.data(), m_image->data, m_last.size()) == 0)
      return false;
    std::memcpy(m_last.data(), m_image->data, m_last.size());
    return true;
  }

private:
  Display* m_display;
  Window m_window;
  XImage* m_image = nullptr;
  XShmSegmentInfo m_segment{};
  std::vector<char> m_last;
};

// A display, the host on it and the editor's window.
struct SLive
{
  explicit SLive(std::vector<std::string> arguments, const std::string& server = "")
    : host(std::move(arguments), display.GetName(), folder.Path(), server)
  {
    probe = ZentuTest::OpenProbe(display.GetName());
    if (probe == nullptr)
      return;
    WaitFor([this] { return (editor = FindEditor()) != 0; }, std::chrono::seconds(20));
  }
  ~SLive()
  {
    if (probe != nullptr)
      XCloseDisplay(probe);
  }

  // The live window is titled with the product's whole name.
  Window FindEditor() { return ZentuTest::TopWindowNamed(probe, "Ostrel's Wavelorn"); }

  ZentuTest::CVirtualDisplay display;
  ZentuTest::CTempFolder folder{"wavelorn-live-bench-"};
  CHost host;
  Display* probe = nullptr;
  Window editor = 0;
};

void WriteSilence(const std::string& path)
{
  // One second of 16-bit stereo zeros at 44.1 kHz, as a plain WAV file.
  const std::uint32_t bytes = 44100 * 4;
  std::ofstream file(path, std::ios::binary);
  auto word = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
      file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  file.write("RIFF", 4);
  word(36 + bytes, 4);
  file.write("WAVEfmt ", 8);
  word(16, 4);
  word(1, 2);
  word(2, 2);
  word(44100, 4);
  word(44100 * 4, 4);
  word(4, 2);
  word(16, 2);
  file.write("data", 4);
  word(bytes, 4);
  const std::vector<char> zeros(bytes, 0);
  file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// The editor's picture, watched once it has had settle to come up; null, with the benchmark
// skipped for the reason, when the editor did not show or its window cannot be read.
std::unique_ptr<CWatcher> WatchEditor(benchmark::State& state, const SLive& live,
                                      std::chrono::milliseconds settle = std::chrono::milliseconds(0))
{
  if (live.editor == 0)
  {
    state.SkipWithError("the editor did not show");
    return nullptr;
  }
  std::this_thread::sleep_for(settle);
  auto watcher = std::make_unique<CWatcher>(live.probe, live.editor);
  if (!watcher->IsReady())
  {
    state.SkipWithError("no shared memory to read the window with");
    return nullptr;
  }
  return watcher;
}

// The host's CPU per wall second and the pictures it showed over the run.
void MeasureMoving(SLive& live, CWatcher* watcher, benchmark::State& state);

void LiveWindowMoving(benchmark::State& state)
{
  for (auto _ : state)
  {
    SLive live({});
    const std::unique_ptr<CWatcher> watcher = WatchEditor(state, live, std::chrono::seconds(1));
    if (watcher == nullptr)
      return;
    MeasureMoving(live, watcher.get(), state);
  }
}

// --show --jack, the tones of another client through the instance on the server's thread.
void LiveWindowJack(benchmark::State& state)
{
  for (auto _ : state)
  {
    CJackServer server(static_cast<int>(state.range(0)));
    if (!server.IsReady())
    {
      state.SkipWithError("jackd or jack_simple_client did not start");
      return;
    }
    SLive live({"--jack", "--connect", "jack_simple_client:output1", "--connect", "jack_simple_client:output2"},
               server.GetName());
    const std::unique_ptr<CWatcher> watcher = WatchEditor(state, live, std::chrono::seconds(1));
    if (watcher == nullptr)
      return;
    MeasureMoving(live, watcher.get(), state);
  }
}

void MeasureMoving(SLive& live, CWatcher* watcher, benchmark::State& state)
{
  {
    const double cpuStart = live.host.CpuSeconds();
    const auto start = Clock::now();
    long frames = 0;
    std::set<long> movingTenths; // the tenths of a second in which the picture changed
    while (Clock::now() - start < kRunTime)
    {
      if (watcher->Changed())
      {
        ++frames;
        movingTenths.insert(static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() / 100));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = live.host.CpuSeconds() - cpuStart;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["fps_overall"] = static_cast<double>(frames) / wall;
    state.counters["fps_moving"] =
        movingTenths.empty() ? 0.0 : static_cast<double>(frames) / (0.1 * static_cast<double>(movingTenths.size()));
    state.counters["moving_seconds"] = 0.1 * static_cast<double>(movingTenths.size());
  }
}

// A wheel notch at the pointer; the milliseconds until the window's pixels changed (-1: they
// did not within half a second).
double WheelDelay(Display* probe, CWatcher& watcher, unsigned button)
{
  watcher.Changed();
  ZentuTest::ClickButton(probe, button);
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::milliseconds(500))
  {
    if (watcher.Changed())
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return -1.0;
}

// Once the picture settled (a whole second without a change, at most 15 s), the host's CPU per
// wall second for 10 s ("idle_cpu_percent") and the pictures seen meanwhile ("idle_changes").
void MeasureIdle(SLive& live, CWatcher& watcher, benchmark::State& state)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto lastChange = Clock::now();
  const auto settleEnd = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() - lastChange < std::chrono::seconds(1) && Clock::now() < settleEnd)
  {
    if (watcher.Changed())
      lastChange = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double cpuStart = live.host.CpuSeconds();
  const auto start = Clock::now();
  long changes = 0;
  while (Clock::now() - start < kRunTime)
  {
    changes += watcher.Changed() ? 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["idle_cpu_percent"] = 100.0 * (live.host.CpuSeconds() - cpuStart) / wall;
  state.counters["idle_changes"] = static_cast<double>(changes);
}

void LiveWindowIdleAndInput(benchmark::State& state)
{
  for (auto _ : state)
  {
    ZentuTest::CTempFolder input("wavelorn-live-silence-");
    const std::string silence = (input.Path() / "silence.wav").string();
    WriteSilence(silence);
    SLive live({"--input", silence});
    const std::unique_ptr<CWatcher> watcher = WatchEditor(state, live);
    if (watcher == nullptr)
      return;
    MeasureIdle(live, *watcher, state);

    // A control that answers the wheel: the factory skin's Delay knob, else the first point of
    // the controls' row where a click and a notch change the picture.
    std::vector<std::pair<int, int>> candidates = {{413, 452}, {490, 452}};
    for (int x = 20; x < 760; x += 40)
      candidates.emplace_back(x, 452);
    bool found = false;
    for (const auto& candidate : candidates)
    {
      ZentuTest::PointAt(live.probe, live.editor, candidate.first, candidate.second);
      // The wheel goes to the control with the focus: a click gives it.
      ZentuTest::ClickButton(live.probe, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      found = WheelDelay(live.probe, *watcher, 4) >= 0.0 && WheelDelay(live.probe, *watcher, 5) >= 0.0;
      if (found)
        break;
    }
    if (!found)
    {
      state.SkipWithError("no control answered the wheel");
      return;
    }
    std::vector<double> delays;
    for (int notch = 0; notch < kWheelNotches; ++notch)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const double delay = WheelDelay(live.probe, *watcher, notch % 2 == 0 ? 4 : 5);
      if (delay >= 0.0)
        delays.push_back(delay);
    }
    if (delays.empty())
    {
      state.SkipWithError("the wheel changed nothing");
      return;
    }
    std::sort(delays.begin(), delays.end());
    state.counters["wheel_ms_median"] = delays[delays.size() / 2];
    state.counters["wheel_ms_max"] = delays.back();
    state.counters["wheel_answered"] = static_cast<double>(delays.size());
  }
}

// The built-in signal with the plug-in bypassed: the picture settles as in silence.
void LiveWindowBypassed(benchmark::State& state)
{
  for (auto _ : state)
  {
    SLive live({"--param", "Bypass=On"});
    const std::unique_ptr<CWatcher> watcher = WatchEditor(state, live);
    if (watcher == nullptr)
      return;
    MeasureIdle(live, *watcher, state);
  }
}

// --show on a file looped: the longest the picture stood still, a lap's end among the stills.
void LiveWindowFlacLaps(benchmark::State& state)
{
  const bool flac = state.range(0) != 0;
  for (auto _ : state)
  {
    ZentuTest::CTempFolder input("wavelorn-live-laps-");
    const std::string path = (input.Path() / (flac ? "laps.flac" : "laps.wav")).string();
    // Noise, whose picture changes with every period drawn, as a tone's may not.
    const pid_t sox =
        Spawn({"sox", "-n", "-r", "384000", "-c", "8", "-b", "16", path, "synth", "8", "pinknoise", "gain", "-6"}, {});
    int status = -1;
    if (sox <= 0 || waitpid(sox, &status, 0) != sox || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
      state.SkipWithError("sox could not write the input");
      return;
    }
    // The stereo effect, on the first two of the eight channels.
    SLive live({"--input", path, "--type", "0"});
    // Past the stills of the editor's start.
    const std::unique_ptr<CWatcher> watcher = WatchEditor(state, live, std::chrono::seconds(3));
    if (watcher == nullptr)
      return;
    const auto start = Clock::now();
    auto lastChange = start;
    double longest = 0.0;
    while (Clock::now() - start < kRunTime)
    {
      if (watcher->Changed())
      {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - lastChange).count());
        lastChange = now;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    state.counters["longest_still_ms"] = longest;
  }
}

} // namespace

BENCHMARK(LiveWindowMoving)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(LiveWindowIdleAndInput)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(LiveWindowBypassed)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(LiveWindowJack)->Arg(64)->Arg(1024)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(LiveWindowFlacLaps)->ArgName("flac")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
