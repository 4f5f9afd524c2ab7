#pragma once

// The last MIDI controller message seen from the editor's thread: a change of the source (on
// any thread) only raises a flag; the proxy's timer, on the timer provider's thread, turns the
// flag into one notification of the proxy's own events per tick. Values are read live from the
// source. Must be destroyed before its source and its timer provider.

#include "Zentu/Audio/Plugin/MIDICCMessage.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/System/TimerProvider.h"

#include <atomic>

namespace Zentu::Audio::Plugin {

class CConstMIDICCMessageTimerProxy : public virtual IConstMIDICCMessage, public virtual Core::IRefreshTime
{
public:
  static constexpr int kDefaultRefreshTimeMs = 50;

  // Neither is owned.
  CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source, System::ITimerProvider& timers);
  ~CConstMIDICCMessageTimerProxy() override;
  CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
  CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;

  int GetChannel() const override { return m_source.GetChannel(); }
  int GetController() const override { return m_source.GetController(); }
  int GetValue() const override { return m_source.GetValue(); }
  // The proxy's own events, notified on the timer's thread.
  Core::IEventProvider& GetEventProvider() override { return m_events; }

  // Restarts the timer with the new period.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() const override { return m_refreshTimeMs; }

private:
  void OnSourceChanged() { m_changed.store(true, std::memory_order_release); }
  void OnTimer();

  Core::CEventProvider m_events;
  std::atomic<bool> m_changed{false};
  IConstMIDICCMessage& m_source;
  System::ITimerProvider& m_timers;
  Core::ICommand* m_listener = nullptr;
  Core::ICommand* m_timer = nullptr;
  int m_refreshTimeMs = kDefaultRefreshTimeMs;
};

} // namespace Zentu::Audio::Plugin
