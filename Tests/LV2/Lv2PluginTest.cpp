// The build's LV2 bundle loaded with lilv, as an LV2 host loads it: its ports are the module's
// controls, its audio is the host program's render bit for bit (blocks of every size, buffers
// shared or apart, rates from 8 kHz to 384 kHz, control changes and MIDI), many instances run on
// many threads, the state goes and comes back whole, and what cannot be restored or made is said
// on the host's log.

#include "Lv2Host.h"

#include "HostInstance.h"
#include "PluginModule.h"

#include "Lv2Instance.h"
#include "PluginUris.h"

#include "Host/ProgramRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using WavelornHost::CHostInstance;
using WavelornHost::CPluginModule;
using ZentuTest::CLv2Features;
using ZentuTest::CLv2World;
using ZentuTest::Lv2InstancePtr;

constexpr const char* kStereo = "urn:ostrel:wavelorn#stereo";
constexpr const char* kMono = "urn:ostrel:wavelorn#mono";

using Planar = std::vector<std::vector<float>>;

// A tone, a quieter one and noise in turns, with stretches of silence.
Planar Signal(int channels, std::size_t frames, int rate)
{
  Planar signal(static_cast<std::size_t>(channels), std::vector<float>(frames));
  std::uint32_t seed = 12345;
  for (std::size_t n = 0; n < frames; ++n)
  {
    seed = seed * 1664525u + 1013904223u;
    const double t = static_cast<double>(n) / rate;
    const bool silent = (n / 1500) % 4 == 3;
    for (int c = 0; c < channels; ++c)
    {
      const double tone = std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * t) * 0.6;
      const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.2;
      signal[static_cast<std::size_t>(c)][n] = silent ? 0.0f : static_cast<float>(tone + noise);
    }
  }
  return signal;
}

// A change before the block of that number: the port's value, and the text -p gives the host.
struct SChange
{
  std::size_t block;
  const char* symbol;
  float port;
  const char* name;
  const char* text;
};

// The host program's road: the module loaded from the build folder, an instance driven as
// HostSession drives it.
class CHostRender
{
public:
  explicit CHostRender(CPluginModule& module, int channels, int rate)
  {
    std::string error;
    m_ok = m_instance.Create(*module.GetType(module.FindType(channels, channels)), rate, error);
    EXPECT_TRUE(m_ok) << error;
  }

  Planar Render(const Planar& signal, const std::vector<int>& blocks, const std::vector<SChange>& changes)
  {
    const std::size_t frames = signal[0].size();
    Planar out(signal.size(), std::vector<float>(frames, 0.0f));
    std::size_t at = 0;
    for (std::size_t b = 0; at < frames; ++b)
    {
      for (const SChange& change : changes)
        if (change.block == b)
        {
          const std::int32_t control = m_instance.FindControl(change.name);
          std::int32_t value = 0;
          EXPECT_TRUE(m_instance.ParseValue(control, change.text, value)) << change.name;
          m_instance.SetControl(control, value);
        }
      const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blocks[b % blocks.size()]),
                                                                frames - at));
      // The host renders no empty block.
      if (count == 0)
        continue;
      std::vector<float*> in;
      std::vector<float*> outs;
      for (std::size_t c = 0; c < signal.size(); ++c)
      {
        in.push_back(const_cast<float*>(signal[c].data()) + at);
        outs.push_back(out[c].data() + at);
      }
      m_instance.Render(in.data(), outs.data(), count);
      at += static_cast<std::size_t>(count);
    }
    return out;
  }
  CHostInstance& Get() { return m_instance; }

private:
  CHostInstance m_instance;
  bool m_ok = false;
};

// One instance of a plug-in of the bundle, its control ports at their defaults.
class CLv2Render
{
public:
  CLv2Render(const CLv2World& world, const char* uri, CLv2Features& features, double rate)
    : m_plugin(world.Plugin(uri))
  {
    if (m_plugin == nullptr)
    {
      ADD_FAILURE() << uri << " is not in the bundle";
      return;
    }
    m_instance.reset(lilv_plugin_instantiate(m_plugin, rate, features.Get()));
    if (m_instance == nullptr)
    {
      ADD_FAILURE() << "no instance: " << features.Log();
      return;
    }
    const std::uint32_t ports = lilv_plugin_get_num_ports(m_plugin);
    m_values.assign(ports, 0.0f);
    std::vector<float> defaults(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(m_plugin, nullptr, nullptr, defaults.data());
    LilvNode* control = lilv_new_uri(world.Get(), LV2_CORE__ControlPort);
    LilvNode* audio = lilv_new_uri(world.Get(), LV2_CORE__AudioPort);
    LilvNode* input = lilv_new_uri(world.Get(), LV2_CORE__InputPort);
    for (std::uint32_t p = 0; p < ports; ++p)
    {
      const LilvPort* port = lilv_plugin_get_port_by_index(m_plugin, p);
      const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(m_plugin, port));
      if (lilv_port_is_a(m_plugin, port, control))
      {
        m_values[p] = defaults[p];
        m_symbols[symbol] = p;
        lilv_instance_connect_port(m_instance.get(), p, &m_values[p]);
      }
      else if (lilv_port_is_a(m_plugin, port, audio))
        (lilv_port_is_a(m_plugin, port, input) ? m_inputs : m_outputs).push_back(p);
      else
        m_midi = p;
    }
    lilv_node_free(input);
    lilv_node_free(audio);
    lilv_node_free(control);
    lilv_instance_activate(m_instance.get());
  }
  ~CLv2Render()
  {
    if (m_instance != nullptr)
      lilv_instance_deactivate(m_instance.get());
  }

  bool IsMade() const { return m_instance != nullptr; }
  LilvInstance* Get() const { return m_instance.get(); }
  const LilvPlugin* Plugin() const { return m_plugin; }
  WavelornLV2::CLv2Instance& Handle() const
  {
    return *static_cast<WavelornLV2::CLv2Instance*>(lilv_instance_get_handle(m_instance.get()));
  }
  void Set(const char* symbol, float value) { m_values[m_symbols.at(symbol)] = value; }
  // The control port of that symbol; null when there is none.
  const float* Port(const char* symbol) const
  {
    const auto found = m_symbols.find(symbol);
    return found != m_symbols.end() ? &m_values[found->second] : nullptr;
  }
  std::uint32_t MidiPort() const { return m_midi; }

  // The plug-in's state and the control ports, as a host saves both (a session, a preset of its own).
  LilvState* SaveWithPorts(CLv2Features& features) const
  {
    struct SPorts
    {
      const CLv2Render* plugin;
      LV2_URID floatType;
    } ports{this, features.Map(LV2_ATOM__Float)};
    const LilvGetPortValueFunc portValue = [](const char* symbol, void* data, std::uint32_t* size,
                                              std::uint32_t* type) -> const void* {
      const auto* of = static_cast<const SPorts*>(data);
      *size = sizeof(float);
      *type = of->floatType;
      return of->plugin->Port(symbol);
    };
    return lilv_state_new_from_instance(m_plugin, m_instance.get(), features.GetMap(), nullptr, nullptr, nullptr,
                                        nullptr, portValue, &ports, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                        features.Get());
  }
  // A port value of a state, set on the CLv2Render that data points at, as lilv hands it to a host.
  static void SetPortOfState(const char* symbol, void* data, const void* value, std::uint32_t size, std::uint32_t)
  {
    float port = 0.0f;
    if (size == sizeof port)
      std::memcpy(&port, value, sizeof port);
    static_cast<CLv2Render*>(data)->Set(symbol, port);
  }
  // The state restored and then its ports set, as lilv restores a state for a host.
  void RestoreWithPorts(const LilvState* state, CLv2Features& features)
  {
    lilv_state_restore(state, m_instance.get(), &SetPortOfState, this, 0, features.Get());
  }

