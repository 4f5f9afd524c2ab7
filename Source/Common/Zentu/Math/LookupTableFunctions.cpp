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

} // namespace Math
} // namespace Zentu

// Each type as itself, then as IFunction.
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CNearestLUTFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CNearestLUTFunction,
                                               Zentu::Math::IFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CLinearLUTFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CLinearLUTFunction,
                                               Zentu::Math::IFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CSplineLUTFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CSplineLUTFunction,
                                               Zentu::Math::IFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CCircularLUTFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CCircularLUTFunction,
                                               Zentu::Math::IFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CDeprecatedCircularLUTFunction>;
template struct Zentu::Runtime::TStaticFactory<Zentu::Math::CDeprecatedCircularLUTFunction,
                                               Zentu::Math::IFunction>;
