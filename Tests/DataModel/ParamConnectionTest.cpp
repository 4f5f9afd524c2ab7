// Two parameters following each other both ways: mapping, constraint and pull-back, diff
// mode, gestures, pause, disconnection, and that no exchange echoes beyond one step.

#include "LinkTestSupport.h"

#include "Zentu/DataModel/Objects/CaptureParamConnection.h"
#include "Zentu/Math/ResponseCurves.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Zentu::DataModel::Objects;
using LinkTest::CCounter;
using LinkTest::CRangedParam;

// A and B with their ranges, connected with the skin model's defaults (constraint on).
struct Connection
{
  // Both parameters start at their minimum. The constraint is set here, before any test can enable
  // the link, so a test that wants it off must clear it before Enable.
  Connection(float aMin, float aMax, float bMin, float bMax) : a(aMin, aMax, aMin), b(bMin, bMax, bMin)
  {
    link.SetConstraint(true);
  }
  // The flag comes last, so the first write of B from A happens with both ends in place. Tests
  // choose the mapping before calling this when that first write should already use it.
  void Enable()
  {
    link.SetParamA(&a);
    link.SetParamB(&b);
    link.SetEnabled(true);
  }

  // Both parameters are declared before the link, so the link is destroyed first and can unhook
  // itself from live objects.
  CRangedParam a;
  CRangedParam b;
  CCaptureParamConnection link;
};

// A position within one range becomes the same position in the other: 0.5 of 0 to 1 is 5 of 0 to
// 10, and 2 goes back as 0.2. Reversed, A at 0.2 gives (1 - 0.2) * 10 = 8.
TEST(ParamConnection, NormalizedMapsBetweenTheRanges)
{
  Connection c(0.0f, 1.0f, 0.0f, 10.0f);
  c.link.SetNormalized(true);
  c.Enable();
  c.a.SetValue(0.5f);
  EXPECT_FLOAT_EQ(c.b.GetValue(), 5.0f);
  c.b.SetValue(2.0f);
  EXPECT_FLOAT_EQ(c.a.GetValue(), 0.2f);

  CCounter reverseEvents(c.link.GetReverseEvents());
  c.link.SetReversed(true);
  EXPECT_EQ(reverseEvents.count, 1);
  EXPECT_FLOAT_EQ(c.b.GetValue(), 8.0f) << "reversing syncs B to A at once";
  c.a.SetValue(0.3f);
  EXPECT_FLOAT_EQ(c.b.GetValue(), 7.0f);
}

TEST(ParamConnection, EchoDoesNotNudgeTheParameterThatMoved)
{
  Connection c(0.0f, 1.0f, 0.0f, 10.0f);
  c.link.SetNormalized(true);
  c.link.SetReversed(true);
  c.Enable();
  CCounter aChanges(c.a.GetValueChangedEvents());
  c.a.SetValue(0.2f);
  // Compared exactly on purpose. Mapping B's 8 back gives 1 - 0.8, which in float is slightly
  // below 0.2, so a write back to A would show here and as a second change.
  EXPECT_EQ(c.a.GetValue(), 0.2f);
  EXPECT_EQ(aChanges.count, 1);
  EXPECT_FLOAT_EQ(c.b.GetValue(), 8.0f);
}

// A at 5 is clamped to 1 in B, and the constraint then writes that 1 back to A. Without the
// constraint the two may differ, and A keeps its 5.
TEST(ParamConnection, ClampedDestinationPullsTheSourceBackUnderTheConstraint)
{
  Connection c(0.0f, 10.0f, 0.0f, 1.0f);
  c.Enable();
  c.a.SetValue(5.0f);
  EXPECT_EQ(c.b.GetValue(), 1.0f);
  EXPECT_EQ(c.a.GetValue(), 1.0f);

  Connection free(0.0f, 10.0f, 0.0f, 1.0f);
  free.link.SetConstraint(false);
  free.Enable();
  free.a.SetValue(5.0f);
  EXPECT_EQ(free.b.GetValue(), 1.0f);
  EXPECT_EQ(free.a.GetValue(), 5.0f);
}

