// A JACK library whose server is of its own: put first on a program's library path under the JACK
// library's name, it takes the client at once and runs its periods on a thread of its own, of a
// length no JACK server of the machine gives (WAVELORN_JACK_STANDIN_PERIOD frames at 48000 Hz).
// Each period's inputs carry a known signal, and the outputs are compared with them: a client
// that passes its audio through gives them back bit for bit, and one that no longer runs its audio
// (stopping, as jackd may still call it until it is deactivated) gives silence. What it found is
// written as "periods P differing D silent S calls C" to the file WAVELORN_JACK_STANDIN_REPORT
// names, after each period and as the client closes: D periods gave neither, S gave silence, and
// the clients called the library C times (their opens included, their closes not).
//
// Its server can go at an exact moment, and be a troubled one:
//   WAVELORN_JACK_STANDIN_GONE_AT=N     the server goes as the clients' Nth call (from 1) comes in;
//   WAVELORN_JACK_STANDIN_GONE_ANSWERED=N  it goes as their Nth call has answered as if it stayed,
//                                       so that the client hears of it before its next call;
//   WAVELORN_JACK_STANDIN_GONE_AFTER=P  it goes after its Pth period;
//   WAVELORN_JACK_STANDIN_WORD=late     a client hears of it 2 s later, not at once;
//   WAVELORN_JACK_STANDIN_OPEN=going    the first open is answered with an error (the server was
//                                       going), and later ones find no server;
//   WAVELORN_JACK_STANDIN_REFUSE=...    a running server refuses every port ("ports"), every
//                                       client ("clients", as a full server does) or every one
//                                       after the first ("others");
//   WAVELORN_JACK_STANDIN_CLOSE=blocks  a client's close never returns;
//   WAVELORN_JACK_STANDIN_CLOSE=crashes a client's close after it was told that the server went
//                                       away crashes the program (SIGSEGV, no core), as jackd2's
//                                       library was seen to.
// As jackd's library lets go of what the server shared once it has gone, a client that was told
// so (by its shutdown callback, or by an open that found no server) may call nothing of it but
// its close: another call ends the program with SIGABRT, saying which.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

struct _jack_port
{
  std::string name;
  std::string type;
  unsigned long flags = 0;
  std::vector<float> buffer;
};

struct _jack_client
{
  std::string name;
  jack_nframes_t period = 0;
  std::vector<std::unique_ptr<_jack_port>> ports;
  JackProcessCallback process = nullptr;
  void* processArgument = nullptr;
  JackBufferSizeCallback bufferSize = nullptr;
  void* bufferSizeArgument = nullptr;
  JackInfoShutdownCallback shutdown = nullptr;
  void* shutdownArgument = nullptr;
  std::atomic<bool> running{false};
  std::thread thread;
  long periods = 0;
  long differing = 0;
  long silent = 0;
};

