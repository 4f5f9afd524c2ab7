#pragma once

// The last MIDI controller message seen from the editor's thread: the proxy's timer, on the timer
// provider's thread, reads the source's serial and notifies the proxy's own events once in a tick
// that finds it moved, however many messages came meanwhile, the same one repeated too. Values
// are read live from the source. Must be destroyed before its source and its timer provider.

#include "Zentu/Audio/Plugin/MIDICCMessage.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/System/TimerProvider.h"

#include <cstdint>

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
  std::uint32_t GetSerial() const override { return m_source.GetSerial(); }
  // The proxy's own events, notified on the timer's thread.
  Core::IEventProvider& GetEventProvider() override { return m_events; }

  // Restarts the timer with the new period.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() const override { return m_refreshTimeMs; }

private:
  void OnTimer();

  Core::CEventProvider m_events;
  IConstMIDICCMessage& m_source;
  // The serial of the last message told of (on the timer's thread): those before the proxy are
  // not news.
  std::uint32_t m_toldSerial;
  System::ITimerProvider& m_timers;
  Core::ICommand* m_timer = nullptr;
  int m_refreshTimeMs = kDefaultRefreshTimeMs;
};

} // namespace Zentu::Audio::Plugin
