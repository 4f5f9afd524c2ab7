/*
 * Evaluates two operands at the same arguments and joins the two values with a function of two
 * variables. The base template holds the three members and handles loading and saving; these
 * classes supply the result operation, the copy and the operand used when a load fails. One owning
 * flag covers the three members together, which decides where shared library objects will do and
 * where clones are needed.
 */
#include "Zentu/Math/FunctionsCombination.h"

#include "Zentu/Math/Constants.h"

namespace Zentu::Math {

namespace FL = FunctionsLibrary;

// Owning must be false: the members are shared library objects, which ReleaseMembers would
// otherwise delete. With them, x = 3 gives Average(3, 3) = 3.
CFunctionsCombination::CFunctionsCombination()
  : TNFunctionsCombination<IFunction>(FL::GetIdentityFunction(), FL::GetIdentityFunction(), FL::GetAverageFunction(),
                                      /*owning*/ false)
{
}

CFunctionsCombination::CFunctionsCombination(const IFunction* func1, const IFunction* func2,
                                             const IBinaryFunction* combineFunction, bool owning)
  : TNFunctionsCombination<IFunction>(func1, func2, combineFunction, owning)
{
}

CFunctionsCombination::~CFunctionsCombination() = default;

float CFunctionsCombination::Evaluate(float x) const
{
  const float a = GetFunc1().Evaluate(x);
  const float b = GetFunc2().Evaluate(x);
  return Combine(a, b);
}

// The copy owns clones, so it stays valid after a source that only borrowed its members is gone.
IFunction* CFunctionsCombination::Clone() const
{
  return new CFunctionsCombination(*this);
}

// Cloned because DeSerialize takes ownership of this result and later deletes it.
const IFunction* CFunctionsCombination::CreateDefaultFunction() const
{
  return FL::GetIdentityFunction()->Clone();
}

CBinaryFunctionsCombination::CBinaryFunctionsCombination()
  : TNFunctionsCombination<IBinaryFunction>(FL::GetAverageFunction(), FL::GetAverageFunction(),
                                            FL::GetAverageFunction(), /*owning*/ false)
{
}

// With owning true, combineFunction must be a different object from both operands: ReleaseMembers
// checks only the operands against each other before deleting.
CBinaryFunctionsCombination::CBinaryFunctionsCombination(const IBinaryFunction* func1, const IBinaryFunction* func2,
                                                         const IBinaryFunction* combineFunction, bool owning)
  : TNFunctionsCombination<IBinaryFunction>(func1, func2, combineFunction, owning)
{
}

CBinaryFunctionsCombination::~CBinaryFunctionsCombination() = default;

float CBinaryFunctionsCombination::Evaluate(float x, float y) const
{
  const float a = GetFunc1().Evaluate(x, y);
  const float b = GetFunc2().Evaluate(x, y);
  return Combine(a, b);
}

IBinaryFunction* CBinaryFunctionsCombination::Clone() const
{
  return new CBinaryFunctionsCombination(*this);
}

const IBinaryFunction* CBinaryFunctionsCombination::CreateDefaultFunction() const
{
  return FL::GetAverageFunction()->Clone();
}

// The two constants are allocated here and need an owner; as the flag also covers the combine
// function, the average has to be a clone.
CConstantsCombination::CConstantsCombination()
  : TNFunctionsCombination<IConstant>(new CConstant(0.0f), new CConstant(0.0f), FL::GetAverageFunction()->Clone(),
                                      /*owning*/ true)
{
}

CConstantsCombination::CConstantsCombination(const IConstant* func1, const IConstant* func2,
                                             const IBinaryFunction* combineFunction, bool owning)
  : TNFunctionsCombination<IConstant>(func1, func2, combineFunction, owning)
{
}

CConstantsCombination::~CConstantsCombination() = default;

float CConstantsCombination::GetValue() const
{
  const float a = GetFunc1().GetValue();
  const float b = GetFunc2().GetValue();
  return Combine(a, b);
}

IConstant* CConstantsCombination::Clone() const
{
  return new CConstantsCombination(*this);
}

const IConstant* CConstantsCombination::CreateDefaultFunction() const
{
  return new CConstant(0.0f);
}

} // namespace Zentu::Math
