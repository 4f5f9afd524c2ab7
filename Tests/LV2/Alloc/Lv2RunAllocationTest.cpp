// From instantiate on, run() touches no heap whatever the host gives it, its very first call
// included: blocks of every size up to the largest the host announced (and longer ones, in
// pieces), buffers shared or apart, every control port moving, controllers on the MIDI port,
// silence, with and without the inline display's queue_draw. So the plug-in declares itself hard
// real-time capable. This program replaces the global operator new (zentu_alloc_counter) and
// counts.

#include "LV2/Lv2Host.h"
#include "InlineDisplay.h"
#include "Lv2Instance.h"

#include "Support/AllocationCounter/AllocationCounter.h"

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZentuTest::CAllocationScope;

// A saved state that maps controller 7 on channel 1 to "Delay", as the chunk the host stores.
std::string MappedState()
{
  const std::string text = "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
                           "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
                           "<setting4><channel>1</channel><version>1</version><number>7</number><enabled>1</enabled>"
                           "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>";
  std::string chunk(56, '\0');
  const auto size = static_cast<std::int32_t>(text.size() + 57);
  const std::uint32_t type = 0x7679726E;
  std::memcpy(&chunk[0], &size, 4);
  std::memcpy(&chunk[20], &type, 4);
  return chunk + text + '\0';
}

struct SMappedState
{
  std::string chunk = MappedState();
  LV2_URID chunkType = 0;

  static const void* Retrieve(LV2_State_Handle handle, std::uint32_t, std::size_t* size, std::uint32_t* type,
                              std::uint32_t* flags)
  {
    const auto* state = static_cast<const SMappedState*>(handle);
    *size = state->chunk.size();
    *type = state->chunkType;
    *flags = LV2_STATE_IS_POD;
    return state->chunk.data();
  }
};

// The block lengths a host tells through its options, and whether it gives the inline display's
// queue_draw (a mixer strip's host does, and draws: the curves are then published for it at every
// period).
struct SBlockOptions
{
  const char* key; // null: the host tells none
  std::int32_t frames;
  bool queueDraw = false;
};

// The host's features with these options in place of the ones CLv2Features gives.
class CHostFeatures
{
public:
  CHostFeatures(ZentuTest::CLv2Features& features, const SBlockOptions& options) : m_frames(options.frames)
  {
    const LV2_Feature* const* all = features.Get();
    m_options[0] = {LV2_OPTIONS_INSTANCE, 0, options.key != nullptr ? features.Map(options.key) : 0,
                    sizeof(std::int32_t), features.Map(LV2_ATOM__Int), &m_frames};
    m_options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    m_optionsFeature = {LV2_OPTIONS__options, m_options};
    for (std::size_t n = 0; all[n] != nullptr; ++n)
      m_all.push_back(std::strcmp(all[n]->URI, LV2_OPTIONS__options) == 0 ? &m_optionsFeature : all[n]);
    m_queueDrawFeature = {WavelornLV2::kQueueDrawUri, &m_queueDraw};
    if (options.queueDraw)
      m_all.push_back(&m_queueDrawFeature);
    m_all.push_back(nullptr);
  }
  const LV2_Feature* const* Get() const { return m_all.data(); }
  int GetDraws() const { return m_draws; }

private:
  std::int32_t m_frames;
  LV2_Options_Option m_options[2]{};
  LV2_Feature m_optionsFeature{};
  int m_draws = 0;
  WavelornLV2::SInlineDisplayFeature m_queueDraw{&m_draws, [](void* handle) { ++*static_cast<int*>(handle); }};
  LV2_Feature m_queueDrawFeature{};
  std::vector<const LV2_Feature*> m_all;
};

// An instance with its ports connected to buffers of the longest block, its state mapping
// controller 7 to "Delay", activated.
class CCountedInstance
{
public:
  static constexpr std::uint32_t kControls = 7;

