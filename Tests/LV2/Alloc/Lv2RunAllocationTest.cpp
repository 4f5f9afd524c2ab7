// Once a block of the host's largest size has run, run() touches no heap whatever the host gives
// it: blocks of every size, buffers shared or apart, every control port moving, controller
// messages on the MIDI port, silence. (Not from activate() on: the module's bypass buffers grow to
// the longest block they meet, so the plug-in does not claim to be hard real-time capable.) This
// program replaces the global operator new (zentu_alloc_counter) and counts.

#include "LV2/Lv2Host.h"
#include "Lv2Instance.h"

#include "Support/AllocationCounter/AllocationCounter.h"

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ZentuTest::CAllocationScope;

constexpr int kMaxBlock = 2048;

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

TEST(Lv2RunAllocationTest, RunAllocatesNothingOnceTheLargestBlockRan)
{
  ZentuTest::CLv2World world;
  for (const char* uri : {"urn:ostrel:wavelorn#stereo", "urn:ostrel:wavelorn#mono"})
  {
    SCOPED_TRACE(uri);
    const LilvPlugin* plugin = world.Plugin(uri);
    ASSERT_NE(plugin, nullptr);
    ZentuTest::CLv2Features features(kMaxBlock);
    ZentuTest::Lv2InstancePtr instance(lilv_plugin_instantiate(plugin, 48000.0, features.Get()));
    ASSERT_NE(instance, nullptr) << features.Log();
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    const std::uint32_t controls = 7;
    const std::uint32_t channels = (ports - controls - 1) / 2;
    std::vector<float> values(controls, 0.0f);
    for (std::uint32_t p = 0; p < controls; ++p)
      lilv_instance_connect_port(instance.get(), p, &values[p]);
    std::vector<std::vector<float>> in(channels, std::vector<float>(kMaxBlock));
    std::vector<std::vector<float>> out(channels, std::vector<float>(kMaxBlock));

    alignas(8) std::uint8_t midi[512];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, features.GetMap());
    const LV2_URID midiEvent = features.Map(LV2_MIDI__MidiEvent);
    // The sequence is written before the count starts: the host's buffer, not the plug-in's work.
    const auto writeMidi = [&](std::uint8_t value) {
      lv2_atom_forge_set_buffer(&forge, midi, sizeof midi);
      LV2_Atom_Forge_Frame frame;
      lv2_atom_forge_sequence_head(&forge, &frame, 0);
      for (std::int64_t at : {0, 5})
      {
        const std::uint8_t message[3] = {0xB0, 7, value};
        lv2_atom_forge_frame_time(&forge, at);
        lv2_atom_forge_atom(&forge, 3, midiEvent);
        lv2_atom_forge_write(&forge, message, 3);
      }
      lv2_atom_forge_pop(&forge, &frame);
    };
    // The controllers move Delay from the audio thread, as a mapping of the editor's MIDI page does.
    SMappedState mapped;
    mapped.chunkType = features.Map(LV2_ATOM__Chunk);
    const auto* state =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance.get(), LV2_STATE__interface));
    ASSERT_EQ(state->restore(lilv_instance_get_handle(instance.get()), &SMappedState::Retrieve, &mapped, 0,
                             features.Get()),
              LV2_STATE_SUCCESS)
        << features.Log();
    writeMidi(0);
    lilv_instance_connect_port(instance.get(), controls, midi);
    lilv_instance_activate(instance.get());

    const auto block = [&](std::uint32_t count, bool inPlace, long position, bool silent) {
      for (std::uint32_t c = 0; c < channels; ++c)
      {
        for (std::uint32_t k = 0; k < count; ++k)
          in[c][k] = silent ? 0.0f : std::sin(static_cast<float>(position + k) * (0.01f + 0.003f * c)) * 0.5f;
        lilv_instance_connect_port(instance.get(), controls + 1 + c, in[c].data());
        lilv_instance_connect_port(instance.get(), controls + 1 + channels + c,
                                   inPlace ? in[c].data() : out[c].data());
      }
      lilv_instance_run(instance.get(), count);
    };
    // Warm-up: a ramp of every control and a block of the largest size, so that the parameter sets
    // and the bypass buffers reach their working size.
    values = {0.0f, 1.0f, 2.0f, 1.0f, 150.0f, 0.5f, 1.0f};
    block(512, false, 0, false);
    block(512, false, 512, false);
    block(2048, false, 1024, false);

    std::size_t allocations = 0;
    long position = 1024;
    const std::uint32_t sizes[] = {0, 1, 7, 64, 511, 2048, 333};
    for (int b = 0; b < 600; ++b)
    {
      const std::uint32_t count = sizes[b % 7];
      values[static_cast<std::size_t>(b % 7)] =
          b % 7 == 4 ? static_cast<float>(b % 300) : (b % 7 == 5 ? std::sin(b * 0.1f) : static_cast<float>(b / 7 % 2));
      writeMidi(static_cast<std::uint8_t>(b % 128));
      const CAllocationScope scope;
      block(count, b % 3 == 0, position, b % 11 == 0);
      allocations += scope.GetCount();
      position += count;
    }
    EXPECT_EQ(allocations, 0u);
    // The controllers did move Delay on the way.
    auto* handle = static_cast<WavelornLV2::CLv2Instance*>(lilv_instance_get_handle(instance.get()));
    EXPECT_GT(handle->GetHost().GetSetByPlugin(), 100);
    lilv_instance_deactivate(instance.get());
  }
}

} // namespace
