#include "Zentu/SkinEngine/InterfaceObject.h"

#include "Zentu/Runtime/TypeInfo.h"

namespace Zentu {
namespace SkinEngine {

CInterfaceObject::~CInterfaceObject() = default;

const Runtime::IRTTypeInfo& CInterfaceObject::GetTypeInfo() const
{
  return Runtime::TTypeInfo<CInterfaceObject>::Instance();
}

void* CInterfaceObject::GetInterface(const char* id)
{
  if (id == nullptr)
    return nullptr;
  const auto found = m_interfaces.find(Core::CCharString(id));
  return found == m_interfaces.end() ? nullptr : found->second->GetPointer();
}

const void* CInterfaceObject::GetInterface(const char* id) const
{
  if (id == nullptr)
    return nullptr;
  const auto found = m_interfaces.find(Core::CCharString(id));
  return found == m_interfaces.end() ? nullptr : static_cast<const Core::IVoid&>(*found->second).GetPointer();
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
