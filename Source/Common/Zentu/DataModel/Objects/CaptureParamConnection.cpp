/*
 * Carries value changes and gestures between two parameters through listeners that are attached
 * only once both ends are set and the connection is enabled. Value events end up in Sync, which
 * maps one side's value and writes the other; that write can raise the other side's event and
 * re-enter Sync, and m_depth tells the levels apart. Setters either switch the connection off and
 * on or run A to B again. StoreLastValues keeps the reference that diff mode measures changes
 * from.
 */
#include "Zentu/DataModel/Objects/CaptureParamConnection.h"

#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/ResponseCurves.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

namespace {

// x's position in [min, max]; the offset from min when the range is empty.
float PositionIn(float x, float min, float max)
{
  float t = x - min;
  if (max != min)
    t /= max - min;
  return t;
}

} // namespace

CCaptureParamConnection::CCaptureParamConnection()
  : m_response(Math::FunctionsLibrary::GetIdentityFunction()), m_inverse(Math::FunctionsLibrary::GetIdentityFunction())
{
}

CCaptureParamConnection::~CCaptureParamConnection()
{
  SetEnabled(false);
}

void CCaptureParamConnection::SetParamA(ICaptureParam* a)
{
  // The old end must still be in m_a during the switch-off, because Unhook and the outstanding
  // releases go through it. If the connection was enabled with an end missing, the last SetEnabled
  // does the hooking once the pair is complete.
  bool const enabled = m_enabled;
  SetEnabled(false);
  m_a = a;
  SetEnabled(enabled);
}

void CCaptureParamConnection::SetParamB(ICaptureParam* b)
{
  bool const enabled = m_enabled;
  SetEnabled(false);
  m_b = b;
  SetEnabled(enabled);
}

void CCaptureParamConnection::SetResponseCurve(int code)
{
  Math::GetResponseCurveFunctions(code, m_response, m_inverse);
  if (m_enabled)
    SyncAToB();
}

void CCaptureParamConnection::SetMode(bool diff)
{
  if (diff == m_diff)
    return;
  m_diff = diff;
  // Entering diff mode leaves B where it is, since only later changes count; leaving it brings B
  // back to the mapped value.
  if (m_enabled && !diff)
    SyncAToB();
}

void CCaptureParamConnection::SetNormalized(bool normalized)
{
  if (normalized == m_normalized)
    return;
  m_normalized = normalized;
  if (m_enabled)
    SyncAToB();
}

void CCaptureParamConnection::SetReversed(bool reversed)
{
  if (reversed == m_reversed)
    return;
  m_reversed = reversed;
  if (m_enabled)
    SyncAToB();
  m_reverseEvents.Notify();
}

void CCaptureParamConnection::SetEnabled(bool enabled)
{
  bool const was = m_enabled;
  if (m_a != nullptr && m_b != nullptr)
  {
    if (enabled && !was)
    {
      // A gesture already under way sent its capture event earlier, so it has to be mirrored by
      // hand.
      if (m_a->IsCaptured())
        OnACaptured();
      Hook(*m_a, m_aListeners, &CCaptureParamConnection::SyncAToB, &CCaptureParamConnection::OnACaptured,
           &CCaptureParamConnection::OnAReleased);
      if (!m_a->IsCaptured() && m_b->IsCaptured())
        OnBCaptured();
      Hook(*m_b, m_bListeners, &CCaptureParamConnection::SyncBToA, &CCaptureParamConnection::OnBCaptured,
           &CCaptureParamConnection::OnBReleased);
      m_enabled = true;
      // Must precede the sync: in diff mode the difference is then zero, so B does not jump by
      // whatever A did while unhooked.
      StoreLastValues();
      SyncAToB();
    }
    else if (!enabled)
    {
      // Listeners go first so that the releases below are not mirrored back. The held flags tell
      // which gestures were passed on; without these calls the other side could stay captured.
      Unhook(m_b, m_bListeners);
      Unhook(m_a, m_aListeners);
      if (m_aHeld)
        OnAReleased();
      if (m_bHeld)
        OnBReleased();
    }
  }
  m_enabled = enabled;
  if (was != enabled)
    m_enableEvents.Notify();
}

void CCaptureParamConnection::SetPaused(bool paused)
{
  if (paused == m_paused)
    return;
  m_paused = paused;
  if (!paused && m_enabled)
  {
    SetEnabled(false);
    SetEnabled(true);
  }
}

void CCaptureParamConnection::Disconnect()
{
  bool const enabled = m_enabled;
  SetEnabled(false);
  // With A gone, the second round only flips the flag and notifies, as hooking and unhooking need
  // both ends.
  m_a = nullptr;
  SetEnabled(enabled);
  SetEnabled(false);
  m_b = nullptr;
  SetEnabled(enabled);
}