  // The signal in blocks; inPlace: each output is the memory its input is read from.
  Planar Render(const Planar& signal, const std::vector<int>& blocks, const std::vector<SChange>& changes,
                bool inPlace)
  {
    const std::size_t frames = signal[0].size();
    Planar out = inPlace ? signal : Planar(signal.size(), std::vector<float>(frames, 0.0f));
    std::size_t at = 0;
    for (std::size_t b = 0; at < frames; ++b)
    {
      for (const SChange& change : changes)
        if (change.block == b)
          Set(change.symbol, change.port);
      const auto count = static_cast<std::uint32_t>(
          std::min<std::size_t>(static_cast<std::size_t>(blocks[b % blocks.size()]), frames - at));
      for (std::size_t c = 0; c < signal.size(); ++c)
      {
        lilv_instance_connect_port(m_instance.get(), m_inputs[c],
                                   inPlace ? out[c].data() + at : const_cast<float*>(signal[c].data()) + at);
        lilv_instance_connect_port(m_instance.get(), m_outputs[c], out[c].data() + at);
      }
      lilv_instance_run(m_instance.get(), count);
      at += count;
    }
    return out;
  }

private:
  const LilvPlugin* m_plugin;
  Lv2InstancePtr m_instance;
  std::vector<float> m_values;
  std::map<std::string, std::uint32_t> m_symbols;
  std::vector<std::uint32_t> m_inputs;
  std::vector<std::uint32_t> m_outputs;
  std::uint32_t m_midi = 0;
};

// Bit for bit: the first frame that differs, or -1.
long FirstDifference(const Planar& a, const Planar& b)
{
  for (std::size_t c = 0; c < a.size(); ++c)
    for (std::size_t n = 0; n < a[c].size(); ++n)
      if (std::memcmp(&a[c][n], &b[c][n], sizeof(float)) != 0)
        return static_cast<long>(n);
  return -1;
}

class Lv2PluginTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    s_module = new CPluginModule();
    ASSERT_TRUE(s_module->Load(WAVELORN_TEST_MODULE)) << s_module->GetError();
  }
  static void TearDownTestSuite()
  {
    delete s_module;
    s_module = nullptr;
  }

  // The control values of both instances, one by one, and what their displays show.
  static void ExpectSameInstances(CHostInstance& host, CHostInstance& plugin)
  {
    for (std::int32_t control = 1; control <= host.GetProcess().GetNumControls(); ++control)
      EXPECT_EQ(host.GetControlValue(control), plugin.GetControlValue(control)) << host.GetControlName(control);
    for (std::int32_t curve = 0; curve < host.GetProcess().GetDisplayCurveCount(); ++curve)
    {
      std::vector<float> hx(64), hy(64), px(64), py(64);
      EXPECT_EQ(host.GetProcess().SampleDisplayCurve(curve, 64, hx.data(), hy.data()),
                plugin.GetProcess().SampleDisplayCurve(curve, 64, px.data(), py.data()));
      EXPECT_EQ(hy, py) << "curve " << curve;
    }
  }

  static CPluginModule* s_module;
  CLv2World m_world;
  CLv2Features m_features;
};

CPluginModule* Lv2PluginTest::s_module = nullptr;

// Every port is one of the module's controls as the host program lists them, with its range, its
// default, its texts and its kind; then the MIDI input and the audio of each channel. A control
// whose values are words is a list in the host, its points each a step that the plug-in then shows
// with the point's word, as it shows a port value between two steps (a fraction a host kept from a
// slider) with the nearer one's.
TEST_F(Lv2PluginTest, PortsAreTheModulesControls)
{
  const std::set<std::string> lists = {"Stereo Mode", "View Mode", "Trigger Direction"};
  LilvWorld* world = m_world.Get();
  LilvNode* toggled = lilv_new_uri(world, LV2_CORE__toggled);
  LilvNode* enumeration = lilv_new_uri(world, LV2_CORE__enumeration);
  LilvNode* integer = lilv_new_uri(world, LV2_CORE__integer);
  LilvNode* optional = lilv_new_uri(world, LV2_CORE__connectionOptional);
  LilvNode* midiEvent = lilv_new_uri(world, LV2_MIDI__MidiEvent);
  LilvNode* unit = lilv_new_uri(world, LV2_UNITS__unit);
  LilvNode* ms = lilv_new_uri(world, LV2_UNITS__ms);
  LilvNode* state = lilv_new_uri(world, LV2_STATE__interface);
  for (const int channels : {2, 1})
  {
    SCOPED_TRACE(channels);
    const LilvPlugin* plugin = m_world.Plugin(channels == 2 ? kStereo : kMono);
    ASSERT_NE(plugin, nullptr);
    CHostRender reference(*s_module, channels, 48000);
    CHostInstance& host = reference.Get();
    CLv2Render lv2(m_world, channels == 2 ? kStereo : kMono, m_features, 48000);
    ASSERT_TRUE(lv2.IsMade());
    // The word the plug-in shows for a port value, once a block has taken it.
    const Planar block = Signal(channels, 64, 48000);
    const auto shown = [&lv2, &block](const LilvPlugin* plugin, const LilvPort* port, std::int32_t control,
                                      float value) {
      lv2.Set(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), value);
      lv2.Render(block, {64}, {}, false);
      const CHostInstance& instance = lv2.Handle().GetHost();
      return instance.GetValueText(control, instance.GetControlValue(control));
    };
    const std::int32_t controls = host.GetProcess().GetNumControls();
    ASSERT_EQ(controls, 7);
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), static_cast<std::uint32_t>(controls + 1 + 2 * channels));
    EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, state));

    LilvNode* name = lilv_plugin_get_name(plugin);
    const std::string product = s_module->GetGroup().GetPlugInNames();
    EXPECT_EQ(std::string(lilv_node_as_string(name)).rfind(product.substr(0, product.find('\n')), 0), 0u);
    lilv_node_free(name);
    LilvNode* author = lilv_plugin_get_author_name(plugin);
    ASSERT_NE(author, nullptr);
    const std::string maker = s_module->GetGroup().GetManufacturerNames();
    EXPECT_EQ(lilv_node_as_string(author), maker.substr(0, maker.find('\n')));
    lilv_node_free(author);

    std::vector<float> min(static_cast<std::size_t>(controls + 1 + 2 * channels));
    std::vector<float> max(min.size());
    std::vector<float> def(min.size());
    lilv_plugin_get_port_ranges_float(plugin, min.data(), max.data(), def.data());
    for (std::int32_t control = 1; control <= controls; ++control)
    {
      const std::string controlName = host.GetControlName(control);
      SCOPED_TRACE(controlName);
      const auto index = static_cast<std::uint32_t>(control - 1);
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
      LilvNode* portName = lilv_port_get_name(plugin, port);
      EXPECT_EQ(lilv_node_as_string(portName), controlName);
      lilv_node_free(portName);
      const CPluginControl& module = *host.GetProcess().GetControl(control);
      const std::vector<std::string> texts = host.GetValueTexts(control);
      std::int32_t value = 0;
      if (lilv_port_has_property(plugin, port, toggled))
      {
        EXPECT_EQ(module.GetNumSteps(), 2);
        EXPECT_EQ(min[index], 0.0f);
        EXPECT_EQ(max[index], 1.0f);
        ASSERT_TRUE(host.ParseValue(control, def[index] != 0.0f ? "on" : "off", value));
        EXPECT_EQ(value, module.GetDefaultValue());
      }
      else if (lilv_port_has_property(plugin, port, enumeration))
      {
        EXPECT_TRUE(lilv_port_has_property(plugin, port, integer));
        EXPECT_TRUE(lists.count(controlName) == 1);
        EXPECT_EQ(min[index], 0.0f);
        EXPECT_EQ(max[index], static_cast<float>(texts.size() - 1));
        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        ASSERT_EQ(lilv_scale_points_size(points), texts.size());
        LILV_FOREACH (scale_points, i, points)
        {
          const LilvScalePoint* point = lilv_scale_points_get(points, i);
          const float pointValue = lilv_node_as_float(lilv_scale_point_get_value(point));
          const int step = static_cast<int>(pointValue);
          ASSERT_TRUE(step >= 0 && step < static_cast<int>(texts.size()) && pointValue == static_cast<float>(step));
          const std::string label = lilv_node_as_string(lilv_scale_point_get_label(point));
          EXPECT_EQ(label, texts[static_cast<std::size_t>(step)]);
          EXPECT_EQ(shown(plugin, port, control, pointValue), label);
          for (const float off : {-0.38f, 0.38f})
          {
            if (pointValue + off >= min[index] && pointValue + off <= max[index])
            {
              EXPECT_EQ(shown(plugin, port, control, pointValue + off), label) << pointValue + off;
            }
          }
        }
        lilv_scale_points_free(points);
        ASSERT_TRUE(host.ParseValue(control, texts[static_cast<std::size_t>(def[index])], value));
        EXPECT_EQ(value, module.GetDefaultValue());
      }
      else
      {
        // The parameter's own numbers: each end is where -p clamps, the default is the module's.
        EXPECT_TRUE(module.IsContinuous());
        EXPECT_TRUE(lists.count(controlName) == 0);
        for (const auto& [number, expected] : {std::pair<float, std::int32_t>{min[index], INT32_MIN},
                                               {max[index], INT32_MAX}, {def[index], module.GetDefaultValue()}})
        {
          char text[32];
          std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));
          ASSERT_TRUE(host.ParseValue(control, text, value)) << text;
          EXPECT_EQ(value, expected) << text;
        }
      }
      if (controlName == "Delay")
      {
        LilvNodes* units = lilv_port_get_value(plugin, port, unit);
        EXPECT_TRUE(units != nullptr && lilv_nodes_contains(units, ms));
        lilv_nodes_free(units);
      }
    }
    const LilvPort* midi = lilv_plugin_get_port_by_index(plugin, static_cast<std::uint32_t>(controls));
    EXPECT_TRUE(lilv_port_has_property(plugin, midi, optional));
    EXPECT_TRUE(lilv_port_supports_event(plugin, midi, midiEvent));
  }
  for (LilvNode* node : {toggled, enumeration, integer, optional, midiEvent, unit, ms, state})
    lilv_node_free(node);
}

