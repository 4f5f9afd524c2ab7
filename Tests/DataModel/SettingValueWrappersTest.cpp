// Settings published as float capture objects: plain bool and double settings, the mirror of a
// model parameter, enable wrappers, and the member listeners of the settings dialog.

#include "LinkTestSupport.h"

#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/SettingValueWrappers.h"
#include "Zentu/System/MTEventProvider.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using namespace Zentu::DataModel;
using namespace Zentu::DataModel::Objects;
using LinkTest::CCounter;
using LinkTest::CRangedParam;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SettingValueWrappers, BoolSettingFollowsWritesAndAnnouncesEachOne)
{
  // The setting is declared before the wrapper that writes through its address, so the wrapper is
  // destroyed first.
  CBoolSettingValue useGlobal;
  CParamInfo const info("", 0, 0.0f, 1.0f, 0.0f);
  std::unique_ptr<IParamWrapper> wrapper(CreateBoolValueParamWrapper(&useGlobal, info));
  EXPECT_EQ(wrapper->GetInfo().GetMax(), 1.0f);
  CCounter events(wrapper->GetValueChangedEvents());

  // Every value that does not compare equal to zero stores true, so 0.5, -3 and NaN all do, while
  // -0.0f equals zero and stores false. The read side gives back only 1.0f or 0.0f, never the
  // number written.
  struct Case
  {
    float written;
    bool stored;
  } const cases[] = {{0.5f, true}, {0.0f, false}, {kNaN, true}, {-0.0f, false}, {-3.0f, true}};
  for (Case const& c : cases)
  {
    wrapper->SetValue(c.written);
    EXPECT_EQ(useGlobal.GetValue(), c.stored) << c.written;
    EXPECT_EQ(wrapper->GetValue(), c.stored ? 1.0f : 0.0f);
  }
  EXPECT_EQ(events.Take(), 5) << "no source: every write is announced";

  // Take also resets the counter, so the 5 from the loop is gone and only a new event could show
  // here. The read below still sees the change, because the value comes from the setting itself.
  useGlobal.SetValue(false);
  EXPECT_EQ(events.Take(), 0) << "the setting's own events are not followed";
  EXPECT_EQ(wrapper->GetValue(), 0.0f);
}

TEST(SettingValueWrappers, DoubleSettingKeepsTheWrittenFloat)
{
  CDoubleSettingValue refreshRate(20.0);
  CParamInfo const info("", 2, 1.0f, 500.0f, 20.0f);
  std::unique_ptr<IParamWrapper> wrapper(CreateDoubleValueParamWrapper(&refreshRate, info));
  EXPECT_EQ(wrapper->GetValue(), 20.0f);
  wrapper->SetValue(33.3f);
  // 33.3f is really about 33.2999992, and widening it to double keeps that number. Comparing with
  // the double literal 33.3 would fail.
  EXPECT_EQ(refreshRate.GetValue(), static_cast<double>(33.3f));
  // 1000 lies above the info's maximum of 500 and is still stored whole, so callers cannot rely on
  // the wrapper to clamp.
  wrapper->SetValue(1000.0f);
  EXPECT_EQ(refreshRate.GetValue(), 1000.0) << "range is the owner's business";
  // Once disconnected, the wrapper answers with the info's default of 20 and no longer with the
  // 1000 held by the setting.
  wrapper->Disconnect();
  EXPECT_EQ(wrapper->GetValue(), 20.0f);
}

TEST(SettingValueWrappers, ParamMirrorSharesInfoValueAndGesturesBothWays)
{
  CRangedParam param(0.0f, 10.0f, 2.0f);
  param.GetInfo().SetName("Level");
  std::unique_ptr<IParamWrapper> mirror(CreateCaptureParamMirror(param));
  EXPECT_STREQ(mirror->GetInfo().GetName(), "Level");
  EXPECT_EQ(mirror->GetInfo().GetMax(), 10.0f);
  CCounter changes(mirror->GetValueChangedEvents());
  CCounter captures(mirror->GetCaptureEvents());
  CCounter releases(mirror->GetReleaseEvents());

  // 25 is clamped to 10, a change from 2 that raises one event. The later 30 is clamped to 10 as
  // well, which is no change, so the two writes together count one.
  mirror->SetValue(25.0f);
  EXPECT_EQ(param.GetValue(), 10.0f) << "the parameter clamps";
  EXPECT_EQ(mirror->GetValue(), 10.0f);
  mirror->SetValue(30.0f);
  EXPECT_EQ(changes.Take(), 1) << "the parameter announces only real changes";
  // A write made directly on the parameter reaches the mirror's listeners through the same event,
  // so 10 to 4 counts once.
  param.SetValue(4.0f);
  EXPECT_EQ(changes.Take(), 1);
  EXPECT_EQ(mirror->GetValue(), 4.0f);

  // The gesture starts on the mirror and ends on the parameter, which shows that both ends share
  // one captured state and that each passes on the other's events.
  mirror->Capture();
  EXPECT_TRUE(param.IsCaptured());
  EXPECT_TRUE(mirror->IsCaptured());
  EXPECT_EQ(captures.Take(), 1);
  param.Release();
  EXPECT_FALSE(mirror->IsCaptured());
  EXPECT_EQ(releases.Take(), 1);
}

