// A JACK library whose server is of its own: put first on a program's library path under the JACK
// library's name, it takes the client at once and runs its periods on a thread of its own, of a
// length no JACK server of the machine gives (WAVELORN_JACK_STANDIN_PERIOD frames at 48000 Hz).
// Each period's inputs carry a known signal, and the outputs are compared with them: a client
// that passes its audio through gives them back bit for bit, and one that no longer runs its audio
// (stopping, as jackd may still call it until it is deactivated) gives silence. What it found is
// written as "periods P differing D silent S" to the file WAVELORN_JACK_STANDIN_REPORT names, after
// each period and as the client closes: D periods gave neither, S gave silence.

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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
  std::atomic<bool> running{false};
  std::thread thread;
  long periods = 0;
  long differing = 0;
  long silent = 0;
};

namespace {

constexpr jack_nframes_t kRate = 48000;

jack_nframes_t PeriodAsked()
{
  const char* text = std::getenv("WAVELORN_JACK_STANDIN_PERIOD");
  const long period = text != nullptr ? std::atol(text) : 0;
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
    std::fprintf(report, "periods %ld differing %ld silent %ld\n", client.periods, client.differing, client.silent);
    if (std::fclose(report) == 0)
      std::rename(written.c_str(), path);
  }
}

void RunPeriods(_jack_client* client)
{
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
    // Not at the pace of the audio: the client's own times count frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

} // namespace

extern "C" {

jack_client_t* jack_client_open(const char* client_name, jack_options_t, jack_status_t* status, ...)
{
  auto* client = new _jack_client;
  client->name = client_name;
  client->period = PeriodAsked();
  if (status != nullptr)
    *status = static_cast<jack_status_t>(0);
  return client;
}

int jack_client_close(jack_client_t* client)
{
  if (client->running.exchange(false))
    client->thread.join();
  Report(*client);
  delete client;
  return 0;
}

int jack_activate(jack_client_t* client)
{
  if (client->process == nullptr || client->running.exchange(true))
    return -1;
  client->thread = std::thread(RunPeriods, client);
  return 0;
}

int jack_deactivate(jack_client_t* client)
{
  if (client->running.exchange(false))
    client->thread.join();
  return 0;
}

int jack_connect(jack_client_t*, const char*, const char*)
{
  return -1;
}

jack_nframes_t jack_get_buffer_size(jack_client_t* client)
{
  return client->period;
}

char* jack_get_client_name(jack_client_t* client)
{
  return &client->name[0];
}

jack_nframes_t jack_get_sample_rate(jack_client_t*)
{
  return kRate;
}

int jack_midi_event_get(jack_midi_event_t*, void*, uint32_t)
{
  return -1;
}

uint32_t jack_midi_get_event_count(void*)
{
  return 0;
}

void jack_on_info_shutdown(jack_client_t*, JackInfoShutdownCallback, void*) {}

jack_port_t* jack_port_by_name(jack_client_t*, const char*)
{
  return nullptr;
}

void* jack_port_get_buffer(jack_port_t* port, jack_nframes_t)
{
  return port->buffer.data();
}

const char* jack_port_name(const jack_port_t* port)
{
  return port->name.c_str();
}

int jack_port_flags(const jack_port_t* port)
{
  return static_cast<int>(port->flags);
}

const char* jack_port_type(const jack_port_t* port)
{
  return port->type.c_str();
}

int jack_port_is_mine(const jack_client_t*, const jack_port_t*)
{
  return 1;
}

jack_port_t* jack_port_register(jack_client_t* client, const char* name, const char* type, unsigned long flags,
                                unsigned long)
{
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
  client->bufferSize = callback;
  client->bufferSizeArgument = argument;
  return 0;
}

int jack_set_process_callback(jack_client_t* client, JackProcessCallback callback, void* argument)
{
  client->process = callback;
  client->processArgument = argument;
  return 0;
}

int jack_set_xrun_callback(jack_client_t*, JackXRunCallback, void*)
{
  return 0;
}

void jack_set_error_function(void (*)(const char*)) {}

void jack_set_info_function(void (*)(const char*)) {}

} // extern "C"
