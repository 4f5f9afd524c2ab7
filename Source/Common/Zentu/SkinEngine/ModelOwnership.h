#pragma once

// How a skin model owns objects of any interface type: one destroy adapter per object. The
// adapters the model makes also let it detach an object (when it is an IDisconnect) before any
// owned object is deleted, so owned objects that listen to each other never outlive what they
// listen to.

#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/CoreUtilities/DestroyAdapter.h"

namespace Zentu {
namespace SkinEngine {

// The owned argument of the model's and the dictionaries' add operations.
namespace Owned {
inline constexpr int kByCaller = 0; // the caller keeps the object alive as long as the model uses it
inline constexpr int kByModel = 1;  // handed over: the model deletes it
} // namespace Owned

class IModelOwned : public virtual Core::IDestroy
{
public:
  // Calls Disconnect of the object when it has that face; nothing otherwise.
  virtual void DisconnectObject() = 0;
};

template <class T>
class TModelOwned : public CoreUtilities::TDestroyAdapter<T>, public virtual IModelOwned
{
public:
  explicit TModelOwned(T* object) : CoreUtilities::TDestroyAdapter<T>(object) {}

  void DisconnectObject() override
  {
    if (auto* disconnect = dynamic_cast<Core::IDisconnect*>(this->Get()))
      disconnect->Disconnect();
  }
};

} // namespace SkinEngine
} // namespace Zentu
