/*
 * Joins a class id and an interface id into one key and looks up the factory stored under it.
 * Registration and creation both build their keys through MakeKey, so the key format is set in one
 * place.
 */
#include "Zentu/Runtime/ObjectsFactory.h"

#include "Zentu/Core/NeverDestroyed.h"

namespace Zentu {
namespace Runtime {

CObjectsFactory& CObjectsFactory::GetInstance()
{
  static Core::TNeverDestroyed<CObjectsFactory> instance;
  return instance.Get();
}

void CObjectsFactory::MakeKey(Core::CCharString& key, const char* classId, const char* interfaceId)
{
  key.Assign(classId);
  key.Append("-");
  key.Append(interfaceId);
}

bool CObjectsFactory::Register(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
  Core::CCharString key;
  MakeKey(key, classId, interfaceId);
  return m_factories.emplace(std::move(key), factory).second;
}

void* CObjectsFactory::Create(const char* classId) const
{
  // Finds only a class registered as itself, under the key id-id.
  return Create(classId, classId);
}

void* CObjectsFactory::Create(const char* classId, const char* interfaceId) const
{
  Core::CCharString key;
  MakeKey(key, classId, interfaceId);
  const auto found = m_factories.find(key);
  if (found == m_factories.end() || found->second == nullptr)
    return nullptr;
  // TObjectFactory compares both ids with its own again, so they are passed on.
  return found->second->Create(classId, interfaceId);
}

} // namespace Runtime
} // namespace Zentu
