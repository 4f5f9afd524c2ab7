// MIDI mappings and the last message published as float capture objects: the object model's
// entries (ids, infos, both-way following, one notice per change) and the pane wrappers.

#include "Zentu/Audio/Plugin/MIDIValueWrappers.h"
#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/Audio/Plugin/SettingsPaneInfos.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ZeroParamMux.h"
#include "Zentu/DataModel/SettingValueWrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace Zentu::Audio::Plugin;
using Zentu::Core::ICommand;
using Zentu::Core::IEventProvider;
using Zentu::DataModel::IConstParamWrapper;
using Zentu::DataModel::IParamWrapper;
using Zentu::DataModel::Objects::CParamInfo;
using Zentu::DataModel::Objects::EParamValueCurve;
using Zentu::DataModel::Objects::IConstParamInfo;

// Counts the notices of one provider for as long as it lives. The provider is handed this object's
// address, so the counter must be destroyed before the provider; copying is deleted because a copy
// would remove a listener it had never added.
class CCount : public ICommand
{
public:
  explicit CCount(IEventProvider& provider) : m_provider(provider) { m_provider.AddListener(this); }
  ~CCount() override { m_provider.RemoveListener(this); }
  CCount(const CCount&) = delete;
  CCount& operator=(const CCount&) = delete;
  void Execute() override { ++count; }
  // Returns the notices since the last call and starts again at zero, so each expectation covers
  // just the writes made after the previous Take.
  int Take() { return std::exchange(count, 0); }
  int count = 0;

private:
  IEventProvider& m_provider;
};

