#pragma once

// A JACK server of the test's own (the dummy driver, under one of a few fixed names that this run
// alone holds while it lives) and small JACK clients of the test's own that play a known signal
// into it and record what comes back. The server's files in /dev/shm and its slot in JACK's
// registry go with it, even when it was killed.

#include "Host/HostProcess.h"

#include "Support/TiedProcess.h"

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZentuTest {

// The files a JACK server leaves in /dev/shm.
inline std::set<std::string> JackShmFiles()
{
  std::set<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/dev/shm", error), end; !error && entry != end;
       entry.increment(error))
    if (entry->path().filename().string().rfind("jack", 0) == 0)
      names.insert(entry->path().filename().string());
  return names;
}

// Whether a running process other than this one maps the file (or one in the folder) under
// /dev/shm: the JACK library keeps what its clients mapped once they closed.
inline bool IsMapped(const std::string& name)
{
  const std::string path = "/dev/shm/" + name;
  const std::string self = std::to_string(::getpid());
  std::error_code error;
  for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
       process.increment(error))
  {
    // "self" and "thread-self" are this process too.
    const std::string pid = process->path().filename().string();
    if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream maps(process->path() / "maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find(path) != std::string::npos)
        return true;
  }
  return false;
}

// The rows' turn at the files JACK shares in /dev/shm (a lock on the folder), held while a server
// starts and while what a row left is swept: a sweep never takes a file that a starting server
// of another row has just made.
class CJackShmTurn
{
public:
  CJackShmTurn() : m_folder(::open("/dev/shm", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
  {
    if (m_folder >= 0)
      ::flock(m_folder, LOCK_EX);
  }
  ~CJackShmTurn()
  {
    if (m_folder >= 0)
      ::close(m_folder);
  }
  CJackShmTurn(const CJackShmTurn&) = delete;
  CJackShmTurn& operator=(const CJackShmTurn&) = delete;

private:
  int m_folder;
};

// Whether a JACK server process runs on the machine.
inline bool IsAnyJackServerRunning()
{
  std::error_code error;
  for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
       process.increment(error))
  {
    std::ifstream name(process->path() / "comm");
    std::string command;
    if (std::getline(name, command) && command == "jackd")
      return true;
  }
  return false;
}

// What JACK leaves in /dev/shm from the scope's start to its end goes with it: a server that ended
// cleanly removes its files, one killed leaves its segments, semaphores and socket, and the
// library makes its metadata folder even where no server runs. What is new goes when it names
// the server or no other process maps it any longer (another test's server maps its own).
// The registry of segments is the exception: the JACK library of this process keeps it mapped,
// and a new one would not be found by it; CJackShmEnvironment sweeps it as the program ends.
class CJackShmSweep
{
public:
  explicit CJackShmSweep(std::string server, bool registry = false)
    : m_server(std::move(server)), m_registry(registry), m_before(JackShmFiles())
  {
  }
  ~CJackShmSweep()
  {
    const CJackShmTurn turn;
    // Shared files are made and found again by any server that starts: they go only while none
    // runs (this row's has ended) and no other process maps them.
    const bool serverless = !IsAnyJackServerRunning();
    for (const std::string& name : JackShmFiles())
    {
      // Segments ("jack-0-3"), the registry and the metadata folder are every server's, known by
      // no name; semaphores and sockets name their server.
      const bool shared = name.rfind("jack-", 0) == 0 || name.rfind("jack_db-", 0) == 0;
      std::error_code error;
      if (!shared)
      {
        if (!m_server.empty() && name.find("_" + m_server + "_") != std::string::npos)
          std::filesystem::remove_all("/dev/shm/" + name, error);
        continue;
      }
      // At the program's end those it did not make go too: rows run side by side make them in turn.
      if (!serverless || (!m_registry && (m_before.count(name) != 0 || name == "jack-shm-registry")))
        continue;
      bool mapped = false;
      if (std::filesystem::is_directory("/dev/shm/" + name, error))
        for (std::filesystem::directory_iterator entry("/dev/shm/" + name, error), end; !error && entry != end;
             entry.increment(error))
          mapped = mapped || IsMapped(name + "/" + entry->path().filename().string());
      else
        mapped = IsMapped(name);
      if (!mapped)
        std::filesystem::remove_all("/dev/shm/" + name, error);
    }
  }
  CJackShmSweep(const CJackShmSweep&) = delete;
  CJackShmSweep& operator=(const CJackShmSweep&) = delete;

private:
  std::string m_server;
  bool m_registry;
  std::set<std::string> m_before;
};

// Leaves out the JACK variables the program was given (a JACK user's shell sets some: the server
// a client joins, how the library names its files), for itself and every program it starts: a
// row sets those it needs for the programs it starts.
inline void ForgetCallersJackVariables()
{
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry)
  {
    const std::string text = *entry;
    if (text.rfind("JACK_", 0) == 0)
      names.push_back(text.substr(0, text.find('=')));
  }
  for (const std::string& name : names)
    ::unsetenv(name.c_str());
}

