/*
 * Maps names to held children: AddObject stores a holder, and both GetObject overloads return its
 * pointer while the holder stays in the map.
 */
#include "Zentu/Runtime/DynamicObject.h"

namespace Zentu {
namespace Runtime {

CDynamicObject::~CDynamicObject() = default;

const IRTTypeInfo& CDynamicObject::GetTypeInfo() const
{
  return TTypeInfo<CDynamicObject>::Instance();
}

const IDynamicObject* CDynamicObject::GetObject(const char* name) const
{
  const auto found = m_objects.find(Core::CCharString(name));
  return found == m_objects.end() ? nullptr : found->second->Get();
}

IDynamicObject* CDynamicObject::GetObject(const char* name)
{
  const auto found = m_objects.find(Core::CCharString(name));
  return found == m_objects.end() ? nullptr : found->second->Get();
}

bool CDynamicObject::AddObject(const char* name, Holder* holder)
{
  // Owned before anything else runs, so a refused insert or a throw while the key is made still
  // frees the holder.
  std::unique_ptr<Holder> owned(holder);
  if (!owned)
    return false;
  return m_objects.emplace(Core::CCharString(name), std::move(owned)).second;
}

} // namespace Runtime
} // namespace Zentu
