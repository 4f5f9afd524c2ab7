// The link framework through its plain instances: a parameter copied to a parameter, and the
// many-to-many base through the parameter multi-link.

#include "LinkTestSupport.h"

#include "Zentu/DataModel/CaptureObjectLink.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"
#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace Zentu::DataModel;
using namespace Zentu::DataModel::Objects;
using LinkTest::CCounter;
using LinkTest::CRangedParam;

using CParamCopyLink = TCaptureObjectLink<IConstCaptureParam, ICaptureParam>;

struct LinkFramework : ::testing::Test
{
  CRangedParam source{0.0f, 10.0f, 3.0f};
  CRangedParam target{0.0f, 10.0f, 1.0f};
};

// Connecting both ends writes nothing while the link is disabled, so the target keeps 1 although
// the source has moved from 3 to 4. Enabling copies the source's current value rather than the
// next change. Enabling an enabled link raises no second event.
TEST_F(LinkFramework, ConnectedLinkWaitsForEnableThenCatchesUp)
{
  CParamCopyLink link(&source);
  link.SetTarget(&target);
  source.SetValue(4.0f);
  EXPECT_EQ(target.GetValue(), 1.0f);
  EXPECT_FALSE(link.IsEnabled());

  CCounter enableEvents(link.GetEnableEvents());
  link.SetEnabled(true);
  EXPECT_EQ(target.GetValue(), 4.0f);
  link.SetEnabled(true);
  EXPECT_EQ(enableEvents.count, 1);

  source.SetValue(6.0f);
  EXPECT_EQ(target.GetValue(), 6.0f);
}

TEST_F(LinkFramework, TriggerOnModifySkipsEveryCatchUp)
{
  CRangedParam other(0.0f, 10.0f, 2.0f);
  CParamCopyLink link(&source);
  // With this flag set, connecting, enabling, swapping the target and resuming all leave the
  // target's value alone; only a change of the source is copied. That is why other keeps 2 until
  // the source moves to 7, and the replaced target keeps 1 to the end.
  link.SetTriggerOnModify(true);
  link.SetTarget(&target);
  link.SetEnabled(true);
  EXPECT_EQ(target.GetValue(), 1.0f);

  link.SetTarget(&other);
  EXPECT_EQ(other.GetValue(), 2.0f);
  link.SetPaused(true);
  link.SetPaused(false);
  EXPECT_EQ(other.GetValue(), 2.0f);

  source.SetValue(7.0f);
  EXPECT_EQ(other.GetValue(), 7.0f);
  EXPECT_EQ(target.GetValue(), 1.0f);
}

TEST_F(LinkFramework, TargetConnectedToEnabledLinkIsWrittenAtOnce)
{
  CParamCopyLink link(&source);
  link.SetEnabled(true);
  link.SetTarget(&target);
  EXPECT_EQ(target.GetValue(), 3.0f);
}

TEST_F(LinkFramework, PausedLinkIgnoresChangesAndGesturesThenResumesSilently)
{
  CParamCopyLink link(&source);
  link.SetTarget(&target);
  link.SetEnabled(true);
  // Counting starts after the link is enabled, so the final 0 covers the pause and the resume
  // alone.
  CCounter enableEvents(link.GetEnableEvents());

  link.SetPaused(true);
  source.SetValue(8.0f);
  source.Capture();
  EXPECT_EQ(target.GetValue(), 3.0f);
  EXPECT_FALSE(target.IsCaptured());

  // Resuming reads the source as it stands now: the value 8 set during the pause and the gesture
  // begun during it both reach the target in this call.
  link.SetPaused(false);
  EXPECT_EQ(target.GetValue(), 8.0f);
  EXPECT_TRUE(target.IsCaptured()) << "resuming during a gesture captures the target";
  EXPECT_TRUE(link.IsEnabled());
  EXPECT_EQ(enableEvents.count, 0);
}