// What JACK left in /dev/shm over the whole program, the registry of segments included, swept as
// it ends; and the caller's JACK variables left out, before any row runs (no thread of the
// program's own reads the environment yet). Registered by each program of JACK rows.
class CJackShmEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    ForgetCallersJackVariables();
    m_sweep = std::make_unique<CJackShmSweep>("", true);
  }
  void TearDown() override { m_sweep.reset(); }

private:
  std::unique_ptr<CJackShmSweep> m_sweep;
};

// The names the rows' servers take: a few, the same in every run, so that a server killed on
// purpose leaves its slot in JACK's registry of servers (which has room for 8 on a machine) only
// until its name starts again. Not those people start by hand (wvlhand0...).
constexpr const char* kRowServerNames[] = {"wvlrow0", "wvlrow1", "wvlrow2", "wvlrow3"};

// Whether a server runs under the name (one this run did not start, a person's own).
inline bool IsServerAnswering(const std::string& name)
{
  jack_status_t answer{};
  jack_client_t* probe =
      jack_client_open("probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &answer, name.c_str());
  if (probe == nullptr)
    return false;
  jack_client_close(probe);
  return true;
}

// One of the rows' server names, held by this run alone while it lives: runs side by side (the
// release, sanitizer and thread sanitizer builds at once) each take another, through a lock on a
// file in /dev/shm that is let go with the process however it ends, and removed when it ends
// well. A server started under the name holds the lock too (CJackServer), until it is gone
// itself. Empty when every name stayed taken for the patience.
class CJackServerName
{
public:
  CJackServerName() : CJackServerName(std::string()) {}
  // That one of the names (a server of it killed with a row, its slot to be freed); empty: any.
  explicit CJackServerName(const std::string& wanted)
  {
    // The library's words on the probes that find no server.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    WaitFor([this, &wanted] { return TakeOne(wanted); });
  }
  ~CJackServerName()
  {
    if (m_lock < 0)
      return;
    // Gone while still held: a run that opened it meanwhile finds its file replaced and tries again.
    ::unlink(m_path.c_str());
    ::close(m_lock);
  }
  CJackServerName(const CJackServerName&) = delete;
  CJackServerName& operator=(const CJackServerName&) = delete;

  const std::string& Get() const { return m_name; }
  // The locked file's descriptor; -1 when no name was taken.
  int GetLock() const { return m_lock; }

private:
  bool TakeOne(const std::string& wanted)
  {
    for (const char* name : kRowServerNames)
    {
      if (!wanted.empty() && wanted != name)
        continue;
      // In /dev/shm, where JACK keeps its registry: seen by every run that shares that.
      const std::string path = std::string("/dev/shm/wavelorn-jackd-") + name + ".lock";
      const int lock = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
      if (lock < 0)
        continue;
      // Another user's run opens it too.
      ::fchmod(lock, 0666);
      if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && IsStillAt(lock, path) && !IsServerAnswering(name))
      {
        m_lock = lock;
        m_name = name;
        m_path = path;
        return true;
      }
      ::close(lock);
    }
    return false;
  }

  // Whether the file locked is still the one at path: the run that held it removes it as it ends.
  static bool IsStillAt(int lock, const std::string& path)
  {
    struct stat held{};
    struct stat named{};
    return ::fstat(lock, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
  }

  int m_lock = -1;
  std::string m_name;
  std::string m_path;
};

class CJackServer
{
public:
  // jackd on the dummy driver, with a client timeout a loaded machine does not reach.
  explicit CJackServer(int period = 256, int rate = 48000) : CJackServer(std::string(), period, rate) {}
  // A server of that row name (empty: any free one).
  explicit CJackServer(const std::string& name, int period = 256, int rate = 48000)
    : m_name(name), m_period(period), m_rate(rate)
  {
    if (!m_name.Get().empty())
    {
      m_sweep = std::make_unique<CJackShmSweep>(m_name.Get());
      m_log = (std::filesystem::temp_directory_path() /
               ("wavelorn-jackd-" + m_name.Get() + "-" + std::to_string(::getpid()) + ".log"))
                  .string();
    }
  }
  // A server killed on purpose is started again and ended cleanly: that frees its slot.
  ~CJackServer()
  {
    Stop();
    if (m_killed && AwaitReady())
      Stop();
    if (m_killed)
      ADD_FAILURE() << "the killed server's slot in JACK's registry was not freed: " << m_failure;
    if (!m_log.empty())
      ::unlink(m_log.c_str());
  }
  CJackServer(const CJackServer&) = delete;
  CJackServer& operator=(const CJackServer&) = delete;

  const std::string& GetName() const { return m_name.Get(); }
  bool IsRunning() const { return m_pid > 0; }
  pid_t GetPid() const { return m_pid; }
  // Why AwaitReady failed, in jackd's own words where it said any.
  const std::string& GetFailure() const { return m_failure; }
  // Starts the server; whether a client can join it, within the patience.
  bool AwaitReady()
  {
    if (m_name.Get().empty())
    {
      m_failure = "every name of the rows' JACK servers (wvlrow0...) stayed taken by other runs";
      return false;
    }
    const CJackShmTurn turn;
    // A server that ended as it started (it met what a killed one left, which it clears) is
    // started again.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
      if (!Start())
      {
        m_failure = "jackd could not be run (is jackd2 installed?)";
        return false;
      }
      bool ended = false;
      const bool ready = WaitFor([this, &ended] {
        // Whether it still runs is asked after the answer: one that ended meanwhile (refused as
        // its name's server was still there) did not give it.
        const bool answering = IsServerAnswering(m_name.Get());
        int status = 0;
        ended = Reap(m_pid, status);
        return ended || answering;
      });
      if (!ended && ready)
      {
        // A clean end from now on frees the slot again.
        m_killed = false;
        m_failure.clear();
        return true;
      }
      if (!ended)
      {
        m_failure = "jackd -n " + m_name.Get() + " took no client within the patience; it said: " + Said();
        Stop();
        return false;
      }
      m_pid = -1;
      m_failure = "jackd -n " + m_name.Get() + " did not start; it said: " + Said();
    }
    return false;
  }
  // Gone at once, as a crash would take it.
  void Kill()
  {
    if (m_pid > 0)
      EndProcess(m_pid, EEnding::kKillAtOnce, "jackd");
    m_pid = -1;
    m_killed = true;
  }
  void Stop()
  {
    if (m_pid <= 0)
      return;
    const int status = EndProcess(m_pid, EEnding::kAskFirst, "jackd");
    m_pid = -1;
    // Killed after the patience: its slot waits for the name to start again.
    m_killed = m_killed || status == -1 || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }

  // The last of what jackd wrote, for a failure's message.
  std::string Said() const
  {
    std::ifstream file(m_log);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    constexpr std::size_t kMost = 1500;
    if (text.size() > kMost)
      text = "..." + text.substr(text.size() - kMost);
    return text.empty() ? "nothing" : "\n" + text;
  }

private:
  bool Start()
  {
    STiedStart start;
    start.words = {"jackd", "--no-realtime", "--timeout", "5000", "-n", m_name.Get(),
                   "-d", "dummy", "-r", std::to_string(m_rate), "-p", std::to_string(m_period)};
    start.opens = {{1, m_log, O_WRONLY | O_CREAT | O_TRUNC}};
    // The server holds its name's lock as long as it runs: a run that ends before its server
    // (crashed, killed, its server stuck ending) would otherwise let another run take the name
    // while the server is still registered under it. That run's own server then refuses to
    // start, and the answer its row waits for may come from the old one, gone by the time the
    // row's clients join: they find no server.
    const int lock = m_name.GetLock();
    start.copies = {{1, 2}, {lock, lock == kInheritedLock ? kInheritedLock + 1 : kInheritedLock}};
    // Killed, not asked: one asked to end as its clients die with the row can wait on them for
    // good. What a killed one leaves is cleared as its name starts again.
    start.deathSignal = SIGKILL;
    m_pid = StartTied(start);
    if (m_pid > 0)
      NoteChild(m_pid);
    return m_pid > 0;
  }


  // Where the server finds its name's lock: above the numbers the test's own files and the
  // start's pipes take, and never the test's own number (dup2 would leave that to be closed as
  // the server starts).
  static constexpr int kInheritedLock = 200;

  CJackServerName m_name;
  std::unique_ptr<CJackShmSweep> m_sweep;
  std::string m_log;
  int m_period;
  int m_rate;
  pid_t m_pid = -1;
  bool m_killed = false;
  std::string m_failure;
};

