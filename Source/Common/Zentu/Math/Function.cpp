#include "Zentu/Math/Function.h"

namespace Zentu::Math {

// The interfaces' destructors, out of line: one vtable home for every function object.
IFunction::~IFunction() = default;
IBinaryFunction::~IBinaryFunction() = default;
IConstant::~IConstant() = default;

} // namespace Zentu::Math
