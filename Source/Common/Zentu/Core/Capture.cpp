/*
 * Fires the capture and release events only on a real change of state, so repeated calls notify
 * nobody.
 */
#include "Zentu/Core/Capture.h"

namespace Zentu {
namespace Core {

void CCapture::Capture()
{
  if (m_captured)
    return;
  m_captured = true;
  m_captureEvents.Notify();
}

void CCapture::Release()
{
  if (!m_captured)
    return;
  m_captured = false;
  m_releaseEvents.Notify();
}

} // namespace Core
} // namespace Zentu