// A client of the test's own on the server; closed with it.
class CTestClient
{
public:
  CTestClient(const std::string& server, const char* name)
  {
    jack_status_t status{};
    m_client = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                                server.c_str());
  }
  virtual ~CTestClient() { Close(); }
  CTestClient(const CTestClient&) = delete;
  CTestClient& operator=(const CTestClient&) = delete;

  jack_client_t* Get() const { return m_client; }
  // The client's thread ends: what it recorded is the caller's to read.
  void Close()
  {
    if (m_client != nullptr)
      jack_client_close(m_client);
    m_client = nullptr;
  }
  bool Connect(const std::string& from, const std::string& to) const
  {
    const int result = jack_connect(m_client, from.c_str(), to.c_str());
    return result == 0 || result == EEXIST;
  }
  bool HasPort(const std::string& name) const { return jack_port_by_name(m_client, name.c_str()) != nullptr; }

protected:
  jack_client_t* m_client = nullptr;
};

// What a client played or recorded, period by period, from the moment it was asked to keep it:
// the periods are known by the frame time the server gave them, which both clients of a period
// share (and which jumps when the server changes its period), and marked late when the client
// was still in one as the period was to end.
class CKeptPeriods
{
public:
  struct SPeriod
  {
    std::int64_t time;
    std::size_t offset;
    std::size_t frames;
    bool late;
  };
  static constexpr std::size_t kMostPeriods = 1 << 16;

