/*
 * Stores a text and a captured flag, and notifies listeners only when one of them changes.
 */
#include "Zentu/DataModel/Objects/CaptureString.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

void CConstCaptureString::StoreCaptured(bool captured)
{
  if (m_captured == captured)
    return;
  // Set before notifying, so listeners that call IsCaptured see the new state. Captures are not
  // counted: one Release ends two Captures.
  m_captured = captured;
  if (captured)
    m_captureEvents.Notify();
  else
    m_releaseEvents.Notify();
}

void CCaptureString::SetValue(char const* text)
{
  if (Value().Equals(text))
    return;
  AssignValue(text);
  NotifyValueChanged();
}

void CCaptureString::AssignValue(char const* text)
{
  Value() = text;
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
