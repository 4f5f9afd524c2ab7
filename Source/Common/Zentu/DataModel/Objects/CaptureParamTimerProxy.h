#pragma once

#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObjectProxy.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/System/TimerProvider.h"

#include <atomic>

namespace Zentu {
namespace DataModel {
namespace Objects {

using IConstCaptureParam = TIConstCaptureObject<float, IConstParamInfo>;
using ICaptureParam = TICaptureObject<float, IConstParamInfo>;

// Shows a float parameter that changes on other threads (the plug-in's input and output
// parameters) as a capture object whose events fire on a timer's thread. Reads go straight to
// the source (a float load, no copy, no lock); the source's events only raise atomic flags,
// and each tick turns them into at most one capture, one value-changed and one release
// notification, in that order.
//
// Threads: the source notifies on any thread (its provider must allow the proxy to attach and
// detach listeners meanwhile, e.g. CSnapshotEventProvider) and its GetValue must be safe to call
// while it changes (an atomic float); OnTimer and the proxy's own notifications run on the timer
// provider's thread; SetValue, Capture and Release notify on the caller's thread; SetPaused and
// IsPaused from any thread.
// Lifetime: source and timer provider are not owned and must outlive the proxy.
class CConstCaptureParamTimerProxy : public virtual TIConstCaptureObjectTimerProxy<IConstCaptureParam>
{
public:
  // Fires no event, also when the source is already captured.
  CConstCaptureParamTimerProxy(IConstCaptureParam& source, System::ITimerProvider& timerProvider);
  ~CConstCaptureParamTimerProxy() override;
  CConstCaptureParamTimerProxy(CConstCaptureParamTimerProxy const&) = delete;
  CConstCaptureParamTimerProxy& operator=(CConstCaptureParamTimerProxy const&) = delete;

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }

  // The source's value at the moment of the call.
  float GetValue() const override;
  // The shown state, which lags the source by up to one tick.
  bool IsCaptured() const override { return m_shownCaptured.load(std::memory_order_relaxed); }
  IConstParamInfo const& GetInfo() const override;
  IConstParamInfo& GetInfo() override;

  // Notifies the value listeners when the source announced a change since the last time.
  void UpdateValue() override;
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() const override { return m_refreshTimeMs; }

  void SetPaused(bool paused) { m_running.store(!paused); }
  bool IsPaused() const { return !m_running.load(); }

  virtual void OnTimer();

  static constexpr int kDefaultRefreshTimeMs = 50;

protected:
  void NotifyValueChanged() { m_valueEvents.Notify(); }
  void NotifyCaptured() { m_captureEvents.Notify(); }
  void NotifyReleased() { m_releaseEvents.Notify(); }
  bool TakePending() { return m_pending.exchange(false); }
  bool ExchangeShownCaptured(bool captured) { return m_shownCaptured.exchange(captured); }

private:
  void StartTimer(int ms);
  void OnSourceValueChanged() { m_pending.store(true); }
  void OnSourceCaptured() { m_sourceCaptured.store(true); }
  void OnSourceReleased() { m_sourceCaptured.store(false); }

  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  std::atomic<bool> m_shownCaptured{false};
  std::atomic<bool> m_sourceCaptured{false};
  std::atomic<bool> m_pending{false};
  IConstCaptureParam* m_source;
  System::ITimerProvider* m_timerProvider;
  Core::ICommand* m_valueListener = nullptr;
  Core::ICommand* m_timerCommand = nullptr;
  Core::ICommand* m_captureListener = nullptr;
  Core::ICommand* m_releaseListener = nullptr;
  std::atomic<bool> m_running{true};
  int m_refreshTimeMs = kDefaultRefreshTimeMs;
};

// The writable proxy: writes, captures and releases go straight to the source on the caller's
// thread and notify there at once. A proxy destroyed while it holds its source captured (an
// editor closed with a control held) releases it: the gesture ends with those who held it, and
// the source's next capture is a gesture of its own.
class CCaptureParamTimerProxy : public CConstCaptureParamTimerProxy,
                                public virtual TICaptureObjectTimerProxy<IConstCaptureParam, ICaptureParam>
{
public:
  CCaptureParamTimerProxy(ICaptureParam& source, System::ITimerProvider& timerProvider);
  ~CCaptureParamTimerProxy() override;

  // Forwards x and notifies when it differs from the source's old value (NaN always
  // differs) or when a change was pending; the pending change is taken by this call.
  void SetValue(float value) override;
  void Capture() override;
  void Release() override;

private:
  ICaptureParam* m_writableSource;
  bool m_holdsSource = false; // captured through this proxy and not released; the capturing thread's
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