// What hosts look for beyond the ports: the MIDI input as the port for control events, the options
// an instance reads as supported ones, and the project that names the product and its maker.
TEST_F(Lv2PluginTest, HostsFindTheControlInputTheOptionsAndTheProject)
{
  LilvWorld* world = m_world.Get();
  LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
  LilvNode* control = lilv_new_uri(world, LV2_CORE__control);
  LilvNode* supported = lilv_new_uri(world, LV2_OPTIONS__supportedOption);
  LilvNode* doapName = lilv_new_uri(world, "http://usefulinc.com/ns/doap#name");
  const std::string product = s_module->GetGroup().GetPlugInNames();
  for (const char* uri : {kStereo, kMono})
  {
    SCOPED_TRACE(uri);
    const LilvPlugin* plugin = m_world.Plugin(uri);
    ASSERT_NE(plugin, nullptr);
    const LilvPort* midi = lilv_plugin_get_port_by_designation(plugin, input, control);
    ASSERT_NE(midi, nullptr);
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, midi)), "midi_in");

    LilvNodes* options = lilv_plugin_get_value(plugin, supported);
    EXPECT_EQ(lilv_nodes_size(options), std::size(WavelornLV2::kSupportedOptions));
    for (const char* option : WavelornLV2::kSupportedOptions)
    {
      LilvNode* node = lilv_new_uri(world, option);
      EXPECT_TRUE(options != nullptr && lilv_nodes_contains(options, node)) << option;
      lilv_node_free(node);
    }
    lilv_nodes_free(options);

    LilvNode* project = lilv_plugin_get_project(plugin);
    ASSERT_NE(project, nullptr);
    LilvNode* name = lilv_world_get(world, project, doapName, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(lilv_node_as_string(name), product.substr(0, product.find('\n')));
    lilv_node_free(name);
    lilv_node_free(project);
  }
  for (LilvNode* node : {input, control, supported, doapName})
    lilv_node_free(node);
}

struct SRenderCase
{
  const char* label;
  int channels;
  int rate;
  std::vector<int> blocks;
  bool inPlace;
};

// The host program's render and the plug-in's, block for block, with the same changes.
TEST_F(Lv2PluginTest, RendersAsTheHostProgramBitForBit)
{
  const std::vector<SChange> changes = {
      {2, "view_mode", 2.0f, "View Mode", "Trigger"},     {3, "delay", 12.5f, "Delay", "12.5"},
      {5, "trigger_value", -0.25f, "Trigger Value", "-0.25"}, {6, "trigger_direction", 1.0f, "Trigger Direction", "1"},
      {7, "sync", 1.0f, "Sync", "on"},                     {9, "bypass", 1.0f, "Bypass", "on"},
      {11, "bypass", 0.0f, "Bypass", "off"},               {12, "delay", 299.75f, "Delay", "299.75"},
  };
  const SRenderCase cases[] = {
      {"512 apart", 2, 44100, {512}, false},
      {"1 in place", 2, 44100, {1}, true},
      {"odd", 1, 48000, {7, 333, 1}, false},
      {"changing with empty runs", 2, 8000, {0, 17, 1, 64, 0, 4096, 255}, true},
      {"mono in place", 1, 96000, {100, 3}, true},
      {"high rate", 2, 384000, {2048, 4095}, false},
      {"beyond the largest block", 2, 44100, {6000}, true},
  };
  for (const SRenderCase& test : cases)
  {
    SCOPED_TRACE(test.label);
    const Planar signal = Signal(test.channels, 15000, test.rate);
    CHostRender host(*s_module, test.channels, test.rate);
    // The largest block of the host's options is 4096: longer runs in place go in pieces.
    CLv2Render plugin(m_world, test.channels == 2 ? kStereo : kMono, m_features, test.rate);
    ASSERT_TRUE(plugin.IsMade());
    const Planar expected = host.Render(signal, test.blocks, changes);
    const Planar rendered = plugin.Render(signal, test.blocks, changes, test.inPlace);
    EXPECT_EQ(FirstDifference(expected, rendered), -1);
    ExpectSameInstances(host.Get(), plugin.Handle().GetHost());
  }
  EXPECT_EQ(m_features.Log(), "");
}

// The plug-in's own change of a control (its editor, MIDI) stands while the host's port stays; a
// port echoed back with the value the plug-in showed sets nothing.
TEST_F(Lv2PluginTest, OwnChangesStandUntilTheHostMovesThePort)
{
  CLv2Render plugin(m_world, kStereo, m_features, 44100);
  ASSERT_TRUE(plugin.IsMade());
  WavelornLV2::CLv2Instance& instance = plugin.Handle();
  CHostInstance& host = instance.GetHost();
  const std::int32_t delay = host.FindControl("Delay");
  ASSERT_EQ(instance.PortOfControl(delay), static_cast<int>(delay - 1));
  EXPECT_EQ(instance.PortOfControl(0), -1);
  EXPECT_EQ(instance.PortOfControl(99), -1);
  std::vector<std::pair<std::int32_t, std::int32_t>> heard;
  instance.SetEditorListener([&heard](std::int32_t control, std::int32_t value) { heard.emplace_back(control, value); });
  const Planar signal = Signal(2, 2048, 44100);
  plugin.Render(signal, {512}, {}, false);

  std::int32_t own = 0;
  ASSERT_TRUE(host.ParseValue(delay, "123.4", own));
  host.GetProcess().SetControlValue(delay, own);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], std::make_pair(delay, own));
  plugin.Render(signal, {512}, {}, false);
  EXPECT_EQ(host.GetControlValue(delay), own);
  // The host echoes the port value the UI gave it.
  plugin.Set("delay", instance.PortValue(delay, own));
  plugin.Render(signal, {512}, {}, false);
  EXPECT_EQ(host.GetControlValue(delay), own);
  EXPECT_EQ(instance.ControlValue(delay, instance.PortValue(delay, own)), own);
  plugin.Set("delay", 50.0f);
  plugin.Render(signal, {512}, {}, false);
  std::int32_t fifty = 0;
  ASSERT_TRUE(host.ParseValue(delay, "50", fifty));
  EXPECT_EQ(host.GetControlValue(delay), fifty);
  instance.SetEditorListener(nullptr);
  host.GetProcess().SetControlValue(delay, own);
  EXPECT_EQ(heard.size(), 1u);
}