TEST(ParamConnection, ReversedNotNormalizedMirrorsInTheDestinationRange)
{
  Connection c(0.0f, 10.0f, 2.0f, 8.0f);
  c.link.SetReversed(true);
  c.Enable();
  c.a.SetValue(3.0f);
  EXPECT_FLOAT_EQ(c.b.GetValue(), 2.0f + 8.0f - 3.0f);
  EXPECT_FLOAT_EQ(c.a.GetValue(), 3.0f);
  // The mirror is its own inverse: 2 + 8 - 6 = 4.
  c.b.SetValue(6.0f);
  EXPECT_FLOAT_EQ(c.a.GetValue(), 4.0f) << "B to A undoes the mirror";
}

TEST(ParamConnection, ResponseCurveRoundTripsThroughItsInverse)
{
  Connection c(0.0f, 1.0f, 0.0f, 100.0f);
  c.link.SetNormalized(true);
  c.link.SetResponseCurve(kCurveSquare);
  c.Enable();
  c.a.SetValue(0.5f);
  EXPECT_FLOAT_EQ(c.b.GetValue(), 25.0f);
  EXPECT_FLOAT_EQ(c.a.GetValue(), 0.5f);
  c.b.SetValue(64.0f);
  EXPECT_FLOAT_EQ(c.a.GetValue(), 0.8f);
  EXPECT_FLOAT_EQ(c.link.MapAToB(c.link.MapBToA(36.0f)), 36.0f);
}

TEST(ParamConnection, DiffModeMovesByTheMappedChange)
{
  Connection c(0.0f, 1.0f, 0.0f, 10.0f);
  c.link.SetNormalized(true);
  c.link.SetMode(true);
  c.a.SetValue(0.3f);
  c.Enable();
  EXPECT_EQ(c.b.GetValue(), 0.0f) << "enabling in diff mode moves B by nothing";
  c.b.SetValue(6.0f);
  EXPECT_FLOAT_EQ(c.a.GetValue(), 0.9f) << "0.3 + 0.6";
  c.a.SetValue(0.4f);
  EXPECT_FLOAT_EQ(c.b.GetValue(), 1.0f) << "6 + 4 - 9, whatever B was";

  // Leaving diff mode drops the accumulated offset: A at 0.4 puts B on 4.
  c.link.SetMode(false);
  EXPECT_FALSE(c.link.GetMode());
  EXPECT_FLOAT_EQ(c.b.GetValue(), 4.0f) << "normal mode syncs B to A";
}

// A wins when the link is enabled: B's 9 is replaced by 4. Exchanging B on an enabled link
// switches it off and on again, which repeats this write for the new parameter.
TEST(ParamConnection, EnablingOrSettingAParameterWritesBFromA)
{
  Connection c(0.0f, 10.0f, 0.0f, 10.0f);
  c.a.SetValue(4.0f);
  c.b.SetValue(9.0f);
  c.Enable();
  EXPECT_EQ(c.b.GetValue(), 4.0f);

  CCounter enableEvents(c.link.GetEnableEvents());
  CRangedParam other(0.0f, 10.0f, 1.0f);
  c.link.SetParamB(&other);
  EXPECT_EQ(other.GetValue(), 4.0f);
  EXPECT_EQ(enableEvents.count, 2) << "off, then on";
  c.a.SetValue(6.0f);
  EXPECT_EQ(c.b.GetValue(), 4.0f) << "the old B is unhooked";
  EXPECT_EQ(other.GetValue(), 6.0f);
  // The second parameter was declared after the link's owner and is destroyed before it, so the
  // link must let go of it here.
  c.link.Disconnect();
}

