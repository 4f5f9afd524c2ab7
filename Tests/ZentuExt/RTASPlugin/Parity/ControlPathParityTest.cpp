// Every road by which a parameter value reaches the product's instance (the editor, the MIDI
// input, an automation point, a state, a preset file, undo and redo) renders as the same value
// set by the host before rendering: the audio and the published curves, bit for bit.

#include "Platform/RTAS/ControlValue.h"
#include "Support/TempFolder.h"
#include "Zentu/Serialization/XmlDataObject.h"
#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZentuExt::RTASPlugin::CRTASEffectProcess;

// Together with kBlocks this renders 30720 samples, about 0.7 seconds at 44.1 kHz.
constexpr int kBlock = 256;
constexpr int kBlocks = 120;
constexpr int kCurvePoints = 64;
// Parameter i listens to controller 20 + i, so the seven parameters use 20 to 26 and never share
// one.
constexpr int kFirstController = 20;
constexpr int kViewMode = 2;
constexpr int kSync = 3;
constexpr float kTriggerView = 2.0f;

// The trigger settings show only in the trigger view: every instance of a test of another
// parameter starts in it, set by the host.
bool g_triggerView = false;

// One instance of the product as the host inserts it, stereo at 44.1 kHz.
class CInstance
{
public:
  // The order matters: the channel counts are given before Initialize, the MIDI input node is used
  // after it, and the trigger view is set last, through the finished controls.
  CInstance()
  {
    m_created.reset(ZentuExt::RTASPlugin::CreateEffectProcess());
    // A plain view of the object that m_created owns; it must not be deleted or kept beyond the
    // instance.
    process = dynamic_cast<CRTASEffectProcess*>(static_cast<CEffectProcess*>(m_created.get()));
    process->SetHostChannelCounts(2, 2);
    process->Initialize();
    process->GetMIDIInputNode()->SetPorts(1, 0);
    if (g_triggerView)
      HostSets(kViewMode, kTriggerView);
  }
  ZentuExt::RTASPlugin::CRTASParamAdapter& Param(int i) { return process->GetInputAdapters().Adapter(i); }
  const Zentu::DataModel::Objects::IConstParamInfo& Info(int i) { return Param(i).GetInfo(); }

  // What the host does when it moves control i + 1.
  void HostSets(int i, float value)
  {
    // Scales the value from the parameter's own range to the full 32-bit control range, so the
    // minimum and maximum land on its two ends.
    process->OnControlValueChanged(i + 1, FloatToControlValue(value, Info(i).GetMin(), Info(i).GetMax()));
  }
  // What the editor's controls do.
  void EditorSets(int i, float value)
  {
    // Capture and Release enclose the change as one gesture, as a mouse drag would.
    Param(i).Capture();
    Param(i).SetValue(value);
    Param(i).Release();
  }
  Zentu::Serialization::ISerializable& State() { return process->GetInternals(); }
  // The output audio and every published curve of every display period, in order.
  std::vector<float> Render()
  {
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    std::vector<float> rendered;
    std::vector<float> x(kCurvePoints), y(kCurvePoints);
    // The seed restarts with each call and the generator wraps modulo 2^32, so every instance
    // hears the same input. Without that, a bit for bit comparison would mean nothing.
    std::uint32_t noise = 12345;
    std::int64_t period = process->GetDisplayPeriodCount();
    for (int b = 0; b < kBlocks; ++b)
    {
      for (int k = 0; k < kBlock; ++k)
      {
        const float t = static_cast<float>(b * kBlock + k);
        noise = noise * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, and the scale keeps the noise
        // below 0.17. With the sine the peak stays under 0.77.
        left[static_cast<std::size_t>(k)] = 0.6f * std::sin(t * 0.031f) + static_cast<float>(noise >> 8) * 1e-8f;
        right[static_cast<std::size_t>(k)] = 0.5f * std::sin(t * 0.0123f);
      }
      process->RenderAudio(inputs, outputs, kBlock);
      rendered.insert(rendered.end(), outLeft.begin(), outLeft.end());
      rendered.insert(rendered.end(), outRight.begin(), outRight.end());
      // Curves are taken only after a block that moved the period count, so the moment of each
      // display period also shapes the result.
      if (process->GetDisplayPeriodCount() == period)
        continue;
      period = process->GetDisplayPeriodCount();
      for (int c = 0; c < process->GetDisplayCurveCount(); ++c)
        if (process->SampleDisplayCurve(c, kCurvePoints, x.data(), y.data()))
        {
          rendered.insert(rendered.end(), x.begin(), x.end());
          rendered.insert(rendered.end(), y.begin(), y.end());
        }
    }
    return rendered;
  }

