/*
 * Copies, evaluates and saves three fixed-value objects. The two plain ones keep a float under the
 * same key and share one read helper, while the composition works out its value from a held
 * function and a held constant. The two default makers fill any gap, both in its constructors and
 * after a failed read.
 */
#include "Zentu/Math/Constants.h"

#include "Zentu/Math/FunctionMember.h"
#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu::Math {

namespace {

constexpr const char* kValueKey = "value";
constexpr const char* kFunctionKey = "function";
constexpr const char* kConstFunctionKey = "constFunction";

bool ReadValue(const Serialization::IReadDataStream& in, float& value)
{
  float read = value;
  if (!in.ReadFloat(kValueKey, read))
    return false;
  value = read;
  return true;
}

// Returns the shared object itself, so a holder must take it as not owned or own a clone instead.
const IFunction* DefaultFunction()
{
  return FunctionsLibrary::GetIdentityFunction();
}
const IConstant* NewDefaultConstant()
{
  return new CConstant(0.0f);
}

} // namespace

IConstant* CConstant::Clone() const
{
  return new CConstant(*this);
}

bool CConstant::Serialize(Serialization::IWriteDataStream& out) const
{
  return out.WriteFloat(kValueKey, m_value);
}

bool CConstant::DeSerialize(const Serialization::IReadDataStream& in)
{
  return ReadValue(in, m_value);
}

IBinaryFunction* CConstantBinaryFunction::Clone() const
{
  return new CConstantBinaryFunction(*this);
}

bool CConstantBinaryFunction::Serialize(Serialization::IWriteDataStream& out) const
{
  return out.WriteFloat(kValueKey, m_value);
}

bool CConstantBinaryFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
  return ReadValue(in, m_value);
}

CConstantComposition::CConstantComposition()
  : m_function(DefaultFunction()->Clone(), true), m_constFunction(NewDefaultConstant(), true)
{
}

CConstantComposition::CConstantComposition(const IFunction* function, const IConstant* constant)
  : m_function(function != nullptr ? function : DefaultFunction()->Clone(), true),
    m_constFunction(constant != nullptr ? constant : NewDefaultConstant(), true)
{
}

CConstantComposition::~CConstantComposition() = default;

float CConstantComposition::GetValue() const
{
  // With f(x) = x * x over the constant 3 this returns 9.
  return m_function->Evaluate(m_constFunction->GetValue());
}

IConstant* CConstantComposition::Clone() const
{
  return new CConstantComposition(*this);
}

bool CConstantComposition::Serialize(Serialization::IWriteDataStream& out) const
{
  // Two separate locals rather than one && expression, so the constant is written even when the
  // function fails.
  const bool function = FunctionMember::Write(out, kFunctionKey, m_function.Get());
  const bool constant = FunctionMember::Write(out, kConstFunctionKey, m_constFunction.Get());
  return function && constant;
}

bool CConstantComposition::DeSerialize(const Serialization::IReadDataStream& in)
{
  // Both reads run whatever the first returns, so neither member keeps its old object after a
  // failed load. The ownership flags follow the makers: the shared identity must not be deleted,
  // the new constant must be.
  const bool function = FunctionMember::ReadInto(in, kFunctionKey, m_function, DefaultFunction, /*owned*/ false);
  const bool constant =
      FunctionMember::ReadInto(in, kConstFunctionKey, m_constFunction, NewDefaultConstant, /*owned*/ true);
  return function && constant;
}

} // namespace Zentu::Math
