#pragma once

// The LV2 host of the editor's tests, as a host program is one: a plug-in instance whose audio runs
// on a thread of its own, the control ports the host sets, and the plug-in's UI made from the
// shared object the bundle describes.

#include "LV2/Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZentuTest {

// One plug-in instance, its audio running on a thread of its own in blocks of a real-time pace,
// with a tone or silence in, and the control ports as the host sets them.
class CLv2Plugin
{
public:
  static constexpr int kRate = 48000;
  static constexpr int kBlock = 256;

  // state: a state chunk of the module restored before the audio starts ("" for none).
  CLv2Plugin(const CLv2World& world, const char* uri, CLv2Features& features, const std::string& state = "")
    : m_world(world.Get()), m_plugin(world.Plugin(uri)), m_features(features)
  {
    if (m_plugin == nullptr)
      return;
    m_instance = lilv_plugin_instantiate(m_plugin, kRate, features.Get());
    if (m_instance == nullptr)
      return;
    ConnectPorts();
    if (!state.empty() && !Restore(state))
    {
      lilv_instance_free(m_instance);
      m_instance = nullptr;
      return;
    }
    lilv_instance_activate(m_instance);
    m_running.store(true);
    m_audio = std::thread([this] { Play(); });
  }
  ~CLv2Plugin() { CleanUp(); }
  // The host stops the audio and cleans the instance up, as before its end, while its editors
  // may still be open.
  void CleanUp()
  {
    m_running.store(false);
    if (m_audio.joinable())
      m_audio.join();
    if (m_instance != nullptr)
    {
      lilv_instance_deactivate(m_instance);
      lilv_instance_free(m_instance);
    }
    m_instance = nullptr;
  }
  CLv2Plugin(const CLv2Plugin&) = delete;
  CLv2Plugin& operator=(const CLv2Plugin&) = delete;

  bool IsRunning() const { return m_instance != nullptr; }
  const LilvPlugin* Plugin() const { return m_plugin; }
  LV2_Handle Handle() const { return lilv_instance_get_handle(m_instance); }

  // The control input port of that name, -1 when there is none.
  int Port(const std::string& name) const
  {
    for (std::size_t i = 0; i < m_controlNames.size(); ++i)
      if (m_controlNames[i] == name)
        return static_cast<int>(i);
    return -1;
  }
  // The control input ports, in order.
  std::vector<int> ControlInputs() const
  {
    std::vector<int> ports;
    for (std::size_t i = 0; i < m_controlNames.size(); ++i)
      if (!m_controlNames[i].empty())
        ports.push_back(static_cast<int>(i));
    return ports;
  }
  // The host sets a control port; run() takes it at its next block.
  void SetPort(int port, float value) { m_controls[static_cast<std::size_t>(port)].store(value); }
  float PortValue(int port) const { return m_controls[static_cast<std::size_t>(port)].load(); }
  void SetTone(bool tone) { m_tone.store(tone); }
  // A controller message for the atom port's next block, as a MIDI keyboard's host sends it.
  void SendController(std::uint8_t status, std::uint8_t number, std::uint8_t value)
  {
    m_controller.store(0x1000000u | (std::uint32_t{status} << 16) | (std::uint32_t{number} << 8) | value);
  }
  long long Blocks() const { return m_blocks.load(); }

