// Class ids of the table functions.

#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/LUTFunction.h"
#include "Zentu/Math/LookupTableNames.h"

namespace Zentu {
namespace Math {

// Members of a full specialisation are ordinary functions, so they take no template<> prefix and
// need one non-inline definition; a body in a shared header would have to be inline.
const char* TLUTFunctionClassId<CNearestLookupTable>::Get()
{
  return ClassIds::kNearestLUTFunction;
}

const char* TLUTFunctionClassId<CLinearLookupTable>::Get()
{
  return ClassIds::kLinearLUTFunction;
}

const char* TLUTFunctionClassId<CSplineLookupTable>::Get()
{
  return ClassIds::kSplineLUTFunction;
}

const char* TCircularLUTFunctionClassId<CSplineLookupTable>::Get()
{
  return ClassIds::kCircularLUTFunction;
}

// Same table type as above, but a separate id string.
const char* TDeprecatedCircularLUTFunctionClassId<CSplineLookupTable>::Get()
{
  return ClassIds::kDeprecatedCircularLUTFunction;
}

} // namespace Math
} // namespace Zentu
