// Class ids of the constants, compositions, combinations, proxies and swept functions.

#include "Zentu/Math/ComposedFunctionClassIds.h"
#include "Zentu/Math/Constants.h"
#include "Zentu/Math/FunctionProxy.h"
#include "Zentu/Math/FunctionsCombination.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/SweptValues.h"

namespace Zentu::Math {

// The returned id becomes the saved type of an object: CConstant's GetTypeId passes it on
// unchanged, as do those of CConstantBinaryFunction, CConstantComposition and both proxies.
// Swapping two of these returns would still compile, since each id is a plain const char*, but
// data saved earlier would then name the wrong class.
const char* CConstant::StaticClassId()
{
  return ClassIds::kConstant;
}
const char* CConstantBinaryFunction::StaticClassId()
{
  return ClassIds::kConstantBinaryFunction;
}
const char* CConstantComposition::StaticClassId()
{
  return ClassIds::kConstantComposition;
}
const char* CFunctionsComposition::StaticClassId()
{
  return ClassIds::kFunctionsComposition;
}
const char* CBinaryFunctionComposition::StaticClassId()
{
  return ClassIds::kBinaryFunctionComposition;
}
const char* CFunctionsCombination::StaticClassId()
{
  return ClassIds::kFunctionsCombination;
}
const char* CBinaryFunctionsCombination::StaticClassId()
{
  return ClassIds::kBinaryFunctionsCombination;
}
const char* CConstantsCombination::StaticClassId()
{
  return ClassIds::kConstantsCombination;
}
const char* CFunctionProxy::StaticClassId()
{
  return ClassIds::kFunctionProxy;
}
// The one-variable and two-variable proxies need separate ids, because a saved member is read back
// as one interface and neither interface derives from the other.
const char* CBinaryFunctionProxy::StaticClassId()
{
  return ClassIds::kBinaryFunctionProxy;
}
const char* CSweptValues::StaticClassId()
{
  return ClassIds::kSweptValues;
}
const char* CSweptCurvesFunction::StaticClassId()
{
  return ClassIds::kSweptCurvesFunction;
}

} // namespace Zentu::Math
