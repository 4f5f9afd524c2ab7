/*
 * Evaluates chained functions, feeding each result into the next function. One class walks the
 * aggregate's slots in order; the other holds exactly one outer function and one inner function of
 * two variables, each in a holder with its own owned flag. That separate flag lets a missing
 * member fall back to a shared library object without a clone, even when the other member is
 * owned.
 */
#include "Zentu/Math/FunctionsComposition.h"

#include "Zentu/Math/FunctionMember.h"
#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu::Math {

namespace {

constexpr const char* kFunctionKey = "function";
constexpr const char* kBinaryFunctionKey = "binaryFunction";

const IFunction* DefaultFunction()
{
  return FunctionsLibrary::GetIdentityFunction();
}
const IBinaryFunction* DefaultBinaryFunction()
{
  return FunctionsLibrary::GetAverageFunction();
}

} // namespace

CFunctionsComposition::~CFunctionsComposition() = default;

float CFunctionsComposition::Evaluate(float x) const
{
  // The running value passes through the slots from 0 upwards, so order matters: Square, null,
  // Negate turns 3 into 9, then -9, while Negate before Square gives 9.
  float v = x;
  const int count = GetCount();
  for (int i = 0; i < count; ++i)
  {
    if (const IFunction* member = GetFunction(i))
      v = member->Evaluate(v);
  }
  return v;
}

CFunctionsComposition* CFunctionsComposition::Clone() const
{
  return new CFunctionsComposition(*this);
}

CBinaryFunctionComposition::CBinaryFunctionComposition()
  : m_function(DefaultFunction(), false), m_binaryFunction(DefaultBinaryFunction(), false)
{
}

CBinaryFunctionComposition::CBinaryFunctionComposition(bool owned, const IFunction* function,
                                                       const IBinaryFunction* binaryFunction)
  : m_function(function, owned), m_binaryFunction(binaryFunction, owned)
{
  // The fallback is set with false whatever the owned argument says, since the shared object must
  // not be deleted; the other member keeps the caller's flag.
  if (function == nullptr)
    m_function.Set(DefaultFunction(), false);
  if (binaryFunction == nullptr)
    m_binaryFunction.Set(DefaultBinaryFunction(), false);
}

CBinaryFunctionComposition::~CBinaryFunctionComposition() = default;

float CBinaryFunctionComposition::Evaluate(float x, float y) const
{
  return m_function->Evaluate(m_binaryFunction->Evaluate(x, y));
}

IBinaryFunction* CBinaryFunctionComposition::Clone() const
{
  return new CBinaryFunctionComposition(*this);
}

bool CBinaryFunctionComposition::Serialize(Serialization::IWriteDataStream& out) const
{
  const bool function = FunctionMember::Write(out, kFunctionKey, m_function.Get());
  const bool binaryFunction = FunctionMember::Write(out, kBinaryFunctionKey, m_binaryFunction.Get());
  return function && binaryFunction;
}

bool CBinaryFunctionComposition::DeSerialize(const Serialization::IReadDataStream& in)
{
  // Both reads are made before the results are joined, so a failed first member doesn't stop the
  // second from being replaced. The false flag goes with the shared fallbacks.
  const bool function = FunctionMember::ReadInto(in, kFunctionKey, m_function, DefaultFunction, /*owned*/ false);
  const bool binaryFunction =
      FunctionMember::ReadInto(in, kBinaryFunctionKey, m_binaryFunction, DefaultBinaryFunction, /*owned*/ false);
  return function && binaryFunction;
}

} // namespace Zentu::Math
