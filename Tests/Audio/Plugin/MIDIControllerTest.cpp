/*
 * Checks the MIDI controller's lists and last message, the proxy that delays change notices to a
 * timer, and the mapping between controller and parameter values. Notices are counted by a plain
 * command. Timers are driven by hand, so a test can place several changes between two ticks and
 * see exactly when the proxy passes them on. The mapping tests take a setting's range and curve,
 * convert a 7-bit value to a parameter value, and convert it back where the range allows.
 */
#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/Audio/Plugin/MIDICCMapping.h"
#include "Zentu/Audio/Plugin/MIDICCMessageTimerProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using namespace Zentu::Audio::Plugin;
using Zentu::Core::ICommand;
using Zentu::DataModel::Objects::EParamValueCurve;

class CCounter : public ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Timers that tick only when the test says so.
class CManualTimers : public Zentu::System::ITimerProvider
{
public:
  // Timers are keyed by command, so adding the same command again replaces its period instead of
  // creating a second timer.
  void AddTimer(int periodMs, ICommand* command) override { timers[command] = periodMs; }
  // The pointer comes by reference so that it can be nulled after the command is deleted. Without
  // destroy, the caller keeps the command.
  void RemoveTimer(ICommand*& command, bool destroy) override
  {
    timers.erase(command);
    if (destroy)
    {
      delete command;
      command = nullptr;
    }
  }
  // Walks the live map, so a command run here must not remove its own timer.
  void Tick()
  {
    for (auto& timer : timers)
      timer.first->Execute();
  }
  std::map<ICommand*, int> timers;
};

TEST(MIDIController, ListsSizedByParameterCounts)
{
  CMIDIController controller(1, 0);
  EXPECT_EQ(1, controller.GetInputCCSettings().GetCount());
  EXPECT_EQ(0, controller.GetOutputCCSettings().GetCount());
  EXPECT_EQ(0, controller.GetAutomationSettings().GetCount());

  // The first count sizes the input list; the second sizes both the output and the automation
  // lists. A negative count gives an empty list.
  CMIDIController wide(6, 3);
  EXPECT_EQ(6, wide.GetInputCCSettings().GetCount());
  EXPECT_EQ(3, wide.GetOutputCCSettings().GetCount());
  EXPECT_EQ(3, wide.GetAutomationSettings().GetCount());
  EXPECT_TRUE(wide.GetAutomationSettings().Get(2)->IsEnabled());

  // The getters hand out the controller's own lists.
  wide.GetInputCCSettings().Get(4)->SetNumber(33);
  const IMIDIController& constView = wide;
  EXPECT_EQ(33, constView.GetInputCCSettings().Get(4)->GetNumber());

  CMIDIController negative(-1, -5);
  EXPECT_EQ(0, negative.GetInputCCSettings().GetCount());
}

TEST(MIDIController, LastMessageStartsAtZeroAndNotifiesOnChangeOrForce)
{
  CMIDIController controller(1, 0);
  IConstMIDICCMessage& last = controller.GetLastMessage();
  EXPECT_EQ(0, last.GetChannel());
  EXPECT_EQ(0, last.GetController());
  EXPECT_EQ(0, last.GetValue());

  CCounter counter;
  last.GetEventProvider().AddListener(counter);
  IMIDICCMessage& holder = controller.GetLastMessageHolder();
  holder.SetValue(0);
  EXPECT_EQ(0, counter.count);
  holder.SetValue(64);
  EXPECT_EQ(1, counter.count);

  CMIDICCMessage received;
  received.SetChannel(5);
  received.SetController(7);
  received.SetValue(127);
  // Set compares all fields before notifying, so a whole message costs one notice. The second
  // argument forces a notice even when nothing differs.
  holder.Set(received, false);
  EXPECT_EQ(2, counter.count); // three fields changed, one notice
  EXPECT_EQ(5, last.GetChannel());
  EXPECT_EQ(7, last.GetController());
  EXPECT_EQ(127, last.GetValue());

  holder.Set(received, false);
  EXPECT_EQ(2, counter.count);
  holder.Set(received, true);
  EXPECT_EQ(3, counter.count);
  // The counter is declared after the controller and is destroyed before it, so it is detached
  // while both exist.
  last.GetEventProvider().RemoveListener(&counter);
}

TEST(MIDICCMessageTimerProxy, ManyChangesBetweenTicksGiveOneNotice)
{
  CMIDICCMessage source;
  CManualTimers timers;
  CCounter counter;
  {
    // The inner scope ends the proxy's life before the source's and the timers', which lets the
    // checks after it see what its destructor cleaned up.
    CConstMIDICCMessageTimerProxy proxy(source, timers);
    ASSERT_EQ(1u, timers.timers.size());
    EXPECT_EQ(50, timers.timers.begin()->second);
    proxy.GetEventProvider().AddListener(counter);

    timers.Tick();
    EXPECT_EQ(0, counter.count);

    source.SetChannel(3);
    source.SetController(20);
    source.SetValue(99);
    EXPECT_EQ(0, counter.count);
    EXPECT_EQ(20, proxy.GetController()); // values are read live
    timers.Tick();
    EXPECT_EQ(1, counter.count);
    timers.Tick();
    EXPECT_EQ(1, counter.count);

    // A new period must replace the running timer: one entry remains, now with 120 ms.
    proxy.SetRefreshTime(120);
    EXPECT_EQ(120, proxy.GetRefreshTime());
    ASSERT_EQ(1u, timers.timers.size());
    EXPECT_EQ(120, timers.timers.begin()->second);
    // Setting the message to itself changes no value, but the forced notice still marks the proxy
    // as having something to report at the next tick.
    source.Set(source, true);
    timers.Tick();
    EXPECT_EQ(2, counter.count);
  }
  // The proxy took its timer with it.
  EXPECT_TRUE(timers.timers.empty());
  // The source still exists here; a proxy that had stayed attached would be called after its
  // destruction.
  source.SetValue(1);
}