// An owner with its own enabled state, like a settings control or a model object.
class CEnableOwner : public virtual Zentu::Core::IEnable
{
public:
  bool IsEnabled() const override { return m_enabled; }
  Zentu::Core::IEventProvider& GetEnableEvents() override { return m_events; }
  void Enable(bool value) override
  {
    // Without this check, writing the same state twice would notify twice, and the test below
    // expects one event for two writes of 0.
    if (value == m_enabled)
      return;
    // The state is stored before the listeners run, so a listener that calls IsEnabled sees the
    // new value.
    m_enabled = value;
    m_events.Notify();
  }

private:
  bool m_enabled = true;
  Zentu::System::CMTEventProvider m_events;
};

TEST(SettingValueWrappers, EnableWrapperFollowsTheOwnersEnableEventsOnly)
{
  CEnableOwner control;
  CParamInfo const info("", 0, 0.0f, 1.0f, 1.0f, nullptr, nullptr, new CEnumToText("disabled;enabled"));
  std::unique_ptr<IParamWrapper> wrapper(CreateEnableParamWrapper<Zentu::System::CMTEventProvider>(control, info));
  CCounter events(wrapper->GetValueChangedEvents());

  wrapper->SetValue(0.0f);
  EXPECT_FALSE(control.IsEnabled());
  wrapper->SetValue(0.0f);
  EXPECT_EQ(events.Take(), 1) << "announced by the owner, once per change";
  // 0.4 enables the control: as with bool settings, the value is tested against zero and not
  // rounded. This change and the direct Enable(false) make the two events expected below.
  wrapper->SetValue(0.4f);
  EXPECT_TRUE(control.IsEnabled());
  control.Enable(false);
  EXPECT_EQ(events.Take(), 2);
  EXPECT_EQ(wrapper->GetValue(), 0.0f);

  // The control is disabled at this point, so the 1.0 read next can only come from the info's
  // default. Enabling the control afterwards must no longer reach the counter.
  wrapper->Disconnect();
  EXPECT_EQ(wrapper->GetValue(), 1.0f) << "the default leaves controls enabled";
  control.Enable(true);
  EXPECT_EQ(events.Take(), 0);
}

struct CPane
{
  void Refresh() { ++refreshes; }
  int refreshes = 0;
};

TEST(SettingValueWrappers, MemberListenerRunsThePaneMemberAndNullTargetAddsNothing)
{
  CBoolSettingValue useGlobal;
  CPane pane;
  // The caller owns the returned command, while the event provider only refers to it.
  std::unique_ptr<Zentu::Core::ICommand> listener(
      AddMemberListener(useGlobal.GetValueChangedEvents(), &pane, &CPane::Refresh));
  ASSERT_NE(listener, nullptr);
  useGlobal.SetValue(true);
  EXPECT_EQ(pane.refreshes, 1);

  // The template argument is spelled out because nullptr gives no pane type to deduce. The next
  // write raises the count from 1 to 2 and not to 3, so no second listener was added.
  EXPECT_EQ(AddMemberListener<CPane>(useGlobal.GetValueChangedEvents(), nullptr, &CPane::Refresh), nullptr);
  useGlobal.SetValue(false);
  EXPECT_EQ(pane.refreshes, 2);
  // The unique_ptr is destroyed before the setting, so the listener has to leave the provider
  // first, or the provider would keep a dangling pointer.
  useGlobal.GetValueChangedEvents().RemoveListener(listener.get());
}

} // namespace
