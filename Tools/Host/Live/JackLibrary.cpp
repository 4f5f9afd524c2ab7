/*
 * Gives the host the jack_* functions under the names and signatures of JACK's own headers, so
 * that its other code calls them as if it were linked with the library. Each one forwards through
 * a table of pointers that is filled with dlopen and dlsym at first use and constant afterwards.
 * The table has two states: every pointer set and an empty error, or every pointer null and an
 * error text. LoadJackLibrary turns that error into the caller's answer; it has to succeed before
 * a client, port or buffer is used, because the forwarders that take one do not test their
 * pointer.
 */
#include "JackLibrary.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdarg>

namespace {

// Every function the host calls, by its name in the library.
#define WAVELORN_JACK_FUNCTIONS(X)                                                                                     \
  X(jack_activate)                                                                                                     \
  X(jack_client_close)                                                                                                 \
  X(jack_client_open)                                                                                                  \
  X(jack_connect)                                                                                                      \
  X(jack_deactivate)                                                                                                   \
  X(jack_get_buffer_size)                                                                                              \
  X(jack_get_client_name)                                                                                              \
  X(jack_get_sample_rate)                                                                                              \
  X(jack_midi_event_get)                                                                                               \
  X(jack_midi_get_event_count)                                                                                         \
  X(jack_on_info_shutdown)                                                                                             \
  X(jack_port_by_name)                                                                                                 \
  X(jack_port_flags)                                                                                                   \
  X(jack_port_get_buffer)                                                                                              \
  X(jack_port_is_mine)                                                                                                 \
  X(jack_port_name)                                                                                                    \
  X(jack_port_register)                                                                                                \
  X(jack_port_type)                                                                                                    \
  X(jack_set_buffer_size_callback)                                                                                     \
  X(jack_set_error_function)                                                                                           \
  X(jack_set_info_function)                                                                                            \
  X(jack_set_process_callback)                                                                                         \
  X(jack_set_xrun_callback)

// The library's functions, each of the type its header declares; all null when the library was
// not there whole.
struct SJackLibrary
{
// The type is read off the header's declaration, so a field cannot drift from it. The :: picks the
// global function, since the field being declared has the same name.
#define WAVELORN_JACK_POINTER(name) decltype(&::name) name = nullptr;
  WAVELORN_JACK_FUNCTIONS(WAVELORN_JACK_POINTER)
#undef WAVELORN_JACK_POINTER
  std::string error;
};

constexpr const char* kPackages = "install Debian's libjack-jackd2-0 (or pipewire-jack, PipeWire's JACK)";

// Writes missing only while it is empty, so the message names the first absent function in the
// list's order, however many are absent.
template <typename TFunction>
void Take(void* handle, const char* name, TFunction& function, std::string& missing)
{
  // dlsym returns an object pointer, which POSIX lets be converted to a function pointer;
  // TFunction is deduced from the field, so each cast gets that field's exact type.
  function = reinterpret_cast<TFunction>(::dlsym(handle, name));
  if (function == nullptr && missing.empty())
    missing = name;
}

// Where the loader found the library: a stand-in early on the library path is named as such.
std::string FileOf(void* handle)
{
  // Stays null when dlinfo fails, and the file name the loader was asked for is then given instead
  // of a path.
  link_map* map = nullptr;
  return ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr
             ? map->l_name
             : WavelornHost::kJackLibrary;
}

// Reports failure in the table's error instead of throwing, so that a failed opening is kept and
// answered like a good one. RTLD_NOW resolves the library's own symbols here, where a failure can
// still be reported, not at some later call; RTLD_LOCAL keeps its jack_* names from serving the
// symbol lookups of libraries loaded later.
SJackLibrary Open()
{
  SJackLibrary library;
  const std::string needs = std::string("--jack needs the JACK library ") + WavelornHost::kJackLibrary;
  // Never closed: the library's threads may outlive any client.
  void* handle = ::dlopen(WavelornHost::kJackLibrary, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr)
  {
    // Read once into a local: dlerror clears its message as it returns it, so a second call would
    // give null.
    const char* reason = ::dlerror();
    library.error =
        needs + ", which cannot be loaded (" + (reason != nullptr ? reason : "not found") + "): " + kPackages;
    return library;
  }
  std::string missing;
// For jack_connect this becomes Take(handle, "jack_connect", library.jack_connect, missing): the
// same word is the symbol looked up and the field filled.
#define WAVELORN_JACK_TAKE(name) Take(handle, #name, library.name, missing);
  WAVELORN_JACK_FUNCTIONS(WAVELORN_JACK_TAKE)
#undef WAVELORN_JACK_TAKE
  if (missing.empty())
    return library;
  // A part of the library is none: nothing of it is called.
  SJackLibrary none;
  none.error = needs + ", and the one loaded (" + FileOf(handle) + ") lacks " + missing + ": " + kPackages;
  return none;
}

// Opened at the first call from any thread; after that a read of the loaded table, which the
// server's thread may make in every period (no lock, no allocation).
const SJackLibrary& Jack()
{
  // The language runs this initialisation once and makes other threads wait for it. Calling
  // LoadJackLibrary before a client exists keeps the slow opening out of the server's thread.
  static const SJackLibrary library = Open();
  return library;
}

} // namespace