  CRTASEffectProcess* process = nullptr;

private:
  std::unique_ptr<CProcess> m_created;
};

// The end of the range farther from the default: every road must move the parameter.
float Target(const Zentu::DataModel::Objects::IConstParamInfo& info)
{
  // With a range of 0 to 1, a default of 0.25 gives 1 and a default of 0.75 gives 0; a default in
  // the middle gives the minimum. The result is always an end of the range, which the roads below
  // rely on.
  return info.GetDefault() - info.GetMin() < info.GetMax() - info.GetDefault() ? info.GetMax() : info.GetMin();
}

// A way to bring one parameter of a fresh instance to a value. The folder is for roads that go
// through a file; the others ignore it.
struct SRoad
{
  const char* name;
  std::function<void(CInstance& instance, int param, float value, const std::string& folder)> apply;
};

const SRoad kRoads[] = {
    {"editor gesture", [](CInstance& instance, int i, float value, const std::string&) { instance.EditorSets(i, value); }},
    {"MIDI controller",
     [](CInstance& instance, int i, float value, const std::string&) {
       auto& setting = *instance.process->GetInternals().GetMIDIController().GetInputCCSettings().Get(i);
       setting.SetNumber(kFirstController + i);
       setting.SetMin(instance.Info(i).GetMin());
       setting.SetMax(instance.Info(i).GetMax());
       setting.Enable(true);
       // A 7-bit controller can hit just the two ends exactly. The target is one of them, so
       // comparing floats for equality is enough to choose.
       const unsigned char position = value == instance.Info(i).GetMax() ? 127 : 0;
       instance.process->GetMIDIInputNode()->DeliverEvent(0, 0xB0, static_cast<unsigned char>(kFirstController + i),
                                                          position);
     }},
    {"automation point",
     [](CInstance& instance, int i, float value, const std::string&) {
       // The host reads the point's text through the control, as its automation files are read.
       const CPluginControl* control = instance.process->GetControl(i + 1);
       char text[64];
       control->GetValueText(text, sizeof(text), value == instance.Info(i).GetMax() ? INT32_MAX : INT32_MIN);
       // Nine significant digits bring back the same float, where the control's own display text
       // may be rounded. Parameter 0 keeps the text of its control.
       if (i != 0)
         std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
       instance.process->OnControlValueChanged(i + 1, control->TextToValue(text));
     }},
    {"state chunk",
     [](CInstance& instance, int i, float value, const std::string&) {
       // The state comes from a second instance, so the value can reach the tested one only
       // through the chunk.
       CInstance source;
       source.HostSets(i, value);
       const OSType type = MakeOSType('v', 'y', 'r', 'n');
       // The size is asked for first because the caller owns the buffer, and the header's size and
       // type are filled in before GetChunk writes to it.
       std::int32_t size = 0;
       source.process->GetChunkSize(type, &size);
       std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
       auto* chunk = reinterpret_cast<SFicPlugInChunk*>(bytes.data());
       chunk->fSize = size;
       chunk->fChunkID = type;
       source.process->GetChunk(type, chunk);
       instance.process->SetChunk(type, chunk);
     }},
    {"preset file",
     [](CInstance& instance, int i, float value, const std::string& folder) {
       CInstance source;
       source.HostSets(i, value);
       const std::string path = folder + "/road.preset";
       Zentu::Serialization::CXmlDataObject saved("Preset");
       // A failed assertion here leaves only this lambda; the test goes on and renders the
       // instance as it stands.
       ASSERT_TRUE(source.State().Serialize(saved) && saved.SaveToFile(path.c_str()));
       Zentu::Serialization::CXmlDataObject loaded("Preset");
       ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
       instance.State().DeSerialize(loaded);
     }},
    {"undo",
     [](CInstance& instance, int i, float value, const std::string&) {
       auto& history = instance.process->GetInternals().GetHistory();
       const float before = instance.Param(i).GetValue();
       // The three pushes record the old value, the target and the old value again. Undo steps
       // back from the third to the second, so the target is what remains.
       history.Push();
       instance.EditorSets(i, value);
       history.Push();
       instance.EditorSets(i, before);
       history.Push();
       history.Undo();
     }},
    {"redo",
     [](CInstance& instance, int i, float value, const std::string&) {
       auto& history = instance.process->GetInternals().GetHistory();
       // Two states are recorded, the old value and the target. Undo goes back to the first, and
       // Redo must bring the target again.
       history.Push();
       instance.EditorSets(i, value);
       history.Push();
       history.Undo();
       history.Redo();
     }},
};