namespace {

constexpr jack_nframes_t kRate = 48000;
// How late the word of the server's going comes with WAVELORN_JACK_STANDIN_WORD=late: later than
// a client waits for it.
constexpr std::chrono::seconds kLateWord(2);

long Number(const char* variable)
{
  const char* text = std::getenv(variable);
  return text != nullptr ? std::atol(text) : 0;
}

bool Says(const char* variable, const char* word)
{
  const char* text = std::getenv(variable);
  return text != nullptr && std::strstr(text, word) != nullptr;
}

// The server, shared by every client of the process; never destroyed, as a thread bringing a late
// word may still wait on it while the program exits.
struct SServer
{
  std::mutex mutex;
  std::condition_variable closed;
  std::vector<_jack_client*> clients;
  std::atomic<long> calls{0};
  std::atomic<long> opens{0};
  std::atomic<bool> gone{false};
  // A client heard that the server went: from then on it may only close.
  std::atomic<bool> told{false};
  const long goneAt = Number("WAVELORN_JACK_STANDIN_GONE_AT");
  const long goneAnswered = Number("WAVELORN_JACK_STANDIN_GONE_ANSWERED");
  const long goneAfter = Number("WAVELORN_JACK_STANDIN_GONE_AFTER");
  const bool lateWord = Says("WAVELORN_JACK_STANDIN_WORD", "late");
  const bool going = Says("WAVELORN_JACK_STANDIN_OPEN", "going");
  const bool refusesPorts = Says("WAVELORN_JACK_STANDIN_REFUSE", "ports");
  const bool refusesClients = Says("WAVELORN_JACK_STANDIN_REFUSE", "clients");
  const bool refusesOthers = Says("WAVELORN_JACK_STANDIN_REFUSE", "others");
  const bool closeBlocks = Says("WAVELORN_JACK_STANDIN_CLOSE", "blocks");
  const bool closeCrashes = Says("WAVELORN_JACK_STANDIN_CLOSE", "crashes");
};

SServer& Server()
{
  static SServer* const server = new SServer;
  return *server;
}

// The server's own threads (its periods, a late word), whose calls are not the clients'.
thread_local bool t_server = false;

jack_nframes_t PeriodAsked()
{
  const long period = Number("WAVELORN_JACK_STANDIN_PERIOD");
  return period > 0 ? static_cast<jack_nframes_t>(period) : 1024;
}

// A sample of the known signal: a tone per channel, another in each.
float Signal(std::size_t channel, std::int64_t frame)
{
  return static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(frame) * static_cast<double>(channel + 1)));
}

// Put in place whole: a reader never finds half of it.
void Report(const _jack_client& client)
{
  const char* path = std::getenv("WAVELORN_JACK_STANDIN_REPORT");
  if (path == nullptr)
    return;
  const std::string written = std::string(path) + ".new";
  if (FILE* report = std::fopen(written.c_str(), "w"))
  {
    std::fprintf(report, "periods %ld differing %ld silent %ld calls %ld\n", client.periods, client.differing,
                 client.silent, Server().calls.load());
    if (std::fclose(report) == 0)
      std::rename(written.c_str(), path);
  }
}

// Every client with a shutdown callback hears that the server went; under the server's lock, so
// that none is closed meanwhile.
void Tell()
{
  SServer& server = Server();
  const std::lock_guard<std::mutex> lock(server.mutex);
  if (server.told.load())
    return;
  for (_jack_client* client : server.clients)
    if (client->shutdown != nullptr)
    {
      client->shutdown(JackFailure, "the stand-in's server stopped", client->shutdownArgument);
      server.told.store(true);
    }
}

void TellLate()
{
  std::thread([] {
    t_server = true;
    SServer& server = Server();
    {
      std::unique_lock<std::mutex> lock(server.mutex);
      // Cut short once no client is left to hear it.
      server.closed.wait_for(lock, kLateWord, [&server] { return server.clients.empty(); });
    }
    Tell();
  }).detach();
}

// The periods end; the clients hear of it at once, or later.
void Go(const _jack_client* periodsOf)
{
  SServer& server = Server();
  if (server.gone.exchange(true))
    return;
  std::vector<_jack_client*> clients;
  {
    const std::lock_guard<std::mutex> lock(server.mutex);
    clients = server.clients;
  }
  for (_jack_client* client : clients)
  {
    client->running.store(false);
    if (client != periodsOf && client->thread.joinable())
      client->thread.join();
  }
  if (server.lateWord)
    TellLate();
  else
    Tell();
}

[[noreturn]] void CalledAfterTheWord(const char* function)
{
  std::fprintf(stderr, "JACK stand-in: %s was called after the client was told that the server went away\n",
               function);
  std::fflush(stderr);
  std::abort();
}

// A client's call, from its coming in to its answer: counted, and the server goes as the one
// asked for comes, or once it has answered. An open makes a new client, which a program may try
// whatever it heard.
class CCall
{
public:
  explicit CCall(const char* function, bool open = false)
  {
    if (t_server)
      return;
    SServer& server = Server();
    if (!open && server.told.load())
      CalledAfterTheWord(function);
    const long call = server.calls.fetch_add(1) + 1;
    if (call == server.goneAt)
      Go(nullptr);
    m_goesAfter = call == server.goneAnswered;
  }
  ~CCall()
  {
    if (m_goesAfter)
      Go(nullptr);
  }
  CCall(const CCall&) = delete;
  CCall& operator=(const CCall&) = delete;

private:
  bool m_goesAfter = false;
};