  // The plug-in's state chunk as a host saves it, on the calling thread; "" when none came.
  std::string Save()
  {
    const auto* interface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(m_instance, LV2_STATE__interface));
    std::string saved;
    if (interface == nullptr)
      return saved;
    const LV2_State_Store_Function store = [](LV2_State_Handle handle, std::uint32_t, const void* value,
                                              std::size_t size, std::uint32_t, std::uint32_t) {
      static_cast<std::string*>(handle)->assign(static_cast<const char*>(value), size);
      return LV2_STATE_SUCCESS;
    };
    interface->save(lilv_instance_get_handle(m_instance), store, &saved, 0, m_features.Get());
    return saved;
  }

  // A preset of the host's own: the properties the plug-in stored and the host's control ports,
  // saved together.
  struct SPreset
  {
    std::map<LV2_URID, std::pair<LV2_URID, std::string>> properties; // by key: type and bytes
    std::vector<float> ports;
  };
  SPreset SavePreset()
  {
    SPreset preset;
    const auto* interface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(m_instance, LV2_STATE__interface));
    const LV2_State_Store_Function store = [](LV2_State_Handle handle, std::uint32_t key, const void* value,
                                              std::size_t size, std::uint32_t type, std::uint32_t) {
      (*static_cast<std::map<LV2_URID, std::pair<LV2_URID, std::string>>*>(handle))[key] = {
          type, std::string(static_cast<const char*>(value), size)};
      return LV2_STATE_SUCCESS;
    };
    if (interface != nullptr)
      interface->save(lilv_instance_get_handle(m_instance), store, &preset.properties, 0, m_features.Get());
    for (std::size_t i = 0; i < m_controlNames.size(); ++i)
      preset.ports.push_back(m_controls[i].load());
    return preset;
  }
  // The preset loaded as lilv loads it for a host: its properties restored, then the control ports
  // set, between two blocks.
  bool LoadPreset(const SPreset& preset)
  {
    const std::lock_guard<std::mutex> between(m_blockLock);
    const auto* interface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(m_instance, LV2_STATE__interface));
    if (interface == nullptr)
      return false;
    const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                                                    std::uint32_t* type, std::uint32_t* flags) -> const void* {
      const auto* properties = static_cast<const std::map<LV2_URID, std::pair<LV2_URID, std::string>>*>(handle);
      const auto found = properties->find(key);
      if (found == properties->end())
        return nullptr;
      *size = found->second.second.size();
      *type = found->second.first;
      *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
      return found->second.second.data();
    };
    const bool restored = interface->restore(lilv_instance_get_handle(m_instance), retrieve,
                                             const_cast<std::map<LV2_URID, std::pair<LV2_URID, std::string>>*>(
                                                 &preset.properties),
                                             0, m_features.Get()) == LV2_STATE_SUCCESS;
    for (std::size_t i = 0; i < m_controlNames.size() && i < preset.ports.size(); ++i)
      if (!m_controlNames[i].empty())
        m_controls[i].store(preset.ports[i]);
    return restored;
  }
  // While paused no block runs: the host's audio waits, as between a restore and its next cycle.
  void Pause(bool paused)
  {
    m_paused.store(paused);
    // A block under way ends first.
    const std::lock_guard<std::mutex> ended(m_blockLock);
  }

  // A state chunk of the module restored as a host restores its session, on the calling thread,
  // between two blocks: a restore never runs beside run().
  bool Restore(const std::string& state)
  {
    const std::lock_guard<std::mutex> between(m_blockLock);
    const auto* interface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(m_instance, LV2_STATE__interface));
    if (interface == nullptr)
      return false;
    SChunk chunk{m_features.Map("urn:ostrel:wavelorn#state"), m_features.Map(LV2_ATOM__Chunk), &state};
    const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                                                    std::uint32_t* type, std::uint32_t* flags) -> const void* {
      const auto* given = static_cast<const SChunk*>(handle);
      if (key != given->key)
        return nullptr;
      *size = given->bytes->size();
      *type = given->type;
      *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
      return given->bytes->data();
    };
    return interface->restore(lilv_instance_get_handle(m_instance), retrieve, &chunk, 0, m_features.Get()) ==
           LV2_STATE_SUCCESS;
  }

