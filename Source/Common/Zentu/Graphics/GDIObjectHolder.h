#pragma once
// A GDI handle shared by reference count between bitmap, image and offscreen objects; the last
// release deletes the handle and the holder. Listeners are notified on every acquire and
// release (after the count changed).

#include "Zentu/Core/EventProvider.h"

#include "Platform/Win32/Gdi.h"

namespace Zentu {
namespace Graphics {

class CGDIObjectHolder : public Core::CEventProvider
{
public:
  // Count 1; the holder owns the handle (may be null).
  explicit CGDIObjectHolder(HGDIOBJ handle);

  CGDIObjectHolder(CGDIObjectHolder const&) = delete;
  CGDIObjectHolder& operator=(CGDIObjectHolder const&) = delete;

  HGDIOBJ GetHandle() const { return m_handle; }
  int GetReferenceCount() const { return m_count; }

  void Acquire();
  // Deletes the handle and this holder when the count reaches 0: do not touch it afterwards.
  void Release();
  // Takes the handle out without deleting it; the holder keeps a null handle.
  HGDIOBJ Detach();

private:
  ~CGDIObjectHolder() override;

  HGDIOBJ m_handle;
  int m_count = 1;
};

} // namespace Graphics
} // namespace Zentu
