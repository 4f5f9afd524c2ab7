// How a multiple link reacts to its sources' events: the paused and disabled states, targets
// already in (or out of) a gesture, echoes that come back through the targets, and the mux that
// always gives 0.

#include "LinkTestSupport.h"

#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"
#include "Zentu/DataModel/Objects/ZeroParamMux.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Zentu::DataModel::Objects;
using LinkTest::CCounter;
using LinkTest::CRangedParam;

class CCountingLink : public CMultipleCaptureParamLink
{
public:
  void Update(IConstCaptureParam* source) override
  {
    ++updates;
    CMultipleCaptureParamLink::Update(source);
  }
  int updates = 0;
};

// Runs an action on every notification of one provider while it lives.
class CReaction : public Zentu::Core::ICommand
{
public:
  CReaction(Zentu::Core::IEventProvider& provider, std::function<void()> action)
    : m_provider(provider), m_action(std::move(action))
  {
    m_provider.AddListener(this);
  }
  ~CReaction() override { m_provider.RemoveListener(this); }
  CReaction(CReaction const&) = delete;
  CReaction& operator=(CReaction const&) = delete;
  void Execute() override { m_action(); }

private:
  Zentu::Core::IEventProvider& m_provider;
  std::function<void()> m_action;
};

struct MultipleLinkHandlers : ::testing::Test
{
  MultipleLinkHandlers()
  {
    link.AddSource(&source);
    link.AddTarget(&target);
    link.SetEnabled(true);
    link.updates = 0;
  }
  CRangedParam source{0.0f, 1.0f, 0.3f};
  CRangedParam other{0.0f, 1.0f, 0.1f};
  CRangedParam target{0.0f, 1.0f, 0.0f};
  CCountingLink link;
};

TEST_F(MultipleLinkHandlers, PausedLinkKeepsItsGestureStateWhateverTheSourceDoes)
{
  link.SetPaused(true);
  source.Capture();
  EXPECT_FALSE(link.AreTargetsHeld());
  EXPECT_FALSE(target.IsCaptured());
  source.Release();
  link.SetPaused(false);
  link.updates = 0;

  source.Capture();
  EXPECT_TRUE(link.AreTargetsHeld());
  link.SetPaused(true);
  source.Release();
  EXPECT_TRUE(link.AreTargetsHeld()) << "a release while paused is not seen";
  EXPECT_TRUE(target.IsCaptured());
  source.SetValue(0.8f);
  EXPECT_EQ(link.updates, 0);
}

TEST_F(MultipleLinkHandlers, DisabledLinkIgnoresGesturesAndChanges)
{
  link.SetEnabled(false);
  link.updates = 0;
  source.Capture();
  source.SetValue(0.9f);
  EXPECT_FALSE(link.AreTargetsHeld());
  EXPECT_FALSE(target.IsCaptured());
  EXPECT_EQ(link.updates, 0);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.3f);
}

TEST_F(MultipleLinkHandlers, TargetsAreCapturedOnlyWhenFreeAndReleasedOnlyWhenHeld)
{
  CRangedParam busy{0.0f, 1.0f};
  link.AddTarget(&busy);
  busy.Capture();
  CCounter busyCaptures(busy.GetCaptureEvents());
  CCounter busyReleases(busy.GetReleaseEvents());
  CCounter targetCaptures(target.GetCaptureEvents());

  source.Capture();
  EXPECT_EQ(busyCaptures.count, 0);
  EXPECT_EQ(targetCaptures.count, 1);

  busy.Release();
  busyReleases.Take();
  source.Release();
  EXPECT_EQ(busyReleases.count, 0);
  EXPECT_FALSE(target.IsCaptured());
}

TEST_F(MultipleLinkHandlers, EchoesThroughTargetsAreDroppedWhileThePassRuns)
{
  // A target listener writes the source back: the link is already propagating.
  {
    CReaction echo(target.GetValueChangedEvents(), [this] { source.SetValue(0.2f); });
    source.SetValue(0.7f);
  }
  EXPECT_EQ(link.updates, 1);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.7f);
  EXPECT_FLOAT_EQ(source.GetValue(), 0.2f);
  source.SetValue(0.5f);
  EXPECT_EQ(link.updates, 2) << "the guard is cleared after the pass";
  EXPECT_FLOAT_EQ(target.GetValue(), 0.5f);

  // A source that is also a target: its capture and release, caused by the link, come back.
  link.AddSource(&other);
  link.AddTarget(&other);
  CCounter otherCaptures(other.GetCaptureEvents());
  CCounter otherReleases(other.GetReleaseEvents());
  CCounter targetCaptures(target.GetCaptureEvents());
  CCounter targetReleases(target.GetReleaseEvents());
  source.Capture();
  source.Release();
  EXPECT_EQ(otherCaptures.count, 1);
  EXPECT_EQ(otherReleases.count, 1);
  EXPECT_EQ(targetCaptures.count, 1);
  EXPECT_EQ(targetReleases.count, 1);
  EXPECT_FALSE(link.AreTargetsHeld());

  // Its own change writes every target but itself.
  other.SetValue(0.9f);
  EXPECT_FLOAT_EQ(other.GetValue(), 0.9f);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.9f);
}

TEST_F(MultipleLinkHandlers, ZeroMuxHoldsTheTargetsAtZero)
{
  CRangedParam wide{-1.0f, 1.0f, 0.5f};
  link.AddTarget(&wide);
  link.SetMuxFunction(&ParamMux::Zero);
  EXPECT_EQ(wide.GetValue(), 0.0f);
  EXPECT_EQ(target.GetValue(), 0.0f);
  source.SetValue(1.0f);
  EXPECT_EQ(wide.GetValue(), 0.0f);
}

} // namespace
