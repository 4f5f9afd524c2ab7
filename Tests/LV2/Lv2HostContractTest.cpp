// What an LV2 host may do that the plug-in can get wrong: buffers shared crosswise between the
// channels, a port moved just before a state restore, MIDI in a run longer than the host's largest
// block, controllers after a block that filled the instance's MIDI queue, and ports or a state set
// before the first run.

#include "Lv2Host.h"

#include "HostInstance.h"
#include "Lv2Instance.h"

#include "Host/StateChunk.h"

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using WavelornHost::CHostInstance;
using ZentuTest::CLv2Features;
using ZentuTest::CLv2World;
using ZentuTest::Lv2InstancePtr;

constexpr const char* kStereo = "urn:ostrel:wavelorn#stereo";
constexpr int kLargestBlock = 4096;

// Controller 7 of channel 1 moves Delay over its whole range (0 to 300 ms).
std::string MappedState()
{
  return ZentuTest::StateChunk(
      "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
      "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
      "<setting4><channel>1</channel><version>1</version><number>7</number><enabled>1</enabled>"
      "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>");
}

// A stereo instance with its control ports at their defaults, its MIDI port on a sequence of the
// test's, and a state chunk going in and out through the state interface.
// The first frame where two runs of samples differ; their shorter length when none does.
std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

class CInstance
{
public:
  CInstance(const CLv2World& world, CLv2Features& features) : m_features(features), m_plugin(world.Plugin(kStereo))
  {
    if (m_plugin == nullptr)
      return;
    m_instance.reset(lilv_plugin_instantiate(m_plugin, 44100, features.Get()));
    if (m_instance == nullptr)
      return;
    const std::uint32_t ports = lilv_plugin_get_num_ports(m_plugin);
    m_values.assign(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(m_plugin, nullptr, nullptr, m_values.data());
    for (std::uint32_t p = 0; p < ports; ++p)
    {
      const LilvPort* port = lilv_plugin_get_port_by_index(m_plugin, p);
      m_symbols[lilv_node_as_string(lilv_port_get_symbol(m_plugin, port))] = p;
    }
    for (std::uint32_t p = 0; p < static_cast<std::uint32_t>(Handle().GetLayout().controls); ++p)
      lilv_instance_connect_port(m_instance.get(), p, &m_values[p]);
    m_sequence.assign(2, 0);
    Forge({});
    lilv_instance_connect_port(m_instance.get(), static_cast<std::uint32_t>(Handle().GetLayout().Midi()),
                               m_sequence.data());
    m_state = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(m_instance.get(), LV2_STATE__interface));
    lilv_instance_activate(m_instance.get());
  }
  ~CInstance()
  {
    if (m_instance != nullptr)
      lilv_instance_deactivate(m_instance.get());
  }

  bool IsMade() const { return m_instance != nullptr && m_state != nullptr; }
  WavelornLV2::CLv2Instance& Handle() const
  {
    return *static_cast<WavelornLV2::CLv2Instance*>(lilv_instance_get_handle(m_instance.get()));
  }
  CHostInstance& Host() const { return Handle().GetHost(); }
  void Set(const char* symbol, float value) { m_values[m_symbols.at(symbol)] = value; }

  // One run over the channels' buffers, the outputs at out (the inputs' own memory, or another's).
  void Run(const std::vector<float*>& in, const std::vector<float*>& out, std::uint32_t frames)
  {
    const WavelornLV2::SPortLayout& layout = Handle().GetLayout();
    for (int c = 0; c < layout.inputs; ++c)
    {
      lilv_instance_connect_port(m_instance.get(), static_cast<std::uint32_t>(layout.AudioIn(c)), in[c]);
      lilv_instance_connect_port(m_instance.get(), static_cast<std::uint32_t>(layout.AudioOut(c)), out[c]);
    }
    lilv_instance_run(m_instance.get(), frames);
  }
  // A run of silence apart from its output.
  void RunSilence(std::uint32_t frames)
  {
    std::vector<std::vector<float>> in(2, std::vector<float>(frames, 0.0f));
    std::vector<std::vector<float>> out = in;
    Run({in[0].data(), in[1].data()}, {out[0].data(), out[1].data()}, frames);
  }

