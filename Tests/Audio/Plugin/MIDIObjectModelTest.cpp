// The MIDI entries of the plug-in's object model in a skin model: only used identifiers, the
// infos of the mapping entries, writes reaching the mappings, and changes announced on the
// timer's tick.

#include "Zentu/Audio/Plugin/MIDIObjectModel.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/System/TimerProvider.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::Audio::Plugin;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

// Stands in for the system's timers: commands are registered with a period but run when Tick is
// called, so a test decides when delayed announcements happen.
class CHandTimers : public System::ITimerProvider
{
public:
  void AddTimer(int periodMs, Core::ICommand* command) override { m_timers[command] = periodMs; }
  void RemoveTimer(Core::ICommand*& command, bool destroy) override
  {
    // A null command is accepted and ignored, so an owner may remove a timer it never started.
    if (command == nullptr)
      return;
    m_timers.erase(command);
    if (destroy)
    {
      delete command;
      command = nullptr;
    }
  }
  // Runs over a copy of the keys because a command may add or remove timers while it executes. The
  // lookup before each call skips a command that an earlier one has just removed and perhaps
  // deleted.
  void Tick()
  {
    std::vector<Core::ICommand*> commands;
    for (const auto& entry : m_timers)
      commands.push_back(entry.first);
    for (Core::ICommand* command : commands)
      if (m_timers.count(command) != 0)
        command->Execute();
  }
  std::size_t Count() const { return m_timers.size(); }

private:
  std::map<Core::ICommand*, int> m_timers;
};

// Counts events for as long as it lives: it attaches itself on construction and detaches on
// destruction, so the provider must outlive it. Copying is disabled because a copy would not be
// registered yet would still detach on destruction.
class CCount : public Core::ICommand
{
public:
  explicit CCount(Core::IEventProvider& provider) : m_provider(provider) { m_provider.AddListener(this); }
  ~CCount() override { m_provider.RemoveListener(this); }
  CCount(const CCount&) = delete;
  CCount& operator=(const CCount&) = delete;
  void Execute() override { ++count; }
  // Returns the count and resets it, so the next check sees only later events.
  int Take() { return std::exchange(count, 0); }
  int count = 0;

private:
  Core::IEventProvider& m_provider;
};

// A fixed list of parameter infos.
class CInfos : public Containers::IConstVector<IConstParamInfo>
{
public:
  // Refers to the vector instead of copying it, so entries added later are visible. The index
  // given to Get is not checked and must lie within GetCount().
  explicit CInfos(std::vector<CParamInfo>& infos) : m_infos(infos) {}
  int GetCount() const override { return static_cast<int>(m_infos.size()); }
  const IConstParamInfo* Get(int index) const override { return &m_infos[static_cast<std::size_t>(index)]; }

private:
  std::vector<CParamInfo>& m_infos;
};

// The member order matters: the model comes last and is destroyed first, while the timers,
// controller and infos it was given still exist. The info views are built over empty vectors that
// the constructor body then fills, which works because they hold references.
struct MIDIObjectModel : ::testing::Test
{
  MIDIObjectModel()
  {
    inputs.emplace_back("Gain", 2, -24.0f, 12.0f, 0.0f);
    inputs.emplace_back("Bias", 2, -1.0f, 1.0f, 0.0f);
    outputs.emplace_back("Peak", 2, 0.0f, 1.0f, 0.0f);
  }
  ~MIDIObjectModel() override { model.Clear(); }

  CHandTimers timers;
  // The counts must agree with the infos added in the constructor: two inputs, one output.
  CMIDIController controller{2, 1};
  std::vector<CParamInfo> inputs;
  std::vector<CParamInfo> outputs;
  CInfos inputInfos{inputs};
  CInfos outputInfos{outputs};
  SkinEngine::CSkinModel model{&timers, nullptr, nullptr};
};