  explicit CKeptPeriods(std::size_t frames) : m_samples(2, std::vector<float>(frames)), m_periods(kMostPeriods) {}

  // On the client's thread.
  void Keep(std::int64_t time, const float* const* channels, std::size_t frames, bool late)
  {
    const std::size_t count = m_count.load();
    if (count == m_periods.size() || m_used + frames > m_samples[0].size())
      return;
    for (int c = 0; c < 2; ++c)
      std::copy(channels[c], channels[c] + frames, m_samples[c].begin() + static_cast<std::ptrdiff_t>(m_used));
    m_periods[count] = {time, m_used, frames, late};
    m_used += frames;
    m_count.store(count + 1);
  }
  std::int64_t GetFrames() const
  {
    const std::size_t count = m_count.load();
    return count == 0 ? 0 : static_cast<std::int64_t>(m_periods[count - 1].offset + m_periods[count - 1].frames);
  }
  // The periods kept so far, and those before that count, on any thread.
  std::size_t GetCount() const { return m_count.load(); }
  const SPeriod& GetPeriod(std::size_t n) const { return m_periods[n]; }
  const float* GetSamples(int channel, const SPeriod& period) const { return &m_samples[channel][period.offset]; }
  float* GetSamples(int channel, const SPeriod& period) { return &m_samples[channel][period.offset]; }

private:
  std::vector<std::vector<float>> m_samples;
  std::vector<SPeriod> m_periods;
  std::size_t m_used = 0;
  std::atomic<std::size_t> m_count{0};
};

