#pragma once

// A value vector over its own storage elements: values of type T are kept as S. Strings are
// stored as CCharString and read as const char*: the vector keeps its own copy of every text,
// so a caller may free a text right after SetValue.

#include "Zentu/Containers/ValueVector.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/DynamicVector.h"

namespace Zentu {
namespace Containers {

namespace Detail {

inline const char* ReadStored(const Core::CCharString& stored)
{
  return stored.GetString();
}

template <class S>
const S& ReadStored(const S& stored)
{
  return stored;
}

inline void WriteStored(Core::CCharString& stored, const char* value)
{
  stored.Assign(value, true);
}

template <class S, class T>
void WriteStored(S& stored, const T& value)
{
  stored = value;
}

} // namespace Detail

template <class T, class S>
class TValueVector : public virtual IValueVector<T>
{
public:
  using Storage = Core::TDynamicVector<S, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  TValueVector() = default;
  explicit TValueVector(int count) : m_storage(count) {}
  TValueVector(const TValueVector&) = default;
  TValueVector& operator=(const TValueVector&) = default;

  int GetCount() const override { return m_storage.GetSize(); }
  T GetValue(int index) const override { return Detail::ReadStored(m_storage[index]); }
  void SetValue(int index, T value) override { Detail::WriteStored(m_storage[index], value); }

  // The owner resizes the storage directly.
  Storage& GetStorage() { return m_storage; }
  const Storage& GetStorage() const { return m_storage; }

private:
  Storage m_storage;
};

} // namespace Containers
} // namespace Zentu