TEST_F(LinkFramework, GestureIsMirroredOnceAndDisablingReleasesTheTarget)
{
  CParamCopyLink link(&source);
  link.SetTarget(&target);
  link.SetEnabled(true);
  CCounter captures(target.GetCaptureEvents());
  CCounter releases(target.GetReleaseEvents());

  source.Capture();
  EXPECT_TRUE(target.IsCaptured());
  EXPECT_TRUE(link.IsTargetHeld());
  // Disabling ends the target's gesture while the source is still captured. The later release of
  // the source then finds a disabled link and a free target, so one capture and one release are
  // counted in total.
  link.SetEnabled(false);
  EXPECT_FALSE(target.IsCaptured());
  EXPECT_FALSE(link.IsTargetHeld());
  source.Release();
  EXPECT_EQ(captures.count, 1);
  EXPECT_EQ(releases.count, 1);

  // This gesture begins while the link is disabled and is picked up by enabling. Afterwards it is
  // mirrored as usual, so releasing the source releases the target.
  source.Capture();
  link.SetEnabled(true);
  EXPECT_TRUE(target.IsCaptured()) << "enabling during a gesture captures the target";
  source.Release();
  EXPECT_FALSE(target.IsCaptured());
}

TEST_F(LinkFramework, DisablingAPausedLinkStillReleasesItsTarget)
{
  CParamCopyLink link(&source);
  link.SetTarget(&target);
  link.SetEnabled(true);
  source.Capture();
  // Pausing comes first because a paused link ignores its source. The release on disabling
  // therefore has to come from the link's own held state and not from an event of the source.
  link.SetPaused(true);
  link.SetEnabled(false);
  EXPECT_FALSE(target.IsCaptured());
}

TEST_F(LinkFramework, DetachingOrReplacingAHeldTargetReleasesIt)
{
  CRangedParam other(0.0f, 10.0f);
  CParamCopyLink link(&source);
  link.SetTarget(&target);
  link.SetEnabled(true);
  source.Capture();

  // The swap happens in the middle of a gesture: the old target is let go, or it would stay
  // captured with nobody left to release it, and the new one receives the source's value 3.
  link.SetTarget(&other);
  EXPECT_FALSE(target.IsCaptured());
  EXPECT_EQ(other.GetValue(), 3.0f);

  // A fresh gesture is started so that other is captured by a mirrored event before the link is
  // disconnected.
  source.Release();
  source.Capture();
  EXPECT_TRUE(other.IsCaptured());
  link.Disconnect();
  EXPECT_FALSE(other.IsCaptured());
  EXPECT_EQ(link.GetSource(), nullptr);
  EXPECT_EQ(link.GetTarget(), nullptr);
  EXPECT_TRUE(link.IsEnabled()) << "disconnecting keeps the enabled state";

  // The link is still enabled but has no ends, so the value 9 goes nowhere and other keeps 3.
  source.SetValue(9.0f);
  EXPECT_EQ(other.GetValue(), 3.0f);
}

TEST_F(LinkFramework, NewSourceOfAnEnabledLinkIsFollowedAtOnce)
{
  CRangedParam next(0.0f, 10.0f, 9.0f); // outlives the link that listens to it
  CParamCopyLink link(&source);
  link.SetTarget(&target);
  link.SetEnabled(true);
  CCounter enableEvents(link.GetEnableEvents());

  // Two things follow from the swap: the new source's value 9 is written without waiting for it to
  // change, and the old source is no longer heard, so setting it to 1 leaves the target at 9.
  link.SetSource(&next);
  EXPECT_EQ(target.GetValue(), 9.0f);
  EXPECT_EQ(enableEvents.count, 2) << "off, then on";
  source.SetValue(1.0f);
  EXPECT_EQ(target.GetValue(), 9.0f);
}

TEST_F(LinkFramework, DestroyedLinkReleasesItsTargetAndStopsListening)
{
  auto link = std::make_unique<CParamCopyLink>(&source);
  link->SetTarget(&target);
  link->SetEnabled(true);
  source.Capture();
  // The link dies while it holds the target. Its destructor must release the target and leave the
  // source's listener lists, because the source lives on and notifies again below.
  link.reset();
  EXPECT_FALSE(target.IsCaptured());
  source.SetValue(5.0f);
  source.Release();
  EXPECT_EQ(target.GetValue(), 3.0f);
}

