// Class ids of the table functions and their registration with the object registry. The ids
// are defined here rather than inline so that every program that makes a table function links
// this unit, and with it the registrations.

#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/LUTFunction.h"
#include "Zentu/Math/LookupTableNames.h"
#include "Zentu/Runtime/StaticFactory.h"

namespace Zentu {
namespace Math {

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

const char* TDeprecatedCircularLUTFunctionClassId<CSplineLookupTable>::Get()
{
  return ClassIds::kDeprecatedCircularLUTFunction;
}

namespace {

// T as itself, then through its IFunction face.
template <class T>
bool RegisterFunction()
{
  const bool asItself = Runtime::TStaticFactory<T, T>::Register();
  const bool asFunction = Runtime::TStaticFactory<T, IFunction>::Register();
  return asItself && asFunction;
}

// Filled at static initialisation, on the loading thread.
const bool kRegistered[] = {
    RegisterFunction<CNearestLUTFunction>(),
    RegisterFunction<CLinearLUTFunction>(),
    RegisterFunction<CSplineLUTFunction>(),
    RegisterFunction<CCircularLUTFunction>(),
    RegisterFunction<CDeprecatedCircularLUTFunction>(),
};

} // namespace

} // namespace Math
} // namespace Zentu