  CCountedInstance(const LilvPlugin* plugin, ZentuTest::CLv2Features& features, const LV2_Feature* const* hostFeatures,
                   std::uint32_t longest)
    : m_instance(lilv_plugin_instantiate(plugin, 48000.0, hostFeatures)),
      m_channels((lilv_plugin_get_num_ports(plugin) - kControls - 1) / 2),
      m_values(kControls, 0.0f),
      m_in(m_channels, std::vector<float>(longest)),
      m_out(m_channels, std::vector<float>(longest))
  {
    if (m_instance == nullptr)
      return;
    for (std::uint32_t p = 0; p < kControls; ++p)
      lilv_instance_connect_port(m_instance.get(), p, &m_values[p]);
    lv2_atom_forge_init(&m_forge, features.GetMap());
    m_midiEvent = features.Map(LV2_MIDI__MidiEvent);
    SMappedState mapped;
    mapped.chunkType = features.Map(LV2_ATOM__Chunk);
    const auto* state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(m_instance.get(), LV2_STATE__interface));
    m_restored = state->restore(lilv_instance_get_handle(m_instance.get()), &SMappedState::Retrieve, &mapped, 0,
                                features.Get()) == LV2_STATE_SUCCESS;
    WriteMidi(0);
    lilv_instance_connect_port(m_instance.get(), kControls, m_midi);
    lilv_instance_activate(m_instance.get());
  }
  ~CCountedInstance()
  {
    if (m_instance != nullptr)
      lilv_instance_deactivate(m_instance.get());
  }
  CCountedInstance(const CCountedInstance&) = delete;
  CCountedInstance& operator=(const CCountedInstance&) = delete;

  bool IsReady() const { return m_instance != nullptr && m_restored; }
  WavelornLV2::CLv2Instance& GetHandle() const
  {
    return *static_cast<WavelornLV2::CLv2Instance*>(lilv_instance_get_handle(m_instance.get()));
  }

  // Block b of a run: each control port moved in turn across its range (the bypass among them),
  // controllers at two frames, the signal or silence; the allocations run() made.
  std::size_t Run(int b, std::uint32_t count, bool inPlace, bool silent)
  {
    m_values[static_cast<std::size_t>(b) % kControls] =
        b % kControls == 4 ? static_cast<float>(b * 37 % 300)
                           : (b % kControls == 5 ? std::sin(b * 0.1f) : static_cast<float>(b / kControls % 3));
    WriteMidi(static_cast<std::uint8_t>(b % 128));
    for (std::uint32_t c = 0; c < m_channels; ++c)
    {
      for (std::uint32_t k = 0; k < count; ++k)
        m_in[c][k] = silent ? 0.0f : std::sin(static_cast<float>(m_position + k) * (0.01f + 0.003f * c)) * 0.5f;
      lilv_instance_connect_port(m_instance.get(), kControls + 1 + c, m_in[c].data());
      lilv_instance_connect_port(m_instance.get(), kControls + 1 + m_channels + c,
                                 inPlace ? m_in[c].data() : m_out[c].data());
    }
    m_position += count;
    const CAllocationScope scope;
    lilv_instance_run(m_instance.get(), count);
    return scope.GetCount();
  }

  // A picture for the mixer strip, as a host on screen asks between blocks (not counted).
  void Render()
  {
    const auto* display = static_cast<const WavelornLV2::SInlineDisplayInterface*>(
        lilv_instance_get_extension_data(m_instance.get(), WavelornLV2::kInlineDisplayInterfaceUri));
    if (display != nullptr)
      display->render(lilv_instance_get_handle(m_instance.get()), 200, 60);
  }

private:
  // The sequence is written before the count starts: the host's buffer, not the plug-in's work.
  void WriteMidi(std::uint8_t value)
  {
    lv2_atom_forge_set_buffer(&m_forge, m_midi, sizeof m_midi);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&m_forge, &frame, 0);
    for (std::int64_t at : {0, 5})
    {
      const std::uint8_t message[3] = {0xB0, 7, value};
      lv2_atom_forge_frame_time(&m_forge, at);
      lv2_atom_forge_atom(&m_forge, 3, m_midiEvent);
      lv2_atom_forge_write(&m_forge, message, 3);
    }
    lv2_atom_forge_pop(&m_forge, &frame);
  }

  ZentuTest::Lv2InstancePtr m_instance;
  std::uint32_t m_channels;
  std::vector<float> m_values;
  std::vector<std::vector<float>> m_in;
  std::vector<std::vector<float>> m_out;
  alignas(8) std::uint8_t m_midi[512]{};
  LV2_Atom_Forge m_forge{};
  LV2_URID m_midiEvent = 0;
  bool m_restored = false;
  long m_position = 0;
};