TEST(ParamConnection, GesturesAreMirroredBothWays)
{
  Connection c(0.0f, 1.0f, 0.0f, 1.0f);
  c.Enable();
  CCounter bCaptures(c.b.GetCaptureEvents());
  c.a.Capture();
  EXPECT_TRUE(c.b.IsCaptured());
  c.a.Release();
  EXPECT_FALSE(c.b.IsCaptured());

  c.b.Capture();
  EXPECT_TRUE(c.a.IsCaptured());
  c.link.SetEnabled(false);
  EXPECT_FALSE(c.a.IsCaptured()) << "disabling releases what the connection holds";
  // One capture was mirrored from A, the other was B's own gesture; neither was repeated by an
  // echo from the other side.
  EXPECT_EQ(bCaptures.count, 2);
}

// The capture happened before the link was listening, so enabling has to look at the current state
// of B and not wait for an event.
TEST(ParamConnection, EnablingDuringAGestureCapturesTheOtherSide)
{
  Connection c(0.0f, 1.0f, 0.0f, 1.0f);
  c.b.Capture();
  c.Enable();
  EXPECT_TRUE(c.a.IsCaptured());
  c.b.Release();
  EXPECT_FALSE(c.a.IsCaptured());
}

// Pausing stops the exchange of values but not of gestures. Resuming writes B from A, so the 3 set
// during the pause arrives then.
TEST(ParamConnection, PausedKeepsValuesApartAndResumingSyncs)
{
  Connection c(0.0f, 10.0f, 0.0f, 10.0f);
  c.Enable();
  CCounter enableEvents(c.link.GetEnableEvents());
  c.link.SetPaused(true);
  c.a.SetValue(3.0f);
  EXPECT_EQ(c.b.GetValue(), 0.0f);
  c.a.Capture();
  EXPECT_TRUE(c.b.IsCaptured()) << "gestures are mirrored while paused";
  c.a.Release();

  c.link.SetPaused(false);
  EXPECT_EQ(c.b.GetValue(), 3.0f);
  EXPECT_EQ(enableEvents.count, 2);
}

// Both pointers are cleared while the enabled flag stays set, so the flag alone does not say that
// values are being exchanged.
TEST(ParamConnection, DisconnectUnhooksBothEndsAndKeepsTheFlag)
{
  Connection c(0.0f, 10.0f, 0.0f, 10.0f);
  c.Enable();
  c.link.Disconnect();
  EXPECT_EQ(c.link.GetParamA(), nullptr);
  EXPECT_EQ(c.link.GetParamB(), nullptr);
  EXPECT_TRUE(c.link.IsEnabled());
  c.a.SetValue(5.0f);
  c.b.SetValue(7.0f);
  EXPECT_EQ(c.a.GetValue(), 5.0f);
  EXPECT_EQ(c.b.GetValue(), 7.0f);
}

TEST(ParamConnection, DestroyedConnectionLeavesNoListener)
{
  CRangedParam a(0.0f, 10.0f, 0.0f);
  CRangedParam b(0.0f, 10.0f, 0.0f);
  auto link = std::make_unique<CCaptureParamConnection>();
  link->SetParamA(&a);
  link->SetParamB(&b);
  link->SetEnabled(true);
  // Mirrored to B, so the link holds a capture when it is destroyed and has to release it.
  a.Capture();
  link.reset();
  EXPECT_FALSE(b.IsCaptured());
  // These calls raise events on A after the link is gone; a listener left behind would be called
  // on a destroyed object.
  a.SetValue(2.0f);
  a.Release();
  EXPECT_EQ(b.GetValue(), 0.0f);
}

// With B never set, the link still accepts being enabled and announces it once. A's change has
// nowhere to go, and setting A to null afterwards must also work.
TEST(ParamConnection, MissingParameterMakesNoExchange)
{
  CRangedParam a(0.0f, 10.0f, 0.0f);
  CCaptureParamConnection link;
  CCounter enableEvents(link.GetEnableEvents());
  link.SetParamA(&a);
  link.SetEnabled(true);
  EXPECT_TRUE(link.IsEnabled());
  EXPECT_EQ(enableEvents.count, 1);
  a.SetValue(3.0f);
  link.SetParamA(nullptr);
}

} // namespace
