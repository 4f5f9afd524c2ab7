/*
 * Builds a throwaway formula of the requested kind from the text and marks the names it uses on
 * the exposure. The result tells only whether the text built.
 */
#include "Zentu/SkinEngine/FormulaObjectBindings.h"

#include "Zentu/SkinEngine/ParametrizedFormulaBuilder.h"

namespace Zentu {
namespace SkinEngine {

namespace {

template <class I>
bool RecordBuilt(Math::TIParametrizedFunction<I>* built, ISkinModelExposure& exposure)
{
  // Owns the formula from here, so both returns free it.
  std::unique_ptr<Math::TIParametrizedFunction<I>> formula(built);
  if (formula == nullptr)
    return false;
  RecordFormulaUsedIds(*formula, exposure);
  return true;
}

} // namespace

bool RecordFormulaUsedIds(EFormulaObjectKind kind, const char* text, ISkinModelExposure& exposure)
{
  switch (kind)
  {
  case EFormulaObjectKind::kParam:
    return RecordBuilt(BuildParametrizedConstant(text), exposure);
  case EFormulaObjectKind::kCurve:
    return RecordBuilt(BuildParametrizedFunction(text, "x"), exposure);
  case EFormulaObjectKind::kSurface:
    return RecordBuilt(BuildParametrizedBinaryFunction(text, "x", "y"), exposure);
  }
  // Reached only by a value outside the three kinds.
  return false;
}

} // namespace SkinEngine
} // namespace Zentu