  // The MIDI port's events for the next runs: controller 7 of channel 1 at each frame, the
  // value beside it.
  void Forge(const std::vector<std::pair<std::int64_t, std::uint8_t>>& controllers)
  {
    m_sequence.assign(controllers.size() * 3 + 8, 0);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, m_features.GetMap());
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(m_sequence.data()), m_sequence.size() * 8);
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&forge, &frame, 0);
    const LV2_URID midi = m_features.Map(LV2_MIDI__MidiEvent);
    for (const auto& [at, value] : controllers)
    {
      const std::uint8_t message[3] = {0xB0, 7, value};
      lv2_atom_forge_frame_time(&forge, at);
      lv2_atom_forge_atom(&forge, 3, midi);
      lv2_atom_forge_write(&forge, message, 3);
    }
    lv2_atom_forge_pop(&forge, &frame);
    if (m_instance != nullptr)
      lilv_instance_connect_port(m_instance.get(), static_cast<std::uint32_t>(Handle().GetLayout().Midi()),
                                 m_sequence.data());
  }

  // The plug-in's state chunk; the ports it saves beside it are kept for RestoreWithPorts.
  std::string Save()
  {
    m_saved.clear();
    const LV2_State_Store_Function store = [](LV2_State_Handle handle, std::uint32_t key, const void* value,
                                              std::size_t size, std::uint32_t, std::uint32_t) {
      auto* self = static_cast<CInstance*>(handle);
      (key == self->m_features.Map(kPortsKey) ? self->m_savedPorts : self->m_saved)
          .assign(static_cast<const char*>(value), size);
      return LV2_STATE_SUCCESS;
    };
    EXPECT_EQ(m_state->save(lilv_instance_get_handle(m_instance.get()), store, this, 0, m_features.Get()),
              LV2_STATE_SUCCESS);
    return m_saved;
  }
  // The chunk restored, given for whatever the plug-in asks.
  LV2_State_Status Restore(const std::string& chunk)
  {
    m_restoredPorts.reset();
    return Restore(chunk, nullptr);
  }
  // The chunk restored with the ports saved beside it last, as a host restores both; meanwhile
  // calls each time the plug-in asks the host for a property.
  LV2_State_Status RestoreWithPorts(const std::string& chunk, const std::function<void()>& meanwhile)
  {
    m_restoredPorts = std::make_unique<std::string>(m_savedPorts);
    return Restore(chunk, &meanwhile);
  }
  // The ports saved beside the chunk by the last Save, for a host's restore (RestoreWithPorts).
  std::string& SavedPorts() { return m_savedPorts; }

private:
  static constexpr const char* kPortsKey = "urn:ostrel:wavelorn#ports";

  LV2_State_Status Restore(const std::string& chunk, const std::function<void()>* meanwhile)
  {
    m_restored = chunk;
    m_meanwhile = meanwhile;
    const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                                                    std::uint32_t* type, std::uint32_t* flags) -> const void* {
      auto* self = static_cast<CInstance*>(handle);
      if (self->m_meanwhile != nullptr && *self->m_meanwhile)
        (*self->m_meanwhile)();
      const bool ports = self->m_restoredPorts != nullptr && key == self->m_features.Map(kPortsKey);
      const std::string& value = ports ? *self->m_restoredPorts : self->m_restored;
      *size = ports ? value.size() + 1 : value.size();
      *type = self->m_features.Map(ports ? LV2_ATOM__String : LV2_ATOM__Chunk);
      *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
      return value.c_str();
    };
    const LV2_State_Status status =
        m_state->restore(lilv_instance_get_handle(m_instance.get()), retrieve, this, 0, m_features.Get());
    m_meanwhile = nullptr;
    return status;
  }

  CLv2Features& m_features;
  const LilvPlugin* m_plugin;
  Lv2InstancePtr m_instance;
  const LV2_State_Interface* m_state = nullptr;
  std::vector<float> m_values;
  std::map<std::string, std::uint32_t> m_symbols;
  std::vector<std::uint64_t> m_sequence;
  std::string m_saved;
  std::string m_savedPorts;
  std::string m_restored;
  std::unique_ptr<std::string> m_restoredPorts;
  const std::function<void()>* m_meanwhile = nullptr;
};