// A value the host sets is kept as set, in the state saved too: Trigger Value 0 from either end or
// from within, as 0 and not as the float half a 32-bit step away; other values as they were given.
TEST_F(Lv2PluginTest, AValueTheHostSetsIsKeptAsSet)
{
  const struct
  {
    const char* name;
    const char* symbol;
    float from;
    float to;
    const char* saved;
  } cases[] = {
      {"Trigger Value", "trigger_value", 0.9f, 0.0f, "0"},   {"Trigger Value", "trigger_value", -0.3f, 0.0f, "0"},
      {"Trigger Value", "trigger_value", 1.0f, 0.0f, "0"},   {"Trigger Value", "trigger_value", -1.0f, 0.0f, "0"},
      {"Trigger Value", "trigger_value", 0.0f, 0.25f, "0.25"}, {"Trigger Value", "trigger_value", 0.0f, -1.0f, "-1"},
      {"Delay", "delay", 20.0f, 150.0f, "150"},              {"Delay", "delay", 150.0f, 77.5f, "77.5"},
  };
  const Planar signal = Signal(2, 512, 44100);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.from) + " to " + std::to_string(c.to));
    CLv2Render plugin(m_world, kStereo, m_features, 44100);
    ASSERT_TRUE(plugin.IsMade());
    plugin.Render(signal, {512}, {{0, c.symbol, c.from, "", ""}}, false);
    plugin.Render(signal, {512}, {{0, c.symbol, c.to, "", ""}}, false);
    CHostInstance& host = plugin.Handle().GetHost();
    const std::int32_t control = host.FindControl(c.name);
    std::vector<unsigned char> chunk;
    ASSERT_TRUE(host.SaveState(chunk));
    const std::string state(chunk.begin() + 56, chunk.end());
    // The state's parameters leave out Bypass, the first control, which it holds on its own.
    const std::string open = "<param" + std::to_string(control - 2) + ">";
    const std::size_t at = state.find(open, state.find("<inputParams>"));
    ASSERT_NE(at, std::string::npos) << state;
    EXPECT_EQ(state.substr(at + open.size(), state.find('<', at + open.size()) - at - open.size()), c.saved);
    EXPECT_EQ(plugin.Handle().PortValue(control, host.GetControlValue(control)), c.to);
  }
}

// A store the test holds: one property.
struct SStore
{
  std::uint32_t key = 0;
  std::uint32_t type = 0;
  std::vector<unsigned char> bytes;
  bool present = true;

  static LV2_State_Status Store(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                std::uint32_t type, std::uint32_t)
  {
    auto* store = static_cast<SStore*>(handle);
    store->key = key;
    store->type = type;
    store->bytes.assign(static_cast<const unsigned char*>(value), static_cast<const unsigned char*>(value) + size);
    return LV2_STATE_SUCCESS;
  }
  static const void* Retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                              std::uint32_t* flags)
  {
    auto* store = static_cast<SStore*>(handle);
    if (!store->present || key != store->key)
      return nullptr;
    *size = store->bytes.size();
    *type = store->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return store->bytes.data();
  }
};

// A state whose controllers the given lines map, restored into the instance as a host restores it.
LV2_State_Status RestoreMappedState(CLv2Features& features, LilvInstance* instance, const std::string& controllers)
{
  SStore mapped;
  mapped.key = features.Map("urn:ostrel:wavelorn#state");
  mapped.type = features.Map(LV2_ATOM__Chunk);
  const std::string chunk = ZentuTest::MidiMappedStateChunk(controllers);
  mapped.bytes.assign(chunk.begin(), chunk.end());
  const auto* state =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
  return state->restore(lilv_instance_get_handle(instance), &SStore::Retrieve, &mapped, 0, features.Get());
}

// Controller messages of the atom port reach the instance's MIDI input at their frames, as the
// host program queues those of a MIDI file; other events pass by. A controller the restored state
// maps moves its parameter, and the editor's listener hears it.
TEST_F(Lv2PluginTest, MidiEventsAreQueuedAsTheHostQueuesThem)
{
  CLv2Render plugin(m_world, kStereo, m_features, 44100);
  ASSERT_TRUE(plugin.IsMade());
  ASSERT_EQ(RestoreMappedState(m_features, plugin.Get(), ZentuTest::kDelayOnController7), LV2_STATE_SUCCESS)
      << m_features.Log();
  std::vector<std::pair<std::int32_t, std::int32_t>> heard;
  plugin.Handle().SetEditorListener(
      [&heard](std::int32_t control, std::int32_t value) { heard.emplace_back(control, value); });

  alignas(8) std::uint8_t buffer[1024];
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, m_features.GetMap());
  lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
  LV2_Atom_Forge_Frame frame;
  lv2_atom_forge_sequence_head(&forge, &frame, 0);
  const LV2_URID midi = m_features.Map(LV2_MIDI__MidiEvent);
  const std::uint8_t events[][3] = {{0xB2, 7, 127}, {0xB3, 7, 5}, {0xF8, 0, 0}, {0xB0, 1, 20}};
  const std::int64_t frames[] = {0, 100, 200, 511};
  for (std::size_t e = 0; e < 4; ++e)
  {
    lv2_atom_forge_frame_time(&forge, frames[e]);
    lv2_atom_forge_atom(&forge, 3, midi);
    lv2_atom_forge_write(&forge, events[e], 3);
  }
  lv2_atom_forge_frame_time(&forge, 300);
  lv2_atom_forge_int(&forge, 42);
  lv2_atom_forge_pop(&forge, &frame);
  lilv_instance_connect_port(plugin.Get(), plugin.MidiPort(), buffer);
  plugin.Render(Signal(2, 512, 44100), {512}, {}, false);
  CHostInstance& host = plugin.Handle().GetHost();
  EXPECT_EQ(host.GetQueuedMIDI(), 3);
  const std::int32_t delay = host.FindControl("Delay");
  std::int32_t most = 0;
  ASSERT_TRUE(host.ParseValue(delay, "300", most));
  EXPECT_EQ(host.GetControlValue(delay), most);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), std::make_pair(delay, most));
  plugin.Handle().SetEditorListener(nullptr);
}

// More controller messages in one block than the instance's queue takes: the rest go with the
// next block, in order, as the host program sends a MIDI file's.
TEST_F(Lv2PluginTest, MidiThatAFullQueueCannotTakeGoesWithTheNextBlock)
{
  CLv2Render plugin(m_world, kStereo, m_features, 44100);
  ASSERT_TRUE(plugin.IsMade());
  constexpr int kMessages = 1500;
  std::vector<std::uint64_t> buffer(kMessages * 3 + 16);
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, m_features.GetMap());
  lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size() * 8);
  LV2_Atom_Forge_Frame frame;
  lv2_atom_forge_sequence_head(&forge, &frame, 0);
  const LV2_URID midi = m_features.Map(LV2_MIDI__MidiEvent);
  for (int m = 0; m < kMessages; ++m)
  {
    const std::uint8_t message[3] = {0xB0, 1, static_cast<std::uint8_t>(m % 128)};
    lv2_atom_forge_frame_time(&forge, m % 512);
    lv2_atom_forge_atom(&forge, 3, midi);
    lv2_atom_forge_write(&forge, message, 3);
  }
  lv2_atom_forge_pop(&forge, &frame);
  lilv_instance_connect_port(plugin.Get(), plugin.MidiPort(), buffer.data());
  const Planar signal = Signal(2, 512, 44100);
  plugin.Render(signal, {512}, {}, false);
  CHostInstance& host = plugin.Handle().GetHost();
  const std::int64_t first = host.GetQueuedMIDI();
  EXPECT_LT(first, kMessages);
  // The next blocks bring nothing new.
  LV2_Atom_Sequence empty{{sizeof(LV2_Atom_Sequence_Body), m_features.Map(LV2_ATOM__Sequence)}, {0, 0}};
  lilv_instance_connect_port(plugin.Get(), plugin.MidiPort(), &empty);
  plugin.Render(signal, {512}, {}, false);
  EXPECT_EQ(host.GetQueuedMIDI(), kMessages);
}

