/*
 * Runs the refresh timer and sizes the sample history from duration and period. SetRefreshTime
 * registers a command that calls OnTimer, which a derived class implements, while ApplyDuration
 * sets the history's length and describes its time axis. Both size the ring through PointsCount.
 */
#include "Zentu/DataModel/Objects/ObjectOverTime.h"

#include "Zentu/DataModel/Objects/InfoInterfaces.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CObjectOverTime::CObjectOverTime(System::ITimerProvider* timerProvider, float refreshPeriod)
  : m_timerProvider(timerProvider), m_refreshPeriod(refreshPeriod)
{
}

CObjectOverTime::~CObjectOverTime()
{
  StopTimer();
}

void CObjectOverTime::StopTimer()
{
  if (m_timerProvider != nullptr && m_timerCommand != nullptr)
    m_timerProvider->RemoveTimer(m_timerCommand, true);
  // Cleared so that a second call, such as the one from the destructor, does nothing.
  m_timerCommand = nullptr;
}

void CObjectOverTime::SetRefreshTime(int ms)
{
  int const period = ms < 1 ? 1 : ms;
  m_refreshPeriod = static_cast<float>(period);
  // The old command has to go before the pointer is overwritten, or two timers would tick and the
  // first could no longer be removed.
  StopTimer();
  if (m_timerProvider != nullptr)
  {
    m_timerCommand = new Core::TCommand<CObjectOverTime>(this, &CObjectOverTime::OnTimer);
    m_timerProvider->AddTimer(period, m_timerCommand);
  }
  // Duration and period are both in milliseconds here: 2000 ms at 20 ms per tick gives 100
  // samples.
  ResizeHistory(PointsCount(static_cast<float>(GetDuration()) / m_refreshPeriod));
}

int CObjectOverTime::GetDuration() const
{
  return static_cast<int>(GetHistoryDuration() * 1000.0f);
}

float CObjectOverTime::GetSampleTime() const
{
  double const ms =
      static_cast<double>(m_clock.GetElapsedTicks()) * 1000.0 / static_cast<double>(m_clock.GetFrequency());
  return static_cast<float>(ms * 0.001);
}

int CObjectOverTime::ApplyDuration(int ms, CParamInfo& timeInfo)
{
  if (ms < 0)
    ms = 0;
  float const seconds = static_cast<float>(ms * 0.001);
  if (GetHistoryDuration() != seconds)
    SetHistoryDuration(seconds);
  ResizeHistory(PointsCount(seconds / m_refreshPeriod * 1000.0f));
  // The axis runs from the past up to now at 0: 2000 ms gives a minimum of -2 s, with maximum and
  // default 0.
  CParamInfo const axis("time", ParamTypeContinuous, static_cast<float>(ms * -0.001), 0.0f, 0.0f, "s");
  timeInfo.CopyFrom(axis);
  return ms;
}

// A NaN fails the first test and gives 0, while an infinite ratio, as from a zero period, ends at
// the upper bound.
unsigned CObjectOverTime::PointsCount(float count)
{
  // Bounded so that a skin's odd ratio of duration to period cannot ask for a ring that does
  // not fit.
  if (!(count > 0.0f))
    return 0;
  if (count >= static_cast<float>(kMaxPointsCount))
    return kMaxPointsCount;
  return static_cast<unsigned>(count);
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
