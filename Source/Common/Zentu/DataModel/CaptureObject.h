#pragma once

// The faces of every capture object: a value with change events, a gesture state, and an info.
// T is one of float, char const*, Math::IFunction const& and Math::IBinaryFunction const&, with
// the info IConstParamInfo, IConstStringInfo, IConstCurveInfo and IConstSurfaceInfo.
// None of these faces is thread-safe: a capture object lives on one thread and is reached from
// another only through a proxy (MTProxy.h, CaptureObjectTimerProxy.h).

#include "Zentu/Core/Capture.h"
#include "Zentu/Core/Value.h"

namespace Zentu {
namespace DataModel {

template <class T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{
};

template <class T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture
{
};

template <class T, class Info>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
  using ValueType = T;
  using InfoType = Info;

  // Both forms return the same info, which lives as long as the object.
  virtual Info const& GetInfo() const = 0;
  virtual Info& GetInfo() = 0;
};

template <class T, class Info>
class TICaptureObject : public virtual TIConstCaptureObject<T, Info>, public virtual TICaptureValue<T>
{
};

} // namespace DataModel
} // namespace Zentu