// Whether the server's period had ended by now: the client was still in it, and what passed
// between the clients in it may be another period's, or part of one.
inline bool IsPastPeriod(jack_client_t* client)
{
  jack_nframes_t frames = 0;
  jack_time_t current = 0;
  jack_time_t next = 0;
  float period = 0.0f;
  return jack_get_cycle_times(client, &frames, &current, &next, &period) != 0 || jack_get_time() > next;
}

// The frame times at which the server said it ran a period late (an xrun), as the client heard of
// it (a little after).
class CLateNotes
{
public:
  static constexpr std::size_t kMostNotes = 4096;

  void Note(std::int64_t time)
  {
    const std::size_t count = m_count.load();
    if (count == m_times.size())
      return;
    m_times[count] = time;
    m_count.store(count + 1);
  }
  std::size_t GetCount() const { return m_count.load(); }
  std::int64_t Get(std::size_t n) const { return m_times[n]; }

private:
  std::array<std::int64_t, kMostNotes> m_times{};
  std::atomic<std::size_t> m_count{0};
};

// Two channels of sine tones, kept from the moment keep is set.
class CToneClient : public CTestClient
{
public:
  static constexpr double kFrequencies[2] = {1000.0, 250.0};
  static constexpr float kLevels[2] = {0.5f, 0.25f};

