#pragma once
// The history of a curve as a surface of (time, the curve's x): time runs from minus the
// duration (seconds) to 0, the newest curve.

#include "Zentu/DataModel/Objects/ObjectOverTime.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"
#include "Zentu/Math/SweptValues.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Takes a clone of the curve's function on every tick.
class CCaptureSurfaceFromCurveOverTime
  : public TObjectOverTime<Math::IBinaryFunction, IConstSurfaceInfo, CSurfaceInfo, Math::CSweptCurvesFunction,
                           TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>>
{
public:
  using IConstCurve = TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>;

  // Neither is owned. A null curve leaves the object disconnected. Starts with a 100 ms
  // period and a 10 s history.
  CCaptureSurfaceFromCurveOverTime(IConstCurve* curve, System::ITimerProvider* timerProvider);
  ~CCaptureSurfaceFromCurveOverTime() override;

  // Disconnects (and notifies), then follows curve; the recorded curves stay.
  void SetCurve(IConstCurve& curve);
  // Clears the history and notifies.
  void SetDuration(int ms);

  // Drops the curve and notifies: ticks record nothing, older reads give 0.
  void Disconnect() override;

private:
  void SetDefault(float value);
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
