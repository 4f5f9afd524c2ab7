#pragma once

// Polled changed-flags: the owner of some data sets the flag when the data changed; a consumer
// polls IsDirty and clears the flag after taking the data.

namespace Zentu {
namespace Core {

class IDirty
{
public:
  virtual bool IsDirty() const = 0;
  virtual void ClearDirty() = 0;
  virtual ~IDirty() = default;
};

// A plain bool: no lock, no event, no counting. Copies carry the source's flag (vectors of
// flags are copied and reallocated). Only the owner calls SetDirty; readers see IDirty.
class CDirty : public virtual IDirty
{
public:
  CDirty() = default;
  CDirty(const CDirty& other) : m_dirty(other.m_dirty) {}
  CDirty& operator=(const CDirty& other)
  {
    m_dirty = other.m_dirty;
    return *this;
  }
  ~CDirty() override = default;

  virtual void SetDirty() { m_dirty = true; }
  bool IsDirty() const override { return m_dirty; }
  void ClearDirty() override { m_dirty = false; }

private:
  bool m_dirty = false;
};

} // namespace Core
} // namespace Zentu