TEST_F(MIDIObjectModel, PublishesUsedEntriesWithTheirInfosAndFollowsBothWays)
{
  // Used identifiers are declared before publishing, because publishing creates entries only for
  // identifiers that are in use. A trailing star covers a whole group.
  model.GetExposure().AddUsedId("midi.input1.*");
  model.GetExposure().AddUsedId("midi.output0.enabled");
  model.GetExposure().AddUsedId("midi.last_message.cc");
  ASSERT_TRUE(PublishMIDIObjectModel(model, controller, inputInfos, outputInfos));

  auto& objects = model.GetObjects();
  EXPECT_EQ(SkinEngine::GetParam("midi.input0.channel", objects), nullptr) << "unused";
  EXPECT_EQ(SkinEngine::GetConstParam("midi.last_message.channel", objects), nullptr);
  auto* channel = SkinEngine::GetParam("midi.input1.channel", objects);
  auto* max = SkinEngine::GetParam("midi.input1.max", objects);
  auto* enabled = SkinEngine::GetParam("midi.output0.enabled", objects);
  auto* cc = SkinEngine::GetConstParam("midi.last_message.cc", objects);
  // These stop the test on a missing entry, since the pointers are dereferenced below.
  ASSERT_NE(channel, nullptr);
  ASSERT_NE(max, nullptr);
  ASSERT_NE(enabled, nullptr);
  ASSERT_NE(cc, nullptr);
  EXPECT_STREQ(channel->GetInfo().GetName(), "Bias Channel");
  EXPECT_EQ(channel->GetInfo().GetDefault(), 0.0f);
  // Names are built from the parameter's name and the entry's own. The range limit also borrows
  // its bounds from the parameter, here -1 for "Bias".
  EXPECT_STREQ(max->GetInfo().GetName(), "Bias max");
  EXPECT_EQ(max->GetInfo().GetMin(), -1.0f);
  EXPECT_STREQ(enabled->GetInfo().GetName(), "Peak Enabled");
  EXPECT_STREQ(cc->GetInfo().GetName(), "CC");

  IMIDICCSetting& bias = *controller.GetInputCCSettings().Get(1);
  // Skin values are floats: the channel drops the fraction, so 16.9 gives 16 and not 17.
  channel->SetValue(16.9f);
  EXPECT_EQ(bias.GetChannel(), 16);
  // Any threshold at one half would turn this off; 0.4 must count as enabled.
  enabled->SetValue(0.4f);
  EXPECT_TRUE(controller.GetOutputCCSettings().Get(0)->IsEnabled());

  // The counters go out of scope at the end of the test body, before the fixture clears the model
  // that owns the entries.
  CCount maxEvents(max->GetValueChangedEvents());
  CCount ccEvents(cc->GetValueChangedEvents());
  // The writes go straight to the controller, so the entries have to notice a change they did not
  // make themselves.
  bias.SetMax(0.5f);
  controller.GetLastMessageHolder().SetController(74);
  EXPECT_EQ(maxEvents.count, 0) << "announced on the timer's tick";
  timers.Tick();
  EXPECT_EQ(maxEvents.Take(), 1);
  EXPECT_EQ(ccEvents.Take(), 1);
  EXPECT_EQ(max->GetValue(), 0.5f);
  EXPECT_EQ(cc->GetValue(), 74.0f);
  // The first tick used up the pending change, so a tick without new changes stays silent.
  timers.Tick();
  EXPECT_EQ(maxEvents.Take(), 0);
}

TEST_F(MIDIObjectModel, WithoutTimerNothingIsPublishedAndClearStopsEveryTimer)
{
  // A model without a timer provider cannot delay announcements, so publishing must refuse and
  // leave no entries behind.
  SkinEngine::CSkinModel timerless{nullptr, nullptr, nullptr};
  timerless.GetExposure().AddUsedId("midi.*");
  EXPECT_FALSE(PublishMIDIObjectModel(timerless, controller, inputInfos, outputInfos));
  EXPECT_EQ(SkinEngine::GetParam("midi.input0.cc", timerless.GetObjects()), nullptr);

  model.GetExposure().AddUsedId("midi.*");
  ASSERT_TRUE(PublishMIDIObjectModel(model, controller, inputInfos, outputInfos));
  EXPECT_NE(SkinEngine::GetParam("midi.output0.cc", model.GetObjects()), nullptr);
  EXPECT_NE(SkinEngine::GetConstParam("midi.last_message.channel", model.GetObjects()), nullptr);
  EXPECT_GT(timers.Count(), 0u);
  // Clearing must both remove the timers and detach from the controller, which outlives the
  // entries; the setters below would otherwise call destroyed listeners. The fixture's destructor
  // clears the model once more, so a repeated Clear has to work.
  model.Clear();
  EXPECT_EQ(timers.Count(), 0u);
  controller.GetInputCCSettings().Get(0)->SetChannel(3); // nobody listens any more
  controller.GetLastMessageHolder().SetChannel(3);
}

} // namespace