TEST(ControlPathParityTest, EveryRoadRendersAsTheHostsOwnValue)
{
  ZentuTest::CTempFolder folder{"wavelorn-parity-"};
  const int params = CInstance().process->GetInputAdapters().Count();
  // A new parameter stops the test here, so that its roads and the special cases for view and sync
  // are looked at again.
  ASSERT_EQ(params, 7);
  for (int i = 0; i < params; ++i)
  {
    // Set before any instance of this round is made, since the constructor reads it, including
    // those the roads create as a source. The view parameter itself starts from its default.
    g_triggerView = i != kViewMode;
    CInstance reference;
    const float target = Target(reference.Info(i));
    const std::string name = reference.Info(i).GetName();
    reference.HostSets(i, target);
    // Exact equality is needed: a rounded reference would make every road look wrong.
    ASSERT_EQ(reference.Param(i).GetValue(), target) << name;
    const std::vector<float> expected = reference.Render();
    // Rendered without the change to prove that the target can be heard or seen. Otherwise a road
    // that does nothing would pass.
    CInstance untouched;
    const std::vector<float> unmoved = untouched.Render();
    // Sync starts the display afresh when it moves, and does nothing else: set before the first
    // block, it shows nothing to compare.
    if (i != kSync)
    {
      // The sizes are compared first, so memcmp never reads past the shorter rendering.
      ASSERT_FALSE(expected.size() == unmoved.size() &&
                   std::memcmp(expected.data(), unmoved.data(), expected.size() * sizeof(float)) == 0)
          << name << ": the value changes nothing to compare";
    }
    for (const SRoad& road : kRoads)
    {
      // A new instance for each road, so no filter memory or history carries over from the one
      // before.
      CInstance instance;
      road.apply(instance, i, target, folder.Path().string());
      const std::vector<float> rendered = instance.Render();
      EXPECT_EQ(instance.process->IsBypassed(), reference.process->IsBypassed()) << name << " by " << road.name;
      EXPECT_EQ(instance.Param(i).GetValue(), target) << name << " by " << road.name;
      // Stops on a different length, because the loop below indexes both renderings by the size of
      // one.
      ASSERT_EQ(rendered.size(), expected.size()) << name << " by " << road.name;
      std::size_t first = 0;
      // Compares bits, not values: 0.0 and -0.0 count as different, and equal NaN patterns as the
      // same.
      while (first < rendered.size() && std::memcmp(&rendered[first], &expected[first], sizeof(float)) == 0)
        ++first;
      EXPECT_EQ(first, rendered.size()) << name << " by " << road.name << ": first difference at " << first << " ("
                                        << rendered[first < rendered.size() ? first : 0] << " instead of "
                                        << expected[first < expected.size() ? first : 0] << ")";
    }
  }
}

} // namespace
