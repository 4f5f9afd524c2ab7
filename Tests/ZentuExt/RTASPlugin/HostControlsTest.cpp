// Host controls and the parameter adapters that mirror them.

#include "ProcessFixture.h"

#include "Platform/RTAS/ControlValue.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "ZentuExt/RTASPlugin/RTASPluginControl.h"

#include "Support/EditorStub.h"
#include "Support/EventCounter.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

namespace {

using Zentu::DataModel::Objects::CEnumToText;
using Zentu::DataModel::Objects::CParamInfo;
using ZentuExt::RTASPlugin::CRTASPluginControl;
using ZentuTest::CEventCounter;
using ZentuTest::ProcessFixture;
using ZentuTest::SControlCall;

// The step count is the distance between the two ends plus one for a list: 0..3 gives 4, and the
// reversed 3..-2 gives |-2 - 3| + 1 = 6. Types 0 and 3 are switches with 2 steps.
TEST(RTASPluginControlTest, StepsAndContinuityFollowTheParameterType)
{
  struct Case
  {
    const char* name;
    int type;
    float min, max;
    // -1 stands for no steps. It does not by itself mean continuous: type 7 has -1 steps and is
    // still not continuous, so a caller has to ask IsContinuous as well.
    std::int32_t steps;
    bool continuous;
  };
  const Case cases[] = {
      {"switch", 0, 0.0f, 1.0f, 2, false},       {"plain switch", 3, 0.0f, 1.0f, 2, false},
      {"list 0..3", 1, 0.0f, 3.0f, 4, false},    {"reversed list", 1, 3.0f, -2.0f, 6, false},
      {"continuous", 2, 0.0f, 300.0f, -1, true}, {"unknown type", 7, 0.0f, 1.0f, -1, false},
  };
  for (const Case& c : cases)
  {
    const CParamInfo info(c.name, c.type, c.min, c.max, c.min);
    const CRTASPluginControl control(info, 2, false);
    EXPECT_EQ(control.GetNumSteps(), c.steps) << c.name;
    EXPECT_EQ(control.IsContinuous(), c.continuous) << c.name;
  }
}

// Text is read as a number in the parameter's own unit and then mapped, so that the lower end of
// the range becomes INT32_MIN and the upper end INT32_MAX. Text without a number, or none at all,
// counts as 0, which for 0..300 is the lower end and hence INT32_MIN.
TEST(RTASPluginControlTest, ConvertsValuesAndTexts)
{
  const CParamInfo delay("Delay", 2, 0.0f, 300.0f, 150.0f, "ms");
  const CRTASPluginControl control(delay, 5, false);
  EXPECT_EQ(control.GetControlIndex(), 5);
  EXPECT_EQ(control.GetDefaultValue(), FloatToControlValue(150.0f, 0.0f, 300.0f));
  // A new control stands at its default before any host or adapter has set it.
  EXPECT_EQ(control.GetValue(), control.GetDefaultValue());
  EXPECT_EQ(control.TextToValue("75"), FloatToControlValue(75.0f, 0.0f, 300.0f));
  EXPECT_EQ(control.TextToValue("1e9"), INT32_MAX);   // clamped
  EXPECT_EQ(control.TextToValue("words"), INT32_MIN); // no number reads as 0
  EXPECT_EQ(control.TextToValue(nullptr), INT32_MIN);

  const CParamInfo mode("View Mode", 1, 0.0f, 2.0f, 0.0f, "", "", new CEnumToText("Flow;Loop;Trigger"));
  const CRTASPluginControl list(mode, 3, false);
  char text[16];
  list.GetValueText(text, sizeof(text), FloatToControlValue(2.0f, 0.0f, 2.0f));
  EXPECT_STREQ(text, "Trigger");
  // The length includes the terminator: 5 is just enough for the four letters of "Loop", while 4
  // below cuts "Trigger" to "Tri". The result is terminated in both cases.
  list.GetValueText(text, 5, FloatToControlValue(1.0f, 0.0f, 2.0f));
  EXPECT_STREQ(text, "Loop");
  list.GetValueText(text, 4, FloatToControlValue(2.0f, 0.0f, 2.0f));
  EXPECT_STREQ(text, "Tri");
}

// The "OUT:" prefix marks a control made with true as its last argument, and it takes its share of
// the given length: with 8, four characters of prefix and three of the name fit before the
// terminator.
TEST(RTASPluginControlTest, NamesOutputControlsAndLeavesEmptyBuffersAlone)
{
  const CParamInfo peak("Waveform Peak", 2, 0.0f, 1.0f, 0.0f);
  const CRTASPluginControl output(peak, 9, true);
  char name[32];
  output.GetNameOfLength(name, 8);
  EXPECT_STREQ(name, "OUT:Wav");
  output.GetNameOfLength(name, sizeof(name));
  EXPECT_STREQ(name, "OUT:Waveform Peak");

  const CRTASPluginControl input(peak, 2, false);
  // The same parameter as an input has no prefix, so 9 holds the eight letters of "Waveform" and
  // the terminator.
  input.GetNameOfLength(name, 9);
  EXPECT_STREQ(name, "Waveform");

  for (std::int32_t length : {0, -1})
  {
    // The fill shows whether anything was written: with a length of 0 or less not even a
    // terminator may be stored, so the first byte must still be 'x'.
    std::memset(name, 'x', sizeof(name));
    output.GetNameOfLength(name, length);
    output.GetValueText(name, length, 0);
    EXPECT_EQ(name[0], 'x') << length;
  }
  // Nothing is compared here; with a null buffer the calls only have to return.
  output.GetNameOfLength(nullptr, 8);
  output.GetValueText(nullptr, 8, 0);
}

using AdapterTest = ProcessFixture;

// The second SetValue brings the value already held, so it neither calls the host nor raises a
// second event. Input(1) is control 2, because control indices start at 1 while adapters count
// from 0.
TEST_F(AdapterTest, SetValueReachesTheHostOnceAndNotifies)
{
  Create(2, 0, 2, 2);
  CEventCounter changes(Input(1).GetValueChangedEvents());
  Input(1).SetValue(0.25f);
  Input(1).SetValue(0.25f);
  const std::vector<SControlCall> expected = {{'S', 2, FloatToControlValue(0.25f, 0.0f, 1.0f)}};
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(process->GetControl(2)->GetValue(), expected[0].value);
}

TEST_F(AdapterTest, HostChangesNotifyUnlessTheyEchoTheStoredValue)
{
  Create(2, 0, 2, 2);
  // Set before the counter is attached, so that this change's own event is not counted and only
  // the host's two calls below are.
  Input(2).SetValue(3.0f);
  CEventCounter changes(Input(2).GetValueChangedEvents());
  process->OnControlValueChanged(3, FloatToControlValue(3.0f, 0.0f, 3.0f));
  EXPECT_EQ(changes.count, 0);
  process->OnControlValueChanged(3, FloatToControlValue(2.0f, 0.0f, 3.0f));
  EXPECT_EQ(changes.count, 1);
  EXPECT_FLOAT_EQ(Input(2).GetValue(), 2.0f);
  EXPECT_EQ(process->GetControl(3)->GetValue(), FloatToControlValue(2.0f, 0.0f, 3.0f));
}

// The bypass must come back as exactly 0 or 1 after its way through the control value, since the
// comparisons here are exact: 1 is sent as kOn, and kOn from the host is read as 1 again.
TEST_F(AdapterTest, BypassValuesRoundTripExactly)
{
  Create(2, 0, 2, 2);
  Input(0).SetValue(1.0f);
  ASSERT_EQ(host.calls.back().value, CPluginControl_OnOff::kOn);
  process->OnControlValueChanged(1, host.calls.back().value);
  EXPECT_EQ(Input(0).GetValue(), 1.0f);
  EXPECT_TRUE(process->IsBypassed());
  Input(0).SetValue(0.0f);
  ASSERT_EQ(host.calls.back().value, CPluginControl_OnOff::kOff);
  process->OnControlValueChanged(1, CPluginControl_OnOff::kOff);
  EXPECT_EQ(Input(0).GetValue(), 0.0f);
  EXPECT_FALSE(process->IsBypassed());
}

// Values from a state, a preset, the MIDI input or the editor: NaN is refused, values beyond
// the range are clamped with a note naming the parameter, stepped parameters take the nearest
// step; what the adapter keeps is what the host's control gets.
TEST_F(AdapterTest, OutsideValuesAreRefusedClampedOrSnapped)
{
  struct Case
  {
    int param; // 0 Bypass (switch 0..1), 1 Level (continuous 0..1), 2 Mode (stepped 0..3)
    float value;
    float kept;
    const char* note; // the start of the note, or null for none
  };
  const float inf = std::numeric_limits<float>::infinity();
  // NaN leaves Level at its default 0.5 but still gives a note. An infinity is clamped like any
  // value out of range. 1.0000001 is brought back to 1 without a note, so an excess as small as a
  // rounding error is not reported. Mode snaps 1.6 to 2 and 1.4 to 1.
  const Case cases[] = {
      {1, std::nanf(""), 0.5f, "Level: the value nan"}, {1, inf, 1.0f, "Level: the value inf"},
      {1, -inf, 0.0f, "Level: the value -inf"},          {1, 1e30f, 1.0f, "Level: the value 1e+30"},
      {1, 0.3f, 0.3f, nullptr},                          {1, 1.0000001f, 1.0f, nullptr},
      {2, 1.6f, 2.0f, nullptr},                          {2, 1.4f, 1.0f, nullptr},
      {2, 7.0f, 3.0f, "Mode: the value 7"},              {2, -1.0f, 0.0f, "Mode: the value -1"},
      {0, 2.0f, 1.0f, "Bypass: the value 2"},            {0, 0.4f, 0.0f, nullptr},
  };
  for (const Case& c : cases)
  {
    // A new process for each case puts the parameters back to their defaults; the checks below
    // also count on no message being left from the case before.
    Create(2, 0, 2, 2);
    Input(c.param).SetValue(c.value);
    EXPECT_EQ(Input(c.param).GetValue(), c.kept) << c.param << " " << c.value;
    const auto& info = Input(c.param).GetInfo();
    EXPECT_EQ(process->GetControl(c.param + 1)->GetValue(),
              FloatToControlValue(c.kept, info.GetMin(), info.GetMax()));
    // The message after the check is only evaluated when the check fails, so front() is not called
    // on an empty list.
    if (c.note == nullptr)
      EXPECT_TRUE(host.messages.empty()) << host.messages.front();
    else
    {
      ASSERT_EQ(host.messages.size(), 1u) << c.param << " " << c.value;
      // rfind with position 0 can match only at the start, so this asks whether the message begins
      // with the note; what follows the value in the text is left open.
      EXPECT_EQ(host.messages[0].rfind(c.note, 0), 0u) << host.messages[0];
    }
  }
}

// The host's value between two steps of a stepped parameter lands on the nearer step.
TEST_F(AdapterTest, HostValuesBetweenStepsSnap)
{
  // Mode starts at 1, so both values have to move it: 1.6 goes up to 2, and 0.4 then goes down to
  // 0.
  Create(2, 0, 2, 2);
  process->OnControlValueChanged(3, FloatToControlValue(1.6f, 0.0f, 3.0f));
  EXPECT_EQ(Input(2).GetValue(), 2.0f);
  process->OnControlValueChanged(3, FloatToControlValue(0.4f, 0.0f, 3.0f));
  EXPECT_EQ(Input(2).GetValue(), 0.0f);
}

// A host answers every change the plug-in makes through its change hook: a bypass set from the
// editor or a state is in force at the next block without the host's help, and the editor hears
// no echo of its own change.
TEST_F(AdapterTest, ThePlugInsOwnBypassChangeReachesTheChangeHook)
{
  Create(2, 0, 2, 2);
  CEventCounter changes(Input(0).GetValueChangedEvents());
  Input(0).Capture();
  Input(0).SetValue(1.0f);
  Input(0).Release();
  // The test never calls OnControlValueChanged itself, so the bypass can only have been switched
  // by SetValue's own road. The count of 1 shows that this road raises no second event. The change
  // back to 0 is made outside a gesture and must work the same way.
  EXPECT_TRUE(process->IsBypassed());
  EXPECT_EQ(changes.count, 1);
  Input(0).SetValue(0.0f);
  EXPECT_FALSE(process->IsBypassed());
  EXPECT_EQ(changes.count, 2);
}

// Captures do not nest: the second Capture adds nothing, so the first Release already ends the
// gesture and the second finds nothing to end.
TEST_F(AdapterTest, OneTouchAndOneReleasePerGesture)
{
  Create(2, 0, 2, 2);
  CEventCounter begun(Input(1).GetCaptureEvents());
  CEventCounter ended(Input(1).GetReleaseEvents());
  Input(1).Capture();
  Input(1).Capture();
  EXPECT_TRUE(process->GetControl(2)->IsTouched());
  Input(1).Release();
  Input(1).Release();
  const std::vector<SControlCall> expected = {{'T', 2, 0}, {'R', 2, 0}};
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(begun.count, 1);
  EXPECT_EQ(ended.count, 1);
  EXPECT_FALSE(process->GetControl(2)->IsTouched());
}

// Counts the host's touches and releases from any thread.
class CGestureCounter : public IControlHost
{
public:
  void OnControlValueSet(std::int32_t, std::int32_t) override {}
  void OnControlTouched(std::int32_t) override { ++touches; }
  void OnControlReleased(std::int32_t) override { ++releases; }
  void OnProcessMessage(const char*) override {}
  // Atomic because the callbacks arrive on both gesturing threads at once.
  std::atomic<int> touches{0};
  std::atomic<int> releases{0};
};

// The editor's window thread and the model thread (a model file's link to the parameter) make
// gestures on the same control at once: of two captures only one touches, of two releases only
// one releases, so the host gets every touch ended by exactly one release.
TEST_F(AdapterTest, TwoThreadsCapturingAtOnceSendBalancedGestures)
{
  Create(2, 0, 2, 2);
  CGestureCounter counter;
  process->SetControlHost(&counter);
  constexpr int kGestures = ZentuTest::ScaledCount(1000000);
  std::atomic<int> ready{0};
  // Both threads run this same loop, and each waits until the other has arrived; otherwise the
  // first could finish its gestures before the second starts, and the captures would hardly
  // overlap.
  const auto gestures = [&] {
    ++ready;
    while (ready.load() < 2)
      std::this_thread::yield();
    for (int i = 0; i < kGestures; ++i)
    {
      Input(1).Capture();
      Input(1).Release();
    }
  };
  std::thread model(gestures);
  gestures();
  model.join();
  // The counter is local to this test while the process belongs to the fixture and outlives it, so
  // the host is put back before the counter goes. The join comes first, so that no gesture is
  // under way during the change.
  process->SetControlHost(&host);

  EXPECT_GT(counter.touches.load(), 0);
  // The totals depend on how the threads interleave, so only their equality is checked. If A
  // captures, B captures, A releases and B releases, the host sees one touch and one release for
  // two gestures.
  EXPECT_EQ(counter.touches.load(), counter.releases.load());
  EXPECT_FALSE(Input(1).IsCaptured());
  EXPECT_FALSE(process->GetControl(2)->IsTouched());
}

// Indices run on without a gap: the bypass and the two other inputs take 1 to 3, so the first
// output is control 4.
TEST_F(AdapterTest, ControlsAreBypassThenInputsThenOutputs)
{
  Create(2, 0, 2, 2, /*outputParams*/ 1);
  ASSERT_EQ(process->GetNumControls(), 4);
  char name[32];
  const char* const names[] = {"Bypass", "Level", "Mode", "OUT:Waveform Peak"};
  for (int i = 0; i < 4; ++i)
  {
    process->GetControl(i + 1)->GetNameOfLength(name, sizeof(name));
    EXPECT_STREQ(name, names[i]);
  }
  EXPECT_EQ(process->GetOutputAdapters().Adapter(0).GetControlIndex(), 4);
}

// SendOutputValues carries the filter's output value to the adapter and its control in either
// setting; the automation entry decides only whether the host is called too.
TEST_F(AdapterTest, OutputValuesFollowTheAutomationOutputSetting)
{
  Create(2, 0, 2, 2, /*outputParams*/ 1);
  auto& automation = process->GetInternals().GetMIDIController().GetAutomationSettings();
  automation.Get(0)->Enable(true);
  probe->SetOutputValue(0, 0.75f);
  process->SendOutputValues();
  const std::vector<SControlCall> recorded = {{'S', 4, FloatToControlValue(0.75f, 0.0f, 1.0f)}};
  EXPECT_EQ(host.calls, recorded);

  // Without automation output the control follows, but the host records nothing.
  automation.Get(0)->Enable(false);
  // Drops the call recorded while the output was enabled, so that an empty list means nothing was
  // sent since.
  host.calls.clear();
  probe->SetOutputValue(0, 0.5f);
  process->SendOutputValues();
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(process->GetControl(4)->GetValue(), FloatToControlValue(0.5f, 0.0f, 1.0f));
  EXPECT_EQ(process->GetOutputAdapters().Adapter(0).GetValue(), 0.5f);
}

} // namespace

