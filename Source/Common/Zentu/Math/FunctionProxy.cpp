/*
 * Keeps each proxy pointing at a usable target: construction, a null passed to SetTarget and a
 * failed read all lead to the shared default of the matching interface, held as not owned. The two
 * proxies follow the same steps and differ only in interface and default.
 */
#include "Zentu/Math/FunctionProxy.h"

#include "Zentu/Math/FunctionMember.h"
#include "Zentu/Math/FunctionsLibrary.h"

namespace Zentu::Math {

namespace {

constexpr const char* kValueKey = "value";

const IFunction* DefaultTarget()
{
  return FunctionsLibrary::GetIdentityFunction();
}
const IBinaryFunction* DefaultBinaryTarget()
{
  return FunctionsLibrary::GetAverageFunction();
}

} // namespace

CFunctionProxy::CFunctionProxy() : m_value(DefaultTarget(), false) {}

CFunctionProxy::~CFunctionProxy() = default;

IFunction* CFunctionProxy::Clone() const
{
  return new CFunctionProxy(*this);
}

void CFunctionProxy::SetTarget(const IFunction* target, bool owned)
{
  // A target passed with owned false must outlive its use here, or the next Evaluate reaches a
  // deleted object.
  if (target != nullptr)
    m_value.Set(target, owned);
  else
    m_value.Set(DefaultTarget(), false);
}

bool CFunctionProxy::Serialize(Serialization::IWriteDataStream& out) const
{
  // A target that is not owned is written in full too, so sharing is lost on reading: the proxy
  // then owns a separate object.
  return FunctionMember::Write(out, kValueKey, m_value.Get());
}

bool CFunctionProxy::DeSerialize(const Serialization::IReadDataStream& in)
{
  return FunctionMember::ReadInto(in, kValueKey, m_value, DefaultTarget, /*owned*/ false);
}

CBinaryFunctionProxy::CBinaryFunctionProxy() : m_value(DefaultBinaryTarget(), false) {}

CBinaryFunctionProxy::~CBinaryFunctionProxy() = default;

IBinaryFunction* CBinaryFunctionProxy::Clone() const
{
  return new CBinaryFunctionProxy(*this);
}

void CBinaryFunctionProxy::SetTarget(const IBinaryFunction* target, bool owned)
{
  if (target != nullptr)
    m_value.Set(target, owned);
  else
    m_value.Set(DefaultBinaryTarget(), false);
}

bool CBinaryFunctionProxy::Serialize(Serialization::IWriteDataStream& out) const
{
  return FunctionMember::Write(out, kValueKey, m_value.Get());
}

bool CBinaryFunctionProxy::DeSerialize(const Serialization::IReadDataStream& in)
{
  // The flag applies to the fallback only; a target read from the stream is owned.
  return FunctionMember::ReadInto(in, kValueKey, m_value, DefaultBinaryTarget, /*owned*/ false);
}

} // namespace Zentu::Math
