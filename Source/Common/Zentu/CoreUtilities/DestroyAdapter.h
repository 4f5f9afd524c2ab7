#pragma once

#include "Zentu/Core/Ownership.h"

namespace Zentu {
namespace CoreUtilities {

// Lets one list of IDestroy own objects of unrelated types: deletes its object (through the
// object's virtual destructor) when destroyed. A null object is allowed and deletes nothing.
template <class T>
class TDestroyAdapter : public virtual Core::IDestroy
{
public:
  explicit TDestroyAdapter(T* object) : m_object(object) {}
  ~TDestroyAdapter() override { delete m_object; }

  TDestroyAdapter(TDestroyAdapter const&) = delete;
  TDestroyAdapter& operator=(TDestroyAdapter const&) = delete;

  T* Get() const { return m_object; }

private:
  T* m_object;
};

} // namespace CoreUtilities
} // namespace Zentu
