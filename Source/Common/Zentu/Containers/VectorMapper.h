#pragma once

// A vector whose elements are picked from other vectors: item i names a source vector and an
// index in it. The owner fills the items through GetItems(); the sources must outlive the view.

#include "Zentu/Containers/Vector.h"
#include "Zentu/Core/DynamicVector.h"

namespace Zentu {
namespace Containers {

template <class T, class V = IVector<T>>
class TVectorMapper : public virtual IVector<T>
{
public:
  struct CDataMapItem
  {
    V* source = nullptr;
    int index = 0;
  };

  using Items = Core::TDynamicVector<CDataMapItem, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  TVectorMapper() = default;
  TVectorMapper(const TVectorMapper&) = default;
  TVectorMapper& operator=(const TVectorMapper&) = default;

  int GetCount() const override { return m_items.GetSize(); }

  const T* Get(int index) const override
  {
    const CDataMapItem& item = m_items[index];
    return static_cast<const V*>(item.source)->Get(item.index);
  }

  T* Get(int index) override
  {
    const CDataMapItem& item = m_items[index];
    return item.source->Get(item.index);
  }

  Items& GetItems() { return m_items; }
  const Items& GetItems() const { return m_items; }

private:
  Items m_items;
};

} // namespace Containers
} // namespace Zentu
