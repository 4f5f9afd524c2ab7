/*
 * Sets up the recording of a curve over time and describes the resulting surface. Time is the
 * surface's x, so the curve's x info goes to y and its y info to z.
 */
#include "Zentu/DataModel/Objects/SurfaceFromCurveOverTime.h"

#include "Zentu/Math/ConstantFunction.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(IConstCurve* curve,
                                                                   System::ITimerProvider* timerProvider)
  : TObjectOverTime(timerProvider, 100.0f)
{
  if (curve != nullptr)
    SetCurve(*curve);
  SetRefreshTime(100);
  SetDuration(10000);
  // The clock starts last, once curve, period and duration are set.
  StartClock();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
  // Runs while the members of this class and its base still exist, so the source is dropped and
  // the timer stopped before they go.
  Disconnect();
  StopTimer();
}

void CCaptureSurfaceFromCurveOverTime::SetCurve(IConstCurve& curve)
{
  Disconnect();
  m_source = &curve;
  IConstCurveInfo const& info = curve.GetInfo();
  // Must follow Disconnect, which sets the default to 0.
  SetDefault(info.GetYInfo().GetDefault());
  m_info.GetYInfo().CopyFrom(info.GetXInfo());
  m_info.GetZInfo().CopyFrom(info.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::SetDuration(int ms)
{
  ApplyDuration(ms, m_info.GetXInfo());
  m_valueEvents.Notify();
}

void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
  m_source = nullptr;
  SetDefault(0.0f);
  m_valueEvents.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetDefault(float value)
{
  Math::CConstantFunction const constant(value);
  m_history.SetDefaultFunction(constant);
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
