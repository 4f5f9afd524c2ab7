/*
 * Moves parameter events from the source's threads to a timer's thread. The source's listeners
 * only set atomic flags; OnTimer compares and clears them and notifies the proxy's own listeners.
 * The writable proxy takes a shorter way: it writes to the source and notifies at once, and
 * adjusts the same flags so that the next tick does not announce its change again.
 */
#include "Zentu/DataModel/Objects/CaptureParamTimerProxy.h"

#include "Zentu/Core/Command.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

using Proxy = CConstCaptureParamTimerProxy;

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(IConstCaptureParam& source,
                                                           System::ITimerProvider& timerProvider)
  : m_source(&source), m_timerProvider(&timerProvider)
{
  m_captureListener = new Core::TCommand<Proxy>(this, &Proxy::OnSourceCaptured);
  m_source->GetCaptureEvents().AddListener(m_captureListener);
  m_releaseListener = new Core::TCommand<Proxy>(this, &Proxy::OnSourceReleased);
  m_source->GetReleaseEvents().AddListener(m_releaseListener);
  m_valueListener = new Core::TCommand<Proxy>(this, &Proxy::OnSourceValueChanged);
  m_source->GetValueChangedEvents().AddListener(m_valueListener);
  // Both flags start out equal, so a gesture already under way is not taken for a new one by the
  // first tick.
  bool const captured = m_source->IsCaptured();
  m_shownCaptured.store(captured);
  m_sourceCaptured.store(captured);
  // Last, so that no tick can meet a half-built proxy.
  StartTimer(kDefaultRefreshTimeMs);
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
  m_source->GetCaptureEvents().RemoveAndDestroyListener(m_captureListener, true);
  m_source->GetReleaseEvents().RemoveAndDestroyListener(m_releaseListener, true);
  m_source->GetValueChangedEvents().RemoveAndDestroyListener(m_valueListener, true);
  m_timerProvider->RemoveTimer(m_timerCommand, true);
}

float CConstCaptureParamTimerProxy::GetValue() const
{
  return static_cast<IConstCaptureParam const*>(m_source)->GetValue();
}

IConstParamInfo const& CConstCaptureParamTimerProxy::GetInfo() const
{
  // The pointer leads to a non-const object even in a const method; the cast selects the const
  // overload.
  return static_cast<IConstCaptureParam const*>(m_source)->GetInfo();
}

IConstParamInfo& CConstCaptureParamTimerProxy::GetInfo()
{
  return m_source->GetInfo();
}

void CConstCaptureParamTimerProxy::UpdateValue()
{
  // The flag is cleared before notifying, so a change arriving during the notification is kept for
  // the next call. Several changes in between collapse into one event.
  if (m_pending.exchange(false))
    m_valueEvents.Notify();
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int ms)
{
  // The old timer has to go before StartTimer overwrites m_timerCommand, the pointer needed to
  // remove it.
  m_timerProvider->RemoveTimer(m_timerCommand, true);
  StartTimer(ms);
}

void CConstCaptureParamTimerProxy::StartTimer(int ms)
{
  m_timerCommand = new Core::TCommand<Proxy>(this, &Proxy::OnTimer);
  m_timerProvider->AddTimer(ms, m_timerCommand);
  m_refreshTimeMs = ms;
}

void CConstCaptureParamTimerProxy::OnTimer()
{
  // The flags keep collecting during a pause. A capture and release that both fall between two
  // active ticks cancel out and are not announced.
  if (!m_running.load())
    return;
  bool const sourceCaptured = m_sourceCaptured.load();
  // The shown state changes before the notifications, so a listener calling IsCaptured gets the
  // new state.
  bool const changed = m_shownCaptured.exchange(sourceCaptured) != sourceCaptured;
  if (changed && sourceCaptured)
    m_captureEvents.Notify();
  UpdateValue();
  if (changed && !sourceCaptured)
    m_releaseEvents.Notify();
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(ICaptureParam& source, System::ITimerProvider& timerProvider)
  : CConstCaptureParamTimerProxy(source, timerProvider), m_writableSource(&source)
{
}

CCaptureParamTimerProxy::~CCaptureParamTimerProxy()
{
  if (m_holdsSource)
    m_writableSource->Release();
}

void CCaptureParamTimerProxy::SetValue(float value)
{
  float const old = static_cast<IConstCaptureParam const*>(m_writableSource)->GetValue();
  bool const changed = !(old == value);
  // A change not yet announced is remembered here, because the take after the write clears the
  // flag. Writing 0.5 over a pending 0.5 therefore still notifies, once.
  bool const wasPending = TakePending();
  m_writableSource->SetValue(value);
  // Also swallows the announcement that the source's own event just made.
  TakePending();
  if (changed || wasPending)
    NotifyValueChanged();
}

void CCaptureParamTimerProxy::Capture()
{
  // Sets the shown state without waiting for a tick. The source's capture event sets
  // m_sourceCaptured to match, so OnTimer sees no difference; if the gesture was already shown,
  // nobody is notified twice.
  bool const wasShown = ExchangeShownCaptured(true);
  m_holdsSource = true;
  m_writableSource->Capture();
  if (!wasShown)
    NotifyCaptured();
}

void CCaptureParamTimerProxy::Release()
{
  bool const wasShown = ExchangeShownCaptured(false);
  m_holdsSource = false;
  m_writableSource->Release();
  if (wasShown)
    NotifyReleased();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
