#pragma once

// What the editor sees of an instance's output curves, strings and surfaces: one read-only
// capture object factory per output, in the filter's output order.

#include "Zentu/Containers/Vector.h"
#include "Zentu/DataModel/CaptureObjectFactory.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

namespace Zentu {
namespace Math {
class IFunction;
class IBinaryFunction;
} // namespace Math

namespace Audio::Plugin {

template <class T, class Info>
class IConstMTCaptureObjectFactories
  : public virtual Containers::IConstVector<DataModel::TIConstCaptureObjectFactory<T, Info>>
{
public:
  // On the reader's timer thread: notifies, on the calling thread, the value-changed events of
  // every object that was published since the previous call. The audio thread never notifies.
  virtual void NotifyChanges() = 0;
};

using IConstCurveOutputs = IConstMTCaptureObjectFactories<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using IConstStringOutputs = IConstMTCaptureObjectFactories<const char*, DataModel::Objects::IConstStringInfo>;
using IConstSurfaceOutputs =
    IConstMTCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;

} // namespace Audio::Plugin
} // namespace Zentu
