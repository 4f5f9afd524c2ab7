/*
 * Sets up the recording of a parameter's history as a curve over time, and switches or drops the
 * parameter it samples.
 */
#include "Zentu/DataModel/Objects/CurveFromParamOverTime.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CCurveFromParamOverTime::CCurveFromParamOverTime(IConstParam* param, System::ITimerProvider* timerProvider)
  : TObjectOverTime(timerProvider, 50.0f)
{
  if (param != nullptr)
    SetParam(*param);
  SetRefreshTime(50);
  SetDuration(10000);
  // Started last, once the parameter, period and duration are set. At 50 ms, the 10000 ms history
  // spans 200 periods.
  StartClock();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
  m_source = nullptr;
  m_history.SetDefaultValue(0.0f);
  StopTimer();
}

void CCurveFromParamOverTime::SetParam(IConstParam& param)
{
  m_history.SetDefaultValue(0.0f);
  m_source = &param;
  IConstParamInfo const& info = param.GetInfo();
  // Reads older than the recorded samples now give this parameter's default.
  m_history.SetDefaultValue(info.GetDefault());
  m_info.GetYInfo().CopyFrom(info);
}

void CCurveFromParamOverTime::SetDuration(int ms)
{
  // The x axis info goes along because its range depends on the duration: 10000 ms stands for -10
  // to 0 seconds.
  ApplyDuration(ms, m_info.GetXInfo());
}

void CCurveFromParamOverTime::Disconnect()
{
  m_source = nullptr;
  m_history.SetDefaultValue(0.0f);
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
