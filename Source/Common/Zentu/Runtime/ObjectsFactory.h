#pragma once

// The process-wide registry of creatable types: one factory per (class id, interface id) key,
// joined at load time (TStaticFactory) on the loading thread. Afterwards it is only read, and
// Create may be called from any thread. It does not own the factories.

#include "Zentu/Core/CharString.h"
#include "Zentu/CoreUtilities/CharStringHash.h"
#include "Zentu/Runtime/ObjectFactory.h"

#include <unordered_map>

namespace Zentu {
namespace Runtime {

class CObjectsFactory : public virtual IObjectFactory
{
public:
  // Made on first use (during load), never destroyed.
  static CObjectsFactory& GetInstance();

  // key = classId + "-" + interfaceId; a null id adds nothing.
  static void MakeKey(Core::CCharString& key, const char* classId, const char* interfaceId);

  // False (and nothing stored) when the key is already registered: the first factory stays.
  bool Register(const char* classId, const char* interfaceId, IObjectFactory* factory);

  void* Create(const char* classId) const override;
  // Null when no factory is registered under the key; else what that factory creates.
  void* Create(const char* classId, const char* interfaceId) const override;

  int GetCount() const { return static_cast<int>(m_factories.size()); }

private:
  std::unordered_map<Core::CCharString, IObjectFactory*, CoreUtilities::CCharStringHash,
                     CoreUtilities::CCharStringEquals>
      m_factories;
};

// A new object of the class registered under classId, seen as I; null when none.
template <class I>
I* CreateObject(const char* classId)
{
  return static_cast<I*>(CObjectsFactory::GetInstance().Create(classId, TClassId<I>::Get()));
}

} // namespace Runtime
} // namespace Zentu
