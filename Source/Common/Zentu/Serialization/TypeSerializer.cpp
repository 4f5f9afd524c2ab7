/*
 * Writes a possibly null object with its class id, from which TRuntimeDeSerializer creates the
 * object before reading its content; the first failed write ends the work.
 */
#include "Zentu/Serialization/TypeSerializer.h"

namespace Zentu {
namespace Serialization {

bool CTypeSerializer::Serialize(IWriteDataStream& out) const
{
  if (!out.WriteBool(Keys::kIsNull, m_object == nullptr))
    return false;
  if (m_object == nullptr)
    return true;
  const char* id = m_object->GetTypeId();
  if (id == nullptr)
    return true;
  if (!out.WriteString(Keys::kType, id))
    return false;
  return out.WriteObject(Keys::kContent, *m_object);
}

} // namespace Serialization
} // namespace Zentu
