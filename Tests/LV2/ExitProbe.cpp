// A host that ends without letting go: it makes one of the bundle's plug-ins, connects its ports,
// runs a block, opens the plug-in's editor when asked (on $DISPLAY, in a window of its own) and
// calls exit(0) with all of it alive, as a host's signal handler or a script that skips cleanup
// does. Its exit status tells how the process ended.
//   lv2_exit_probe <bundle folder> <plug-in URI> [editor]
// Or a host that cleans the instance up before the editor it gave the instance to (the editor in
// the probe's window, as its parent), then cleans the editor up and exits with 0 when the editor
// stayed whole and empty: its X window there, its idle calls answering 1.
//   lv2_exit_probe <bundle folder> <plug-in URI> <editor-after-instance | instance-in-resize |
//                  instance-in-write | instance-on-another-thread | away-then-idle |
//                  away-then-editor-cleanup | away-with-two-editors | under-the-hosts-lock |
//                  state-on-another-thread>
// editor-after-instance: the editor idled, the audio stopped, the instance deactivated and cleaned
//   up, then the editor idled again;
// instance-in-resize: the instance cleaned up in the host's resize call, made while the editor opens;
// instance-in-write: the instance cleaned up in the host's write call, made while the editor is
//   idled (a MIDI controller the instance's state maps moves a control);
// instance-on-another-thread: the instance cleaned up on a thread of the host's while its UI thread
//   idles the editor;
// away-then-idle, away-then-editor-cleanup, away-with-two-editors: the instance cleaned up on a
//   thread of the host's while its UI thread makes no call (busy loading a session) until that
//   cleanup has returned; then the UI thread idles the editor, or cleans it up at once, or idles
//   the two editors it opened on the instance;
// under-the-hosts-lock: a thread of the host's holds the host's lock while it restores a state
//   and runs a block (after which the editor tells the host the state's value as a write) and then
//   cleans the instance up, and the host's write call takes that lock, as hosts guard their ports;
// state-on-another-thread: a thread of the host's saves and restores the instance's state, round
//   after round, while its UI thread idles the editor, then cleans the instance up.
// Exit statuses besides: 6 the editor did not open, 7 an idle call still answered 0 with the
// instance gone (also the one in whose write it went), 8 the editor's X window went with the
// instance, 10 the restored state came to the host as no write.
// Or a host that calls exit(0) with the editor's menu, or the box its About opens, on the screen:
//   lv2_exit_probe <bundle folder> <plug-in URI> <menu | about>
// (6 the editor did not open, 12 the menu or the box did not show.)
// Or a host that calls exit(0) while its audio thread is inside run(), block after block, its
// control ports moving from their least to their most each block and a MIDI controller the state
// maps moving Delay, the editor open or not:
//   lv2_exit_probe <bundle folder> <plug-in URI> <running | running-with-editor>
// Or a host that calls exit(0) while two threads of its own make instances, run them and clean
// them up, or while one opens the instance's editor, idles it and cleans it up, round after round
// (4 an instance, 6 an editor refused before the exit):
//   lv2_exit_probe <bundle folder> <plug-in URI> <instances-at-exit | editors-at-exit>
// Or a host that calls exit(0) while a thread of its own cleans up instances whose editor is still
// open, round after round (4 an instance, 6 an editor refused before the exit):
//   lv2_exit_probe <bundle folder> <plug-in URI> instance-with-editor-at-exit
// Or a host that calls exit(0) while a thread of its own loads the plug-in's library and makes the
// process's first instance, then more (4 an instance refused before the exit); the round picks
// when: once the host's map has been called so many times inside it:
//   lv2_exit_probe <bundle folder> <plug-in URI> first-instance-at-exit <round>
// Or a host whose map, or log, calls exit(0) from inside the process's first instantiate, or one
// made after an instance, on the main thread or on another one (15 when the instantiate came back):
//   lv2_exit_probe <bundle folder> <plug-in URI> <exit-in-map | exit-in-log> <main | thread> [later]
// Or a host that calls exit(0) while the process's first editor opens on a host thread, the UI's
// shared object loaded just before: from main, from another thread, while two instances' first
// editors open at once, with the instance made on a thread that then waits, or at the moment the
// XML library sets its platform up on another thread (sooner than the delay, if it does); the
// exit comes the delay (microseconds) after the openings began. "measure" opens the editor and
// exits once it opened (6 an editor refused before the exit):
//   lv2_exit_probe <bundle folder> <plug-in URI> first-editor-at-exit
//                  <main | thread | two | parked | setup | measure> [delay]
// Whatever the mode, when WAVELORN_EXIT_TIME names a file the probe writes there how long its exit
// took, in microseconds: from its call of exit() to the last of the handlers set up after main
// began; in the first-editor modes also, on lines of their own, "windows N", the top-level windows
// that showed after the exit was called, and "opened N", how long the measured opening took.
// Or a host whose threads overlap what the plug-in's editor needs to stay whole, round after round:
//   lv2_exit_probe <bundle folder> <plug-in URI> <cleanup-while-opening | ui-unloaded-under-the-instance |
//                  open-close-cycles>
// cleanup-while-opening: a thread of the host's cleans each new instance up 0.5 ms to 50 ms (later
//   each round) into another thread's instantiate of its editor (from the editor's first call to
//   the host); an editor that opens anyway says it is closed at its first idle call (7 when not);
// ui-unloaded-under-the-instance: the host cleans the editor up and unloads the UI's shared object
//   while another thread saves and restores the instance's state, or cleans the instance up; the
//   UI's code stays loaded while the instance lives (13 when it went);
// open-close-cycles: the editor opened and closed again and again adds nothing to what the process
//   runs at its exit (11 when each open adds some).

#include "LV2/Ui/UiHost.h"

#include "Host/StateChunk.h"

#include "Host/Live/FactorySkinPlaces.h"
#include "Support/XProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// When exit() was called, in microseconds of the steady clock; 0 until then.
std::atomic<long long> g_exitCalled{0};