// ToText hands back a buffer that the caller frees with delete[]; a pointer left null reads as an
// empty string.
std::string Text(const IConstParamInfo& info, float value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(value, text);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

std::string Name(const IConstParamInfo& info)
{
  return info.GetName() != nullptr ? info.GetName() : "";
}

// One expected row: the id is for output 3 and the name for the parameter "Gain", and formatting
// text with the field's info must give shown.
struct Entry
{
  EMIDIMappingField field;
  const char* id;
  const char* name;
  int type;
  float min, max, defaultValue;
  float text;
  const char* shown;
};

// The parameter: "Gain", -24 to 12 dB, default -6, two decimals.
CParamInfo GainInfo()
{
  return CParamInfo("Gain", 2, -24.0f, 12.0f, -6.0f, "dB");
}

// An id joins the direction, index and field, and a name joins the parameter's name and the field.
// Channel, CC and Enabled bring their own ranges, while Min and Max take over the parameter's.
TEST(MIDIObjectModelEntries, IdsAndInfosOfEveryMappingField)
{
  const CParamInfo gain = GainInfo();
  const Entry entries[] = {
      {EMIDIMappingField::Channel, "midi.output3.channel", "Gain Channel", 1, 0, 16, 0, 7.0f, "7"},
      {EMIDIMappingField::CC, "midi.output3.cc", "Gain CC", 1, 0, 127, 65, 64.0f, "64"},
      {EMIDIMappingField::Min, "midi.output3.min", "Gain min", 2, -24, 12, -6, -3.5f, "-3.50"},
      {EMIDIMappingField::Max, "midi.output3.max", "Gain max", 2, -24, 12, -6, 6.0f, "6.00"},
      {EMIDIMappingField::Enabled, "midi.output3.enabled", "Gain Enabled", 0, 0, 1, 0, 1.0f, "On"},
  };
  for (const Entry& e : entries)
  {
    SCOPED_TRACE(e.id);
    EXPECT_STREQ(MakeMIDIMappingId(true, 3, e.field).GetString(), e.id);
    const CParamInfo info = MakeMIDIMappingInfo(e.field, gain);
    EXPECT_EQ(Name(info), e.name);
    EXPECT_EQ(info.GetType(), e.type);
    EXPECT_EQ(info.GetMin(), e.min);
    EXPECT_EQ(info.GetMax(), e.max);
    EXPECT_EQ(info.GetDefault(), e.defaultValue);
    EXPECT_EQ(Text(info, e.text), e.shown);
  }
  EXPECT_STREQ(MakeMIDIMappingId(false, 0, EMIDIMappingField::Enabled).GetString(), "midi.input0.enabled");
  EXPECT_EQ(Text(MakeMIDIMappingInfo(EMIDIMappingField::Enabled, gain), 0.0f), "Off");
  EXPECT_STREQ(MakeMIDIMappingInfo(EMIDIMappingField::Min, gain).GetUnit(), "dB") << "a copy of the parameter's info";
  EXPECT_EQ(Name(MakeMIDIMappingInfo(EMIDIMappingField::CC, CParamInfo())), " CC") << "an unnamed parameter";

  const CParamInfo channel = MakeMIDIMessageInfo(EMIDIMessageField::Channel);
  EXPECT_EQ(Name(channel), "Channel");
  EXPECT_EQ(channel.GetType(), 1);
  EXPECT_EQ(channel.GetMin(), 1.0f);
  EXPECT_EQ(channel.GetMax(), 16.0f);
  EXPECT_EQ(channel.GetDefault(), 1.0f);
  const CParamInfo cc = MakeMIDIMessageInfo(EMIDIMessageField::CC);
  EXPECT_EQ(Name(cc), "CC");
  EXPECT_EQ(cc.GetType(), 1);
  EXPECT_EQ(cc.GetMin(), 0.0f);
  EXPECT_EQ(cc.GetMax(), 127.0f);
  EXPECT_EQ(cc.GetDefault(), 0.0f);
  EXPECT_EQ(Text(cc, 100.0f), "100");
  EXPECT_STREQ(MIDIEntryIds::kLastMessageChannel, "midi.last_message.channel");
  EXPECT_STREQ(MIDIEntryIds::kLastMessageCC, "midi.last_message.cc");
}

// Five wrappers, one for each field, all bound to the same mapping, so a write through one can be
// observed through the others.
struct MIDIMappingEntries : ::testing::Test
{
  MIDIMappingEntries()
  {
    // The loop counter is cast to the field, so the enumerators must run from 0 to 4 without a gap
    // for At to find the right wrapper.
    for (int i = 0; i < 5; ++i)
      wrappers[i].reset(CreateMIDIMappingEntry(static_cast<EMIDIMappingField>(i), setting, gain));
  }
  IParamWrapper& At(EMIDIMappingField field) { return *wrappers[static_cast<int>(field)]; }

  CParamInfo gain = GainInfo();
  CMIDICCSetting setting;
  // Declared last and so destroyed first, while the mapping the wrappers are bound to still
  // exists.
  std::unique_ptr<IParamWrapper> wrappers[5];
};

// Integer fields drop the fraction, float fields keep it, and the flag tests for nonzero. A notice
// comes from the mapping, not from the write, so a write that leaves the stored value as it was
// stays silent.
TEST_F(MIDIMappingEntries, WritesReachTheMappingTruncatedAndNotifyOncePerChange)
{
  CCount channelEvents(At(EMIDIMappingField::Channel).GetValueChangedEvents());
  CCount ccEvents(At(EMIDIMappingField::CC).GetValueChangedEvents());
  CCount enabledEvents(At(EMIDIMappingField::Enabled).GetValueChangedEvents());
  CCount minEvents(At(EMIDIMappingField::Min).GetValueChangedEvents());

  At(EMIDIMappingField::Channel).SetValue(16.9f);
  EXPECT_EQ(setting.GetChannel(), 16);
  EXPECT_EQ(channelEvents.Take(), 1);
  // 16.2 and the earlier 16.9 both truncate to 16, so the mapping is given the same channel twice.
  At(EMIDIMappingField::Channel).SetValue(16.2f);
  EXPECT_EQ(channelEvents.Take(), 0) << "the mapping did not change";
  EXPECT_EQ(ccEvents.Take(), 1) << "the mapping's change event serves every field";

  At(EMIDIMappingField::CC).SetValue(-2.9f);
  EXPECT_EQ(setting.GetNumber(), -2) << "toward zero; the mapping checks no range";
  At(EMIDIMappingField::CC).SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(setting.GetNumber(), 65) << "NaN gives the info's default";
  // A float beyond int's range is limited to the largest int, since converting it directly would
  // be undefined in C++.
  At(EMIDIMappingField::CC).SetValue(1e20f);
  EXPECT_EQ(setting.GetNumber(), std::numeric_limits<int>::max());
  EXPECT_EQ(ccEvents.Take(), 3);

  // Drops the four notices from the channel and CC writes above, so the next count covers the two
  // writes that follow.
  minEvents.Take();
  At(EMIDIMappingField::Min).SetValue(-6.25f);
  At(EMIDIMappingField::Max).SetValue(3.5f);
  EXPECT_EQ(setting.GetMin(), -6.25f);
  EXPECT_EQ(setting.GetMax(), 3.5f);
  EXPECT_EQ(minEvents.Take(), 2);

  // A nonzero value switches the flag on, so 0.4 is not truncated to 0 first.
  At(EMIDIMappingField::Enabled).SetValue(0.4f);
  EXPECT_TRUE(setting.IsEnabled());
  // The single notice shows that the channel, CC, min and max writes above did not reach this
  // wrapper: it listens for the enabled state alone.
  EXPECT_EQ(enabledEvents.Take(), 1);
  At(EMIDIMappingField::Enabled).SetValue(-0.0f);
  EXPECT_FALSE(setting.IsEnabled());
  // NaN compares unequal to zero and switches the flag on, although the field's default is 0; the
  // integer fields fall back to their default instead.
  At(EMIDIMappingField::Enabled).SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(setting.IsEnabled());
  EXPECT_EQ(enabledEvents.Take(), 2);
}

// The mapping is changed directly, not through the wrappers, which must read the new values and
// pass on its notices.
TEST_F(MIDIMappingEntries, ChangesOfTheMappingReachTheReadersOnce)
{
  CCount channelEvents(At(EMIDIMappingField::Channel).GetValueChangedEvents());
  CCount enabledEvents(At(EMIDIMappingField::Enabled).GetValueChangedEvents());

  setting.SetChannel(9);
  setting.SetNumber(74);
  setting.SetMin(-12.0f);
  setting.SetMax(12.0f);
  setting.Enable(true);
  EXPECT_EQ(At(EMIDIMappingField::Channel).GetValue(), 9.0f);
  EXPECT_EQ(At(EMIDIMappingField::CC).GetValue(), 74.0f);
  EXPECT_EQ(At(EMIDIMappingField::Min).GetValue(), -12.0f);
  EXPECT_EQ(At(EMIDIMappingField::Max).GetValue(), 12.0f);
  EXPECT_EQ(At(EMIDIMappingField::Enabled).GetValue(), 1.0f);
  EXPECT_EQ(enabledEvents.Take(), 1);
  EXPECT_EQ(channelEvents.Take(), 5) << "each change of the mapping, the enabled flag included";

  setting.SetChannel(9);
  setting.Enable(true);
  EXPECT_EQ(channelEvents.Take(), 0);
  EXPECT_EQ(enabledEvents.Take(), 0);
}

// After Disconnect a wrapper reads its info's default rather than the mapping's last value: the
// channel reads 0 although the mapping holds 3.
TEST_F(MIDIMappingEntries, DisconnectedWrappersReadTheirDefaultsAndLeaveTheMapping)
{
  setting.SetChannel(3);
  setting.SetMax(9.0f);
  for (auto& wrapper : wrappers)
    wrapper->Disconnect();
  EXPECT_EQ(At(EMIDIMappingField::Channel).GetValue(), 0.0f);
  EXPECT_EQ(At(EMIDIMappingField::CC).GetValue(), 65.0f);
  EXPECT_EQ(At(EMIDIMappingField::Min).GetValue(), -6.0f) << "the parameter's default";
  EXPECT_EQ(At(EMIDIMappingField::Max).GetValue(), -6.0f);
  EXPECT_EQ(At(EMIDIMappingField::Enabled).GetValue(), 0.0f);

  CCount channelEvents(At(EMIDIMappingField::Channel).GetValueChangedEvents());
  At(EMIDIMappingField::Channel).SetValue(5.0f);
  EXPECT_EQ(setting.GetChannel(), 3);
  EXPECT_EQ(channelEvents.Take(), 1) << "an unbound wrapper notifies each write itself";
  setting.SetChannel(4);
  EXPECT_EQ(channelEvents.Take(), 0);
}

// The wrappers are bound to the message as readers, while the test changes it through its holder.
TEST(MIDIMessageEntries, FollowTheLastMessage)
{
  CMIDIController controller(1, 1);
  std::unique_ptr<IConstParamWrapper> channel(
      CreateMIDIMessageEntry(EMIDIMessageField::Channel, controller.GetLastMessage()));
  std::unique_ptr<IConstParamWrapper> cc(CreateMIDIMessageEntry(EMIDIMessageField::CC, controller.GetLastMessage()));
  EXPECT_EQ(Name(channel->GetInfo()), "Channel");
  EXPECT_EQ(channel->GetValue(), 0.0f) << "read live, not clamped to the info";
  // Listening on the CC wrapper alone is enough to see both changes below, as either field's
  // change announces the message.
  CCount events(cc->GetValueChangedEvents());

  controller.GetLastMessageHolder().SetController(74);
  controller.GetLastMessageHolder().SetChannel(2);
  EXPECT_EQ(cc->GetValue(), 74.0f);
  EXPECT_EQ(channel->GetValue(), 2.0f);
  EXPECT_EQ(events.Take(), 2);
  controller.GetLastMessageHolder().SetChannel(2);
  EXPECT_EQ(events.Take(), 0);

  cc->Disconnect();
  EXPECT_EQ(cc->GetValue(), 0.0f);
}

// The pane wrappers reach the mapping through a getter and setter pair. The int wrapper is given
// no event source, which sets its notices apart from the entries': it announces writes made
// through it, and not changes made elsewhere.
TEST(MIDIPaneWrappers, RowCurveIsTruncatedAndPaneIntWrapperNotifiesEveryWrite)
{
  CMIDICCSetting setting;
  const CParamInfo curveInfo("Curve", 1, 0.0f, 12.0f, 6.0f);
  std::unique_ptr<IParamWrapper> curve(Zentu::DataModel::CreateMIDICCSettingCurveWrapper(
      &setting, curveInfo, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve));
  EXPECT_EQ(curve->GetValue(), 6.0f) << "linear";
  curve->SetValue(12.7f);
  EXPECT_EQ(setting.GetCurve(), static_cast<EParamValueCurve>(12));
  curve->SetValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(setting.GetCurve(), static_cast<EParamValueCurve>(6));

  const CParamInfo channelInfo("", 1, 1.0f, 16.0f, 0.0f);
  std::unique_ptr<IParamWrapper> channel(Zentu::DataModel::CreateMIDICCSettingIntWrapper(
      &setting, channelInfo, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel));
  CCount events(channel->GetValueChangedEvents());
  channel->SetValue(4.0f);
  // The same value again still counts, where a bound mapping entry would stay silent.
  channel->SetValue(4.0f);
  EXPECT_EQ(setting.GetChannel(), 4);
  EXPECT_EQ(events.Take(), 2) << "without a source the wrapper announces every write";
  setting.SetChannel(5);
  EXPECT_EQ(events.Take(), 0);
  EXPECT_EQ(channel->GetValue(), 5.0f);
}

// The names are empty, and a default may lie outside its range: the channels from 1 to 16 default
// to 0.
TEST(MIDIPaneWrappers, PaneInfosRangesAndDefaults)
{
  using namespace SettingsPaneInfos;
  struct Case
  {
    const char* what;
    CParamInfo info;
    int type;
    float min, max, defaultValue;
  } const cases[] = {
      {"use global", MakeUseGlobalSwitchInfo(), 0, 0, 1, 0},
      {"refresh rate", MakeOutputRefreshRateInfo(), 2, 1, 500, 20},
      {"control enable", MakeControlEnableInfo(), 0, 0, 1, 1},
      {"learn channel (1-16)", MakeLastMessageChannelInfo(EChannelRange::From1), 1, 1, 16, 0},
      {"learn channel (0-16)", MakeLastMessageChannelInfo(EChannelRange::From0), 1, 0, 16, 0},
      {"learn cc", MakeLastMessageCCInfo(), 1, 0, 127, 0},
      {"row channel (1-16)", MakeRowChannelInfo(EChannelRange::From1), 1, 1, 16, 0},
      {"row channel (0-16)", MakeRowChannelInfo(EChannelRange::From0), 1, 0, 16, 0},
      {"row cc", MakeRowCCInfo(), 1, 0, 127, 65},
      {"row curve", MakeRowCurveInfo(), 1, 0, 12, 6},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Name(c.info), "");
    EXPECT_EQ(c.info.GetType(), c.type);
    EXPECT_EQ(c.info.GetMin(), c.min);
    EXPECT_EQ(c.info.GetMax(), c.max);
    EXPECT_EQ(c.info.GetDefault(), c.defaultValue);
  }
}