// A controller moves Delay to 300 and turns Bypass on while the host's ports stay at 50 and off.
// The host saves the state with its ports, as text, and restores both as Ardour reopens a session:
// the ports at their defaults, the state restored, then the ports set to the values saved, also
// after a call without frames or a block of ports at nan, or set before such a call. The plug-in
// runs with what was heard; a port set to another value is the host's change, which wins, at the
// first block that runs audio (one whose ports still hold their defaults makes those the host's)
// or later, and so is a port moved back to its saved value later on. Ports saved beside the state
// that cannot be read are said on the log and leave the host's ports to win, as a state saved
// without them does.
TEST_F(Lv2PluginTest, AStateRestoredBesideThePortsSavedWithItRunsAsHeardAndTheHostsChangesWin)
{
  CLv2Render first(m_world, kStereo, m_features, 44100);
  ASSERT_TRUE(first.IsMade());
  ASSERT_EQ(RestoreMappedState(m_features, first.Get(),
                               std::string(ZentuTest::kBypassOnController64) + ZentuTest::kDelayOnController7),
            LV2_STATE_SUCCESS)
      << m_features.Log();
  const Planar signal = Signal(2, 512, 44100);
  first.Render(signal, {512}, {{0, "delay", 50.0f, "", ""}}, false);

  alignas(8) std::uint8_t buffer[256];
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, m_features.GetMap());
  lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
  LV2_Atom_Forge_Frame frame;
  lv2_atom_forge_sequence_head(&forge, &frame, 0);
  const std::uint8_t messages[][3] = {{0xB2, 7, 127}, {0xB0, 64, 127}};
  for (const auto& message : messages)
  {
    lv2_atom_forge_frame_time(&forge, 10);
    lv2_atom_forge_atom(&forge, 3, m_features.Map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge, message, 3);
  }
  lv2_atom_forge_pop(&forge, &frame);
  lilv_instance_connect_port(first.Get(), first.MidiPort(), buffer);
  first.Render(signal, {512}, {}, false);
  LV2_Atom_Sequence empty{{sizeof(LV2_Atom_Sequence_Body), m_features.Map(LV2_ATOM__Sequence)}, {0, 0}};
  lilv_instance_connect_port(first.Get(), first.MidiPort(), &empty);
  first.Render(signal, {512}, {}, false);

  const auto valueOf = [](CLv2Render& plugin, const char* name) {
    CHostInstance& host = plugin.Handle().GetHost();
    const std::int32_t control = host.FindControl(name);
    return host.GetValueText(control, host.GetControlValue(control));
  };
  ASSERT_EQ(valueOf(first, "Delay"), "300.0");
  ASSERT_EQ(valueOf(first, "Bypass"), "On");

  LilvState* saved = first.SaveWithPorts(m_features);
  ASSERT_NE(saved, nullptr);
  char* text = lilv_state_to_string(m_world.Get(), m_features.GetMap(), m_features.GetUnmap(), saved, "urn:test:state", nullptr);
  ASSERT_NE(text, nullptr);
  const std::string saveText = text;
  const std::size_t delayLine = saveText.find("delay 50\n");
  ASSERT_NE(delayLine, std::string::npos) << saveText;
  std::string damaged = saveText;
  damaged.replace(delayLine, 8, "delay fifty");

  // What the host runs between the restore and setting its ports, or after them.
  enum class EBefore
  {
    kNothing,
    kEmptyCall,
    kBlockAsBefore,
    kBlockOfNan,
    kEmptyCallAfter,
  };
  const struct
  {
    const char* label;
    EBefore before;
    float delayPort; // nan: as saved
    const char* heard;
    bool damaged;
  } cases[] = {
      {"the ports set back to their saved values", EBefore::kNothing, std::nanf(""), "300.0", false},
      {"a call without frames before the ports are set", EBefore::kEmptyCall, std::nanf(""), "300.0", false},
      {"a block before the ports are set", EBefore::kBlockAsBefore, std::nanf(""), "50.0", false},
      {"a block of ports at nan before they are set", EBefore::kBlockOfNan, std::nanf(""), "300.0", false},
      {"Delay set to a value of the host's", EBefore::kNothing, 120.0f, "120.0", false},
      {"Delay set to a value of the host's after a call without frames", EBefore::kEmptyCall, 120.0f, "120.0", false},
      {"the ports set, then a call without frames", EBefore::kEmptyCallAfter, std::nanf(""), "300.0", false},
      {"Delay set to a value of the host's, then a call without frames", EBefore::kEmptyCallAfter, 120.0f, "120.0",
       false},
      {"the ports beside the state damaged", EBefore::kNothing, std::nanf(""), "50.0", true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    const std::string logBefore = m_features.Log();
    CLv2Render second(m_world, kStereo, m_features, 44100);
    ASSERT_TRUE(second.IsMade());
    LilvState* read =
        lilv_state_new_from_string(m_world.Get(), m_features.GetMap(), (c.damaged ? damaged : saveText).c_str());
    ASSERT_NE(read, nullptr);
    lilv_state_restore(read, second.Get(), nullptr, nullptr, 0, m_features.Get());
    if (c.before == EBefore::kEmptyCall)
      lilv_instance_run(second.Get(), 0);
    if (c.before == EBefore::kBlockOfNan)
    {
      second.Set("delay", std::nanf(""));
      second.Set("bypass", std::nanf(""));
    }
    if (c.before == EBefore::kBlockAsBefore || c.before == EBefore::kBlockOfNan)
      second.Render(signal, {512}, {}, false);
    lilv_state_emit_port_values(read, &CLv2Render::SetPortOfState, &second);
    lilv_state_free(read);
    ASSERT_EQ(*second.Port("delay"), 50.0f);
    if (!std::isnan(c.delayPort))
      second.Set("delay", c.delayPort);
    if (c.before == EBefore::kEmptyCallAfter)
      lilv_instance_run(second.Get(), 0);
    second.Render(signal, {512}, {}, false);
    EXPECT_EQ(valueOf(second, "Delay"), c.heard);
    EXPECT_EQ(valueOf(second, "Bypass"), "On");
    // The host moves Delay later on, and back.
    second.Render(signal, {512}, {{0, "delay", 80.0f, "", ""}}, false);
    EXPECT_EQ(valueOf(second, "Delay"), "80.0");
    second.Render(signal, {512}, {{0, "delay", 50.0f, "", ""}}, false);
    EXPECT_EQ(valueOf(second, "Delay"), "50.0");
    const std::string said = m_features.Log().substr(logBefore.size());
    if (c.damaged)
      EXPECT_NE(said.find("wavelorn.lv2: the port values saved beside the state are damaged"), std::string::npos)
          << said;
    else
      EXPECT_EQ(said, "");
  }
  lilv_free(text);
  lilv_state_free(saved);
}

// An atom sequence of controller messages, each at frame 10, in memory aligned as the port wants.
std::vector<std::uint64_t> ControllerSequence(CLv2Features& features,
                                              const std::vector<std::array<std::uint8_t, 3>>& messages)
{
  std::vector<std::uint64_t> buffer(8 + 3 * messages.size(), 0);
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, features.GetMap());
  lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size() * 8);
  LV2_Atom_Forge_Frame frame;
  lv2_atom_forge_sequence_head(&forge, &frame, 0);
  for (const auto& message : messages)
  {
    lv2_atom_forge_frame_time(&forge, 10);
    lv2_atom_forge_atom(&forge, 3, features.Map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge, message.data(), 3);
  }
  lv2_atom_forge_pop(&forge, &frame);
  return buffer;
}