long long MicrosecondsNow()
{
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Every exit of the probe's goes through here, so that its handlers are timed.
[[noreturn]] void ExitNow(int code)
{
  long long none = 0;
  g_exitCalled.compare_exchange_strong(none, MicrosecondsNow());
  std::exit(code);
}

// The top-level windows mapped after exit() was called, while the probe watches them; -1 when it
// does not.
std::atomic<int> g_windowsAfterExit{-1};
// How long the first editor took to open, in microseconds, when the probe measures it; 0 when not.
std::atomic<long long> g_openedIn{0};

// Set up first, so that it runs after every handler set up later: the plug-in's, its module's,
// what they brought in. Windows are watched a moment longer: one the exit's handlers asked for may
// show after them.
void NoteExitTime()
{
  const char* const file = std::getenv("WAVELORN_EXIT_TIME");
  const long long called = g_exitCalled.load();
  if (file == nullptr || called == 0)
    return;
  const long long exit = MicrosecondsNow() - called;
  if (g_windowsAfterExit.load() >= 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (std::FILE* out = std::fopen(file, "w"))
  {
    std::fprintf(out, "%lld\n", exit);
    if (g_windowsAfterExit.load() >= 0)
      std::fprintf(out, "windows %d\n", g_windowsAfterExit.load());
    if (g_openedIn.load() > 0)
      std::fprintf(out, "opened %lld\n", g_openedIn.load());
    std::fclose(out);
  }
}

using ZentuTest::CLv2Features;
using ZentuTest::CLv2UiLibrary;
using ZentuTest::CLv2World;

constexpr std::uint32_t kBlock = 256;

using TPortMemory = std::vector<std::vector<std::uint64_t>>;

// Memory for every port of the plug-in: controls at their defaults, an empty sequence on the atom
// port, silence in.
TPortMemory* NewPortMemory(const CLv2World& world, const LilvPlugin* plugin, CLv2Features& features)
{
  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
  auto* memory = new TPortMemory(ports, std::vector<std::uint64_t>(kBlock));
  std::vector<float> defaults(ports, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
  LilvNode* control = lilv_new_uri(world.Get(), LV2_CORE__ControlPort);
  LilvNode* atom = lilv_new_uri(world.Get(), LV2_ATOM__AtomPort);
  for (std::uint32_t p = 0; p < ports; ++p)
  {
    void* data = (*memory)[p].data();
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    if (lilv_port_is_a(plugin, port, control))
    {
      const float value = std::isnan(defaults[p]) ? 0.0f : defaults[p];
      std::memcpy(data, &value, sizeof value);
    }
    else if (lilv_port_is_a(plugin, port, atom))
    {
      auto* sequence = static_cast<LV2_Atom_Sequence*>(data);
      sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
      sequence->atom.type = features.Map(LV2_ATOM__Sequence);
    }
  }
  lilv_node_free(atom);
  lilv_node_free(control);
  return memory;
}

void ConnectTo(LilvInstance* instance, TPortMemory& memory)
{
  for (std::uint32_t p = 0; p < memory.size(); ++p)
    lilv_instance_connect_port(instance, p, memory[p].data());
}

// Every port of the instance on memory of its own.
void ConnectAll(const CLv2World& world, const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features)
{
  // Kept for the process's life: what the instance points at stays there until the end.
  static TPortMemory* const memory = NewPortMemory(world, plugin, features);
  ConnectTo(instance, *memory);
}

// The editor in an X window of the probe's, idled a few times as a host's UI thread does.
bool OpenEditor(const CLv2World& world, const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features)
{
  static Display* x = XOpenDisplay(nullptr);
  if (x == nullptr)
  {
    std::fprintf(stderr, "no display\n");
    return false;
  }
  const Window parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 900, 700, 0, 0, 0x303030);
  XMapWindow(x, parent);
  XSync(x, False);
  static auto* library = new CLv2UiLibrary(world, plugin);
  if (library->Descriptor() == nullptr || library->Idle() == nullptr)
  {
    std::fprintf(stderr, "no UI: %s\n", library->Error().c_str());
    return false;
  }
  static LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
  static LV2_Feature accessFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance)};
  static auto* all = new std::vector<const LV2_Feature*>{&parentFeature, &accessFeature};
  for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
    all->push_back(*feature);
  all->push_back(nullptr);
  const LV2UI_Write_Function write = [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {
  };
  LV2UI_Widget widget = nullptr;
  const LV2UI_Descriptor* descriptor = library->Descriptor();
  static LV2UI_Handle ui = descriptor->instantiate(descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin)),
                                                   library->BundlePath().c_str(), write, nullptr, &widget, all->data());
  if (ui == nullptr)
  {
    std::fprintf(stderr, "no editor: %s\n", features.Log().c_str());
    return false;
  }
  for (int i = 0; i < 10; ++i)
    library->Idle()->idle(ui);
  return true;
}


// The careless cleanups: what the host does and when.
enum class ECleanup
{
  kEditorAfterInstance,
  kInResize,
  kInWrite,
  kOnAnotherThread,
  kAwayThenIdle,
  kAwayThenEditorCleanup,
  kAwayWithTwoEditors,
  kUnderTheHostsLock,
  kStateOnAnotherThread,
};

struct SCarelessHost
{
  LilvInstance* instance = nullptr;
  ECleanup cleanup = ECleanup::kEditorAfterInstance;
  std::atomic<bool> gone{false};
  // The host's own lock, which its write call takes.
  std::mutex lock;
  std::atomic<int> writes{0};

  void CleanUpInstance()
  {
    if (gone.exchange(true))
      return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
  }
};

SCarelessHost g_host;

// A state for the retrieve call: its chunk and what it is stored under.
struct SRetrieved
{
  const std::string* chunk;
  LV2_URID key;
  LV2_URID type;
};

// Controller 7 of channel 1 moves Delay, as the instance's state maps it.
const char* const kMidiState =
    "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
    "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
    "<setting4><channel>0</channel><version>1</version><number>7</number><enabled>1</enabled>"
    "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>";

// Bypass on: the plug-in sets the control, which its editor tells the host.
const char* const kBypassState =
    "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>Bypassed</progName><bypass>1</bypass></Preset>";

bool RestoreChunk(LilvInstance* instance, CLv2Features& features, const std::string& chunk)
{
  const auto* state = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
  if (state == nullptr)
    return false;
  const SRetrieved retrieved{&chunk, features.Map("urn:ostrel:wavelorn#state"), features.Map(LV2_ATOM__Chunk)};
  const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle handle, std::uint32_t wanted, std::size_t* size,
                                                  std::uint32_t* given, std::uint32_t* flags) -> const void* {
    const auto* state = static_cast<const SRetrieved*>(handle);
    if (wanted != state->key)
      return nullptr;
    *size = state->chunk->size();
    *given = state->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return state->chunk->data();
  };
  return state->restore(lilv_instance_get_handle(instance), retrieve, const_cast<SRetrieved*>(&retrieved), 0,
                        features.Get()) == LV2_STATE_SUCCESS;
}

bool RestoreState(LilvInstance* instance, CLv2Features& features, const char* text)
{
  return RestoreChunk(instance, features, ZentuTest::StateChunk(text));
}