// A row's order is channel, CC, curve, min, max, which the bare indexes below rely on.
TEST(MIDIPaneWrappers, RowEntriesEditTheirMapping)
{
  CMIDICCSetting setting;
  const CParamInfo gain = GainInfo();
  std::unique_ptr<IParamWrapper> row[5];
  for (int i = 0; i < 5; ++i)
    row[i].reset(
        CreateMIDIRowEntry(static_cast<EMIDIRowField>(i), setting, gain, SettingsPaneInfos::EChannelRange::From1));
  EXPECT_EQ(row[0]->GetInfo().GetMin(), 1.0f);
  EXPECT_EQ(row[1]->GetInfo().GetDefault(), 65.0f);
  EXPECT_EQ(row[2]->GetInfo().GetMax(), 12.0f);
  EXPECT_STREQ(row[3]->GetInfo().GetName(), "Gain") << "the parameter's own info";
  EXPECT_STREQ(row[4]->GetInfo().GetUnit(), "dB");

  CCount maxEvents(row[4]->GetValueChangedEvents());
  row[0]->SetValue(16.9f);
  row[1]->SetValue(7.5f);
  row[2]->SetValue(12.7f);
  row[3]->SetValue(-20.0f);
  row[4]->SetValue(10.0f);
  EXPECT_EQ(setting.GetChannel(), 16);
  EXPECT_EQ(setting.GetNumber(), 7);
  EXPECT_EQ(setting.GetCurve(), static_cast<EParamValueCurve>(12));
  EXPECT_EQ(setting.GetMin(), -20.0f);
  EXPECT_EQ(setting.GetMax(), 10.0f);
  EXPECT_EQ(maxEvents.Take(), 5) << "min and max follow every change of the mapping";
}