  CToneClient(const std::string& server, const char* name, std::atomic<bool>& keep, std::size_t frames)
    : CTestClient(server, name), m_keep(keep), m_played(frames)
  {
    if (m_client == nullptr)
      return;
    m_ports[0] = jack_port_register(m_client, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    m_ports[1] = jack_port_register(m_client, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(m_client, &CToneClient::Process, this);
    jack_activate(m_client);
  }
  ~CToneClient() override { Close(); }

  // The level of the tones from the next period on (0: silence).
  void SetLevel(float scale) { m_scale.store(scale); }
  const CKeptPeriods& Played() const { return m_played; }

private:
  static int Process(jack_nframes_t frames, void* self)
  {
    auto& client = *static_cast<CToneClient*>(self);
    const double rate = jack_get_sample_rate(client.m_client);
    const float scale = client.m_scale.load();
    float* out[2] = {};
    for (int c = 0; c < 2; ++c)
    {
      out[c] = static_cast<float*>(jack_port_get_buffer(client.m_ports[c], frames));
      for (jack_nframes_t k = 0; k < frames; ++k)
      {
        out[c][k] = kLevels[c] * scale *
                    static_cast<float>(std::sin(2.0 * M_PI * kFrequencies[c] * static_cast<double>(client.m_phase + k) / rate));
      }
    }
    client.m_phase += frames;
    if (client.m_keep.load())
      client.m_played.Keep(jack_last_frame_time(client.m_client), out, frames, IsPastPeriod(client.m_client));
    return 0;
  }

  std::atomic<bool>& m_keep;
  std::atomic<float> m_scale{1.0f};
  std::int64_t m_phase = 0;
  jack_port_t* m_ports[2] = {};
  CKeptPeriods m_played;
};

// Records its two inputs from the moment keep is set.
class CRecordClient : public CTestClient
{
public:
  CRecordClient(const std::string& server, const char* name, std::atomic<bool>& keep, std::size_t frames)
    : CTestClient(server, name), m_keep(keep), m_recorded(frames)
  {
    if (m_client == nullptr)
      return;
    m_ports[0] = jack_port_register(m_client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    m_ports[1] = jack_port_register(m_client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(m_client, &CRecordClient::Process, this);
    jack_set_xrun_callback(m_client, &CRecordClient::OnLate, this);
    jack_activate(m_client);
  }
  ~CRecordClient() override { Close(); }

  // Frames recorded so far.
  std::int64_t GetFrames() const { return m_recorded.GetFrames(); }
  const CKeptPeriods& Recorded() const { return m_recorded; }
  const CLateNotes& LateNotes() const { return m_late; }

private:
  static int OnLate(void* self)
  {
    auto& client = *static_cast<CRecordClient*>(self);
    client.m_late.Note(jack_frame_time(client.m_client));
    return 0;
  }

  static int Process(jack_nframes_t frames, void* self)
  {
    auto& client = *static_cast<CRecordClient*>(self);
    if (!client.m_keep.load())
      return 0;
    const float* in[2] = {};
    for (int c = 0; c < 2; ++c)
      in[c] = static_cast<const float*>(jack_port_get_buffer(client.m_ports[c], frames));
    client.m_recorded.Keep(jack_last_frame_time(client.m_client), in, frames, IsPastPeriod(client.m_client));
    return 0;
  }

  std::atomic<bool>& m_keep;
  jack_port_t* m_ports[2] = {};
  CKeptPeriods m_recorded;
  CLateNotes m_late;
};

// Counts the late periods (xruns) the server tells it of.
class CLateListener : public CTestClient
{
public:
  CLateListener(const std::string& server, const char* name) : CTestClient(server, name)
  {
    if (m_client == nullptr)
      return;
    jack_set_xrun_callback(m_client, &CLateListener::OnLate, this);
    jack_activate(m_client);
  }
  ~CLateListener() override { Close(); }

  long GetLateNotes() const { return m_late.load(); }

private:
  static int OnLate(void* self)
  {
    static_cast<CLateListener*>(self)->m_late.fetch_add(1);
    return 0;
  }

  std::atomic<long> m_late{0};
};

// Sends controller 7 on the channel (1 to 16) in every period, its value counting up.
class CControllerClient : public CTestClient
{
public:
  CControllerClient(const std::string& server, const char* name, int channel)
    : CTestClient(server, name), m_status(static_cast<jack_midi_data_t>(0xB0 | (channel - 1)))
  {
    if (m_client == nullptr)
      return;
    m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(m_client, &CControllerClient::Process, this);
    jack_activate(m_client);
  }
  ~CControllerClient() override { Close(); }
  std::int64_t GetSent() const { return m_sent.load(); }

private:
  static int Process(jack_nframes_t frames, void* self)
  {
    auto& client = *static_cast<CControllerClient*>(self);
    void* buffer = jack_port_get_buffer(client.m_port, frames);
    jack_midi_clear_buffer(buffer);
    const std::int64_t sent = client.m_sent.load();
    const jack_midi_data_t message[3] = {client.m_status, 7, static_cast<jack_midi_data_t>(sent % 128)};
    if (jack_midi_event_write(buffer, frames / 2, message, 3) == 0)
      client.m_sent.store(sent + 1);
    return 0;
  }

  jack_midi_data_t m_status;
  jack_port_t* m_port = nullptr;
  std::atomic<std::int64_t> m_sent{0};
};

} // namespace ZentuTest