private:
  struct SChunk
  {
    LV2_URID key;
    LV2_URID type;
    const std::string* bytes;
  };

  void ConnectPorts()
  {
    const std::uint32_t count = lilv_plugin_get_num_ports(m_plugin);
    m_controlNames.assign(count, std::string());
    m_controls = std::make_unique<std::atomic<float>[]>(count);
    m_controlPorts.assign(count, 0.0f);
    m_buffers.assign(count, std::vector<float>(kBlock, 0.0f));
    m_atoms.assign(count, std::vector<std::uint64_t>(1024, 0));
    LilvNode* audio = lilv_new_uri(m_world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(m_world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(m_world, LV2_CORE__InputPort);
    LilvNode* atom = lilv_new_uri(m_world, LV2_ATOM__AtomPort);
    std::vector<float> defaults(count, 0.0f);
    lilv_plugin_get_port_ranges_float(m_plugin, nullptr, nullptr, defaults.data());
    for (std::uint32_t i = 0; i < count; ++i)
    {
      const LilvPort* port = lilv_plugin_get_port_by_index(m_plugin, i);
      const bool isInput = lilv_port_is_a(m_plugin, port, input);
      if (lilv_port_is_a(m_plugin, port, control))
      {
        LilvNode* name = lilv_port_get_name(m_plugin, port);
        if (isInput)
          m_controlNames[i] = lilv_node_as_string(name);
        lilv_node_free(name);
        const float value = std::isnan(defaults[i]) ? 0.0f : defaults[i];
        m_controls[i].store(value);
        m_controlPorts[i] = value;
        lilv_instance_connect_port(m_instance, i, &m_controlPorts[i]);
      }
      else if (lilv_port_is_a(m_plugin, port, audio))
      {
        (isInput ? m_audioIn : m_audioOut).push_back(i);
        lilv_instance_connect_port(m_instance, i, m_buffers[i].data());
      }
      else if (lilv_port_is_a(m_plugin, port, atom))
      {
        (isInput ? m_atomIn : m_atomOut).push_back(i);
        lilv_instance_connect_port(m_instance, i, m_atoms[i].data());
      }
      else
        lilv_instance_connect_port(m_instance, i, nullptr);
    }
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_node_free(input);
    lilv_node_free(atom);
  }

  void Play()
  {
    const LV2_URID sequence = m_features.Map(LV2_ATOM__Sequence);
    const LV2_URID chunk = m_features.Map(LV2_ATOM__Chunk);
    double phase = 0.0;
    while (m_running.load())
    {
      std::unique_lock<std::mutex> block(m_blockLock);
      if (m_paused.load())
      {
        block.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      for (std::size_t i = 0; i < m_controlPorts.size(); ++i)
        m_controlPorts[i] = m_controls[i].load();
      const bool tone = m_tone.load();
      for (std::uint32_t port : m_audioIn)
        for (int n = 0; n < kBlock; ++n)
          m_buffers[port][static_cast<std::size_t>(n)] =
              tone ? static_cast<float>(0.8 * std::sin(phase + 6.283185307179586 * 440.0 * n / kRate)) : 0.0f;
      phase = std::fmod(phase + 6.283185307179586 * 440.0 * kBlock / kRate, 6.283185307179586);
      const std::uint32_t controller = m_controller.exchange(0);
      for (std::uint32_t port : m_atomIn)
      {
        auto* events = reinterpret_cast<LV2_Atom_Sequence*>(m_atoms[port].data());
        events->atom.type = sequence;
        events->atom.size = sizeof(LV2_Atom_Sequence_Body);
        events->body.unit = 0;
        events->body.pad = 0;
        if (controller != 0)
        {
          LV2_Atom_Forge forge;
          lv2_atom_forge_init(&forge, m_features.GetMap());
          lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(m_atoms[port].data()),
                                    m_atoms[port].size() * sizeof(std::uint64_t));
          LV2_Atom_Forge_Frame frame;
          lv2_atom_forge_sequence_head(&forge, &frame, 0);
          const std::uint8_t message[3] = {static_cast<std::uint8_t>(controller >> 16),
                                           static_cast<std::uint8_t>(controller >> 8),
                                           static_cast<std::uint8_t>(controller)};
          lv2_atom_forge_frame_time(&forge, 0);
          lv2_atom_forge_atom(&forge, 3, m_features.Map(LV2_MIDI__MidiEvent));
          lv2_atom_forge_write(&forge, message, 3);
          lv2_atom_forge_pop(&forge, &frame);
        }
      }
      for (std::uint32_t port : m_atomOut)
      {
        auto* out = reinterpret_cast<LV2_Atom*>(m_atoms[port].data());
        out->type = chunk;
        out->size = static_cast<std::uint32_t>(m_atoms[port].size() * sizeof(std::uint64_t) - sizeof(LV2_Atom));
      }
      lilv_instance_run(m_instance, kBlock);
      block.unlock();
      m_blocks.fetch_add(1);
      // The pace of a sound card: the editor sees its display periods come as they would.
      std::this_thread::sleep_for(std::chrono::microseconds(1000000LL * kBlock / kRate));
    }
  }

  LilvWorld* m_world;
  const LilvPlugin* m_plugin;
  CLv2Features& m_features;
  LilvInstance* m_instance = nullptr;
  std::vector<std::string> m_controlNames;
  std::unique_ptr<std::atomic<float>[]> m_controls;
  std::vector<float> m_controlPorts;
  std::vector<std::vector<float>> m_buffers;
  std::vector<std::vector<std::uint64_t>> m_atoms;
  std::vector<std::uint32_t> m_audioIn;
  std::vector<std::uint32_t> m_audioOut;
  std::vector<std::uint32_t> m_atomIn;
  std::vector<std::uint32_t> m_atomOut;
  std::atomic<bool> m_tone{false};
  std::atomic<std::uint32_t> m_controller{0};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_paused{false};
  std::mutex m_blockLock;
  std::atomic<long long> m_blocks{0};
  std::thread m_audio;
};

// The plug-in's UI shared object, found as a host finds it: the X11 UI the plug-in names, its
// binary from the bundle's description.
class CLv2UiLibrary
{
public:
  CLv2UiLibrary(const CLv2World& world, const LilvPlugin* plugin)
  {
    if (plugin == nullptr)
      return;
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    LilvNode* x11 = lilv_new_uri(world.Get(), LV2_UI__X11UI);
    LILV_FOREACH(uis, i, uis)
    {
      const LilvUI* ui = lilv_uis_get(uis, i);
      if (!lilv_ui_is_a(ui, x11))
        continue;
      m_uri = lilv_node_as_uri(lilv_ui_get_uri(ui));
      char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
      char* folder = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
      m_path = path != nullptr ? path : "";
      m_bundlePath = folder != nullptr ? folder : "";
      lilv_free(path);
      lilv_free(folder);
      break;
    }
    lilv_node_free(x11);
    lilv_uis_free(uis);
    if (m_path.empty())
      return;
    m_library = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr)
    {
      const char* const error = dlerror();
      m_error = error != nullptr ? error : "";
      return;
    }
    const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(m_library, "lv2ui_descriptor"));
    for (std::uint32_t i = 0; entry != nullptr && entry(i) != nullptr; ++i)
      if (m_uri == entry(i)->URI)
        m_descriptor = entry(i);
    if (m_descriptor != nullptr && m_descriptor->extension_data != nullptr)
      m_idle = static_cast<const LV2UI_Idle_Interface*>(m_descriptor->extension_data(LV2_UI__idleInterface));
  }
  ~CLv2UiLibrary()
  {
    if (m_library != nullptr)
      dlclose(m_library);
  }
  CLv2UiLibrary(const CLv2UiLibrary&) = delete;
  CLv2UiLibrary& operator=(const CLv2UiLibrary&) = delete;

  const LV2UI_Descriptor* Descriptor() const { return m_descriptor; }
  const LV2UI_Idle_Interface* Idle() const { return m_idle; }
  const std::string& Path() const { return m_path; }
  const std::string& BundlePath() const { return m_bundlePath; }
  // Why the shared object did not load, "" when it did.
  const std::string& Error() const { return m_error; }

private:
  std::string m_uri;
  std::string m_path;
  std::string m_bundlePath;
  std::string m_error;
  void* m_library = nullptr;
  const LV2UI_Descriptor* m_descriptor = nullptr;
  const LV2UI_Idle_Interface* m_idle = nullptr;
};

} // namespace ZentuTest
