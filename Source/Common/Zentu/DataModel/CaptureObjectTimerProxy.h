#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureObjectFactory.h"
#include "Zentu/DataModel/CaptureObjectProxy.h"
#include "Zentu/System/TimerProvider.h"

#include <atomic>

namespace Zentu {
namespace DataModel {

// Publishes an output that changes on another thread (a DSP output curve, string or surface
// factory) as a read-only capture object that changes only on a timer's thread.
//
// Threads: the source's events run on the thread that changes the output; the proxy's handlers
// there only raise atomic flags. OnTimer, UpdateValue, the proxy's own notifications,
// GetValue, IsCaptured, SetRefreshTime and its readers' listener registrations belong to the
// timer provider's thread. SetPaused and IsPaused may be called from any thread.
// The source must let listeners be added and removed on the timer's thread while it notifies
// on its own (CSnapshotEventProvider does so without blocking the notifying thread), and
// CreateValue must be callable there while the source changes (the source locks).
// Lifetime: source and timer provider are not owned and must outlive the proxy; the
// destructor must run on the timer's thread or while its timer cannot fire.
template <class T, class Info>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, Info>>
{
public:
  using Source = TIConstCaptureObjectFactory<T, Info>;

  TConstCaptureObjectTimerProxy(Source& source, System::ITimerProvider& timerProvider)
    : m_source(&source), m_timerProvider(&timerProvider)
  {
    using Self = TConstCaptureObjectTimerProxy;
    m_captureListener = new Core::TCommand<Self>(this, &Self::OnSourceCaptured);
    m_source->GetCaptureEvents().AddListener(m_captureListener);
    m_releaseListener = new Core::TCommand<Self>(this, &Self::OnSourceReleased);
    m_source->GetReleaseEvents().AddListener(m_releaseListener);
    m_valueListener = new Core::TCommand<Self>(this, &Self::OnSourceValueChanged);
    m_source->GetValueChangedEvents().AddListener(m_valueListener);
    // The listeners are attached first: a change made from now on is seen at a tick.
    m_value.Adopt(m_source->CreateValue());
    bool const captured = m_source->IsCaptured();
    m_sourceCaptured.store(captured);
    m_captured.store(captured);
    // Last, so that no tick can meet a half-built proxy.
    StartTimer(kDefaultRefreshTimeMs);
  }

  ~TConstCaptureObjectTimerProxy() override
  {
    // The source's provider guarantees that a removed listener is not running any more.
    m_source->GetCaptureEvents().RemoveAndDestroyListener(m_captureListener, true);
    m_source->GetReleaseEvents().RemoveAndDestroyListener(m_releaseListener, true);
    m_source->GetValueChangedEvents().RemoveAndDestroyListener(m_valueListener, true);
    m_timerProvider->RemoveTimer(m_timerCommand, true);
  }

  TConstCaptureObjectTimerProxy(TConstCaptureObjectTimerProxy const&) = delete;
  TConstCaptureObjectTimerProxy& operator=(TConstCaptureObjectTimerProxy const&) = delete;

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }

  // The held copy, valid until a later tick replaces it (a string may be null).
  T GetValue() const override { return m_value.GetValue(); }
  // The published state, not the source's.
  bool IsCaptured() const override { return m_captured.load(std::memory_order_relaxed); }

  // The source's own info, read at every call.
  Info const& GetInfo() const override { return static_cast<Source const*>(m_source)->GetInfo(); }
  Info& GetInfo() override { return m_source->GetInfo(); }

  // Copies the source's value once when it announced a change since the last copy, and
  // notifies the value listeners (also when the copy equals the old value).
  void UpdateValue() override
  {
    // Cleared before the copy is made: a change announced meanwhile is copied next time.
    if (!m_dirty.exchange(false))
      return;
    m_value.Adopt(m_source->CreateValue());
    m_valueEvents.Notify();
  }

  // Replaces the timer command, also when the period is unchanged; the period goes to the
  // timer provider as given.
  void SetRefreshTime(int ms) override
  {
    m_timerProvider->RemoveTimer(m_timerCommand, true);
    StartTimer(ms);
  }
  int GetRefreshTime() const override { return m_refreshTimeMs; }

  // While paused, ticks do nothing; the source's announcements still accumulate.
  void SetPaused(bool paused) { m_enabled.store(!paused); }
  bool IsPaused() const { return !m_enabled.load(); }

  // One tick: a capture is announced before the new value, a release after it.
  virtual void OnTimer()
  {
    if (!m_enabled.load())
      return;
    bool const sourceCaptured = m_sourceCaptured.load();
    bool const changed = sourceCaptured != m_captured.load(std::memory_order_relaxed);
    m_captured.store(sourceCaptured, std::memory_order_relaxed);
    if (changed && sourceCaptured)
      m_captureEvents.Notify();
    UpdateValue();
    if (changed && !sourceCaptured)
      m_releaseEvents.Notify();
  }

  static constexpr int kDefaultRefreshTimeMs = 50;

private:
  void StartTimer(int ms)
  {
    m_timerCommand = new Core::TCommand<TConstCaptureObjectTimerProxy>(this, &TConstCaptureObjectTimerProxy::OnTimer);
    m_timerProvider->AddTimer(ms, m_timerCommand);
    m_refreshTimeMs = ms;
  }

  // Source side: flags only.
  void OnSourceValueChanged() { m_dirty.store(true); }
  void OnSourceCaptured() { m_sourceCaptured.store(true); }
  void OnSourceReleased() { m_sourceCaptured.store(false); }

  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  std::atomic<bool> m_dirty{false};
  std::atomic<bool> m_captured{false};
  std::atomic<bool> m_sourceCaptured{false};
  Core::TValue<T> m_value;
  Source* m_source;
  System::ITimerProvider* m_timerProvider;
  Core::ICommand* m_timerCommand = nullptr;
  Core::ICommand* m_valueListener = nullptr;
  Core::ICommand* m_captureListener = nullptr;
  Core::ICommand* m_releaseListener = nullptr;
  std::atomic<bool> m_enabled{true};
  int m_refreshTimeMs = kDefaultRefreshTimeMs;
};

} // namespace DataModel
} // namespace Zentu