// The instance's state as a host saves it; empty when it gave none.
std::string SaveState(LilvInstance* instance, CLv2Features& features)
{
  const auto* state = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
  std::string saved;
  const LV2_State_Store_Function store = [](LV2_State_Handle handle, std::uint32_t, const void* value, std::size_t size,
                                            std::uint32_t, std::uint32_t) {
    static_cast<std::string*>(handle)->assign(static_cast<const char*>(value), size);
    return LV2_STATE_SUCCESS;
  };
  if (state != nullptr)
    state->save(lilv_instance_get_handle(instance), store, &saved, 0, features.Get());
  return saved;
}

// One block whose atom port holds a controller message.
void RunWithController(const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features)
{
  static std::uint64_t buffer[64];
  auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer);
  sequence->atom.type = features.Map(LV2_ATOM__Sequence);
  sequence->body = {0, 0};
  auto* event = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
  event->time.frames = 0;
  event->body = {3, features.Map(LV2_MIDI__MidiEvent)};
  const std::uint8_t message[3] = {0xB0, 7, 100};
  std::memcpy(event + 1, message, sizeof message);
  sequence->atom.size = static_cast<std::uint32_t>(sizeof(LV2_Atom_Sequence_Body) + sizeof(LV2_Atom_Event) + 8);
  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
  for (std::uint32_t p = 0; p < ports; ++p)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    const LilvNodes* classes = lilv_port_get_classes(plugin, port);
    LILV_FOREACH(nodes, i, classes)
      if (std::strcmp(lilv_node_as_uri(lilv_nodes_get(classes, i)), LV2_ATOM__AtomPort) == 0)
        lilv_instance_connect_port(instance, p, buffer);
  }
  lilv_instance_run(instance, kBlock);
}

int CarelessCleanup(const CLv2World& world, const LilvPlugin* plugin, CLv2Features& features, ECleanup cleanup)
{
  static Display* x = XOpenDisplay(nullptr);
  if (x == nullptr)
  {
    std::fprintf(stderr, "no display\n");
    return 5;
  }
  g_host.cleanup = cleanup;
  if (cleanup == ECleanup::kInWrite && !RestoreState(g_host.instance, features, kMidiState))
  {
    std::fprintf(stderr, "the state was not restored: %s\n", features.Log().c_str());
    return 4;
  }
  static auto* library = new CLv2UiLibrary(world, plugin);
  if (library->Descriptor() == nullptr || library->Idle() == nullptr)
  {
    std::fprintf(stderr, "no UI: %s\n", library->Error().c_str());
    return 5;
  }
  LV2UI_Resize resize{nullptr, [](LV2UI_Feature_Handle, int, int) {
                        if (g_host.cleanup == ECleanup::kInResize)
                          g_host.CleanUpInstance();
                        return 0;
                      }};
  LV2_Feature accessFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(g_host.instance)};
  LV2_Feature resizeFeature{LV2_UI__resize, &resize};
  const LV2UI_Write_Function write = [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {
    g_host.writes.fetch_add(1);
    if (g_host.cleanup == ECleanup::kUnderTheHostsLock)
    {
      const std::lock_guard<std::mutex> guard(g_host.lock);
    }
    if (g_host.cleanup == ECleanup::kInWrite)
      g_host.CleanUpInstance();
  };
  // Each editor in a window of the probe's, as its parent.
  struct SEditor
  {
    Window parent = 0;
    LV2_Feature parentFeature{};
    LV2UI_Handle ui = nullptr;
    Window shown = 0;
    bool closed = false;
  };
  const LV2UI_Descriptor* descriptor = library->Descriptor();
  std::vector<SEditor> editors(cleanup == ECleanup::kAwayWithTwoEditors ? 2 : 1);
  for (SEditor& editor : editors)
  {
    editor.parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 900, 700, 0, 0, 0x303030);
    XMapWindow(x, editor.parent);
    XSync(x, False);
    editor.parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(editor.parent))};
    std::vector<const LV2_Feature*> all{&editor.parentFeature, &accessFeature, &resizeFeature};
    for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
      all.push_back(*feature);
    all.push_back(nullptr);
    LV2UI_Widget widget = nullptr;
    editor.ui = descriptor->instantiate(descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin)),
                                        library->BundlePath().c_str(), write, nullptr, &widget, all.data());
    if (editor.ui == nullptr)
    {
      std::fprintf(stderr, "no editor: %s\n", features.Log().c_str());
      return 6;
    }
    editor.shown = static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
  }
  const auto idle = [](SEditor& editor) { return library->Idle()->idle(editor.ui); };
  const auto idleAll = [&editors, &idle] {
    for (SEditor& editor : editors)
      editor.closed = idle(editor) != 0;
  };
  std::thread other;
  std::atomic<int> idled{0};
  // Whether an idle call answered 0 though the instance went during it (from its write).
  bool answeredOpenAsItWent = false;
  switch (cleanup)
  {
  case ECleanup::kEditorAfterInstance:
    for (int i = 0; i < 10; ++i)
      idleAll();
    g_host.CleanUpInstance();
    break;
  case ECleanup::kInResize:
    break;
  case ECleanup::kInWrite: {
    idleAll();
    RunWithController(plugin, g_host.instance, features);
    // The host idles until the write it cleans up in comes; the call it came in says the editor
    // is closed.
    for (int i = 0; i < 2000 && !g_host.gone.load(); ++i)
    {
      idleAll();
      answeredOpenAsItWent = g_host.gone.load() && !editors.front().closed;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    break;
  }
  case ECleanup::kOnAnotherThread:
    other = std::thread([&idled] {
      while (idled.load() < 5)
        std::this_thread::yield();
      g_host.CleanUpInstance();
    });
    break;
  case ECleanup::kAwayThenIdle:
  case ECleanup::kAwayThenEditorCleanup:
  case ECleanup::kAwayWithTwoEditors:
    for (int i = 0; i < 10; ++i)
      idleAll();
    // The UI thread is away until the cleanup returns, however long it takes.
    std::thread([] { g_host.CleanUpInstance(); }).join();
    if (cleanup == ECleanup::kAwayThenEditorCleanup)
    {
      descriptor->cleanup(editors.front().ui);
      XSync(x, False);
      return 0;
    }
    break;
  case ECleanup::kUnderTheHostsLock:
    for (int i = 0; i < 10; ++i)
      idleAll();
    other = std::thread([&features, &idled] {
      const std::lock_guard<std::mutex> guard(g_host.lock);
      const int before = g_host.writes.load();
      const int idledBefore = idled.load();
      RestoreState(g_host.instance, features, kBypassState);
      // The block after the restore has the plug-in tell the editor the state's Bypass, which the
      // host's port does not show.
      lilv_instance_run(g_host.instance, kBlock);
      // The host's UI thread is in the write, waiting for this lock, or never writes.
      while (g_host.writes.load() == before && idled.load() < idledBefore + 1000)
        std::this_thread::yield();
      g_host.CleanUpInstance();
    });
    break;
  case ECleanup::kStateOnAnotherThread:
    for (int i = 0; i < 10; ++i)
      idleAll();
    other = std::thread([&features, &idled] {
      for (int round = 0; round < 20; ++round)
      {
        const std::string saved = SaveState(g_host.instance, features);
        if (saved.empty() || !RestoreChunk(g_host.instance, features, saved))
          break;
        const int idledBefore = idled.load();
        while (idled.load() < idledBefore + 2)
          std::this_thread::yield();
      }
      g_host.CleanUpInstance();
    });
    break;
  }
  // The host idles the editors on until they say they are closed, as it does with one whose
  // window closed; one that never says so fails below.
  const auto allClosed = [&editors] {
    for (const SEditor& editor : editors)
      if (!editor.closed)
        return false;
    return true;
  };
  for (int i = 0; i < 2000 && (!allClosed() || (other.joinable() && !g_host.gone.load())); ++i)
  {
    idleAll();
    idled.fetch_add(1);
    if (!allClosed())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (other.joinable())
    other.join();
  int code = 0;
  XWindowAttributes attributes{};
  for (SEditor& editor : editors)
  {
    if (!g_host.gone.load())
      code = 9;
    else if (!editor.closed || idle(editor) == 0 || answeredOpenAsItWent)
      code = 7;
    else if (editor.shown == 0 || XGetWindowAttributes(x, editor.shown, &attributes) == 0)
      code = 8;
    else if (cleanup == ECleanup::kUnderTheHostsLock && g_host.writes.load() == 0)
      code = 10;
    if (code != 0)
      break;
  }
  // Whatever it said, the host cleans the editors up, as hosts do.
  for (SEditor& editor : editors)
    descriptor->cleanup(editor.ui);
  XSync(x, False);
  return code;
}

// Every handler set up for the process's exit, by whatever code (the UI's among it).
std::atomic<int> g_exitHandlers{0};

// A new instance as main's, its ports connected, activated and run for one block; null when none.
LilvInstance* MakeInstance(const CLv2World& world, const LilvPlugin* plugin, CLv2Features& features)
{
  LilvInstance* const instance = lilv_plugin_instantiate(plugin, 48000, features.Get());
  if (instance == nullptr)
    return nullptr;
  ConnectAll(world, plugin, instance, features);
  lilv_instance_activate(instance);
  lilv_instance_run(instance, kBlock);
  return instance;
}

// The instance's editor in the parent, as a host makes it; null when it did not open. A map given
// stands for the features' own URID map.
LV2UI_Handle OpenEditorOf(const CLv2UiLibrary& library, const LilvPlugin* plugin, LilvInstance* instance, Window parent,
                          CLv2Features& features, Window* shown = nullptr, const LV2_Feature* map = nullptr)
{
  const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
  const LV2_Feature accessFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance)};
  std::vector<const LV2_Feature*> all{&parentFeature, &accessFeature};
  for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
    all.push_back(map != nullptr && std::strcmp((*feature)->URI, LV2_URID__map) == 0 ? map : *feature);
  all.push_back(nullptr);
  const LV2UI_Write_Function write = [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {
  };
  LV2UI_Widget widget = nullptr;
  const LV2UI_Descriptor* descriptor = library.Descriptor();
  const LV2UI_Handle ui = descriptor->instantiate(descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin)),
                                                  library.BundlePath().c_str(), write, nullptr, &widget, all.data());
  if (shown != nullptr)
    *shown = static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
  return ui;
}