namespace {

// An editor that only reports what it was asked; it never makes a window.
class CSizedEditor : public ZentuTest::CEditorStub
{
public:
  void SetConnections(const Zentu::Audio::Plugin::IPluginGUIConnections* connections) override
  {
    connected = connections != nullptr;
  }
  bool Open(void* parent) override
  {
    parents.push_back(parent);
    // Refuses a null parent as an editor without a window to live in would, but the attempt is
    // recorded first.
    return parent != nullptr;
  }
  void Show(bool show) override { shown = show; }
  void SetBounds(int left, int top, int, int) override { origin = {left, top}; }
  void GetSize(int& width, int& height) override
  {
    width = 300;
    height = 200;
  }

  bool connected = false;
  bool shown = false;
  std::vector<void*> parents;
  // Starts at a position the test does not expect, so a SetBounds that never came would be
  // noticed.
  std::pair<int, int> origin{-1, -1};
};

TEST(EffectProcessViewTest, TheEditorIsTheViewAndLivesInTheHostsPort)
{
  // The test keeps this pointer to read what the editor recorded and does not delete it.
  auto* editor = new CSizedEditor;
  ZentuExt::RTASPlugin::CRTASEffectProcess process(new ZentuTest::CProbeFilter(2, 0), editor, nullptr, 50.0);
  EXPECT_TRUE(editor->connected);
  ASSERT_NE(process.OpenView(), nullptr);

  SRect16 rect;
  process.GetViewRect(&rect);
  EXPECT_EQ(rect.bottom, 200);
  EXPECT_EQ(rect.right, 300);
  ASSERT_EQ(editor->parents.size(), 1u); // sized in the hidden window first

  int hostWindow = 0;
  // The port's offsets are negated to place the editor: -20 and -30 become top 20 and left 30,
  // with the vertical one first in the port. The window is only an address to compare, and the
  // stub never uses it as a window.
  GrafPort port{&hostWindow, -20, -30};
  process.SetViewPort(&port);
  EXPECT_EQ(editor->parents.back(), &hostWindow);
  EXPECT_EQ(editor->origin, std::make_pair(30, 20));
  EXPECT_TRUE(editor->shown);
  EXPECT_EQ(process.GetViewPort(), &port);
}

TEST(EffectProcessViewTest, WithoutAnEditorTheLibraryAnswers)
{
  ZentuExt::RTASPlugin::CRTASEffectProcess process(new ZentuTest::CProbeFilter(2, 0), nullptr, nullptr, 50.0);
  EXPECT_EQ(process.OpenView(), nullptr);
  // Filled with values other than zero, so that the zeros below prove GetViewRect wrote an empty
  // rectangle and did not just leave the caller's alone.
  SRect16 rect{1, 2, 3, 4};
  process.GetViewRect(&rect);
  EXPECT_EQ(rect.bottom, 0);
  EXPECT_EQ(rect.right, 0);
}

} // namespace
