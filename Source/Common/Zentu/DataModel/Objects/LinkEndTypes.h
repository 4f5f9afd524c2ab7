#pragma once

// The capture object types that links and connections of parameters, curves and texts join.

#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/Math/Function.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

using IConstCaptureParam = TIConstCaptureObject<float, IConstParamInfo>;
using ICaptureParam = TICaptureObject<float, IConstParamInfo>;
using IConstCaptureCurve = TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>;
using ICaptureCurve = TICaptureObject<Math::IFunction const&, IConstCurveInfo>;
using IConstCaptureString = TIConstCaptureObject<char const*, IConstStringInfo>;
using ICaptureString = TICaptureObject<char const*, IConstStringInfo>;

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