TEST_F(LinkFramework, TwoLinksBothWaysStopAfterOneStep)
{
  CRangedParam a(0.0f, 10.0f, 1.0f);
  CRangedParam b(0.0f, 10.0f, 1.0f);
  CParamCopyLink aToB(&a);
  CParamCopyLink bToA(&b);
  aToB.SetTarget(&b);
  bToA.SetTarget(&a);
  aToB.SetEnabled(true);
  bToA.SetEnabled(true);
  // The counters are made after both links are enabled, so they see only the changes and the
  // gesture that follow.
  CCounter aChanges(a.GetValueChangedEvents());
  CCounter bChanges(b.GetValueChangedEvents());
  CCounter aCaptures(a.GetCaptureEvents());

  // Setting a to 4 makes the first link write b, whose event makes the second link turn to a,
  // which already holds 4. The circle ends there, with one change counted on each side.
  a.SetValue(4.0f);
  EXPECT_EQ(b.GetValue(), 4.0f);
  EXPECT_EQ(aChanges.Take(), 1);
  EXPECT_EQ(bChanges.Take(), 1);

  b.SetValue(6.0f);
  EXPECT_EQ(a.GetValue(), 6.0f);
  EXPECT_EQ(aChanges.Take(), 1);

  b.Capture();
  EXPECT_TRUE(a.IsCaptured());
  EXPECT_EQ(aCaptures.count, 1);
  // The gesture began on b and was mirrored to a, yet releasing a also frees b: with links both
  // ways either end can finish it.
  a.Release();
  EXPECT_FALSE(b.IsCaptured());
}

// Runs a call once, on the first notification of a provider.
class COnce : public Zentu::Core::ICommand
{
public:
  template <class F>
  COnce(Zentu::Core::IEventProvider& provider, F call) : m_provider(provider), m_call(call)
  {
    m_provider.AddListener(this);
  }
  // The provider is held by reference and must outlive this object, which removes itself here so
  // that the provider never calls a destroyed listener.
  ~COnce() override { m_provider.RemoveListener(this); }
  void Execute() override
  {
    if (!m_done)
    {
      // The flag is set before the call, so a notification raised from inside the call cannot
      // start it a second time.
      m_done = true;
      m_call();
    }
  }

private:
  Zentu::Core::IEventProvider& m_provider;
  std::function<void()> m_call;
  bool m_done = false;
};

TEST_F(LinkFramework, TargetListenerMayDisconnectTheLinkDuringAnUpdate)
{
  CParamCopyLink link(&source);
  link.SetTarget(&target);
  link.SetEnabled(true);
  // The listener runs inside source.SetValue, while the link is still writing its target. The link
  // must therefore cope with losing both ends halfway through its own update. The value 5 stays
  // written, and the later 6 is not followed.
  COnce disconnect(target.GetValueChangedEvents(), [&link] { link.Disconnect(); });
  source.SetValue(5.0f);
  EXPECT_EQ(target.GetValue(), 5.0f);
  EXPECT_EQ(link.GetSource(), nullptr);
  source.SetValue(6.0f);
  EXPECT_EQ(target.GetValue(), 5.0f);
}

// The many-to-many base, seen through the parameter multi-link with its default "max".
struct MultipleLinkFramework : ::testing::Test
{
  CRangedParam first{0.0f, 1.0f, 0.2f};
  CRangedParam second{0.0f, 1.0f, 0.7f};
  CRangedParam target{0.0f, 1.0f, 0.0f};
  CRangedParam late{0.0f, 1.0f, 0.0f};
  CRangedParam third{0.0f, 1.0f, 0.9f};
  // Declared last and so destroyed first: the link lets go of the parameters while they still
  // exist.
  CMultipleCaptureParamLink link;
};

TEST_F(MultipleLinkFramework, NullEndsAreIgnoredAndEnablingWritesTheTargets)
{
  link.AddSource(nullptr);
  link.AddTarget(nullptr);
  link.AddSource(&first);
  link.AddSource(&second);
  link.AddTarget(&target);
  EXPECT_EQ(link.GetSourceCount(), 2);
  EXPECT_EQ(link.GetTargetCount(), 1);
  EXPECT_EQ(target.GetValue(), 0.0f);

  // Enabling writes the largest source value, max(0.2, 0.7) = 0.7. On the enabled link a late
  // target is filled at once, and a late source is taken into account at once, raising the result
  // to 0.9.
  link.SetEnabled(true);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.7f);
  link.AddTarget(&late);
  EXPECT_FLOAT_EQ(late.GetValue(), 0.7f);
  link.AddSource(&third);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.9f);
}

