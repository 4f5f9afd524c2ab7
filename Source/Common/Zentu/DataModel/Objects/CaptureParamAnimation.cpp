/*
 * Puts a value in front of a target parameter, which follows it through the time link. SetValue
 * clamps and notifies; the link listens with this object as its source and writes the target.
 * Changes made to the target elsewhere come back through OnTargetValueChanged, where two flags
 * keep out the link's own writes. The target must outlive the connection, since Disconnect still
 * calls it.
 */
#include "Zentu/DataModel/Objects/CaptureParamAnimation.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CCaptureParamAnimation::CMoveLink::CMoveLink(CCaptureParamAnimation& owner, System::ITimerProvider* timerProvider)
  : CCaptureParamTimeLink(timerProvider), m_owner(owner)
{
}

double CCaptureParamAnimation::CMoveLink::GetElapsedMilliseconds() const
{
  return m_owner.GetMoveElapsedMilliseconds(CCaptureParamTimeLink::GetElapsedMilliseconds());
}

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timerProvider)
  : m_timeLink(*this, timerProvider),
    m_targetValueCommand(this, &CCaptureParamAnimation::OnTargetValueChanged),
    m_targetInfoCommand(this, &CCaptureParamAnimation::OnTargetInfoChanged)
{
  m_timeLink.SetEnabled(true);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
  Disconnect();
}

void CCaptureParamAnimation::SetValue(float value)
{
  // A NaN would reach the animated parameter and stay there.
  if (value != value || value == m_value)
    return;
  // Held during the notification, so that a target write it provokes is not taken back as a new
  // value.
  m_setting = true;
  float const max = m_info.GetMax();
  float const min = m_info.GetMin();
  if (value > max)
    value = max;
  else if (value < min)
    value = min;
  m_value = value;
  m_valueEvents.Notify();
  m_setting = false;
}

void CCaptureParamAnimation::Capture()
{
  if (m_captured)
    return;
  m_captured = true;
  m_captureEvents.Notify();
}

void CCaptureParamAnimation::Release()
{
  if (!m_captured)
    return;
  m_captured = false;
  m_releaseEvents.Notify();
}

void CCaptureParamAnimation::Enable(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  // The link stays enabled and connected; only its duration drops to 0, while m_duration keeps the
  // setting for the next Enable.
  m_timeLink.SetDuration(enabled ? m_duration : 0);
  m_enableEvents.Notify();
}

void CCaptureParamAnimation::ApplyDuration()
{
  m_timeLink.SetDuration(m_duration);
}

void CCaptureParamAnimation::Connect(ICaptureParam& target)
{
  Disconnect();
  // The range comes before the value because SetValue clamps to it: a target at 7 would become 1
  // under an earlier max of 1.
  m_info.CopyFrom(target.GetInfo());
  m_timeLink.SetTarget(&target);
  SetValue(target.GetValue());
  m_timeLink.SetSource(this);
  target.GetValueChangedEvents().AddListener(m_targetValueCommand);
  target.GetInfo().GetEventProvider().AddListener(m_targetInfoCommand);
}

void CCaptureParamAnimation::Disconnect()
{
  // The link holds the only target pointer used here, so the listeners come off before it is
  // dropped.
  if (ICaptureParam* target = m_timeLink.GetTarget())
  {
    target->GetValueChangedEvents().RemoveListener(&m_targetValueCommand);
    target->GetInfo().GetEventProvider().RemoveListener(&m_targetInfoCommand);
  }
  m_timeLink.Disconnect();
}

void CCaptureParamAnimation::OnTargetValueChanged()
{
  ICaptureParam* target = m_timeLink.GetTarget();
  // While stepping, the target holds an intermediate value: on a move from 0 to 1, a step to 0.25
  // must not become the new goal.
  if (target != nullptr && !m_setting && !m_timeLink.IsStepping())
    SetValue(target->GetValue());
}

void CCaptureParamAnimation::OnTargetInfoChanged()
{
  if (ICaptureParam* target = m_timeLink.GetTarget())
    m_info.CopyFrom(target->GetInfo());
}

void CCaptureParamAnimation::SetPaused(bool paused)
{
  m_timeLink.SetPaused(paused);
}

void CCaptureParamAnimation::SetRefreshTime(int ms)
{
  m_timeLink.SetRefreshTime(ms);
}

int CCaptureParamAnimation::GetRefreshTime() const
{
  return m_timeLink.GetRefreshTime();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