void CCaptureParamConnection::Hook(ICaptureParam& param, SListeners& listeners,
                                   void (CCaptureParamConnection::*onValue)(),
                                   void (CCaptureParamConnection::*onCapture)(),
                                   void (CCaptureParamConnection::*onRelease)())
{
  using CListener = Core::TCommand<CCaptureParamConnection>;
  listeners.value = new CListener(this, onValue);
  listeners.capture = new CListener(this, onCapture);
  listeners.release = new CListener(this, onRelease);
  param.GetValueChangedEvents().AddListener(listeners.value);
  param.GetCaptureEvents().AddListener(listeners.capture);
  param.GetReleaseEvents().AddListener(listeners.release);
}

void CCaptureParamConnection::Unhook(ICaptureParam* param, SListeners& listeners)
{
  if (param == nullptr)
    return;
  param->GetValueChangedEvents().RemoveListener(listeners.value, true);
  param->GetCaptureEvents().RemoveListener(listeners.capture, true);
  param->GetReleaseEvents().RemoveListener(listeners.release, true);
}

void CCaptureParamConnection::OnACaptured()
{
  m_aHeld = true;
  if (m_b != nullptr)
    m_b->Capture();
}

void CCaptureParamConnection::SyncAToB()
{
  Sync(m_a, m_b, m_lastA);
}

void CCaptureParamConnection::OnAReleased()
{
  m_aHeld = false;
  if (m_b != nullptr)
    m_b->Release();
}

void CCaptureParamConnection::OnBCaptured()
{
  m_bHeld = true;
  if (m_a != nullptr)
    m_a->Capture();
}

void CCaptureParamConnection::SyncBToA()
{
  Sync(m_b, m_a, m_lastB);
}

void CCaptureParamConnection::OnBReleased()
{
  m_bHeld = false;
  if (m_a != nullptr)
    m_a->Release();
}

void CCaptureParamConnection::Sync(ICaptureParam* s, ICaptureParam* d, float last)
{
  if (m_paused)
    return;
  ++m_depth;
  // Depth 1 is the original change, deeper levels are echoes. Echoes pass only in normal mode with
  // the constraint on; in diff mode one would add the change back onto the parameter that moved.
  if (((m_constraint && !m_diff) || m_depth < 2) && s != nullptr && d != nullptr)
  {
    if (m_diff)
    {
      // Both mapped terms use the current settings, so just the change is carried: with the
      // identity, A going from 0.2 to 0.5 takes B from 0.6 to 0.9.
      d->SetValue(d->GetValue() + MapValue(*s, *d, s->GetValue()) - MapValue(*s, *d, last));
    }
    else if (m_depth < 2 || !(MapValue(*d, *s, d->GetValue()) == s->GetValue()))
    {
      // An echo writes only when the two disagree (a clamp), so the rounding of a round
      // trip does not nudge the parameter that was moved.
      float const m = MapValue(*s, *d, s->GetValue());
      d->SetValue(m);
      // A target that clamps to the value it already holds may send no event, so the pull back
      // starts here. With the identity and B kept in [0, 1], A at 1.5 returns to 1.
      if (!(d->GetValue() == m) && m_constraint && m_depth < 2)
        Sync(d, s, 0.0f);
    }
    StoreLastValues();
  }
  --m_depth;
}

float CCaptureParamConnection::MapValue(ICaptureParam const& s, ICaptureParam const&, float x) const
{
  return &s == m_a ? MapAToB(x) : MapBToA(x);
}

float CCaptureParamConnection::MapAToB(float x) const
{
  if (m_a == nullptr || m_b == nullptr)
    return x;
  float const bMin = m_b->GetInfo().GetMin();
  float const bMax = m_b->GetInfo().GetMax();
  if (m_normalized)
  {
    // With the identity, A in [0, 10] and B in [0, 100], x = 2.5 gives 0.25, reversed 0.75, hence
    // 75.
    float v = m_response->Evaluate(PositionIn(x, m_a->GetInfo().GetMin(), m_a->GetInfo().GetMax()));
    if (m_reversed)
      v = 1.0f - v;
    return bMin + v * (bMax - bMin);
  }
  float const v = m_response->Evaluate(x);
  // Mirrors within B's range: for [2, 10], 3 becomes 2 + (10 - 3) = 9, and MapBToA turns 9 back
  // into 3.
  return m_reversed ? bMin + (bMax - v) : v;
}

float CCaptureParamConnection::MapBToA(float y) const
{
  if (m_a == nullptr || m_b == nullptr)
    return y;
  float const bMin = m_b->GetInfo().GetMin();
  float const bMax = m_b->GetInfo().GetMax();
  if (m_normalized)
  {
    float t = PositionIn(y, bMin, bMax);
    if (m_reversed)
      t = 1.0f - t;
    float const aMin = m_a->GetInfo().GetMin();
    float const aMax = m_a->GetInfo().GetMax();
    return aMin + m_inverse->Evaluate(t) * (aMax - aMin);
  }
  return m_inverse->Evaluate(m_reversed ? bMin + (bMax - y) : y);
}

void CCaptureParamConnection::StoreLastValues()
{
  if (m_a != nullptr)
    m_lastA = m_a->GetValue();
  if (m_b != nullptr)
    m_lastB = m_b->GetValue();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