bool IsGone()
{
  return Server().gone.load();
}

void RunPeriods(_jack_client* client)
{
  t_server = true;
  // As jackd, the client hears of the period on this thread before its first one.
  if (client->bufferSize != nullptr)
    client->bufferSize(client->period, client->bufferSizeArgument);
  std::int64_t frame = 0;
  while (client->running.load())
  {
    std::size_t input = 0;
    for (const auto& port : client->ports)
      if ((port->flags & JackPortIsInput) != 0 && port->type == JACK_DEFAULT_AUDIO_TYPE)
      {
        for (jack_nframes_t n = 0; n < client->period; ++n)
          port->buffer[n] = Signal(input, frame + n);
        ++input;
      }
    client->process(client->period, client->processArgument);
    std::size_t output = 0;
    bool same = true;
    bool silence = true;
    for (const auto& port : client->ports)
      if ((port->flags & JackPortIsOutput) != 0)
      {
        for (jack_nframes_t n = 0; n < client->period; ++n)
        {
          same = same && port->buffer[n] == Signal(output, frame + n);
          silence = silence && port->buffer[n] == 0.0f;
        }
        ++output;
      }
    ++client->periods;
    client->differing += same || silence ? 0 : 1;
    client->silent += !same && silence ? 1 : 0;
    Report(*client);
    frame += client->period;
    if (client->periods == Server().goneAfter)
    {
      Go(client);
      return;
    }
    // Not at the pace of the audio: the client's own times count frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void StopPeriods(_jack_client* client)
{
  client->running.store(false);
  if (client->thread.joinable())
    client->thread.join();
}

// The system's capture ports, which any client may connect from.
_jack_port* SystemPort(const char* name)
{
  static _jack_port* const ports[] = {
      new _jack_port{"system:capture_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsPhysical, {}},
      new _jack_port{"system:capture_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput | JackPortIsPhysical, {}}};
  for (_jack_port* port : ports)
    if (port->name == name)
      return port;
  return nullptr;
}

} // namespace

extern "C" {

jack_client_t* jack_client_open(const char* client_name, jack_options_t, jack_status_t* status, ...)
{
  SServer& server = Server();
  const CCall call("jack_client_open", true);
  const long open = server.opens.fetch_add(1);
  jack_status_t answer = static_cast<jack_status_t>(0);
  if (server.going && open == 0)
    answer = static_cast<jack_status_t>(JackFailure | JackServerError);
  else if (server.going || IsGone())
  {
    answer = static_cast<jack_status_t>(JackFailure | JackServerFailed);
    // The client knows now.
    server.told.store(true);
  }
  else if (server.refusesClients || (server.refusesOthers && open > 0))
    answer = static_cast<jack_status_t>(JackFailure | JackServerError);
  if (status != nullptr)
    *status = answer;
  if (answer != 0)
    return nullptr;
  auto* client = new _jack_client;
  client->name = client_name;
  client->period = PeriodAsked();
  const std::lock_guard<std::mutex> lock(server.mutex);
  server.clients.push_back(client);
  return client;
}

// Allowed whatever became of the server.
int jack_client_close(jack_client_t* client)
{
  SServer& server = Server();
  StopPeriods(client);
  Report(*client);
  {
    const std::lock_guard<std::mutex> lock(server.mutex);
    server.clients.erase(std::remove(server.clients.begin(), server.clients.end(), client), server.clients.end());
  }
  server.closed.notify_all();
  if (server.closeCrashes && server.told.load())
  {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
  }
  if (server.closeBlocks)
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(1));
  delete client;
  return 0;
}

int jack_activate(jack_client_t* client)
{
  const CCall call("jack_activate");
  if (IsGone() || client->process == nullptr || client->thread.joinable())
    return -1;
  client->running.store(true);
  client->thread = std::thread(RunPeriods, client);
  return 0;
}

int jack_deactivate(jack_client_t* client)
{
  const CCall call("jack_deactivate");
  StopPeriods(client);
  return 0;
}

int jack_connect(jack_client_t*, const char* source, const char*)
{
  const CCall call("jack_connect");
  return IsGone() || SystemPort(source) == nullptr ? -1 : 0;
}

jack_nframes_t jack_get_buffer_size(jack_client_t* client)
{
  const CCall call("jack_get_buffer_size");
  return client->period;
}

char* jack_get_client_name(jack_client_t* client)
{
  const CCall call("jack_get_client_name");
  return &client->name[0];
}

jack_nframes_t jack_get_sample_rate(jack_client_t*)
{
  const CCall call("jack_get_sample_rate");
  return kRate;
}

int jack_midi_event_get(jack_midi_event_t*, void*, uint32_t)
{
  const CCall call("jack_midi_event_get");
  return -1;
}

uint32_t jack_midi_get_event_count(void*)
{
  const CCall call("jack_midi_get_event_count");
  return 0;
}

void jack_on_info_shutdown(jack_client_t* client, JackInfoShutdownCallback callback, void* argument)
{
  const CCall call("jack_on_info_shutdown");
  const std::lock_guard<std::mutex> lock(Server().mutex);
  client->shutdown = callback;
  client->shutdownArgument = argument;
}

jack_port_t* jack_port_by_name(jack_client_t* client, const char* name)
{
  const CCall call("jack_port_by_name");
  if (IsGone())
    return nullptr;
  for (const auto& port : client->ports)
    if (port->name == name)
      return port.get();
  return SystemPort(name);
}

void* jack_port_get_buffer(jack_port_t* port, jack_nframes_t)
{
  const CCall call("jack_port_get_buffer");
  return port->buffer.data();
}

const char* jack_port_name(const jack_port_t* port)
{
  const CCall call("jack_port_name");
  return port->name.c_str();
}

int jack_port_flags(const jack_port_t* port)
{
  const CCall call("jack_port_flags");
  return static_cast<int>(port->flags);
}

const char* jack_port_type(const jack_port_t* port)
{
  const CCall call("jack_port_type");
  return port->type.c_str();
}

int jack_port_is_mine(const jack_client_t* client, const jack_port_t* port)
{
  const CCall call("jack_port_is_mine");
  return std::any_of(client->ports.begin(), client->ports.end(), [port](const auto& own) { return own.get() == port; })
             ? 1
             : 0;
}

jack_port_t* jack_port_register(jack_client_t* client, const char* name, const char* type, unsigned long flags,
                                unsigned long)
{
  const CCall call("jack_port_register");
  if (IsGone() || Server().refusesPorts)
    return nullptr;
  auto port = std::make_unique<_jack_port>();
  port->name = client->name + ":" + name;
  port->type = type;
  port->flags = flags;
  port->buffer.assign(client->period, 0.0f);
  client->ports.push_back(std::move(port));
  return client->ports.back().get();
}

int jack_set_buffer_size_callback(jack_client_t* client, JackBufferSizeCallback callback, void* argument)
{
  const CCall call("jack_set_buffer_size_callback");
  client->bufferSize = callback;
  client->bufferSizeArgument = argument;
  return 0;
}

int jack_set_process_callback(jack_client_t* client, JackProcessCallback callback, void* argument)
{
  const CCall call("jack_set_process_callback");
  client->process = callback;
  client->processArgument = argument;
  return 0;
}

int jack_set_xrun_callback(jack_client_t*, JackXRunCallback, void*)
{
  const CCall call("jack_set_xrun_callback");
  return 0;
}

void jack_set_error_function(void (*)(const char*)) {}

void jack_set_info_function(void (*)(const char*)) {}

} // extern "C"
