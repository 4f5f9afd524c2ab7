#include "JackClient.h"

#include "HostOptions.h"
#include "MIDIMessage.h"

#include <jack/midiport.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace WavelornHost {

namespace {

std::atomic<void (*)(bool, bool)> g_processProbe{nullptr};

// The library's own words would go to standard error around the host's: the host says what
// failed itself.
void Silent(const char*) {}

constexpr unsigned char kControllerStatus = 0xB0;

// The threads the library starts take the signals of the thread that starts them: while it
// starts them, that thread takes none that come from outside. The host's handlers restart no
// call, and a library thread whose read a signal broke takes the server for gone and leaves the
// client's close waiting on it for ever.
class CLibraryThreadsDeaf
{
public:
  CLibraryThreadsDeaf()
  {
    sigset_t outside;
    sigfillset(&outside);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
      sigdelset(&outside, signal);
    m_restore = pthread_sigmask(SIG_BLOCK, &outside, &m_old) == 0;
  }
  ~CLibraryThreadsDeaf()
  {
    if (m_restore)
      pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  CLibraryThreadsDeaf(const CLibraryThreadsDeaf&) = delete;
  CLibraryThreadsDeaf& operator=(const CLibraryThreadsDeaf&) = delete;

private:
  sigset_t m_old{};
  bool m_restore = false;
};

// How long the client's close may take before the program goes on without it.
constexpr std::chrono::milliseconds kClosePatience(1000);

// Leaves the server, waiting at most the patience. The library stops its notification thread
// by cancelling it at any instruction: caught holding a lock of the library (another client came
// or went just then), it leaves the close waiting on that lock for ever. A client left so goes
// with the program, and the server removes it then, as it does a client killed.
void CloseClient(jack_client_t* client)
{
  struct SClose
  {
    std::mutex mutex;
    std::condition_variable done;
    bool closed = false;
  };
  const auto close = std::make_shared<SClose>();
  std::thread closer;
  {
    const CLibraryThreadsDeaf deaf;
    closer = std::thread([client, close] {
      jack_client_close(client);
      const std::lock_guard<std::mutex> lock(close->mutex);
      close->closed = true;
      close->done.notify_all();
    });
  }
  std::unique_lock<std::mutex> lock(close->mutex);
  if (close->done.wait_for(lock, kClosePatience, [&close] { return close->closed; }))
  {
    lock.unlock();
    closer.join();
  }
  else
    closer.detach();
}

// What a step of the start-up says when the server had gone before it.
constexpr const char* kGoneWord = "the JACK server went away";

// The characters the server adds to a taken name to make it unique ("-01").
constexpr std::size_t kRenameRoom = 3;

// What the server answered to a client it did not take.
std::string RefusalOf(jack_status_t status, const std::string& name)
{
  if ((status & JackVersionError) != 0)
    return "the JACK server speaks another protocol version than the JACK library";
  if ((status & JackInvalidOption) != 0)
    return "the JACK server refused the client's options";
  if ((status & JackShmFailure) != 0)
    return "the JACK server's shared memory could not be reached";
  // The server answers so when the name is taken and one made unique from it would be too long.
  if ((status & JackServerError) != 0 && name.size() + kRenameRoom > static_cast<std::size_t>(kMaxJackName))
    return "the JACK server refused the client name '" + name + "': a client of that name runs already, and at " +
           std::to_string(name.size()) + " characters it leaves the server no room to make it unique (at most " +
           std::to_string(kMaxJackName - static_cast<int>(kRenameRoom)) +
           " do); choose a shorter or another name with --jack-name";
  char code[32];
  std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(status));
  return std::string("the JACK server refused the client (status ") + code + ")";
}

} // namespace

CJackClient::SServerWord::SServerWord() : wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CJackClient::SServerWord::~SServerWord()
{
  if (wake >= 0)
    ::close(wake);
}

CJackClient::CJackClient() : m_word(new SServerWord) {}