// A control of a pane row, greyed out through its enabled state.
class CControl : public virtual Zentu::Core::IEnable
{
public:
  bool IsEnabled() const override { return m_enabled; }
  Zentu::Core::IEventProvider& GetEnableEvents() override { return m_events; }
  // Stores the state before notifying, so a listener that reads IsEnabled gets the new one. The
  // early return keeps repeats silent and ends the recursion should a listener write the same
  // value back.
  void Enable(bool value) override
  {
    if (value == m_enabled)
      return;
    m_enabled = value;
    m_events.Notify();
  }

private:
  // Starts on, so the link has to push the switch's 0 for the controls to turn off.
  bool m_enabled = true;
  Zentu::Core::CEventProvider m_events;
};

// One switch feeds two controls: a wrapper makes the setting a source, and two more turn the
// controls' enabled states into targets. The link passes on values as well as captures.
TEST(MIDIPaneWrappers, SwitchDrivesTheRowControlsThroughOneLink)
{
  using namespace Zentu::DataModel;
  using Objects::CMultipleCaptureParamLink;
  CBoolSettingValue useGlobal;
  CControl channelBox, ccBox;
  std::unique_ptr<IParamWrapper> switchWrapper(
      CreateBoolValueParamWrapper(&useGlobal, SettingsPaneInfos::MakeUseGlobalSwitchInfo()));
  std::unique_ptr<IParamWrapper> channelEnable(
      CreateEnableParamWrapper(channelBox, SettingsPaneInfos::MakeControlEnableInfo()));
  std::unique_ptr<IParamWrapper> ccEnable(CreateEnableParamWrapper(ccBox, SettingsPaneInfos::MakeControlEnableInfo()));

  CMultipleCaptureParamLink link;
  link.AddSource(switchWrapper.get());
  link.AddTarget(channelEnable.get());
  link.AddTarget(ccEnable.get());
  // Once the link is enabled, the targets already hold the source's value, with no write to the
  // switch needed.
  link.SetEnabled(true);
  EXPECT_FALSE(channelBox.IsEnabled()) << "the switch starts at 0";
  EXPECT_FALSE(ccBox.IsEnabled());

  switchWrapper->SetValue(1.0f);
  EXPECT_TRUE(useGlobal.GetValue());
  EXPECT_TRUE(channelBox.IsEnabled());
  EXPECT_TRUE(ccBox.IsEnabled());

  switchWrapper->Capture();
  EXPECT_TRUE(channelEnable->IsCaptured());
  switchWrapper->Release();
  EXPECT_FALSE(ccEnable->IsCaptured());

  // The MIDI panes' second link never lets its targets off 0.
  CMultipleCaptureParamLink zero;
  // The switch still stands at 1 and the first link has turned the control on; the zero function
  // ignores that and sends 0.
  zero.SetMuxFunction(&Objects::ParamMux::Zero);
  zero.AddSource(switchWrapper.get());
  zero.AddTarget(ccEnable.get());
  zero.SetEnabled(true);
  EXPECT_FALSE(ccBox.IsEnabled());
  zero.Disconnect();
  link.Disconnect();
}

} // namespace