class Lv2HostContractTest : public ::testing::Test
{
protected:
  std::int32_t Parsed(CHostInstance& host, const char* name, const char* text)
  {
    std::int32_t value = 0;
    EXPECT_TRUE(host.ParseValue(host.FindControl(name), text, value)) << name << " " << text;
    return value;
  }

  CLv2World m_world;
  CLv2Features m_features{kLargestBlock};
};

// The host gives the left input the right output's memory and the right input the left output's:
// each output is its own input, as in any other layout, in runs up to and past the largest block.
TEST_F(Lv2HostContractTest, CrossedInPlaceBuffersGiveEachOutputItsOwnInput)
{
  for (const std::uint32_t frames : {1u, 512u, static_cast<std::uint32_t>(kLargestBlock), 6000u, 9000u})
  {
    SCOPED_TRACE(frames);
    CInstance plugin(m_world, m_features);
    ASSERT_TRUE(plugin.IsMade()) << m_features.Log();
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    for (std::uint32_t n = 0; n < frames; ++n)
    {
      left[n] = static_cast<float>(0.5 * std::sin(0.01 * n));
      right[n] = static_cast<float>(-0.25 + 0.0001 * n);
    }
    std::vector<float> a = left;  // the left input, written as the right output
    std::vector<float> b = right; // the right input, written as the left output
    plugin.Run({a.data(), b.data()}, {b.data(), a.data()}, frames);
    EXPECT_TRUE(b == left) << "the left output differs from its input from frame " << FirstDifference(b, left);
    EXPECT_TRUE(a == right) << "the right output differs from its input from frame " << FirstDifference(a, right);
  }
  EXPECT_EQ(m_features.Log(), "");
}

// A host that moves a port and then restores a state before the next run: the restored value
// stands at that run, until the host moves the port again.
TEST_F(Lv2HostContractTest, APortMovedBeforeARestoreLeavesTheRestoredValue)
{
  CInstance source(m_world, m_features);
  CInstance target(m_world, m_features);
  ASSERT_TRUE(source.IsMade() && target.IsMade()) << m_features.Log();
  source.Set("delay", 77.5f);
  source.RunSilence(256);
  const std::string saved = source.Save();
  ASSERT_FALSE(saved.empty());

  CHostInstance& host = target.Host();
  const std::int32_t delay = host.FindControl("Delay");
  target.RunSilence(256);
  target.Set("delay", 50.0f);
  ASSERT_EQ(target.Restore(saved), LV2_STATE_SUCCESS) << m_features.Log();
  target.RunSilence(256);
  EXPECT_EQ(host.GetControlValue(delay), Parsed(host, "Delay", "77.5"));
  target.Set("delay", 20.0f);
  target.RunSilence(256);
  EXPECT_EQ(host.GetControlValue(delay), Parsed(host, "Delay", "20"));
}

// A host that restores a state while its audio thread runs blocks (Ardour loads its presets so):
// blocks between the plug-in's calls for the state's properties leave the restore whole (taken
// without a word, never judged refused), and the first block after it compares the ports, so that
// Delay held by the host's automation at 150.64 wins over the state's 151.18.
TEST_F(Lv2HostContractTest, BlocksDuringARestoreLeaveItWholeAndTheBlockAfterComparesThePorts)
{
  CInstance plugin(m_world, m_features);
  ASSERT_TRUE(plugin.IsMade()) << m_features.Log();
  plugin.Set("delay", 151.18f);
  plugin.RunSilence(256);
  const std::string saved = plugin.Save();
  plugin.Set("delay", 150.64f);
  plugin.RunSilence(256);
  CHostInstance& host = plugin.Host();
  const std::int32_t delay = host.FindControl("Delay");
  for (int load = 1; load <= 3; ++load)
  {
    SCOPED_TRACE("load " + std::to_string(load));
    const std::size_t logBefore = m_features.Log().size();
    ASSERT_EQ(plugin.RestoreWithPorts(saved, [&plugin] { plugin.RunSilence(64); }), LV2_STATE_SUCCESS)
        << m_features.Log();
    plugin.RunSilence(256);
    EXPECT_EQ(host.GetControlValue(delay), plugin.Handle().ControlValue(delay, 150.64f));
    EXPECT_EQ(m_features.Log().substr(logBefore), "");
  }
}