TEST(Lv2RunAllocationTest, RunAllocatesNothingFromItsFirstCall)
{
  const struct
  {
    const char* name;
    SBlockOptions options;
    std::vector<std::uint32_t> blocks;
  } hosts[] = {
      {"largest block 4096", {LV2_BUF_SIZE__maxBlockLength, 4096}, {4096, 64, 1, 7, 4096, 333, 2048, 4095, 512, 0}},
      {"usual block 1024 only", {LV2_BUF_SIZE__nominalBlockLength, 1024}, {1024, 1, 3000, 1024, 77, 0}},
      {"no block length", {nullptr, 0}, {8192, 20000, 64, 7, 8191}},
      {"largest block 4096, queue_draw", {LV2_BUF_SIZE__maxBlockLength, 4096, true}, {4096, 64, 1, 7, 512, 4095, 0}},
      {"largest block 512, queue_draw", {LV2_BUF_SIZE__maxBlockLength, 512, true}, {512, 511, 1, 256}},
  };
  ZentuTest::CLv2World world;
  const std::unique_ptr<LilvNode, void (*)(LilvNode*)> hardRT(lilv_new_uri(world.Get(), LV2_CORE__hardRTCapable),
                                                                lilv_node_free);
  for (const auto& host : hosts)
  {
    for (const char* uri : {"urn:ostrel:wavelorn#stereo", "urn:ostrel:wavelorn#mono"})
    {
      SCOPED_TRACE(std::string(host.name) + ", " + uri);
      const LilvPlugin* plugin = world.Plugin(uri);
      ASSERT_NE(plugin, nullptr);
      LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
      EXPECT_TRUE(lilv_nodes_contains(optional, hardRT.get())) << "not declared hard real-time capable";
      lilv_nodes_free(optional);
      ZentuTest::CLv2Features features;
      const CHostFeatures hostFeatures(features, host.options);
      const std::uint32_t longest = *std::max_element(host.blocks.begin(), host.blocks.end());
      CCountedInstance instance(plugin, features, hostFeatures.Get(), longest);
      ASSERT_TRUE(instance.IsReady()) << features.Log();
      std::size_t allocations = 0;
      const std::size_t count = host.blocks.size();
      for (int b = 0; b < 420; ++b)
      {
        allocations += instance.Run(b, host.blocks[static_cast<std::size_t>(b) % count], b % 3 == 0, b % 11 == 3);
        // A strip on screen draws what it is asked for, and so keeps the curves published.
        if (host.options.queueDraw && b % 4 == 0)
          instance.Render();
      }
      EXPECT_EQ(allocations, 0u);
      // The controllers did move Delay on the way, and the curves were published for the display.
      EXPECT_GT(instance.GetHandle().GetHost().GetSetByPlugin(), 100);
      if (host.options.queueDraw)
      {
        EXPECT_GT(hostFeatures.GetDraws(), 5);
      }
    }
  }
}

// Resident memory of this process in bytes.
std::size_t Resident()
{
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A host that announces an absurd largest block gets an instance of the usual size, whose run()
// still takes long blocks, in place, without allocating.
TEST(Lv2RunAllocationTest, AHugeLargestBlockReadiesABoundedInstance)
{
  ZentuTest::CLv2World world;
  const LilvPlugin* plugin = world.Plugin("urn:ostrel:wavelorn#stereo");
  ASSERT_NE(plugin, nullptr);
  ZentuTest::CLv2Features features;
  // The module loaded by an instance of its own: what is measured is the second one.
  const CHostFeatures usual(features, {LV2_BUF_SIZE__maxBlockLength, 512});
  const ZentuTest::Lv2InstancePtr loaded(lilv_plugin_instantiate(plugin, 48000.0, usual.Get()));
  ASSERT_NE(loaded, nullptr) << features.Log();

  constexpr std::uint32_t kLong = 100000;
  const CHostFeatures huge(features, {LV2_BUF_SIZE__maxBlockLength, 1 << 30});
  const std::size_t before = Resident();
  CCountedInstance instance(plugin, features, huge.Get(), kLong);
  const std::size_t after = Resident();
  ASSERT_TRUE(instance.IsReady()) << features.Log();
  EXPECT_LT(after - std::min(before, after), std::size_t{64} << 20);
  std::size_t allocations = 0;
  for (int b = 0; b < 8; ++b)
    allocations += instance.Run(b, b % 2 == 0 ? kLong : 8193, true, false);
  EXPECT_EQ(allocations, 0u);
}

} // namespace