CJackClient::~CJackClient()
{
  Deactivate();
  if (m_client == nullptr)
  {
    delete m_word;
    return;
  }
  // The library's close of a client whose server has gone meets what the server shared already
  // let go of, and was seen to crash the program there (the server killed as the client started,
  // on a loaded machine) after the run had saved its state. The server took the client with it;
  // what the library still holds goes with the program, which ends right after. Its threads may
  // still bring the word of the going: what that reaches stays.
  if (IsServerGone())
  {
    RemoveServerFiles();
    return;
  }
  CloseClient(m_client);
  delete m_word;
}

bool CJackClient::Open(const std::string& name, std::string& error, bool& noServer)
{
  noServer = false;
  jack_set_error_function(Silent);
  jack_set_info_function(Silent);
  jack_status_t status{};
  // A server that answered with an error may have been going as it answered: asked again, one
  // that is gone is found missing, one that runs answers as before.
  for (int attempt = 0; attempt < 2 && m_client == nullptr; ++attempt)
  {
    if (attempt > 0 && (status & JackServerError) == 0)
      break;
    const CLibraryThreadsDeaf deaf;
    status = jack_status_t{};
    m_client = jack_client_open(name.c_str(), JackNoStartServer, &status);
  }
  if (m_client == nullptr)
  {
    noServer = (status & JackServerFailed) != 0;
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    error = noServer ? std::string("no JACK server is running") +
                           (server != nullptr && *server != '\0' ? std::string(" as '") + server + "'" : "") +
                           " (--jack joins a running server and starts none: start one with jackd, qjackctl "
                           "or PipeWire's JACK)"
                     : RefusalOf(status, name);
    return false;
  }
  m_renamed = (status & JackNameNotUnique) != 0;
  // What the server gave the client is read before the client can hear of its going: after that
  // word nothing is asked.
  const char* given = jack_get_client_name(m_client);
  m_name = given != nullptr ? given : name;
  NoteServerFiles();
  m_period.store(static_cast<int>(jack_get_buffer_size(m_client)), std::memory_order_relaxed);
  m_rate = static_cast<int>(jack_get_sample_rate(m_client));
  // From then on: a server that goes while the client sets up is told from one that refused.
  jack_on_info_shutdown(m_client, OnShutdown, m_word);
  if (m_word->wake < 0)
  {
    error = std::string("cannot make the JACK client's wake descriptor: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool CJackClient::Register(CHostInstance& instance, std::string& error)
{
  m_instance = &instance;
  // A run without end keeps no automation points: the controls the plug-in sets in the server's
  // periods (its output controls, one held in the editor meanwhile) would grow them there.
  instance.SetRecording(false);
  for (int c = 0; c < instance.GetInputs(); ++c)
    if (m_inputs.emplace_back(AddPort("in_" + std::to_string(c + 1), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput,
                                      error)) == nullptr)
      return false;
  for (int c = 0; c < instance.GetOutputs(); ++c)
    if (m_outputs.emplace_back(AddPort("out_" + std::to_string(c + 1), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput,
                                       error)) == nullptr)
      return false;
  if ((m_midi = AddPort("midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, error)) == nullptr)
    return false;
  m_inputCopies.assign(m_inputs.size(), std::vector<float>(static_cast<std::size_t>(kMostFrames), 0.0f));
  for (auto& copy : m_inputCopies)
    m_inputPointers.push_back(copy.data());
  m_outputPointers.assign(m_outputs.size(), nullptr);
  const int period = Ask([this] { return static_cast<int>(jack_get_buffer_size(m_client)); }, 0);
  if (IsServerGone())
  {
    error = kGoneWord;
    return false;
  }
  // Readied before the server's first period: its thread never sizes anything.
  if (!instance.PrepareForBlocks(period, error))
    return false;
  m_pieceFrames.store(instance.GetPreparedFrames());
  return true;
}

jack_port_t* CJackClient::AddPort(const std::string& port, const char* type, unsigned long flags, std::string& error)
{
  jack_port_t* made = Ask([&] { return jack_port_register(m_client, port.c_str(), type, flags, 0); }, nullptr);
  if (made == nullptr)
  {
    error = IsServerGone() ? kGoneWord : "the JACK server refused the port '" + port + "'";
    return nullptr;
  }
  // The full name as the server makes it, without asking it.
  const std::string full = m_name + ":" + port;
  if ((flags & JackPortIsInput) != 0 && std::strcmp(type, JACK_DEFAULT_AUDIO_TYPE) == 0)
    m_inputNames.push_back(full);
  else if ((flags & JackPortIsInput) != 0)
    m_midiName = full;
  return made;
}

void CJackClient::PrepareFor(jack_nframes_t frames)
{
  const int wanted = static_cast<int>(std::min<jack_nframes_t>(frames, kMostFrames));
  if (m_instance == nullptr || wanted <= m_instance->GetPreparedFrames())
    return;
  // The server runs no period while it waits for the answer to a change; the handshake keeps the
  // instance the caller's alone all the same.
  m_preparing.store(true);
  while (m_inProcess.load())
    std::this_thread::yield();
  std::string error;
  // Should it fail, the periods run in pieces of the length the instance was readied for.
  if (m_instance->PrepareForBlocks(wanted, error))
    m_pieceFrames.store(m_instance->GetPreparedFrames());
  m_preparing.store(false);
}

bool CJackClient::Activate(std::string& error)
{
  Ask([this] { return jack_set_process_callback(m_client, OnProcess, this); }, 0);
  Ask([this] { return jack_set_buffer_size_callback(m_client, OnBufferSize, this); }, 0);
  Ask([this] { return jack_set_xrun_callback(m_client, OnXrun, this); }, 0);
  const bool activated = Ask(
      [this] {
        const CLibraryThreadsDeaf deaf;
        return jack_activate(m_client) == 0;
      },
      false);
  if (!activated)
  {
    error = IsServerGone() ? kGoneWord : "the JACK server did not start the client";
    return false;
  }
  m_active = true;
  return true;
}

void CJackClient::Deactivate()
{
  if (!m_active)
    return;
  m_active = false;
  // The server's thread may be in the period the server had begun: it leaves the instance before
  // this returns, and enters it no more (a server gone cannot be asked to deactivate the client).
  m_stopped.store(true);
  while (m_inProcess.load())
    std::this_thread::yield();
  if (!IsServerGone())
    jack_deactivate(m_client);
}

void CJackClient::Connect(const std::vector<std::string>& sources, std::vector<std::size_t>& missing,
                          std::vector<SRefusal>& refused)
{
  // A server gone meanwhile is asked nothing more: what it answers then is the caller's to
  // disregard, finding the server gone.
  for (std::size_t n = 0; n < sources.size() && n < m_inputs.size(); ++n)
  {
    const char* name = sources[n].c_str();
    jack_port_t* source = Ask([this, name] { return jack_port_by_name(m_client, name); }, nullptr);
    if (source == nullptr)
    {
      missing.push_back(n);
      continue;
    }
    const std::string& input = m_inputNames[n];
    const bool output = (Ask([source] { return jack_port_flags(source); }, 0) & JackPortIsOutput) != 0;
    const char* type = Ask([source] { return jack_port_type(source); }, nullptr);
    // The server would take a port of this client's own outputs, and the plug-in's output would
    // come back into its input, growing with every period.
    if (Ask([this, source] { return jack_port_is_mine(m_client, source); }, 0) != 0)
      refused.push_back({n, output ? "is this client's own output: connected to '" + input +
                                         "' it would feed the plug-in's output back into its input"
                                   : "is this client's own input port, which cannot feed another input"});
    else if (!output)
      refused.push_back({n, "is an input port, which cannot feed '" + input + "'"});
    else if (type == nullptr || std::strcmp(type, JACK_DEFAULT_AUDIO_TYPE) != 0)
      refused.push_back({n, std::string("carries ") + (type != nullptr ? type : "another type") +
                                ", not the audio '" + input + "' takes"});
    else if (const int result = Ask([this, name, &input] { return jack_connect(m_client, name, input.c_str()); }, -1);
             result != 0 && result != EEXIST)
      refused.push_back({n, "was not connected to '" + input + "' by the JACK server"});
  }
}

bool CJackClient::ConfirmServerGone(int patienceMs)
{
  pollfd wait = {m_word->wake, POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
  while (!IsServerGone())
  {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0)
      break;
    ::poll(&wait, 1, static_cast<int>(left));
  }
  if (IsServerGone())
    return true;
  // The word comes from a thread of the library, late on a loaded machine: a server that no
  // longer takes a client has gone all the same.
  if (IsServerAnswering())
    return false;
  OnShutdown(JackFailure, nullptr, m_word);
  return true;
}

bool CJackClient::IsServerAnswering() const
{
  jack_status_t status{};
  jack_client_t* probe = nullptr;
  {
    const CLibraryThreadsDeaf deaf;
    probe = jack_client_open("wavelorn-check", JackNoStartServer, &status);
  }
  if (probe == nullptr)
    return (status & JackServerFailed) == 0;
  CloseClient(probe);
  return true;
}

// jackd2 names a client's futex "jack_sem.<user id>_<server>_<client>" (without the user id for a
// server shared between users; a slash or backslash of the client's name made an underscore), and
// the server removes it as the client closes. PipeWire's JACK makes none: nothing is noted then.
void CJackClient::NoteServerFiles()
{
  const char* named = std::getenv("JACK_DEFAULT_SERVER");
  const std::string server = named != nullptr ? named : "default";
  std::string client = m_name;
  std::replace(client.begin(), client.end(), '/', '_');
  std::replace(client.begin(), client.end(), '\\', '_');
  std::vector<std::string> users;
  if (std::getenv("JACK_PROMISCUOUS_SERVER") != nullptr)
    users.emplace_back();
  for (uid_t user : {::getuid(), ::geteuid()})
    users.push_back(std::to_string(user) + "_");
  for (const std::string& user : users)
  {
    const std::string path = "/dev/shm/jack_sem." + user + server + "_" + client;
    struct stat made{};
    const bool noted = std::any_of(m_serverFiles.begin(), m_serverFiles.end(),
                                   [&path](const SServerFile& file) { return file.path == path; });
    if (!noted && ::stat(path.c_str(), &made) == 0 && S_ISREG(made.st_mode))
      m_serverFiles.push_back({path, made.st_dev, made.st_ino});
  }
}

void CJackClient::RemoveServerFiles() const
{
  if (!IsServerGone())
    return;
  for (const SServerFile& file : m_serverFiles)
  {
    // A server of that name started again may have given a new client of this name its own.
    struct stat now{};
    if (::stat(file.path.c_str(), &now) == 0 && now.st_dev == file.device && now.st_ino == file.inode)
      ::unlink(file.path.c_str());
  }
}

std::string CJackClient::GetGoneReason() const
{
  return IsServerGone() ? std::string(m_word->reason.data()) : std::string();
}

void CJackClient::TakeWake()
{
  std::uint64_t count = 0;
  while (::read(m_word->wake, &count, sizeof count) > 0)
  {
  }
}

void CJackClient::SetProcessProbe(void (*probe)(bool entering, bool period))
{
  g_processProbe.store(probe);
}

namespace {

void WakeBy(int wake)
{
  const std::uint64_t one = 1;
  // A full counter wakes as well.
  [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
}

} // namespace

void CJackClient::Wake()
{
  WakeBy(m_word->wake);
}

int CJackClient::OnProcess(jack_nframes_t frames, void* self)
{
  auto& client = *static_cast<CJackClient*>(self);
  void (*probe)(bool, bool) = g_processProbe.load(std::memory_order_relaxed);
  if (probe != nullptr)
    probe(true, true);
  client.m_inProcess.store(true);
  if (!client.m_stopped.load() && !client.m_preparing.load())
    client.Process(frames);
  else
    for (jack_port_t* port : client.m_outputs)
      std::memset(jack_port_get_buffer(port, frames), 0, sizeof(float) * frames);
  client.m_inProcess.store(false);
  if (probe != nullptr)
    probe(false, true);
  return 0;
}

void CJackClient::Process(jack_nframes_t frames)
{
  CHostInstance& instance = *m_instance;
  void* midi = jack_port_get_buffer(m_midi, frames);
  // A period longer than the instance was readied for runs in pieces, each with its controllers:
  // longer than its buffers, or one the server began before the client had answered its change
  // (a loaded machine's client can answer later than the server waits).
  const auto piece = static_cast<jack_nframes_t>(m_pieceFrames.load(std::memory_order_relaxed));
  for (jack_nframes_t from = 0; from < frames;)
  {
    const jack_nframes_t count = std::min<jack_nframes_t>(frames - from, piece);
    for (std::size_t c = 0; c < m_inputs.size(); ++c)
      std::memcpy(m_inputPointers[c], static_cast<const float*>(jack_port_get_buffer(m_inputs[c], frames)) + from,
                  sizeof(float) * count);
    for (std::size_t c = 0; c < m_outputs.size(); ++c)
      m_outputPointers[c] = static_cast<float*>(jack_port_get_buffer(m_outputs[c], frames)) + from;
    QueueControllers(midi, from, count);
    instance.Render(m_inputPointers.data(), m_outputPointers.data(), static_cast<int>(count));
    from += count;
    const std::int64_t run = m_frames.load(std::memory_order_relaxed) + count;
    const std::int64_t published = instance.GetProcess().GetDisplayPeriodCount();
    if (published != m_displayPeriods.load(std::memory_order_relaxed))
    {
      m_displayPeriodEnd.store(run, std::memory_order_release);
      m_displayPeriods.store(published, std::memory_order_release);
    }
    m_frames.store(run, std::memory_order_release);
  }
}

void CJackClient::QueueControllers(void* midi, jack_nframes_t from, jack_nframes_t count)
{
  const jack_nframes_t events = jack_midi_get_event_count(midi);
  for (jack_nframes_t n = 0; n < events; ++n)
  {
    jack_midi_event_t event{};
    if (jack_midi_event_get(&event, midi, n) != 0 || event.time < from || event.time >= from + count)
      continue;
    // The plug-in's MIDI input takes controllers: other messages have nothing to reach.
    SMIDIMessage message;
    if (ReadChannelMessage(event.buffer, event.size, message) && (message.status & 0xF0) == kControllerStatus)
      m_instance->QueueMIDI(static_cast<std::int32_t>(event.time - from), message.status, message.data1, message.data2);
  }
}

// jackd2 calls this once on the client's process thread as it starts, before its first period
// (the period Register readied for), and for every later change on the client's notification
// thread, not the process thread, while the server holds its periods back until the answer: the
// instance is readied here for a longer period before the first period of that length.
int CJackClient::OnBufferSize(jack_nframes_t frames, void* self)
{
  auto& client = *static_cast<CJackClient*>(self);
  void (*probe)(bool, bool) = g_processProbe.load(std::memory_order_relaxed);
  if (probe != nullptr)
    probe(true, false);
  client.PrepareFor(frames);
  client.m_period.store(static_cast<int>(frames), std::memory_order_relaxed);
  client.Wake();
  if (probe != nullptr)
    probe(false, false);
  return 0;
}

int CJackClient::OnXrun(void* self)
{
  static_cast<CJackClient*>(self)->m_xruns.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void CJackClient::OnShutdown(jack_status_t, const char* reason, void* word)
{
  auto& heard = *static_cast<SServerWord*>(word);
  // The library's word and the client's own finding may come at once: the first is kept, and
  // the other returns once it is.
  if (heard.told.exchange(true, std::memory_order_acq_rel))
  {
    while (!heard.gone.load(std::memory_order_acquire))
      std::this_thread::yield();
    return;
  }
  if (reason != nullptr)
    std::snprintf(heard.reason.data(), heard.reason.size(), "%s", reason);
  heard.gone.store(true, std::memory_order_release);
  WakeBy(heard.wake);
}

} // namespace WavelornHost