// Restores the host makes before its next block, and what the block then runs with. The state
// holds Delay at 77.5, which the plug-in set itself while the host's port stayed at 50, the port
// saved beside it; the host's port holds 50 again. A state the plug-in takes, whole or in part,
// stands against a port the host set back as saved: the restore is no failure. A state refused,
// or one whose ports beside it lack Delay's, leaves Delay to the host's port; the last of two
// restores with no block between them decides, whatever the first left to compare.
TEST_F(Lv2HostContractTest, TheLastRestoreBeforeABlockDecidesWhatTheBlockRunsWith)
{
  CInstance source(m_world, m_features);
  ASSERT_TRUE(source.IsMade()) << m_features.Log();
  CHostInstance& sourceHost = source.Host();
  const std::int32_t delay = sourceHost.FindControl("Delay");
  source.Set("delay", 50.0f);
  source.RunSilence(256);
  sourceHost.GetProcess().SetControlValue(delay, Parsed(sourceHost, "Delay", "77.5"));
  const std::string whole = source.Save();
  const std::string portsBeside = source.SavedPorts();
  ASSERT_NE(whole.find("<param3>77.5</param3>"), std::string::npos) << whole.substr(56);
  ASSERT_NE(portsBeside.find("delay 50\n"), std::string::npos) << portsBeside;
  // View Mode unreadable: the rest is taken.
  std::string inPart = whole;
  const std::size_t viewMode = inPart.find("<param1>");
  ASSERT_NE(viewMode, std::string::npos);
  inPart.replace(viewMode, inPart.find('<', viewMode + 8) - viewMode, "<param1>xx");
  const auto size = static_cast<std::int32_t>(inPart.size());
  std::memcpy(&inPart[0], &size, sizeof size);
  std::string refused = whole.substr(0, 56) + "<Other><version>99</version></Other>" + '\0';
  const auto refusedSize = static_cast<std::int32_t>(refused.size());
  std::memcpy(&refused[0], &refusedSize, sizeof refusedSize);
  std::string withoutDelay = portsBeside;
  withoutDelay.erase(withoutDelay.find("delay 50\n"), 9);

  // What the host's log hears of each.
  const std::string takenInPart = "did not take all of the state";
  const std::string refusal = "refused the state";
  struct SRestore
  {
    const std::string* chunk;
    const std::string* ports;
    bool taken;
    const std::string* said; // null: nothing
  };
  const struct
  {
    const char* label;
    std::vector<SRestore> restores;
    const char* heard;
  } cases[] = {
      {"a state taken whole", {{&whole, &portsBeside, true, nullptr}}, "77.5"},
      {"a state taken in part", {{&inPart, &portsBeside, true, &takenInPart}}, "77.5"},
      {"a state refused", {{&refused, &portsBeside, false, &refusal}}, "50.0"},
      {"a state whose ports beside lack Delay's", {{&whole, &withoutDelay, true, nullptr}}, "50.0"},
      {"a state, then one whose ports beside lack Delay's",
       {{&whole, &portsBeside, true, nullptr}, {&whole, &withoutDelay, true, nullptr}},
       "50.0"},
      {"a state, then a state refused",
       {{&whole, &portsBeside, true, nullptr}, {&refused, &portsBeside, false, &refusal}},
       "50.0"},
      {"a state refused, then a state",
       {{&refused, &portsBeside, false, &refusal}, {&inPart, &portsBeside, true, &takenInPart}},
       "77.5"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    CInstance target(m_world, m_features);
    ASSERT_TRUE(target.IsMade()) << m_features.Log();
    CHostInstance& host = target.Host();
    target.Set("delay", 50.0f);
    target.RunSilence(256);
    // Set by the plug-in itself, as a controller sets it: the host's port stays at 50.
    host.GetProcess().SetControlValue(delay, Parsed(host, "Delay", "120"));
    for (const SRestore& restore : c.restores)
    {
      const std::size_t logBefore = m_features.Log().size();
      target.SavedPorts() = *restore.ports;
      EXPECT_EQ(target.RestoreWithPorts(*restore.chunk, nullptr) == LV2_STATE_SUCCESS, restore.taken);
      const std::string said = m_features.Log().substr(logBefore);
      if (restore.said != nullptr)
        EXPECT_NE(said.find(*restore.said), std::string::npos) << said;
      else
        EXPECT_EQ(said, "");
    }
    target.RunSilence(256);
    EXPECT_EQ(host.GetValueText(delay, host.GetControlValue(delay)), c.heard);
  }
}

// A run in place longer than the host's largest block goes in pieces: a controller on a piece's
// first frame, its last, or the frame past the run is queued once, in the piece it falls in.
TEST_F(Lv2HostContractTest, ControllersOnAPiecesBoundaryAreQueuedOnceInTheirPiece)
{
  struct SCase
  {
    std::int64_t frame;
    std::int64_t piece; // the frame the piece the controller falls in starts at; -1 for none
  };
  const std::uint32_t frames = 2 * kLargestBlock + 100;
  const SCase cases[] = {
      {0, 0}, {kLargestBlock - 1, 0}, {kLargestBlock, kLargestBlock}, {kLargestBlock + 1, kLargestBlock},
      {2 * kLargestBlock, 2 * kLargestBlock}, {frames - 1, 2 * kLargestBlock}, {frames, -1},
  };
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.frame);
    CInstance plugin(m_world, m_features);
    ASSERT_TRUE(plugin.IsMade()) << m_features.Log();
    ASSERT_EQ(plugin.Restore(MappedState()), LV2_STATE_SUCCESS) << m_features.Log();
    CHostInstance& host = plugin.Host();
    std::vector<std::int64_t> heardAt;
    plugin.Handle().SetEditorListener(
        [&heardAt, &host](std::int32_t, std::int32_t) { heardAt.push_back(host.GetRenderedFrames()); });
    plugin.Forge({{test.frame, 127}});
    std::vector<float> left(frames, 0.25f);
    std::vector<float> right(frames, -0.25f);
    plugin.Run({left.data(), right.data()}, {left.data(), right.data()}, frames);
    plugin.Handle().SetEditorListener(nullptr);
    EXPECT_EQ(host.GetQueuedMIDI(), test.piece >= 0 ? 1 : 0);
    EXPECT_EQ(heardAt, test.piece >= 0 ? std::vector<std::int64_t>{test.piece} : std::vector<std::int64_t>{});
    EXPECT_EQ(host.GetControlValue(host.FindControl("Delay")),
              Parsed(host, "Delay", test.piece >= 0 ? "300" : "0"));
  }
}

