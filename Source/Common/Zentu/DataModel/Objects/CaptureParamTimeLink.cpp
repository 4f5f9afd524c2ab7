/*
 * Moves a target parameter in a straight line: StartAnimation fixes the two end values and
 * StepAnimation places the target for a progress t.
 */
#include "Zentu/DataModel/Objects/CaptureParamTimeLink.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider* timers)
  : TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam>(timers)
{
}

CCaptureParamTimeLink::~CCaptureParamTimeLink() = default;

bool CCaptureParamTimeLink::StartAnimation()
{
  ICaptureParam* target = GetTarget();
  IConstCaptureParam* source = GetSource();
  if (target == nullptr || source == nullptr)
    return false;
  m_from = target->GetValue();
  float to = source->GetValue();
  float const max = target->GetInfo().GetMax();
  float const min = target->GetInfo().GetMin();
  // The end is clamped first, so a target in [0, 1] resting at 1 with a source at 1.5 has nothing
  // to do and the result is false.
  if (to > max)
    to = max;
  if (to < min)
    to = min;
  m_to = to;
  return m_from != m_to;
}

bool CCaptureParamTimeLink::StepAnimation(double t)
{
  ICaptureParam* target = GetTarget();
  if (target == nullptr)
    return true;
  // Checked before writing, so a target already at the end value is not written again.
  if (target->GetValue() == m_to)
    return false;
  // The last step writes the end value itself: from + (to - from) need not round to it.
  float const value = t >= 1.0 ? m_to : static_cast<float>(m_from + (m_to - m_from) * t);
  target->SetValue(value);
  return true;
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
