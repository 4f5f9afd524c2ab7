/*
 * Clones, saves and loads a function that returns one stored float.
 */
#include "Zentu/Math/ConstantFunction.h"

namespace Zentu::Math {

namespace {
constexpr const char* kValueKey = "value";
}

IFunction* CConstantFunction::Clone() const
{
  return new CConstantFunction(*this);
}

bool CConstantFunction::Serialize(Serialization::IWriteDataStream& out) const
{
  return out.WriteFloat(kValueKey, m_value);
}

bool CConstantFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
  // Reads into a local so that a failed read leaves m_value as it was.
  float value = m_value;
  if (!in.ReadFloat(kValueKey, value))
    return false;
  m_value = value;
  return true;
}

} // namespace Zentu::Math