// A block whose controllers overflowed the instance's queue: the next block takes what waited and
// then its own controllers, in order, so that its last one is the value that stands.
TEST_F(Lv2HostContractTest, AfterAnOverflowTheNextBlocksControllersAreQueuedInIt)
{
  CInstance plugin(m_world, m_features);
  ASSERT_TRUE(plugin.IsMade()) << m_features.Log();
  ASSERT_EQ(plugin.Restore(MappedState()), LV2_STATE_SUCCESS) << m_features.Log();
  CHostInstance& host = plugin.Host();
  constexpr int kFlood = 1500;
  std::vector<std::pair<std::int64_t, std::uint8_t>> flood;
  for (int m = 0; m < kFlood; ++m)
    flood.emplace_back(m % 512, static_cast<std::uint8_t>(m % 100));
  plugin.Forge(flood);
  plugin.RunSilence(512);
  const std::int64_t first = host.GetQueuedMIDI();
  ASSERT_LT(first, kFlood) << "the queue took the whole flood: it shows no overflow";
  plugin.Forge({{0, 10}, {100, 127}, {200, 64}});
  plugin.RunSilence(512);
  EXPECT_EQ(host.GetQueuedMIDI(), kFlood + 3);
  // The value controller value 64 gives, as an instance that had only it shows.
  CInstance reference(m_world, m_features);
  ASSERT_TRUE(reference.IsMade());
  ASSERT_EQ(reference.Restore(MappedState()), LV2_STATE_SUCCESS);
  reference.Forge({{0, 64}});
  reference.RunSilence(512);
  const std::int32_t delay = host.FindControl("Delay");
  EXPECT_EQ(host.GetControlValue(delay), reference.Host().GetControlValue(delay));
  EXPECT_NE(host.GetControlValue(delay), Parsed(host, "Delay", "0"));
  plugin.Forge({});
  plugin.RunSilence(512);
  EXPECT_EQ(host.GetQueuedMIDI(), kFlood + 3);
}

