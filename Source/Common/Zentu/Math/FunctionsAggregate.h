#pragma once
// TNFunctionsAggregate: a function built from N member functions held by pointer in slots that may
// be null. When owning, it deletes its non-null members as they are removed, replaced or when it
// is destroyed; a copy, or an aggregate read from saved data, always owns its members.
// Single-threaded like every function object; Evaluate and the subclasses' Clone are theirs.

#include <utility>

#include "Zentu/Containers/Count.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Core/GrowthStrategy.h"
#include "Zentu/Math/Function.h"
#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/Serialization/VectorSerializer.h"

namespace Zentu::Math {

template <class I>
class TNFunctionsAggregate : public virtual I, public virtual Containers::ICount
{
public:
  using Slots = Core::TDynamicVector<const I*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  // n null slots.
  TNFunctionsAggregate(int n, bool owning) : m_functions(n), m_owning(owning)
  {
    for (int i = 0; i < n; ++i)
      m_functions[i] = nullptr;
  }

  // Members are cloned (null stays null) and the copy owns them, whatever the source's flag.
  TNFunctionsAggregate(const TNFunctionsAggregate& other) : m_functions(other.GetCount()), m_owning(true)
  {
    for (int i = 0; i < other.GetCount(); ++i)
    {
      const I* member = other.m_functions[i];
      m_functions[i] = member != nullptr ? member->Clone() : nullptr;
    }
  }

  TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;

  ~TNFunctionsAggregate() override { Clear(); }

  // A new object of the concrete class; the caller owns it.
  TNFunctionsAggregate* Clone() const override = 0;

  int GetCount() const override { return m_functions.GetSize(); }

  // Shrinking releases (when owning) the members beyond n; growing adds null slots.
  void SetCount(int n) override
  {
    const int count = GetCount();
    if (n == count || n < 0)
      return;
    for (int i = n; i < count; ++i)
      ReleaseSlot(i);
    m_functions.Resize(n, true);
    for (int i = count; i < n; ++i)
      m_functions[i] = nullptr;
  }

  // Releases the members (when owning) and leaves no slot.
  void Clear()
  {
    for (int i = 0; i < GetCount(); ++i)
      ReleaseSlot(i);
    m_functions.Resize(0, true);
  }

  // The member of slot index (0 <= index < GetCount()), may be null.
  const I* GetFunction(int index) const { return m_functions[index]; }

  // Replaces the member of slot index; the previous one is deleted first when owned.
  void SetFunction(int index, const I* function)
  {
    if (m_functions[index] == function)
      return;
    ReleaseSlot(index);
    m_functions[index] = function;
  }

  bool IsOwning() const { return m_owning; }

  // "functions": the vector format, item name "item", each slot a polymorphic member.
  bool Serialize(Serialization::IWriteDataStream& out) const override
  {
    const int count = GetCount();
    Core::TDynamicVector<Serialization::CTypeSerializer> items(count);
    for (int i = 0; i < count; ++i)
      items[i].SetObject(m_functions[i]);
    return Serialization::SerializeVector(out, items, kFunctionsKey, kItemName);
  }

  // Replaces the members by those read (owned). On failure nothing read is kept and the
  // aggregate is left empty.
  bool DeSerialize(const Serialization::IReadDataStream& in) override
  {
    Clear();
    m_owning = true;
    Core::TDynamicVector<Serialization::TRuntimeDeSerializer<I>> items;
    // The objects read are deleted unless they reach the slots, also when an allocation fails.
    const auto release = [&items] {
      for (int i = 0; i < items.GetSize(); ++i)
        delete items[i].GetObject();
    };
    try
    {
      if (!Serialization::DeSerializeVector(in, items, kFunctionsKey, kItemName))
      {
        release();
        return false;
      }
      m_functions.Resize(items.GetSize(), true);
    }
    catch (...)
    {
      release();
      throw;
    }
    for (int i = 0; i < items.GetSize(); ++i)
      m_functions[i] = items[i].GetObject();
    return true;
  }

protected:
  static constexpr const char* kFunctionsKey = "functions";
  static constexpr const char* kItemName = "item";

private:
  void ReleaseSlot(int index)
  {
    const I* member = std::exchange(m_functions[index], nullptr);
    if (m_owning)
      delete member;
  }

  Slots m_functions;
  bool m_owning;
};

} // namespace Zentu::Math
