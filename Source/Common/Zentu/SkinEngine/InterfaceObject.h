#pragma once

// The dynamic objects a skin model keeps in its dictionaries: each presents one registered
// object (or an info of it) through the interfaces of its kind, by interface id. The interfaces
// are held without ownership unless a holder says otherwise; the registered object itself is
// owned, if at all, by the model. Used on the model's thread only.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/CoreUtilities/CharStringHash.h"
#include "Zentu/Runtime/DynamicObject.h"
#include "Zentu/SkinEngine/ModelObjectTypes.h"

#include <memory>
#include <unordered_map>

namespace Zentu {
namespace SkinEngine {

// A dynamic object that answers interface pointers by interface id.
class IInterfaceObject : public virtual Runtime::IDynamicObject
{
public:
  // The interface added under id (exact, case-sensitive), or null; the pointer is of the type
  // TInterfaceId maps to id.
  virtual void* GetInterface(const char* id) = 0;
  virtual const void* GetInterface(const char* id) const = 0;
};

class CInterfaceObject : public Runtime::CDynamicObject, public virtual IInterfaceObject
{
public:
  static const char* StaticTypeName() { return "CInterfaceObject"; }
  static const char* StaticClassId() { return "{5B0C7E21-93A4-4D6B-8F12-C4E07A9D3B58}"; }

  CInterfaceObject() = default;
  ~CInterfaceObject() override;

  const Runtime::IRTTypeInfo& GetTypeInfo() const override;
  void* GetInterface(const char* id) override;
  const void* GetInterface(const char* id) const override;

  // Takes the holder. An id already present keeps its interface; the new holder is destroyed
  // (with its object when owned) and false is returned. A null holder or id gives false.
  bool AddInterface(const char* id, Core::IVoid* holder);

  // Adds object under T's interface id, not owned; a null object adds nothing and gives false.
  template <class T>
  bool Add(T* object)
  {
    if (object == nullptr)
      return false;
    return AddInterface(TInterfaceId<T>::Get(), new Core::TOwnership<T>(object, false));
  }

  // The refresh-time face of a timer-driven object, not owned.
  bool AddRefreshTime(Core::IRefreshTime* refreshTime) { return Add(refreshTime); }

private:
  std::unordered_map<Core::CCharString, std::unique_ptr<Core::IVoid>, CoreUtilities::CCharStringHash,
                     CoreUtilities::CCharStringEquals>
      m_interfaces;
};

// The interface T of a dictionary entry, or null (null object, not an interface object, or no
// such interface).
template <class T>
T* GetInterface(Runtime::IDynamicObject* object)
{
  auto* interfaces = dynamic_cast<IInterfaceObject*>(object);
  return interfaces == nullptr ? nullptr : static_cast<T*>(interfaces->GetInterface(TInterfaceId<T>::Get()));
}

template <class T>
const T* GetInterface(const Runtime::IDynamicObject* object)
{
  auto* interfaces = dynamic_cast<const IInterfaceObject*>(object);
  return interfaces == nullptr ? nullptr : static_cast<const T*>(interfaces->GetInterface(TInterfaceId<T>::Get()));
}

} // namespace SkinEngine
} // namespace Zentu
