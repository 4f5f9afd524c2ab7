#include "Zentu/Audio/Plugin/MIDICCMessageTimerProxy.h"

namespace Zentu::Audio::Plugin {

using Proxy = CConstMIDICCMessageTimerProxy;

Proxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source, System::ITimerProvider& timers)
  : m_source(source), m_timers(timers)
{
  m_listener = new Core::TCommand<Proxy>(this, &Proxy::OnSourceChanged);
  m_source.GetEventProvider().AddListener(m_listener);
  m_timer = new Core::TCommand<Proxy>(this, &Proxy::OnTimer);
  m_timers.AddTimer(m_refreshTimeMs, m_timer);
}

Proxy::~CConstMIDICCMessageTimerProxy()
{
  m_source.GetEventProvider().RemoveAndDestroyListener(m_listener, true);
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
  if (m_changed.exchange(false, std::memory_order_acq_rel))
    m_events.Notify();
}

} // namespace Zentu::Audio::Plugin
