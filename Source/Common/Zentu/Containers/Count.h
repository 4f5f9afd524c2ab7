#pragma once

// The element count shared by every vector interface (always inherited as a virtual base).

namespace Zentu {
namespace Containers {

class IConstCount
{
public:
  virtual int GetCount() const = 0;
  virtual ~IConstCount() = default;
};

class ICount : public virtual IConstCount
{
public:
  virtual void SetCount(int count) = 0;
  ~ICount() override = default;
};

} // namespace Containers
} // namespace Zentu