// The instance's curves whose names start with kind, by name, as an editor opened now draws them:
// each sampled at 4096 points across its range.
std::map<std::string, std::vector<float>> DisplayCurves(CHostInstance& host, const std::string& kind)
{
  constexpr std::int32_t kPoints = 4096;
  const CEffectProcess& process = host.GetProcess();
  std::map<std::string, std::vector<float>> curves;
  std::vector<float> x(kPoints);
  std::vector<float> y(kPoints);
  for (std::int32_t c = 0; c < process.GetDisplayCurveCount(); ++c)
  {
    char name[256] = {};
    process.GetDisplayCurveName(c, name, sizeof name);
    if (std::string(name).rfind(kind, 0) == 0 && process.SampleDisplayCurve(c, kPoints, x.data(), y.data()))
      curves[name] = y;
  }
  return curves;
}

// The largest magnitude of each of the instance's waveform curves, by name.
std::map<std::string, float> WaveformPeaks(CHostInstance& host)
{
  std::map<std::string, float> peaks;
  for (const auto& [name, y] : DisplayCurves(host, "Waveform"))
  {
    float& peak = peaks[name];
    for (const float value : y)
      peak = std::max(peak, std::fabs(value));
  }
  return peaks;
}

// The ports a host sets before the first run, the state it restores then, or a controller at the
// first run's frame 0, hold for that run: a display period of a tone alike in both channels (its
// side silence) shows silence with the bypass on, and a silent side in Mid-Side, not the run as the
// defaults would show it, nor a fade from them.
TEST_F(Lv2HostContractTest, TheFirstRunTakesThePortsAndTheStateAsTheyStand)
{
  constexpr std::uint32_t kFrames = 1024; // a display period of 882 frames at 44100 Hz
  std::vector<float> tone(kFrames);
  for (std::uint32_t n = 0; n < kFrames; ++n)
    tone[n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * n / 44100.0));
  const auto runTone = [&tone](CInstance& plugin) {
    std::vector<float> left = tone;
    std::vector<float> right = tone;
    plugin.Run({left.data(), right.data()}, {left.data(), right.data()}, kFrames);
  };
  const struct
  {
    const char* port;
    int setting; // of the MIDI input settings: the port's index
    float first; // the largest of either curve (the tone peaks at 0.5)
    float second;
  } cases[] = {{"bypass", 0, 0.0f, 0.0f}, {"stereo_mode", 1, 0.5f, 0.0f}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.port);
    CInstance source(m_world, m_features);
    ASSERT_TRUE(source.IsMade()) << m_features.Log();
    source.Set(c.port, 1.0f);
    runTone(source);
    const std::string saved = source.Save();
    CInstance restored(m_world, m_features);
    ASSERT_TRUE(restored.IsMade()) << m_features.Log();
    ASSERT_EQ(restored.Restore(saved), LV2_STATE_SUCCESS) << m_features.Log();
    runTone(restored);
    // Controller 7 of channel 1 moves the port's control over its range.
    const std::string setting = "setting" + std::to_string(c.setting);
    CInstance controlled(m_world, m_features);
    ASSERT_TRUE(controlled.IsMade()) << m_features.Log();
    ASSERT_EQ(controlled.Restore(ZentuTest::MidiMappedStateChunk(
                  "<" + setting +
                  "><channel>1</channel><version>1</version><number>7</number><enabled>1</enabled>"
                  "<curve>Linear</curve><min>0</min><max>1</max></" +
                  setting + ">")),
              LV2_STATE_SUCCESS)
        << m_features.Log();
    controlled.Forge({{0, 127}});
    runTone(controlled);
    for (CInstance* plugin : {&source, &restored, &controlled})
    {
      SCOPED_TRACE(plugin == &source     ? "ports set"
                   : plugin == &restored ? "state restored"
                                         : "a controller at frame 0");
      const std::map<std::string, float> peaks = WaveformPeaks(plugin->Host());
      ASSERT_EQ(peaks.size(), 2u);
      // Silence is exact.
      EXPECT_NEAR(peaks.at("Waveform (1)"), c.first, c.first == 0.0f ? 0.0f : 0.01f);
      EXPECT_EQ(peaks.at("Waveform (2)"), c.second);
    }
  }
  EXPECT_EQ(m_features.Log(), "");
}