Window MakeParent(Display* x)
{
  const Window parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 900, 700, 0, 0, 0x303030);
  XMapWindow(x, parent);
  XSync(x, False);
  return parent;
}

// Polls the condition for up to a minute, the editor's UI idled meanwhile as a host's UI thread does.
template <class Condition>
bool IdleUntil(const CLv2UiLibrary& library, LV2UI_Handle ui, Condition condition)
{
  for (int i = 0; i < 30000; ++i)
  {
    library.Idle()->idle(ui);
    if (condition())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// exit(0) with the editor's menu open, or the box About opens from it.
int ExitWithAPopUp(const CLv2World& world, const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features,
                   bool about)
{
  static Display* const x = ZentuTest::OpenProbe(std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
  if (x == nullptr)
  {
    std::fprintf(stderr, "no display\n");
    return 5;
  }
  static auto* library = new CLv2UiLibrary(world, plugin);
  if (library->Descriptor() == nullptr || library->Idle() == nullptr)
    return 5;
  Window editor = 0;
  static LV2UI_Handle ui = OpenEditorOf(*library, plugin, instance, MakeParent(x), features, &editor);
  if (ui == nullptr || !IdleUntil(*library, ui, [&] { return ZentuTest::IsPainted(x, editor); }))
    return 6;
  const std::size_t windows = ZentuTest::TopWindows(x).size();
  ZentuTest::PointAt(x, editor, FactorySkinPlaces::kMenuX, FactorySkinPlaces::kMenuY);
  ZentuTest::ClickButton(x, 3);
  if (!IdleUntil(*library, ui, [&] {
        return ZentuTest::TopWindows(x).size() > windows && ZentuTest::IsPainted(x, ZentuTest::TopWindows(x).back().window);
      }))
    return 12;
  if (about)
  {
    ZentuTest::TypeKey(x, XK_a);
    ZentuTest::TypeKey(x, XK_Return);
    Window box = 0;
    if (!IdleUntil(*library, ui, [&] {
          return (box = ZentuTest::ClientWindowHolding(x, "About")) != 0 && ZentuTest::IsPainted(x, box);
        }))
      return 12;
  }
  ExitNow(0);
}

int CleanupWhileOpening(const CLv2World& world, const LilvPlugin* plugin, CLv2Features& features)
{
  static Display* const x = XOpenDisplay(nullptr);
  if (x == nullptr)
    return 5;
  const CLv2UiLibrary library(world, plugin);
  if (library.Descriptor() == nullptr || library.Idle() == nullptr)
    return 5;
  const Window parent = MakeParent(x);
  // The editor's instantiate maps its log's URIDs first, before it holds the instance: the cleanup
  // counts from then. From the opener thread's start, on a loaded machine, it could free the
  // instance before the host had even handed it over, which no host does.
  struct SWatchedMap
  {
    LV2_URID_Map* own;
    std::atomic<bool> called{false};
  } watched{features.GetMap()};
  LV2_URID_Map map{&watched, [](LV2_URID_Map_Handle handle, const char* uri) {
                     auto* const watched = static_cast<SWatchedMap*>(handle);
                     watched->called.store(true);
                     return watched->own->map(watched->own->handle, uri);
                   }};
  const LV2_Feature mapFeature{LV2_URID__map, &map};
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round)
  {
    LilvInstance* const instance = MakeInstance(world, plugin, features);
    if (instance == nullptr)
      return 4;
    watched.called.store(false);
    std::atomic<bool> opened{false};
    LV2UI_Handle ui = nullptr;
    std::thread opener([&] {
      ui = OpenEditorOf(library, plugin, instance, parent, features, nullptr, &mapFeature);
      opened.store(true);
    });
    while (!watched.called.load() && !opened.load())
      std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 49500 / (kRounds - 1)));
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    opener.join();
    // Not opened at all is as good an end as an editor that says it is closed.
    if (ui == nullptr)
      continue;
    const bool closed = library.Idle()->idle(ui) != 0;
    library.Descriptor()->cleanup(ui);
    if (!closed)
      return 7;
  }
  return 0;
}

