#pragma once
// The history of a float parameter as a curve of time: x runs from minus the duration (seconds)
// to 0, the newest sample.

#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/ObjectOverTime.h"
#include "Zentu/Math/SweptValues.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

class CCurveFromParamOverTime : public TObjectOverTime<Math::IFunction, IConstCurveInfo, CCurveInfo, Math::CSweptValues,
                                                       TIConstCaptureObject<float, IConstParamInfo>>
{
public:
  using IConstParam = TIConstCaptureObject<float, IConstParamInfo>;

  // Neither is owned. A null parameter leaves the object disconnected. Starts with a 50 ms
  // period and a 10 s history.
  CCurveFromParamOverTime(IConstParam* param, System::ITimerProvider* timerProvider);
  ~CCurveFromParamOverTime() override;

  // Follows param from the next tick on; the recorded samples stay.
  void SetParam(IConstParam& param);
  // Clears the history.
  void SetDuration(int ms);

  // Drops the parameter: ticks record nothing, older reads give 0.
  void Disconnect() override;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