// Controllers move Delay to 300 and turn Bypass on while the host's ports hold the values of the
// preset "Mid/Side Trigger" (Delay 0, Bypass off). The host loads that preset through lilv: its
// restore, with none of the plug-in's properties, then its ports, however the host's calls fall
// between them (a call without frames, a block, a port at nan). Every control then holds the
// preset's value, and a controller's next move stands again until the host moves the port.
TEST_F(Lv2PluginTest, APresetTheHostLoadsWinsOverAControllersEarlierMove)
{
  LilvNode* presetClass = lilv_new_uri(m_world.Get(), LV2_PRESETS__Preset);
  LilvNode* label = lilv_new_uri(m_world.Get(), LILV_NS_RDFS "label");
  const LilvNode* midSideTrigger = nullptr;
  LilvNodes* presets = lilv_plugin_get_related(m_world.Plugin(kStereo), presetClass);
  LILV_FOREACH (nodes, i, presets)
  {
    const LilvNode* preset = lilv_nodes_get(presets, i);
    lilv_world_load_resource(m_world.Get(), preset);
    LilvNodes* labels = lilv_world_find_nodes(m_world.Get(), preset, label, nullptr);
    if (labels != nullptr && std::string(lilv_node_as_string(lilv_nodes_get_first(labels))) == "Mid/Side Trigger")
      midSideTrigger = preset;
    lilv_nodes_free(labels);
  }
  ASSERT_NE(midSideTrigger, nullptr);
  LilvState* preset = lilv_state_new_from_world(m_world.Get(), m_features.GetMap(), midSideTrigger);
  ASSERT_NE(preset, nullptr);
  std::map<std::string, float> presetPorts;
  lilv_state_emit_port_values(
      preset,
      [](const char* symbol, void* data, const void* value, std::uint32_t, std::uint32_t) {
        (*static_cast<std::map<std::string, float>*>(data))[symbol] = *static_cast<const float*>(value);
      },
      &presetPorts);
  ASSERT_EQ(presetPorts.at("delay"), 0.0f);
  ASSERT_EQ(presetPorts.at("bypass"), 0.0f);
  const LilvSetPortValueFunc setPort = [](const char* symbol, void* data, const void* value, std::uint32_t,
                                          std::uint32_t) {
    static_cast<CLv2Render*>(data)->Set(symbol, *static_cast<const float*>(value));
  };

  // What the host runs between the preset's restore and its ports.
  enum class EBetween
  {
    kNothing,
    kEmptyCall,
    kBlock,
    kBlockOfNan,
  };
  const struct
  {
    const char* label;
    EBetween between;
  } cases[] = {
      {"the ports set at once", EBetween::kNothing},
      {"a call without frames before the ports", EBetween::kEmptyCall},
      {"a block before the ports", EBetween::kBlock},
      {"a block of ports at nan before the ports", EBetween::kBlockOfNan},
  };
  const Planar signal = Signal(2, 512, 44100);
  const auto valueOf = [](CLv2Render& plugin, const char* name) {
    CHostInstance& host = plugin.Handle().GetHost();
    const std::int32_t control = host.FindControl(name);
    return host.GetValueText(control, host.GetControlValue(control));
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    CLv2Render plugin(m_world, kStereo, m_features, 44100);
    ASSERT_TRUE(plugin.IsMade());
    ASSERT_EQ(RestoreMappedState(m_features, plugin.Get(),
                                 std::string(ZentuTest::kBypassOnController64) + ZentuTest::kDelayOnController7),
              LV2_STATE_SUCCESS)
        << m_features.Log();
    for (const auto& [symbol, value] : presetPorts)
      plugin.Set(symbol.c_str(), value);
    plugin.Render(signal, {512}, {}, false);

    const std::vector<std::uint64_t> controllers = ControllerSequence(m_features, {{0xB2, 7, 127}, {0xB0, 64, 127}});
    lilv_instance_connect_port(plugin.Get(), plugin.MidiPort(), const_cast<std::uint64_t*>(controllers.data()));
    plugin.Render(signal, {512}, {}, false);
    LV2_Atom_Sequence empty{{sizeof(LV2_Atom_Sequence_Body), m_features.Map(LV2_ATOM__Sequence)}, {0, 0}};
    lilv_instance_connect_port(plugin.Get(), plugin.MidiPort(), &empty);
    plugin.Render(signal, {512}, {}, false);
    ASSERT_EQ(valueOf(plugin, "Delay"), "300.0");
    ASSERT_EQ(valueOf(plugin, "Bypass"), "On");

    const std::size_t logBefore = m_features.Log().size();
    lilv_state_restore(preset, plugin.Get(), nullptr, nullptr, 0, m_features.Get());
    if (c.between == EBetween::kEmptyCall)
      lilv_instance_run(plugin.Get(), 0);
    if (c.between == EBetween::kBlockOfNan)
    {
      plugin.Set("delay", std::nanf(""));
      plugin.Set("bypass", std::nanf(""));
    }
    if (c.between == EBetween::kBlock || c.between == EBetween::kBlockOfNan)
      plugin.Render(signal, {512}, {}, false);
    lilv_state_emit_port_values(preset, setPort, &plugin);
    plugin.Render(signal, {512}, {}, false);
    WavelornLV2::CLv2Instance& instance = plugin.Handle();
    for (const auto& [symbol, value] : presetPorts)
    {
      LilvNode* node = lilv_new_string(m_world.Get(), symbol.c_str());
      const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin.Plugin(), node);
      lilv_node_free(node);
      ASSERT_NE(port, nullptr) << symbol;
      const auto control = static_cast<std::int32_t>(lilv_port_get_index(plugin.Plugin(), port)) + 1;
      EXPECT_EQ(instance.GetHost().GetControlValue(control), instance.ControlValue(control, value)) << symbol;
    }

    const std::vector<std::uint64_t> next = ControllerSequence(m_features, {{0xB0, 64, 127}});
    lilv_instance_connect_port(plugin.Get(), plugin.MidiPort(), const_cast<std::uint64_t*>(next.data()));
    plugin.Render(signal, {512}, {}, false);
    lilv_instance_connect_port(plugin.Get(), plugin.MidiPort(), &empty);
    plugin.Render(signal, {512}, {}, false);
    EXPECT_EQ(valueOf(plugin, "Bypass"), "On");
    EXPECT_EQ(m_features.Log().substr(logBefore), "");
  }
  lilv_state_free(preset);
  lilv_nodes_free(presets);
  lilv_node_free(label);
  lilv_node_free(presetClass);
}

