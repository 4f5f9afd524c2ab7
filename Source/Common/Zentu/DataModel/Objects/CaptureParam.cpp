/*
 * Holds a clamped float and a gesture flag, each stored before its events fire; captures do not
 * nest, so one Release ends several Captures.
 */
#include "Zentu/DataModel/Objects/CaptureParam.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

void CCaptureParam::SetValue(float value)
{
  // The upper bound comes last and wins over a larger min: with min 2 and max 1, 5 gives 1.
  float const min = m_info.GetMin();
  float clamped = min > value ? min : value;
  float const max = m_info.GetMax();
  if (clamped > max)
    clamped = max;
  if (!(clamped == m_value))
  {
    m_value = clamped;
    m_valueEvents.Notify();
  }
  m_setEvents.Notify();
}

void CCaptureParam::Capture()
{
  if (m_captured)
    return;
  m_captured = true;
  m_captureEvents.Notify();
}

void CCaptureParam::Release()
{
  if (!m_captured)
    return;
  m_captured = false;
  m_releaseEvents.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
