#pragma once

// One LV2 plug-in of a world as a host runs it in the benchmarks: two audio inputs and outputs,
// controls at their defaults, atom ports given empty sequences, activated.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace WavelornBench {

class CLv2PluginRun
{
public:
  // The room of an atom port's buffer: above the largest that x42's scope asks for
  // (rsz:minimumSize).
  static constexpr std::size_t kSequenceBytes = 1 << 17;

  // Not ready (IsReady false) when the world has no such plug-in or it gives no instance;
  // sequenceType is the host's URID of atom:Sequence.
  CLv2PluginRun(LilvWorld* world, const char* uri, double rate, int block, const LV2_Feature* const* features,
                LV2_URID sequenceType)
    : m_block(block)
  {
    LilvNode* node = lilv_new_uri(world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    if (plugin == nullptr)
      return;
    m_instance = lilv_plugin_instantiate(plugin, rate, features);
    if (m_instance == nullptr)
      return;
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    m_values.assign(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, m_values.data());
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    m_outs.reserve(ports);
    m_sequences.reserve(ports);
    for (std::uint32_t p = 0; p < ports; ++p)
    {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
      if (lilv_port_is_a(plugin, port, control))
      {
        if (std::isnan(m_values[p]))
          m_values[p] = 0.0f;
        lilv_instance_connect_port(m_instance, p, &m_values[p]);
      }
      else if (lilv_port_is_a(plugin, port, audio) && lilv_port_is_a(plugin, port, input))
        m_audioIns.push_back(p);
      else if (lilv_port_is_a(plugin, port, audio))
      {
        m_outs.emplace_back(static_cast<std::size_t>(block));
        lilv_instance_connect_port(m_instance, p, m_outs.back().data());
      }
      else if (lilv_port_is_a(plugin, port, atom))
      {
        m_sequences.emplace_back(kSequenceBytes / sizeof(std::uint64_t), 0);
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(m_sequences.back().data());
        sequence->atom.type = sequenceType;
        m_isInput.push_back(lilv_port_is_a(plugin, port, input));
        GiveRoom(sequence, m_isInput.back());
        lilv_instance_connect_port(m_instance, p, sequence);
      }
      else
        lilv_instance_connect_port(m_instance, p, nullptr);
    }
    for (LilvNode* n : {control, audio, input, atom})
      lilv_node_free(n);
    lilv_instance_activate(m_instance);
  }
  CLv2PluginRun(const CLv2PluginRun&) = delete;
  CLv2PluginRun& operator=(const CLv2PluginRun&) = delete;
  ~CLv2PluginRun()
  {
    if (m_instance == nullptr)
      return;
    lilv_instance_deactivate(m_instance);
    lilv_instance_free(m_instance);
  }

  bool IsReady() const { return m_instance != nullptr; }
  LilvInstance* GetInstance() const { return m_instance; }
  const std::vector<std::vector<float>>& GetOutputs() const { return m_outs; }

  // Readies the next block from each input. Output sequences are given back their room, as a
  // host does before each run (the plug-in writes back what it used): without it a scope that
  // talks to its UI refuses to run at all.
  void Connect(const float* left, const float* right)
  {
    for (std::size_t c = 0; c < m_audioIns.size(); ++c)
      lilv_instance_connect_port(m_instance, m_audioIns[c], const_cast<float*>(c == 0 ? left : right));
    for (std::size_t i = 0; i < m_sequences.size(); ++i)
      GiveRoom(reinterpret_cast<LV2_Atom_Sequence*>(m_sequences[i].data()), m_isInput[i]);
  }
  void Run() { lilv_instance_run(m_instance, static_cast<std::uint32_t>(m_block)); }

private:
  // An input sequence holds no event; an output one offers the whole buffer.
  static void GiveRoom(LV2_Atom_Sequence* sequence, bool isInput)
  {
    sequence->atom.size = isInput ? sizeof(LV2_Atom_Sequence_Body) : kSequenceBytes - sizeof(LV2_Atom);
  }

  int m_block;
  LilvInstance* m_instance = nullptr;
  std::vector<float> m_values;
  std::vector<std::uint32_t> m_audioIns;
  std::vector<std::vector<float>> m_outs;
  std::vector<std::vector<std::uint64_t>> m_sequences;
  std::vector<bool> m_isInput; // of each sequence
};

} // namespace WavelornBench