// A preset of the host's own holds the state and the ports together. Saved in the cycle the host
// moved Delay from 150 to 20, before a block took it (Ardour saves its user presets so), it holds
// Delay 20 among its ports and 150 in the state and beside it. Loaded three times, from another
// value or from what the last load left, it gives Delay 20 each time. With the host's automation
// holding Delay at 150.64 (the port set again before each block), the automation's value wins over
// the preset's state, also after a controller moved Delay.
TEST_F(Lv2PluginTest, AHostsPresetLoadsTheSameEveryTimeAndTheHostsAutomationWins)
{
  const Planar signal = Signal(2, 512, 44100);
  CLv2Render source(m_world, kStereo, m_features, 44100);
  ASSERT_TRUE(source.IsMade());
  source.Render(signal, {512}, {{0, "delay", 150.0f, "", ""}}, false);
  source.Set("delay", 20.0f);
  LilvState* preset = source.SaveWithPorts(m_features);
  ASSERT_NE(preset, nullptr);

  const struct
  {
    const char* label;
    float automation; // nan: none
    float heard;
  } cases[] = {
      {"loaded from another value, then again", std::nanf(""), 20.0f},
      {"automation in Play holding Delay", 150.64f, 150.64f},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    CLv2Render target(m_world, kStereo, m_features, 44100);
    ASSERT_TRUE(target.IsMade());
    ASSERT_EQ(RestoreMappedState(m_features, target.Get(), ZentuTest::kDelayOnController7), LV2_STATE_SUCCESS);
    target.Render(signal, {512}, {{0, "delay", std::isnan(c.automation) ? 80.0f : c.automation, "", ""}}, false);
    const std::vector<std::uint64_t> controller = ControllerSequence(m_features, {{0xB2, 7, 100}});
    lilv_instance_connect_port(target.Get(), target.MidiPort(), const_cast<std::uint64_t*>(controller.data()));
    target.Render(signal, {512}, {}, false);
    LV2_Atom_Sequence empty{{sizeof(LV2_Atom_Sequence_Body), m_features.Map(LV2_ATOM__Sequence)}, {0, 0}};
    lilv_instance_connect_port(target.Get(), target.MidiPort(), &empty);

    WavelornLV2::CLv2Instance& instance = target.Handle();
    const std::int32_t delay = instance.GetHost().FindControl("Delay");
    for (int load = 1; load <= 3; ++load)
    {
      SCOPED_TRACE("load " + std::to_string(load));
      const std::size_t logBefore = m_features.Log().size();
      target.RestoreWithPorts(preset, m_features);
      if (!std::isnan(c.automation))
        target.Set("delay", c.automation);
      target.Render(signal, {512}, {}, false);
      EXPECT_EQ(instance.GetHost().GetControlValue(delay), instance.ControlValue(delay, c.heard));
      EXPECT_EQ(m_features.Log().substr(logBefore), "");
    }
  }
  lilv_state_free(preset);
}

// Saved by one instance with lilv, its ports with it, written as text, read back and restored into
// another: the other holds every value the first held.
TEST_F(Lv2PluginTest, StateGoesThroughTextAndComesBackWhole)
{
  CLv2Render first(m_world, kStereo, m_features, 44100);
  CLv2Render second(m_world, kStereo, m_features, 44100);
  ASSERT_TRUE(first.IsMade() && second.IsMade());
  const Planar signal = Signal(2, 1024, 44100);
  first.Render(signal, {512}, {{0, "view_mode", 1.0f, "", ""}, {0, "delay", 77.5f, "", ""}}, false);
  LilvState* saved = first.SaveWithPorts(m_features);
  ASSERT_NE(saved, nullptr);
  char* text = lilv_state_to_string(m_world.Get(), m_features.GetMap(), m_features.GetUnmap(), saved, "urn:test:state", nullptr);
  ASSERT_NE(text, nullptr);
  LilvState* read = lilv_state_new_from_string(m_world.Get(), m_features.GetMap(), text);
  ASSERT_NE(read, nullptr);
  second.RestoreWithPorts(read, m_features);
  std::vector<unsigned char> a;
  std::vector<unsigned char> b;
  ASSERT_TRUE(first.Handle().GetHost().SaveState(a));
  ASSERT_TRUE(second.Handle().GetHost().SaveState(b));
  EXPECT_EQ(a, b);
  CHostInstance& restored = second.Handle().GetHost();
  EXPECT_EQ(restored.GetValueText(restored.FindControl("View Mode"),
                                  restored.GetControlValue(restored.FindControl("View Mode"))),
            "Loop");
  // The ports the host set back as saved leave the restored values alone.
  second.Render(signal, {512}, {}, false);
  std::vector<unsigned char> after;
  ASSERT_TRUE(second.Handle().GetHost().SaveState(after));
  EXPECT_EQ(after, a);
  lilv_free(text);
  lilv_state_free(read);
  lilv_state_free(saved);
  EXPECT_EQ(m_features.Log(), "");
}

// A state cut short, damaged or of another type is refused with a line on the log; one without
// the plug-in's chunk (a preset's) restores nothing and says nothing. Either way the instance keeps
// the values it had.
TEST_F(Lv2PluginTest, DamagedStateIsRefusedAndTheInstanceKeepsItsValues)
{
  CLv2Render source(m_world, kStereo, m_features, 44100);
  ASSERT_TRUE(source.IsMade());
  const auto* interface = static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(source.Get(), LV2_STATE__interface));
  ASSERT_NE(interface, nullptr);
  SStore good;
  ASSERT_EQ(interface->save(lilv_instance_get_handle(source.Get()), &SStore::Store, &good, 0, m_features.Get()),
            LV2_STATE_SUCCESS);
  ASSERT_GT(good.bytes.size(), 100u);

  struct SDamage
  {
    const char* label;
    std::function<void(SStore&)> harm;
    bool refused = true;
  };
  const SDamage damages[] = {
      {"cut short", [](SStore& s) { s.bytes.resize(s.bytes.size() / 2); }},
      {"empty", [](SStore& s) { s.bytes.clear(); }},
      {"tags unpaired", [](SStore& s) { std::memcpy(&s.bytes[s.bytes.size() - 12], "<<<<<<", 6); }},
      {"no text", [](SStore& s) { std::fill(s.bytes.begin() + 56, s.bytes.end(), 0); }},
      {"text of another plug-in",
       [](SStore& s) {
         const std::string other = "<Other><version>99</version></Other>";
         s.bytes.resize(56);
         s.bytes.insert(s.bytes.end(), other.begin(), other.end());
         s.bytes.push_back(0);
         const auto size = static_cast<std::int32_t>(s.bytes.size());
         std::memcpy(s.bytes.data(), &size, sizeof size);
       }},
      {"another type", [this](SStore& s) { s.type = m_features.Map(LV2_ATOM__String); }},
      {"none of the plug-in's", [](SStore& s) { s.present = false; }, false},
  };
  for (const SDamage& damage : damages)
  {
    SCOPED_TRACE(damage.label);
    CLv2Features features;
    CLv2Render target(m_world, kStereo, features, 44100);
    ASSERT_TRUE(target.IsMade());
    target.Render(Signal(2, 512, 44100), {512}, {{0, "delay", 42.0f, "", ""}, {0, "view_mode", 2.0f, "", ""}}, false);
    std::vector<unsigned char> before;
    ASSERT_TRUE(target.Handle().GetHost().SaveState(before));
    SStore store = good;
    store.key = features.Map("urn:ostrel:wavelorn#state");
    store.type = features.Map(LV2_ATOM__Chunk);
    damage.harm(store);
    const auto* restore = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(target.Get(), LV2_STATE__interface));
    const LV2_State_Status status =
        restore->restore(lilv_instance_get_handle(target.Get()), &SStore::Retrieve, &store, 0, features.Get());
    EXPECT_EQ(status != LV2_STATE_SUCCESS, damage.refused);
    EXPECT_EQ(features.Log().find("wavelorn.lv2: ") != std::string::npos, damage.refused) << features.Log();
    std::vector<unsigned char> after;
    ASSERT_TRUE(target.Handle().GetHost().SaveState(after));
    EXPECT_EQ(after, before);
  }
}

