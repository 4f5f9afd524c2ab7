#pragma once

#include "Zentu/DataModel/CaptureObjectLink.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// A curve that copies its source's function (the target keeps its own clone).
class CCaptureCurveLink : public TCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>
{
public:
  CCaptureCurveLink() = default;
};

// A text that copies its source's text.
class CCaptureStringLink : public TCaptureObjectLink<IConstCaptureString, ICaptureString>
{
public:
  CCaptureStringLink() = default;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