int UiUnloadedUnderTheInstance(const CLv2World& world, const LilvPlugin* plugin, CLv2Features& features)
{
  static Display* const x = XOpenDisplay(nullptr);
  if (x == nullptr)
    return 5;
  const Window parent = MakeParent(x);
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round)
  {
    LilvInstance* const instance = MakeInstance(world, plugin, features);
    if (instance == nullptr)
      return 4;
    auto library = std::make_unique<CLv2UiLibrary>(world, plugin);
    if (library->Descriptor() == nullptr || library->Idle() == nullptr)
      return 5;
    const std::string path = library->Path();
    const LV2UI_Handle ui = OpenEditorOf(*library, plugin, instance, parent, features);
    if (ui == nullptr)
      return 6;
    for (int i = 0; i < 5; ++i)
      library->Idle()->idle(ui);
    // Odd rounds: the instance goes at once, beside the editor's cleanup and the unloading. Even
    // ones: its state is saved and restored until the UI is unloaded, and the instance goes after.
    const bool freeAtOnce = round % 2 != 0;
    std::atomic<bool> started{false};
    std::atomic<bool> unloaded{false};
    std::thread other([&] {
      started.store(true);
      while (!freeAtOnce && !unloaded.load())
      {
        const std::string saved = SaveState(instance, features);
        if (saved.empty() || !RestoreChunk(instance, features, saved))
          break;
      }
      lilv_instance_deactivate(instance);
      lilv_instance_free(instance);
    });
    while (!started.load())
      std::this_thread::yield();
    library->Descriptor()->cleanup(ui);
    library.reset();
    // The instance, still there in the even rounds, may still hold a call into it.
    void* const still = freeAtOnce ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    unloaded.store(true);
    other.join();
    if (still != nullptr)
      dlclose(still);
    else if (!freeAtOnce)
      return 13;
  }
  return 0;
}

int OpenCloseCycles(const CLv2World& world, const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features)
{
  static Display* const x = XOpenDisplay(nullptr);
  if (x == nullptr)
    return 5;
  const CLv2UiLibrary library(world, plugin);
  if (library.Descriptor() == nullptr || library.Idle() == nullptr)
    return 5;
  const Window parent = MakeParent(x);
  const auto cycle = [&] {
    const LV2UI_Handle ui = OpenEditorOf(library, plugin, instance, parent, features);
    if (ui == nullptr)
      return false;
    for (int i = 0; i < 5; ++i)
      library.Idle()->idle(ui);
    library.Descriptor()->cleanup(ui);
    return true;
  };
  // What the first ones set up for good may add handlers of its own.
  for (int i = 0; i < 2; ++i)
    if (!cycle())
      return 6;
  const int before = g_exitHandlers.load();
  for (int i = 0; i < 10; ++i)
    if (!cycle())
      return 6;
  if (g_exitHandlers.load() != before)
  {
    std::fprintf(stderr, "%d exit handlers more after 10 cycles\n", g_exitHandlers.load() - before);
    return 11;
  }
  return 0;
}

// An audio thread that runs the instance on and on, never joined: the process's exit comes while
// it is inside run(), or between two of its calls, with all of the instance in use. Returns once
// it has run a few blocks.
void RunOnAndOn(const CLv2World& world, const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features)
{
  RestoreState(instance, features, kMidiState);
  // One controller message a block, in a sequence of its own.
  static std::uint64_t sequenceBuffer[64];
  auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(sequenceBuffer);
  sequence->atom.type = features.Map(LV2_ATOM__Sequence);
  sequence->body = {0, 0};
  auto* event = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
  event->time.frames = 0;
  event->body = {3, features.Map(LV2_MIDI__MidiEvent)};
  static auto* const message = reinterpret_cast<std::uint8_t*>(event + 1);
  message[0] = 0xB0;
  message[1] = 7;
  sequence->atom.size = static_cast<std::uint32_t>(sizeof(LV2_Atom_Sequence_Body) + sizeof(LV2_Atom_Event) + 8);
  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
  static auto* least = new std::vector<float>(ports, 0.0f);
  static auto* most = new std::vector<float>(ports, 0.0f);
  static auto* values = new std::vector<float>(ports, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, least->data(), most->data(), nullptr);
  LilvNode* control = lilv_new_uri(world.Get(), LV2_CORE__ControlPort);
  LilvNode* input = lilv_new_uri(world.Get(), LV2_CORE__InputPort);
  LilvNode* atom = lilv_new_uri(world.Get(), LV2_ATOM__AtomPort);
  static auto* controls = new std::vector<std::uint32_t>();
  static auto* atoms = new std::vector<std::uint32_t>();
  for (std::uint32_t p = 0; p < ports; ++p)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    if (lilv_port_is_a(plugin, port, control) && lilv_port_is_a(plugin, port, input))
      controls->push_back(p);
    else if (lilv_port_is_a(plugin, port, atom) && lilv_port_is_a(plugin, port, input))
      atoms->push_back(p);
  }
  lilv_node_free(atom);
  lilv_node_free(input);
  lilv_node_free(control);
  static std::atomic<int> blocks{0};
  std::thread([instance] {
    for (const std::uint32_t p : *controls)
      lilv_instance_connect_port(instance, p, &(*values)[p]);
    for (const std::uint32_t p : *atoms)
      lilv_instance_connect_port(instance, p, sequenceBuffer);
    for (bool high = false;; high = !high)
    {
      message[2] = high ? 127 : 0;
      for (const std::uint32_t p : *controls)
      {
        const float bound = high ? (*most)[p] : (*least)[p];
        (*values)[p] = std::isnan(bound) ? 0.0f : bound;
      }
      lilv_instance_run(instance, kBlock);
      blocks.fetch_add(1);
    }
  }).detach();
  while (blocks.load() < 50)
    std::this_thread::yield();
}