// The module's factory presets reach the host as LV2 presets of each plug-in: loaded and applied,
// one sets the controls as the host program's -p sets the same values.
TEST_F(Lv2PluginTest, FactoryPresetsAreLv2Presets)
{
  LilvNode* presetClass = lilv_new_uri(m_world.Get(), LV2_PRESETS__Preset);
  LilvNode* label = lilv_new_uri(m_world.Get(), LILV_NS_RDFS "label");
  for (const char* uri : {kStereo, kMono})
  {
    SCOPED_TRACE(uri);
    CLv2Render plugin(m_world, uri, m_features, 44100);
    ASSERT_TRUE(plugin.IsMade());
    LilvNodes* presets = lilv_plugin_get_related(plugin.Plugin(), presetClass);
    EXPECT_EQ(lilv_nodes_size(presets), 6u);
    // Every preset sets every control, the bypass too: a host applies no more than it holds.
    std::set<std::string> controls;
    for (std::uint32_t port = 0; port < 7; ++port)
      controls.insert(lilv_node_as_string(
          lilv_port_get_symbol(plugin.Plugin(), lilv_plugin_get_port_by_index(plugin.Plugin(), port))));
    ASSERT_EQ(controls.count("bypass"), 1u);
    const LilvNode* falling = nullptr;
    LILV_FOREACH (nodes, i, presets)
    {
      const LilvNode* preset = lilv_nodes_get(presets, i);
      lilv_world_load_resource(m_world.Get(), preset);
      LilvState* held = lilv_state_new_from_world(m_world.Get(), m_features.GetMap(), preset);
      ASSERT_NE(held, nullptr) << lilv_node_as_string(preset);
      std::set<std::string> set;
      lilv_state_emit_port_values(
          held,
          [](const char* symbol, void* data, const void*, std::uint32_t, std::uint32_t) {
            static_cast<std::set<std::string>*>(data)->insert(symbol);
          },
          &set);
      EXPECT_EQ(set, controls) << lilv_node_as_string(preset);
      lilv_state_free(held);
      LilvNodes* labels = lilv_world_find_nodes(m_world.Get(), preset, label, nullptr);
      if (labels != nullptr && std::string(lilv_node_as_string(lilv_nodes_get_first(labels))) == "Trigger on Falling Zero")
        falling = preset;
      lilv_nodes_free(labels);
    }
    ASSERT_NE(falling, nullptr);
    LilvState* state = lilv_state_new_from_world(m_world.Get(), m_features.GetMap(), falling);
    ASSERT_NE(state, nullptr);
    lilv_state_restore(
        state, plugin.Get(),
        [](const char* symbol, void* data, const void* value, std::uint32_t, std::uint32_t) {
          static_cast<CLv2Render*>(data)->Set(symbol, *static_cast<const float*>(value));
        },
        &plugin, 0, m_features.Get());
    lilv_state_free(state);
    plugin.Render(Signal(plugin.Handle().GetHost().GetInputs(), 512, 44100), {512}, {}, false);
    CHostRender host(*s_module, plugin.Handle().GetHost().GetInputs(), 44100);
    host.Render(Signal(plugin.Handle().GetHost().GetInputs(), 512, 44100), {512},
                {{0, "", 0.0f, "View Mode", "Trigger"}, {0, "", 0.0f, "Trigger Direction", "Down"}});
    for (std::int32_t control = 1; control <= 7; ++control)
      EXPECT_EQ(plugin.Handle().GetHost().GetControlValue(control), host.Get().GetControlValue(control))
          << host.Get().GetControlName(control);
    lilv_nodes_free(presets);
  }
  lilv_node_free(label);
  lilv_node_free(presetClass);
  EXPECT_EQ(m_features.Log(), "");
}

// Many instances made, run and ended at once on threads of their own, again and again, each
// rendering as the host program does. The threads call the plug-in's own entry points: lilv's
// world is not to be used on several threads.
TEST_F(Lv2PluginTest, ManyInstancesOnManyThreads)
{
  constexpr int kThreads = 4;
  constexpr int kRounds = 3;
  const Planar signal = Signal(2, 6000, 44100);
  const std::vector<int> blocks = {256, 31, 1024};
  const std::vector<SChange> changes = {{1, "view_mode", 1.0f, "View Mode", "Loop"}, {3, "delay", 5.0f, "Delay", "5"}};
  CHostRender host(*s_module, 2, 44100);
  const Planar expected = host.Render(signal, blocks, changes);
  const std::string library = ZentuTest::BundleFolder() + "/wavelorn_lv2.so";
  void* loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(loaded, nullptr) << dlerror();
  auto entry = reinterpret_cast<const LV2_Descriptor* (*)(std::uint32_t)>(dlsym(loaded, "lv2_descriptor"));
  ASSERT_NE(entry, nullptr);
  const LV2_Descriptor* stereo = entry(0);
  ASSERT_STREQ(stereo->URI, kStereo);
  // The ports: controls first, then the MIDI input, the inputs and the outputs.
  const std::uint32_t controls = 7;
  std::atomic<int> differing{0};
  std::atomic<int> unmade{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
      {
        LV2_Handle handle = stereo->instantiate(stereo, 44100.0, ZentuTest::BundleFolder().c_str(), m_features.Get());
        if (handle == nullptr)
        {
          ++unmade;
          continue;
        }
        std::vector<float> values = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        for (std::uint32_t p = 0; p < controls; ++p)
          stereo->connect_port(handle, p, &values[p]);
        stereo->connect_port(handle, controls, nullptr);
        for (int cycle = 0; cycle < 2; ++cycle)
        {
          stereo->activate(handle);
          stereo->deactivate(handle);
        }
        stereo->activate(handle);
        const bool inPlace = (round + t) % 2 == 1;
        Planar out = inPlace ? signal : Planar(2, std::vector<float>(signal[0].size()));
        std::size_t at = 0;
        for (std::size_t b = 0; at < signal[0].size(); ++b)
        {
          for (const SChange& change : changes)
            if (change.block == b)
              values[std::string(change.symbol) == "delay" ? 4 : 2] = change.port;
          const auto count = static_cast<std::uint32_t>(
              std::min<std::size_t>(static_cast<std::size_t>(blocks[b % blocks.size()]), signal[0].size() - at));
          for (std::uint32_t c = 0; c < 2; ++c)
          {
            stereo->connect_port(handle, controls + 1 + c,
                                 inPlace ? out[c].data() + at : const_cast<float*>(signal[c].data()) + at);
            stereo->connect_port(handle, controls + 3 + c, out[c].data() + at);
          }
          stereo->run(handle, count);
          at += count;
        }
        stereo->deactivate(handle);
        stereo->cleanup(handle);
        if (FirstDifference(expected, out) != -1)
          ++differing;
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  dlclose(loaded);
  EXPECT_EQ(unmade.load(), 0) << m_features.Log();
  EXPECT_EQ(differing.load(), 0);
}

// What cannot be made is no instance and a line on the host's log: a rate no process runs at,
// a bundle whose module is missing.
TEST_F(Lv2PluginTest, AnInstanceThatCannotBeMadeIsNullWithALineOnTheLog)
{
  const LilvPlugin* plugin = m_world.Plugin(kStereo);
  ASSERT_NE(plugin, nullptr);
  {
    CLv2Features features;
    Lv2InstancePtr instance(lilv_plugin_instantiate(plugin, 0.0, features.Get()));
    EXPECT_EQ(instance, nullptr);
    EXPECT_NE(features.Log().find("wavelorn.lv2: cannot run at a sample rate of 0"), std::string::npos)
        << features.Log();
  }
  // The bundle without its module, in a folder of the build (a temporary one may forbid running code).
  const ZentuTest::CTempFolder folder(ZentuTest::CTempFolder::ProgramFolder(), "lv2-without-module-");
  ASSERT_FALSE(folder.Path().empty());
  const fs::path bundle = folder.Path() / "wavelorn.lv2";
  fs::create_directory(bundle);
  for (const char* file : {"manifest.ttl", "wavelorn.ttl", "wavelorn_lv2.so"})
    fs::copy_file(fs::path(ZentuTest::BundleFolder()) / file, bundle / file);
  CLv2World world(bundle.string());
  const LilvPlugin* orphan = world.Plugin(kMono);
  ASSERT_NE(orphan, nullptr);
  CLv2Features features;
  Lv2InstancePtr instance(lilv_plugin_instantiate(orphan, 44100.0, features.Get()));
  EXPECT_EQ(instance, nullptr);
  EXPECT_NE(features.Log().find("wavelorn.lv2: cannot load module"), std::string::npos) << features.Log();
  EXPECT_NE(features.Log().find((bundle / "Wavelorn.dpm").string()), std::string::npos) << features.Log();
}

} // namespace