TEST_F(MultipleLinkFramework, TargetThatIsASourceIsNeverWrittenFromItsOwnChange)
{
  link.AddSource(&first);
  link.AddSource(&second);
  link.AddTarget(&first);
  link.AddTarget(&target);
  link.SetEnabled(true);
  EXPECT_FLOAT_EQ(first.GetValue(), 0.7f) << "enabling writes every target";

  // With the smallest value chosen, setting first to 0.1 gives min(0.1, 0.7) = 0.1 for target,
  // while first, the origin of the change, is skipped. When second moves to 0.05, first is an
  // ordinary target again and is written too.
  link.SetMuxFunction(&ParamMux::Min);
  first.SetValue(0.1f);
  EXPECT_FLOAT_EQ(first.GetValue(), 0.1f);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.1f);

  second.SetValue(0.05f);
  EXPECT_FLOAT_EQ(first.GetValue(), 0.05f);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.05f);
}

TEST_F(MultipleLinkFramework, GesturesCaptureEachTargetOnceAndSkipTheirSource)
{
  link.AddSource(&first);
  link.AddSource(&second);
  link.AddTarget(&first);
  link.AddTarget(&target);
  link.SetEnabled(true);
  CCounter firstCaptures(first.GetCaptureEvents());
  CCounter targetCaptures(target.GetCaptureEvents());

  first.Capture();
  second.Capture();
  EXPECT_TRUE(target.IsCaptured());
  EXPECT_EQ(targetCaptures.count, 1);
  EXPECT_EQ(firstCaptures.count, 1) << "captured by its own gesture only";
  EXPECT_TRUE(link.AreTargetsHeld());

  // The link counts first among its held targets although that gesture began on first itself.
  // Disabling releases it as well, before its own release is called below.
  link.SetEnabled(false);
  EXPECT_FALSE(target.IsCaptured());
  EXPECT_FALSE(first.IsCaptured()) << "the link releases every target it holds";
  first.Release();
  second.Release();

  second.Capture();
  link.SetEnabled(true);
  EXPECT_TRUE(target.IsCaptured()) << "enabling during a gesture captures the targets";
  link.Disconnect();
  EXPECT_FALSE(target.IsCaptured()) << "disconnecting releases held targets";
  EXPECT_EQ(link.GetSourceCount(), 0);
  EXPECT_EQ(link.GetTargetCount(), 0);
}

TEST_F(MultipleLinkFramework, TargetListenerMayDisconnectTheLinkDuringAnUpdate)
{
  link.AddSource(&first);
  link.AddTarget(&target);
  link.AddTarget(&late);
  link.SetEnabled(true);
  // The listener sits on the earlier of two targets. Enabling had already written 0.2 to late, so
  // finding 0.2 there instead of 0.6 shows that the pass stopped once the link was disconnected.
  COnce disconnect(target.GetValueChangedEvents(), [this] { link.Disconnect(); });
  first.SetValue(0.6f);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.6f);
  EXPECT_FLOAT_EQ(late.GetValue(), 0.2f) << "targets after the disconnection are not written";
  EXPECT_EQ(link.GetSourceCount(), 0);
  first.SetValue(0.9f);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.6f);
}

TEST_F(MultipleLinkFramework, PauseIgnoresChangesAndResumeTogglesTheEnableEvents)
{
  link.AddSource(&first);
  link.AddTarget(&target);
  link.SetEnabled(true);
  CCounter enableEvents(link.GetEnableEvents());

  link.SetPaused(true);
  first.SetValue(0.4f);
  first.Capture();
  EXPECT_FLOAT_EQ(target.GetValue(), 0.2f);
  EXPECT_FALSE(target.IsCaptured());

  link.SetPaused(false);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.4f);
  EXPECT_TRUE(target.IsCaptured());
  // Resuming differs from the single link, which stays silent: here it raises two enable events,
  // so listeners to them must expect notifications from a mere pause and resume.
  EXPECT_EQ(enableEvents.count, 2);
}

TEST_F(MultipleLinkFramework, DestroyedLinkReleasesTargetsAndStopsListening)
{
  auto owned = std::make_unique<CMultipleCaptureParamLink>();
  owned->AddSource(&first);
  owned->AddTarget(&target);
  owned->SetEnabled(true);
  first.Capture();
  EXPECT_TRUE(target.IsCaptured());
  owned.reset();
  EXPECT_FALSE(target.IsCaptured());
  first.SetValue(0.9f);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.2f);
}

} // namespace