// Set as main calls exit(): from then on the plug-in may refuse a new instance or editor.
std::atomic<bool> g_exiting{false};

[[noreturn]] void ExitAsTheHostEnds()
{
  g_exiting.store(true);
  ExitNow(0);
}

// exit(0) a while later, somewhere else in the threads' rounds each time the probe runs.
[[noreturn]] void ExitWithinAFewRounds()
{
  std::this_thread::sleep_for(std::chrono::microseconds(MicrosecondsNow() % 20000));
  ExitAsTheHostEnds();
}

// A refusal before the exit is the probe's failure; one after it ends the thread's rounds.
void Refused(int code)
{
  if (!g_exiting.load())
    std::_Exit(code);
  for (;;)
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A few blocks of the instance on that memory, then its cleanup, as a host's thread does.
void RunAndCleanUp(LilvInstance* instance, TPortMemory& memory)
{
  ConnectTo(instance, memory);
  lilv_instance_activate(instance);
  for (int block = 0; block < 4; ++block)
    lilv_instance_run(instance, kBlock);
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
}

// Host threads that make instances, run them and clean them up, round after round, never joined:
// the process's exit comes while one is inside instantiate, run or cleanup. Returns once each has
// cleaned one up.
void InstancesOnAndOn(const CLv2World& world, const LilvPlugin* plugin, CLv2Features& features)
{
  constexpr int kThreads = 2;
  static std::atomic<int> cleanedUp[kThreads]{};
  for (int t = 0; t < kThreads; ++t)
    // Each thread's ports on memory of its own, kept to the process's end: the exit may come while
    // an instance reads them.
    std::thread([plugin, &features, t, memory = NewPortMemory(world, plugin, features)] {
      for (;;)
      {
        LilvInstance* const instance = lilv_plugin_instantiate(plugin, 48000, features.Get());
        if (instance == nullptr)
          Refused(4);
        RunAndCleanUp(instance, *memory);
        cleanedUp[t].fetch_add(1);
      }
    }).detach();
  for (const std::atomic<int>& count : cleanedUp)
    while (count.load() == 0)
      std::this_thread::yield();
}

// A host thread that opens an editor, idles it a few times and cleans it up, round after round,
// never joined: the process's exit comes while an editor opens, draws or closes. On the instance
// given; or, given none, on an instance of each round's own, cleaned up with its editor still open
// (which is idled once more), so that the exit also comes while that cleanup takes its view from
// the editor. Returns once it has gone round once. False when no editor opened.
bool EditorsOnAndOn(const CLv2World& world, const LilvPlugin* plugin, LilvInstance* instance, CLv2Features& features)
{
  static Display* const x = XOpenDisplay(nullptr);
  if (x == nullptr)
    return false;
  static auto* library = new CLv2UiLibrary(world, plugin);
  if (library->Descriptor() == nullptr || library->Idle() == nullptr)
    return false;
  const Window parent = MakeParent(x);
  static std::atomic<int> rounds{0};
  std::thread([&world, plugin, instance, &features, parent] {
    for (;;)
    {
      LilvInstance* const shown = instance != nullptr ? instance : MakeInstance(world, plugin, features);
      if (shown == nullptr)
        Refused(4);
      const LV2UI_Handle ui = OpenEditorOf(*library, plugin, shown, parent, features);
      if (ui == nullptr)
        Refused(6);
      for (int i = 0; i < 3; ++i)
        library->Idle()->idle(ui);
      if (shown != instance)
      {
        lilv_instance_deactivate(shown);
        lilv_instance_free(shown);
        library->Idle()->idle(ui);
      }
      library->Descriptor()->cleanup(ui);
      rounds.fetch_add(1);
    }
  }).detach();
  while (rounds.load() == 0)
    std::this_thread::yield();
  return true;
}

// The host's features with those given in place of the ones of the same URI; kept to the end.
const std::vector<const LV2_Feature*>* FeaturesWith(CLv2Features& features,
                                                    std::initializer_list<const LV2_Feature*> own)
{
  auto* all = new std::vector<const LV2_Feature*>;
  for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
  {
    const LV2_Feature* chosen = *feature;
    for (const LV2_Feature* given : own)
      if (std::strcmp(given->URI, chosen->URI) == 0)
        chosen = given;
    all->push_back(chosen);
  }
  all->push_back(nullptr);
  return all;
}

// The host's map, counting the calls made of it.
struct SCountingMap
{
  LV2_URID_Map* own;
  std::atomic<int> calls{0};
};

// A host thread that loads the plug-in's library and makes the process's first instance, then
// makes, runs and cleans up more, never joined; exit(0) comes meanwhile: each round somewhere else
// in the first instantiate (after so many calls of the host's map, the first few made before the
// module loads), or in the rounds after. Not before the library's own first call of the host: a
// library the host loads once the process's exit has begun loads into a process whose libraries
// may have been finalised already.
[[noreturn]] void ExitWhileTheFirstInstanceIsMade(const CLv2World& world, const LilvPlugin* plugin,
                                                  CLv2Features& features, int round)
{
  static SCountingMap counted{features.GetMap()};
  static LV2_URID_Map map{&counted, [](LV2_URID_Map_Handle handle, const char* uri) {
                            auto* const counting = static_cast<SCountingMap*>(handle);
                            counting->calls.fetch_add(1);
                            return counting->own->map(counting->own->handle, uri);
                          }};
  static const LV2_Feature mapFeature{LV2_URID__map, &map};
  static const std::vector<const LV2_Feature*>* const all = FeaturesWith(features, {&mapFeature});
  static std::atomic<bool> made{false};
  std::thread([plugin, memory = NewPortMemory(world, plugin, features)] {
    for (;;)
    {
      LilvInstance* const instance = lilv_plugin_instantiate(plugin, 48000, all->data());
      if (instance == nullptr)
        Refused(4);
      made.store(true);
      RunAndCleanUp(instance, *memory);
    }
  }).detach();
  constexpr int kMapCalls[] = {1, 2, 3, 4, 6, 9};
  constexpr int kPlaces = sizeof kMapCalls / sizeof kMapCalls[0];
  while (counted.calls.load() < kMapCalls[round % kPlaces] && !made.load())
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::microseconds(round / kPlaces % 8 * 1000));
  ExitAsTheHostEnds();
}