namespace WavelornHost {

// Leaves error untouched on success.
bool LoadJackLibrary(std::string& error)
{
  const SJackLibrary& library = Jack();
  if (library.error.empty())
    return true;
  error = library.error;
  return false;
}

} // namespace WavelornHost

// The functions as the header declares them. Only those that make no client yet answer without the
// library; every other one takes a client or port that only the library gave.
extern "C" {

// C has no way to pass "..." on, so the one optional argument, the server's name, is read here and
// handed over by itself.
jack_client_t* jack_client_open(const char* client_name, jack_options_t options, jack_status_t* status, ...)
{
  const SJackLibrary& library = Jack();
  if (library.jack_client_open == nullptr)
  {
    if (status != nullptr)
      *status = JackFailure;
    return nullptr;
  }
  // Without JackServerName the caller passed no further argument, and reading one would be
  // undefined. Options of 0 (JackNullOption) therefore end here.
  if ((options & JackServerName) == 0)
    return library.jack_client_open(client_name, options, status);
  std::va_list arguments;
  va_start(arguments, status);
  const char* server = va_arg(arguments, const char*);
  va_end(arguments);
  return library.jack_client_open(client_name, options, status, server);
}

// May be called before any client and without the library, when it does nothing; the call itself
// opens the library if nothing has yet.
void jack_set_error_function(void (*function)(const char*))
{
  if (Jack().jack_set_error_function != nullptr)
    Jack().jack_set_error_function(function);
}

void jack_set_info_function(void (*function)(const char*))
{
  if (Jack().jack_set_info_function != nullptr)
    Jack().jack_set_info_function(function);
}

// Here and below the pointer is not tested: a client can only come from jack_client_open, which
// returns null unless the table is complete. The name after Jack() is the field, so this does not
// call itself.
int jack_client_close(jack_client_t* client)
{
  return Jack().jack_client_close(client);
}

int jack_activate(jack_client_t* client)
{
  return Jack().jack_activate(client);
}

int jack_deactivate(jack_client_t* client)
{
  return Jack().jack_deactivate(client);
}

int jack_connect(jack_client_t* client, const char* source, const char* destination)
{
  return Jack().jack_connect(client, source, destination);
}

jack_nframes_t jack_get_buffer_size(jack_client_t* client)
{
  return Jack().jack_get_buffer_size(client);
}

char* jack_get_client_name(jack_client_t* client)
{
  return Jack().jack_get_client_name(client);
}

jack_nframes_t jack_get_sample_rate(jack_client_t* client)
{
  return Jack().jack_get_sample_rate(client);
}

// The buffer takes the place of a client as proof that the library is there: it comes from
// jack_port_get_buffer.
int jack_midi_event_get(jack_midi_event_t* event, void* buffer, uint32_t index)
{
  return Jack().jack_midi_event_get(event, buffer, index);
}

uint32_t jack_midi_get_event_count(void* buffer)
{
  return Jack().jack_midi_get_event_count(buffer);
}

void jack_on_info_shutdown(jack_client_t* client, JackInfoShutdownCallback callback, void* argument)
{
  Jack().jack_on_info_shutdown(client, callback, argument);
}

jack_port_t* jack_port_by_name(jack_client_t* client, const char* name)
{
  return Jack().jack_port_by_name(client, name);
}

void* jack_port_get_buffer(jack_port_t* port, jack_nframes_t frames)
{
  return Jack().jack_port_get_buffer(port, frames);
}

// The library's pointer is handed on without a copy, so how long the text lives is the library's
// rule.
const char* jack_port_name(const jack_port_t* port)
{
  return Jack().jack_port_name(port);
}

int jack_port_flags(const jack_port_t* port)
{
  return Jack().jack_port_flags(port);
}

const char* jack_port_type(const jack_port_t* port)
{
  return Jack().jack_port_type(port);
}

int jack_port_is_mine(const jack_client_t* client, const jack_port_t* port)
{
  return Jack().jack_port_is_mine(client, port);
}

jack_port_t* jack_port_register(jack_client_t* client, const char* name, const char* type, unsigned long flags,
                                unsigned long bufferSize)
{
  return Jack().jack_port_register(client, name, type, flags, bufferSize);
}

int jack_set_buffer_size_callback(jack_client_t* client, JackBufferSizeCallback callback, void* argument)
{
  return Jack().jack_set_buffer_size_callback(client, callback, argument);
}

// The callback and its argument go to the library as they are, so the server's thread enters the
// host's function directly, not through this table.
int jack_set_process_callback(jack_client_t* client, JackProcessCallback callback, void* argument)
{
  return Jack().jack_set_process_callback(client, callback, argument);
}

int jack_set_xrun_callback(jack_client_t* client, JackXRunCallback callback, void* argument)
{
  return Jack().jack_set_xrun_callback(client, callback, argument);
}

} // extern "C"
