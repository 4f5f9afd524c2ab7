/*
 * Keeps one timer command registered: the constructor adds it, SetRefreshTime replaces it and the
 * destructor removes it, while each tick compares serials in OnTimer.
 */
#include "Zentu/Audio/Plugin/MIDICCMessageTimerProxy.h"

namespace Zentu::Audio::Plugin {

using Proxy = CConstMIDICCMessageTimerProxy;

Proxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source, System::ITimerProvider& timers)
  : m_source(source), m_toldSerial(source.GetSerial()), m_timers(timers)
{
  m_timer = new Core::TCommand<Proxy>(this, &Proxy::OnTimer);
  m_timers.AddTimer(m_refreshTimeMs, m_timer);
}

Proxy::~CConstMIDICCMessageTimerProxy()
{
  m_timers.RemoveTimer(m_timer, true);
}

void Proxy::SetRefreshTime(int ms)
{
  m_refreshTimeMs = ms;
  m_timers.RemoveTimer(m_timer, true);
  m_timer = new Core::TCommand<Proxy>(this, &Proxy::OnTimer);
  m_timers.AddTimer(m_refreshTimeMs, m_timer);
}

void Proxy::OnTimer()
{
  const std::uint32_t serial = m_source.GetSerial();
  // Tested for inequality, not order, so a serial that wrapped to 0 still counts as news. Moving
  // from 5 to 9 gives one notification.
  if (serial == m_toldSerial)
    return;
  m_toldSerial = serial;
  m_events.Notify();
}

} // namespace Zentu::Audio::Plugin