// A setting with the given range and curve, enabled on channel 5, controller 7.
CMIDICCSetting MakeSetting(float min, float max, int curve)
{
  CMIDICCSetting setting;
  setting.SetChannel(5);
  setting.SetNumber(7);
  setting.Enable(true);
  setting.SetMin(min);
  setting.SetMax(max);
  setting.SetCurve(static_cast<EParamValueCurve>(curve));
  return setting;
}

TEST(MIDICCMapping, MatchesChannelAnyChannelAndNumber)
{
  CMIDICCSetting setting = MakeSetting(0.0f, 1.0f, 6);
  EXPECT_TRUE(MatchesMIDICC(setting, 5, 7));
  EXPECT_FALSE(MatchesMIDICC(setting, 6, 7));
  EXPECT_FALSE(MatchesMIDICC(setting, 5, 8));
  // Channel 0 stands for any channel, so 16 matches now. A disabled setting matches nothing, even
  // with the right number.
  setting.SetChannel(0);
  EXPECT_TRUE(MatchesMIDICC(setting, 16, 7));
  setting.Enable(false);
  EXPECT_FALSE(MatchesMIDICC(setting, 5, 7));
}

// One mapping row: a range, a curve code, a controller value and the parameter value it should
// give.
struct MappingCase
{
  const char* name;
  float min, max;
  int curve;
  int ccValue;
  float paramValue;
};

const MappingCase kMappingCases[] = {
    {"linearBottom", -24.0f, 24.0f, 6, 0, -24.0f}, {"linearTop", -24.0f, 24.0f, 6, 127, 24.0f},
    {"linearMiddle", 0.0f, 127.0f, 6, 64, 64.0f},  {"invertedRange", 10.0f, 0.0f, 6, 127, 0.0f},
    {"squareTop", 0.0f, 100.0f, 8, 127, 100.0f},   {"logTop", 20.0f, 20000.0f, 5, 127, 20000.0f},
};

class MIDICCMappingRow : public testing::TestWithParam<MappingCase>
{
};

TEST_P(MIDICCMappingRow, ControllerToParameterAndBack)
{
  const MappingCase& row = GetParam();
  const CMIDICCSetting setting = MakeSetting(row.min, row.max, row.curve);
  const float value = MIDICCValueToParamValue(setting, row.ccValue);
  // The tolerance grows with the span, about 0.0005 for -24..24 but 0.2 for 20..20000, because
  // float error grows with the values.
  EXPECT_NEAR(row.paramValue, value, std::fabs(row.max - row.min) * 1e-5f);
  if (row.min < row.max) // the way back normalises over an ordered range
  {
    EXPECT_EQ(row.ccValue, ParamValueToMIDICCValue(setting, value));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MIDICCMappingRow, testing::ValuesIn(kMappingCases),
                         [](const testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

// One controller step here is 4/127, about 0.031. The way back has to round to the nearest value,
// since a result slightly below a whole number would otherwise lose one.
TEST(MIDICCMapping, LinearRoundTripOverEveryControllerValue)
{
  const CMIDICCSetting setting = MakeSetting(-1.0f, 3.0f, 6);
  for (int cc = 0; cc <= 127; ++cc)
    EXPECT_EQ(cc, ParamValueToMIDICCValue(setting, MIDICCValueToParamValue(setting, cc))) << cc;
}

TEST(MIDICCMapping, OutputClampsAndSurvivesBadValues)
{
  const CMIDICCSetting setting = MakeSetting(0.0f, 10.0f, 6);
  EXPECT_EQ(127, ParamValueToMIDICCValue(setting, 50.0f));
  EXPECT_EQ(0, ParamValueToMIDICCValue(setting, -3.0f));
  // NaN compares false with every bound, so clamping by comparison alone might let it through; it
  // has to end up as 0.
  EXPECT_EQ(0, ParamValueToMIDICCValue(setting, std::nanf("")));
  EXPECT_EQ(127, ParamValueToMIDICCValue(setting, INFINITY));

  // An empty range sends the clamped difference from the minimum.
  const CMIDICCSetting flat = MakeSetting(2.0f, 2.0f, 6);
  // The difference of 0.5 is scaled to 63.5 and rounded to 64. For 9.0 the difference of 7 is
  // first clamped to 1, which gives 127.
  EXPECT_EQ(64, ParamValueToMIDICCValue(flat, 2.5f));
  EXPECT_EQ(127, ParamValueToMIDICCValue(flat, 9.0f));

  // Controller values arrive as 7-bit data.
  EXPECT_EQ(MIDICCValueToParamValue(setting, 1), MIDICCValueToParamValue(setting, 129));
}

} // namespace
