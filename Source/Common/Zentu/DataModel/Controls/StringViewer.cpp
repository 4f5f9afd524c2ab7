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
    Core::CCharString const previous(m_string->GetValue());
    m_string = &string;
    m_string->GetValueChangedEvents().AddListener(m_valueForwarder);
    if (!previous.Equals(m_string->GetValue()))
        m_valueEvent.Notify();
}

bool CBaseStringViewer::SetCaptured(bool captured)
{
    if (captured == m_captured)
        return false;
    m_captured = captured;
    if (captured)
        m_captureEvent.Notify();
    else
        m_releaseEvent.Notify();
    return true;
}

CStringControl::CStringControl(ICaptureString& string) : CBaseStringViewer(string), m_writable(&string) {}

void CStringControl::Connect(ICaptureString& string)
{
    m_writable = &string;
    CBaseStringViewer::Connect(string);
}

void CStringControl::Capture()
{
    if (SetCaptured(true))
        m_writable->Capture();
}

void CStringControl::Release()
{
    if (SetCaptured(false))
        m_writable->Release();
}

} // namespace Controls
} // namespace DataModel
} // namespace Zentu
