#pragma once
// Inside of the gdi32 stand-in: the objects by handle value. Every GDI call looks its handles
// up here, hundreds of times a frame, so the lookup is inline. Used under GdiLock() only.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Win32StandIn {

struct CGdiObject;

// Open addressing with linear probing. Handles are multiples of 4 handed out in order, so a
// handle's quarter spreads them over the slots without hashing. Never more than half full; key
// 0 marks a free slot (no handle is 0). Constant-initialized and never destroyed: usable
// before any static constructor has run and after every static destructor, whatever their
// order; the objects left at exit go with the process.
class CObjectMap
{
public:
  constexpr CObjectMap() = default;
  CObjectMap(CObjectMap const&) = delete;
  CObjectMap& operator=(CObjectMap const&) = delete;

  CGdiObject* Find(std::uintptr_t key) const
  {
    if (key == 0 || m_slots == nullptr)
      return nullptr;
    for (std::size_t i = (key >> 2) & m_mask;; i = (i + 1) & m_mask)
    {
      CSlot const& slot = m_slots[i];
      if (slot.key == key)
        return slot.object;
      if (slot.key == 0)
        return nullptr;
    }
  }

  void Insert(std::uintptr_t key, std::unique_ptr<CGdiObject> object);
  // The object leaves the map before it is destroyed, so a destructor may use the map.
  bool Erase(std::uintptr_t key);

private:
  struct CSlot
  {
    std::uintptr_t key = 0;
    CGdiObject* object = nullptr; // owned
  };

  void Place(std::uintptr_t key, CGdiObject* object);
  void Grow();

  CSlot* m_slots = nullptr;
  std::size_t m_mask = 0; // slot count - 1
  std::size_t m_count = 0;
};

} // namespace Win32StandIn