// The plug-in's Bypass on while a tone plays gives the display silence: the histograms an editor
// opened later draws hold the bar at 0 alone, as with Bypass on and nothing else moved, also when
// Sync was turned off and on again meanwhile (emptying the histograms), before the silence had
// filled them or after.
TEST_F(Lv2HostContractTest, UnderBypassTheHistogramsShowSilenceWhateverSyncDid)
{
  constexpr std::uint32_t kBlock = 441;
  constexpr int kBlocksInAPeriod = 60; // 0.6 s at 44100 Hz
  std::vector<float> tone(kBlock);
  for (std::uint32_t n = 0; n < kBlock; ++n)
    tone[n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * n / 44100.0));
  std::vector<float> out(kBlock);
  const auto play = [&tone, &out](CInstance& plugin, int periods) {
    for (int b = 0; b < periods * kBlocksInAPeriod; ++b)
      plugin.Run({tone.data(), tone.data()}, {out.data(), out.data()}, kBlock);
  };
  // Periods of 0.6 s after Bypass before Sync is turned off, then before it is on again; none: Sync
  // stays on.
  const auto bypassed = [&](int beforeOff, int beforeOn) {
    auto plugin = std::make_unique<CInstance>(m_world, m_features);
    if (!plugin->IsMade())
      return plugin;
    plugin->Set("sync", 1.0f);
    play(*plugin, 2);
    plugin->Set("bypass", 1.0f);
    if (beforeOff > 0)
    {
      play(*plugin, beforeOff);
      plugin->Set("sync", 0.0f);
      play(*plugin, beforeOn);
      plugin->Set("sync", 1.0f);
    }
    play(*plugin, 3);
    return plugin;
  };
  const std::unique_ptr<CInstance> reference = bypassed(0, 0);
  ASSERT_TRUE(reference->IsMade()) << m_features.Log();
  const std::map<std::string, std::vector<float>> silent = DisplayCurves(reference->Host(), "Histogram");
  ASSERT_EQ(silent.size(), 2u);
  for (const auto& [name, y] : silent)
  {
    EXPECT_EQ(*std::max_element(y.begin(), y.end()), 1.0f) << name;
    EXPECT_EQ(y.front(), 0.0f) << name;
    EXPECT_EQ(y.back(), 0.0f) << name;
  }
  const std::pair<int, int> toggles[] = {{1, 1}, {1, 2}, {4, 1}};
  for (const auto& [beforeOff, beforeOn] : toggles)
  {
    SCOPED_TRACE("Sync off after " + std::to_string(beforeOff) + " and on after " + std::to_string(beforeOn) +
                 " periods");
    const std::unique_ptr<CInstance> plugin = bypassed(beforeOff, beforeOn);
    ASSERT_TRUE(plugin->IsMade()) << m_features.Log();
    for (const auto& [name, y] : DisplayCurves(plugin->Host(), "Histogram"))
    {
      const std::vector<float>& expected = silent.at(name);
      ASSERT_EQ(y.size(), expected.size());
      for (std::size_t k = 0; k < y.size(); ++k)
        ASSERT_NEAR(y[k], expected[k], 1e-6f) << name << ", point " << k;
    }
  }
  EXPECT_EQ(m_features.Log(), "");
}

} // namespace
