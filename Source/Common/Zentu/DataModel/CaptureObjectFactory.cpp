// The three value kinds of the factories, compiled once here.

#include "Zentu/DataModel/CaptureObjectFactory.h"

#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/Math/Function.h"

namespace Zentu {

namespace Core {
template class TValueFactory<char const*>;
template class TValueFactory<Math::IFunction const&>;
template class TValueFactory<Math::IBinaryFunction const&>;
} // namespace Core

namespace DataModel {
template class TICaptureObjectFactory<char const*, Objects::IConstStringInfo>;
template class TICaptureObjectFactory<Math::IFunction const&, Objects::IConstCurveInfo>;
template class TICaptureObjectFactory<Math::IBinaryFunction const&, Objects::IConstSurfaceInfo>;
} // namespace DataModel

} // namespace Zentu
