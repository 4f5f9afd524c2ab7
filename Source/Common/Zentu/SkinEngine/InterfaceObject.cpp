#include "Zentu/SkinEngine/InterfaceObject.h"

#include "Zentu/Runtime/TypeInfo.h"

#include <cstring>

namespace Zentu {
namespace SkinEngine {

CInterfaceObject::~CInterfaceObject() = default;

const Runtime::IRTTypeInfo& CInterfaceObject::GetTypeInfo() const
{
  return Runtime::TTypeInfo<CInterfaceObject>::Instance();
}

// An object has a handful of faces: they are compared in place, so that a look-up allocates
// nothing (the model looks its objects' faces up while it disconnects, in destructors too).
void* CInterfaceObject::GetInterface(const char* id)
{
  if (id == nullptr)
    return nullptr;
  for (const auto& entry : m_interfaces)
    if (std::strcmp(entry.first.GetString(), id) == 0)
      return entry.second->GetPointer();
  return nullptr;
}

const void* CInterfaceObject::GetInterface(const char* id) const
{
  if (id == nullptr)
    return nullptr;
  for (const auto& entry : m_interfaces)
    if (std::strcmp(entry.first.GetString(), id) == 0)
      return static_cast<const Core::IVoid&>(*entry.second).GetPointer();
  return nullptr;
}

bool CInterfaceObject::AddInterface(const char* id, Core::IVoid* holder)
{
  std::unique_ptr<Core::IVoid> owned(holder);
  if (!owned || id == nullptr)
    return false;
  return m_interfaces.emplace(Core::CCharString(id), std::move(owned)).second;
}

} // namespace SkinEngine
} // namespace Zentu
