#include "Zentu/DataModel/CaptureText.h"

#include <utility>

namespace Zentu {
namespace DataModel {

CCaptureText::CCaptureText(char const* text) : m_text(text) {}

void CCaptureText::SetValue(char const* text)
{
  // A copy first: the text may be this object's own buffer.
  Core::CCharString copy(text);
  m_text = std::move(copy);
  m_valueEvents.Notify();
}

void CCaptureText::Capture()
{
  if (m_captured)
    return;
  m_captured = true;
  m_captureEvents.Notify();
}

void CCaptureText::Release()
{
  if (!m_captured)
    return;
  m_captured = false;
  m_releaseEvents.Notify();
}

} // namespace DataModel
} // namespace Zentu
