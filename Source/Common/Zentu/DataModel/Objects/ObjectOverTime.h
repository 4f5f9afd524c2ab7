#pragma once
// What the history objects share: a refresh timer that samples the source, a pause switch, the
// clock that stamps the samples and the time axis of their info (CObjectOverTime); and the
// capture-object face over their history, own info and events (TObjectOverTime).

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/System/PreciseCPUWatch.h"
#include "Zentu/System/TimerProvider.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Single-threaded: the timer provider must tick on the thread that uses the object.
class CObjectOverTime : public virtual Core::IRefreshTime
{
public:
  // The sampling period, at least 1 ms. Re-registers the timer and clears the history.
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() const override { return static_cast<int>(m_refreshPeriod); }

  // The length of the history, in whole milliseconds.
  int GetDuration() const;
  bool IsPaused() const { return !m_running; }
  // Stops or resumes the sampling; the history stays.
  void SetPaused(bool paused) { m_running = !paused; }

  // One refresh tick: samples the source and notifies.
  virtual void OnTimer() = 0;

  // The largest history a duration and a period may ask for.
  static constexpr unsigned kMaxPointsCount = 1u << 20;

protected:
  // Registers nothing yet: the derived constructor calls SetRefreshTime once it is built.
  explicit CObjectOverTime(System::ITimerProvider* timerProvider, float refreshPeriod);
  ~CObjectOverTime() override;
  CObjectOverTime(CObjectOverTime const&) = delete;
  CObjectOverTime& operator=(CObjectOverTime const&) = delete;

  // Seconds since the clock started; the time stamp of the sample a tick takes.
  virtual float GetSampleTime() const;
  // Sets the history's duration in seconds, resizes it for the current period and fills the
  // time axis info; returns the milliseconds used (a negative duration counts as none).
  int ApplyDuration(int ms, CParamInfo& timeInfo);
  // Unregisters and deletes the tick command; the destructor of a derived object calls it
  // first, so no tick reaches a half-destroyed object.
  void StopTimer();
  void StartClock() { m_clock.Start(); }
  bool IsRunning() const { return m_running; }

  virtual float GetHistoryDuration() const = 0;
  virtual void SetHistoryDuration(float seconds) = 0;
  // Empties the history and makes room for count samples (rounded up to a power of two).
  virtual void ResizeHistory(unsigned count) = 0;

private:
  // The whole number of samples in count, truncated and bounded.
  static unsigned PointsCount(float count);

  System::ITimerProvider* m_timerProvider;
  Core::ICommand* m_timerCommand = nullptr;
  float m_refreshPeriod;
  bool m_running = true;
  System::CPreciseCPUWatch m_clock;
};

// A history object of a source (Source: the capture object sampled) as a capture object of
// Value const& with its own Info (OwnInfo) over a History that keeps time-stamped samples.
// Samples the source on every refresh tick while connected and running (not on its change
// events) and notifies its own value-changed events after each tick. Never captured.
template <class Value, class Info, class OwnInfo, class History, class Source>
class TObjectOverTime : public virtual TIConstCaptureObject<Value const&, Info>,
                        public virtual Core::IDisconnect,
                        public CObjectOverTime
{
public:
  // The history; the reference stays valid, its content changes with every tick.
  Value const& GetValue() const override { return m_history; }
  Info const& GetInfo() const override { return m_info; }
  OwnInfo& GetInfo() override { return m_info; }
  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return false; }

  void OnTimer() override
  {
    if (!IsRunning() || m_source == nullptr)
      return;
    float const time = GetSampleTime();
    m_history.Push(time, m_source->GetValue());
    m_valueEvents.Notify();
  }

protected:
  using CObjectOverTime::CObjectOverTime;

  float GetHistoryDuration() const override { return m_history.GetDuration(); }
  void SetHistoryDuration(float seconds) override { m_history.SetDuration(seconds); }
  void ResizeHistory(unsigned count) override { m_history.SetCapacity(count); }

  Source* m_source = nullptr;
  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  History m_history;
  OwnInfo m_info;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