// Whether the XML library's platform began its set-up (the network library's) on a thread other
// than main, noted by the probe's own curl_global_init in front of the library's.
std::atomic<bool> g_setUpOnAnotherThread{false};
std::thread::id g_mainThread;

// Whether the window says it is this process's (the plug-in's windows say so): other probes may
// share the display.
bool IsOwn(Display* x, Window window, Atom pidAtom)
{
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool own = false;
  if (XGetWindowProperty(x, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32 && count == 1)
    own = *reinterpret_cast<const long*>(data) == static_cast<long>(getpid());
  if (data != nullptr)
    XFree(data);
  return own;
}

// Watches the display on a connection of its own, from the windows there now on: each top-level
// window of this process's that shows after exit() was called is counted. Returns once the windows
// there are known.
void WatchTopWindows()
{
  static Display* const watcher = ZentuTest::OpenProbe(std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "");
  if (watcher == nullptr)
    std::_Exit(5);
  static const Atom pidAtom = XInternAtom(watcher, "_NET_WM_PID", False);
  static std::atomic<bool> listed{false};
  std::thread([] {
    std::vector<Window> known;
    for (;;)
    {
      const bool exiting = g_exitCalled.load() != 0;
      Window root = 0;
      Window parent = 0;
      Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(watcher, DefaultRootWindow(watcher), &root, &parent, &children, &count) != 0)
        for (unsigned i = 0; i < count; ++i)
        {
          if (std::find(known.begin(), known.end(), children[i]) != known.end())
            continue;
          XWindowAttributes attributes{};
          if (!exiting)
            known.push_back(children[i]);
          else if (XGetWindowAttributes(watcher, children[i], &attributes) != 0 &&
                   attributes.map_state == IsViewable && IsOwn(watcher, children[i], pidAtom))
          {
            known.push_back(children[i]);
            g_windowsAfterExit.fetch_add(1);
          }
        }
      if (children != nullptr)
        XFree(children);
      listed.store(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }).detach();
  while (!listed.load())
    std::this_thread::yield();
  g_windowsAfterExit.store(0);
}

// Where the process's exit comes while its first editor opens, and from which thread.
enum class EFirstEditor
{
  kFromMain,
  kFromAnotherThread,
  kTwoAtOnce,               // two instances' first editors open at once; exit from main
  kInstanceOnAParkedThread, // made on a thread that then waits; exit from main
  kAtTheReadersSetUp,       // from main, as the XML library sets its platform up on another thread
  kMeasure,                 // no exit while it opens: how long the opening takes is noted
};

// The instance (or two) made, the UI's shared object loaded and the first editor of each opened on
// a host thread of its own, which then idles it on and on; exit(0) comes delay microseconds after
// the openings began (at the set-up, sooner, if that comes first on another thread). An editor
// refused before the exit fails the probe with 6; the top-level windows are watched from before
// the instances are made, the probe's own windows already there.
[[noreturn]] void ExitWhileTheFirstEditorOpens(const CLv2World& world, const LilvPlugin* plugin,
                                               CLv2Features& features, EFirstEditor how, long long delay)
{
  static Display* const x = XOpenDisplay(nullptr);
  if (x == nullptr)
    std::_Exit(5);
  const int editors = how == EFirstEditor::kTwoAtOnce ? 2 : 1;
  Window parents[2] = {};
  for (int i = 0; i < editors; ++i)
    parents[i] = MakeParent(x);
  WatchTopWindows();
  static LilvInstance* instances[2] = {};
  if (how == EFirstEditor::kInstanceOnAParkedThread)
  {
    static std::atomic<bool> made{false};
    std::thread([&world, plugin, &features] {
      instances[0] = MakeInstance(world, plugin, features);
      made.store(true);
      for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }).detach();
    while (!made.load())
      std::this_thread::yield();
  }
  else
    for (int i = 0; i < editors; ++i)
      instances[i] = MakeInstance(world, plugin, features);
  for (int i = 0; i < editors; ++i)
    if (instances[i] == nullptr)
      std::_Exit(4);
  static auto* library = new CLv2UiLibrary(world, plugin);
  if (library->Descriptor() == nullptr || library->Idle() == nullptr)
    std::_Exit(5);
  static std::atomic<long long> openedAt{0};
  const long long started = MicrosecondsNow();
  for (int i = 0; i < editors; ++i)
    std::thread([plugin, &features, i, parent = parents[i]] {
      const LV2UI_Handle ui = OpenEditorOf(*library, plugin, instances[i], parent, features);
      if (ui == nullptr)
        Refused(6);
      long long none = 0;
      openedAt.compare_exchange_strong(none, MicrosecondsNow());
      for (;;)
      {
        library->Idle()->idle(ui);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }).detach();
  if (how == EFirstEditor::kMeasure)
  {
    while (openedAt.load() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_openedIn.store(openedAt.load() - started);
    ExitAsTheHostEnds();
  }
  while (MicrosecondsNow() - started < delay &&
         !(how == EFirstEditor::kAtTheReadersSetUp && g_setUpOnAnotherThread.load()))
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  if (how == EFirstEditor::kFromAnotherThread)
  {
    // Main waits for it, as a host's main waits for its threads.
    std::thread(ExitAsTheHostEnds).join();
    std::_Exit(1);
  }
  ExitAsTheHostEnds();
}

// The host's map, or its log, that calls exit(0) once the plug-in calls it.
std::atomic<bool> g_exitInLog{false};
LV2_URID_Map* g_ownMap = nullptr;

LV2_URID MapThenExit(LV2_URID_Map_Handle, const char* uri)
{
  if (!g_exitInLog.load())
    ExitNow(0);
  return g_ownMap->map(g_ownMap->handle, uri);
}

int LogThenExit(LV2_Log_Handle, LV2_URID, const char*, ...)
{
  ExitNow(0);
}

int VLogThenExit(LV2_Log_Handle, LV2_URID, const char*, va_list)
{
  ExitNow(0);
}

// An instantiate whose host's map (as it begins) or log (as it tells of a rate it cannot run at)
// calls exit(0), on this thread or on another one while this one waits for it: the process's
// first, or one after an instance was made. 15 when the instantiate came back.
int ExitFromInside(const LilvPlugin* plugin, CLv2Features& features, bool inLog, bool onAnotherThread, bool later)
{
  // Kept to the end, as the host's.
  static LilvInstance* const first = later ? lilv_plugin_instantiate(plugin, 48000, features.Get()) : nullptr;
  if (later && first == nullptr)
    return 4;
  g_ownMap = features.GetMap();
  g_exitInLog.store(inLog);
  static LV2_URID_Map map{nullptr, MapThenExit};
  static LV2_Log_Log log{nullptr, LogThenExit, VLogThenExit};
  static const LV2_Feature mapFeature{LV2_URID__map, &map};
  static const LV2_Feature logFeature{LV2_LOG__log, &log};
  static const std::vector<const LV2_Feature*>* const all = FeaturesWith(features, {&mapFeature, &logFeature});
  const auto instantiate = [plugin, inLog] { lilv_plugin_instantiate(plugin, inLog ? 0.0 : 48000.0, all->data()); };
  if (onAnotherThread)
    std::thread(instantiate).join();
  else
    instantiate();
  return 15;
}

} // namespace

// In front of the network library's own (the probe exports it): the XML library calls it as it
// sets its platform up. Noted when on a thread other than main, then handed on.
extern "C" int curl_global_init(long flags)
{
  if (std::this_thread::get_id() != g_mainThread)
    g_setUpOnAnotherThread.store(true);
  using TInit = int (*)(long);
  static const TInit real = [] {
    for (const char* name : {"libcurl-gnutls.so.4", "libcurl.so.4"})
      if (void* const library = dlopen(name, RTLD_NOW | RTLD_NOLOAD))
        if (void* const found = dlsym(library, "curl_global_init"))
          return reinterpret_cast<TInit>(found);
    return static_cast<TInit>(nullptr);
  }();
  // CURLE_FAILED_INIT, as the library answers when it cannot set up.
  return real != nullptr ? real(flags) : 2;
}

// Counts, then hands on to the C library's.
extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* dso)
{
  g_exitHandlers.fetch_add(1);
  using TAtExit = int (*)(void (*)(void*), void*, void*);
  static const auto next = reinterpret_cast<TAtExit>(dlsym(RTLD_NEXT, "__cxa_atexit"));
  return next != nullptr ? next(function, argument, dso) : -1;
}

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s <bundle folder> <plug-in URI> [editor]\n", argv[0]);
    return 2;
  }
  std::atexit(NoteExitTime);
  g_mainThread = std::this_thread::get_id();
  // Never let go, so that a leak checker finds all of it still held at the end.
  static auto* world = new CLv2World(argv[1]);
  static auto* features = new CLv2Features(static_cast<int>(kBlock));
  const LilvPlugin* plugin = world->Plugin(argv[2]);
  if (plugin == nullptr)
  {
    std::fprintf(stderr, "no plug-in %s in %s\n", argv[2], argv[1]);
    return 3;
  }
  const std::string mode = argc > 3 ? argv[3] : "";
  // Modes that make the process's first instance themselves.
  if (mode == "first-instance-at-exit")
    ExitWhileTheFirstInstanceIsMade(*world, plugin, *features, argc > 4 ? std::atoi(argv[4]) : 0);
  if (mode == "first-editor-at-exit")
  {
    const std::string how = argc > 4 ? argv[4] : "";
    const struct
    {
      const char* name;
      EFirstEditor how;
    } hows[] = {{"main", EFirstEditor::kFromMain},
                {"thread", EFirstEditor::kFromAnotherThread},
                {"two", EFirstEditor::kTwoAtOnce},
                {"parked", EFirstEditor::kInstanceOnAParkedThread},
                {"setup", EFirstEditor::kAtTheReadersSetUp},
                {"measure", EFirstEditor::kMeasure}};
    for (const auto& one : hows)
      if (how == one.name)
        ExitWhileTheFirstEditorOpens(*world, plugin, *features, one.how, argc > 5 ? std::atoll(argv[5]) : 0);
    return 2;
  }
  if (mode == "exit-in-map" || mode == "exit-in-log")
    ExitNow(ExitFromInside(plugin, *features, mode == "exit-in-log", argc > 4 && std::string(argv[4]) == "thread",
                           argc > 5 && std::string(argv[5]) == "later"));
  static LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000, features->Get());
  if (instance == nullptr)
  {
    std::fprintf(stderr, "no instance: %s\n", features->Log().c_str());
    return 4;
  }
  ConnectAll(*world, plugin, instance, *features);
  lilv_instance_activate(instance);
  lilv_instance_run(instance, kBlock);
  const struct
  {
    const char* name;
    ECleanup cleanup;
  } cleanups[] = {{"editor-after-instance", ECleanup::kEditorAfterInstance},
                  {"instance-in-resize", ECleanup::kInResize},
                  {"instance-in-write", ECleanup::kInWrite},
                  {"instance-on-another-thread", ECleanup::kOnAnotherThread},
                  {"away-then-idle", ECleanup::kAwayThenIdle},
                  {"away-then-editor-cleanup", ECleanup::kAwayThenEditorCleanup},
                  {"away-with-two-editors", ECleanup::kAwayWithTwoEditors},
                  {"under-the-hosts-lock", ECleanup::kUnderTheHostsLock},
                  {"state-on-another-thread", ECleanup::kStateOnAnotherThread}};
  for (const auto& careless : cleanups)
    if (mode == careless.name)
    {
      g_host.instance = instance;
      ExitNow(CarelessCleanup(*world, plugin, *features, careless.cleanup));
    }
  if (mode == "editor" && !OpenEditor(*world, plugin, instance, *features))
    return 5;
  if (mode == "menu" || mode == "about")
    return ExitWithAPopUp(*world, plugin, instance, *features, mode == "about");
  if (mode == "running" || mode == "running-with-editor")
  {
    if (mode == "running-with-editor" && !OpenEditor(*world, plugin, instance, *features))
      return 5;
    RunOnAndOn(*world, plugin, instance, *features);
    ExitNow(0);
  }
  if (mode == "instances-at-exit")
  {
    InstancesOnAndOn(*world, plugin, *features);
    ExitWithinAFewRounds();
  }
  if (mode == "editors-at-exit")
  {
    if (!EditorsOnAndOn(*world, plugin, instance, *features))
      return 5;
    ExitWithinAFewRounds();
  }
  if (mode == "instance-with-editor-at-exit")
  {
    if (!EditorsOnAndOn(*world, plugin, nullptr, *features))
      return 5;
    ExitWithinAFewRounds();
  }
  if (mode == "cleanup-while-opening")
    ExitNow(CleanupWhileOpening(*world, plugin, *features));
  if (mode == "ui-unloaded-under-the-instance")
    ExitNow(UiUnloadedUnderTheInstance(*world, plugin, *features));
  if (mode == "open-close-cycles")
    ExitNow(OpenCloseCycles(*world, plugin, instance, *features));
  ExitNow(0);
}
