/*
 * Relays one string's value event through the viewer's own event, so listeners stay attached while
 * Connect swaps the string underneath. The control keeps a second, writable pointer to the same
 * string and uses its gesture state to keep repeated Capture or Release calls from reaching it.
 */
#include "Zentu/DataModel/Controls/StringViewer.h"

#include "Zentu/Core/CharString.h"

namespace Zentu {
namespace DataModel {
namespace Controls {

CBaseStringViewer::CBaseStringViewer(IConstCaptureString& string)
  : m_string(&string), m_valueForwarder(&m_valueEvent, &Core::CEventProvider::Notify)
{
  m_string->GetValueChangedEvents().AddListener(m_valueForwarder);
}

CBaseStringViewer::~CBaseStringViewer()
{
  m_string->GetValueChangedEvents().RemoveListener(&m_valueForwarder);
}

void CBaseStringViewer::Connect(IConstCaptureString& string)
{
  m_string->GetValueChangedEvents().RemoveListener(&m_valueForwarder);
  // Kept as a copy, because GetValue answers from the new string once m_string has moved.
  Core::CCharString const previous(m_string->GetValue());
  m_string = &string;
  m_string->GetValueChangedEvents().AddListener(m_valueForwarder);
  if (!previous.Equals(m_string->GetValue()))
    m_valueEvent.Notify();
}

CStringControl::CStringControl(ICaptureString& string) : CBaseStringViewer(string), m_writable(&string) {}

void CStringControl::Connect(ICaptureString& string)
{
  // Set before the base call, whose notification may make a listener write through this control.
  m_writable = &string;
  CBaseStringViewer::Connect(string);
}

void CStringControl::Capture()
{
  if (Gesture().IsCaptured())
    return;
  Gesture().Capture();
  m_writable->Capture();
}

void CStringControl::Release()
{
  if (!Gesture().IsCaptured())
    return;
  Gesture().Release();
  m_writable->Release();
}

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
