#pragma once
// What the history objects share: a refresh timer that samples the source, a pause switch, the
// clock that stamps the samples and the time axis of their info.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/RefreshTime.h"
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

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
