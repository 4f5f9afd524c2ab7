// Class ids of the constants, compositions, combinations, proxies and swept functions, and
// their registration with the object registry. The ids are given here, out of line, so that
// every program that makes one of these objects links this unit and with it the registrations.

#include "Zentu/Math/ComposedFunctionClassIds.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionProxy.h"
#include "Zentu/Math/FunctionsCombination.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/SweptValues.h"
#include "Zentu/Runtime/StaticFactory.h"

namespace Zentu::Math {

const char* CConstant::StaticClassId() { return ClassIds::kConstant; }
const char* CConstantBinaryFunction::StaticClassId() { return ClassIds::kConstantBinaryFunction; }
const char* CConstantComposition::StaticClassId() { return ClassIds::kConstantComposition; }
const char* CFunctionsComposition::StaticClassId() { return ClassIds::kFunctionsComposition; }
const char* CBinaryFunctionComposition::StaticClassId() { return ClassIds::kBinaryFunctionComposition; }
const char* CFunctionsCombination::StaticClassId() { return ClassIds::kFunctionsCombination; }
const char* CBinaryFunctionsCombination::StaticClassId() { return ClassIds::kBinaryFunctionsCombination; }
const char* CConstantsCombination::StaticClassId() { return ClassIds::kConstantsCombination; }
const char* CFunctionProxy::StaticClassId() { return ClassIds::kFunctionProxy; }
const char* CBinaryFunctionProxy::StaticClassId() { return ClassIds::kBinaryFunctionProxy; }
const char* CSweptValues::StaticClassId() { return ClassIds::kSweptValues; }
const char* CSweptCurvesFunction::StaticClassId() { return ClassIds::kSweptCurvesFunction; }

namespace {

using Runtime::TStaticFactory;

// Registers T as itself, then through its interface I.
template <class T, class I>
bool RegisterType()
{
  const bool asItself = TStaticFactory<T, T>::Register();
  const bool asInterface = TStaticFactory<T, I>::Register();
  return asItself && asInterface;
}

// In load order: the registry is filled at static initialisation, on the loading thread.
const bool kRegistered[] = {
    RegisterType<CFunctionsComposition, IFunction>(),
    RegisterType<CFunctionsCombination, IFunction>(),
    RegisterType<CBinaryFunctionComposition, IBinaryFunction>(),
    RegisterType<CConstant, IConstant>(),
    RegisterType<CBinaryFunctionProxy, IBinaryFunction>(),
    RegisterType<CFunctionProxy, IFunction>(),
    RegisterType<CBinaryFunctionsCombination, IBinaryFunction>(),
    RegisterType<CConstantsCombination, IConstant>(),
    RegisterType<CConstantBinaryFunction, IBinaryFunction>(),
    RegisterType<CConstantComposition, IConstant>(),
    RegisterType<CSweptValues, IFunction>(),
    RegisterType<CSweptCurvesFunction, IBinaryFunction>(),
};

}  // namespace

}  // namespace Zentu::Math
