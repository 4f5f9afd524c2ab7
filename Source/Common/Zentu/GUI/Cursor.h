#pragma once
// Cursors behind IWidgetBase::SetCursor. A cursor handle is shared by reference count between
// the clones of a cursor; the last one lets it go.

#include "Platform/Win32/Types.h"

namespace Zentu {
namespace Graphics {
class CGDIObjectHolder;
}
namespace GUI {

class ICursor
{
public:
  virtual HCURSOR GetHandle() const = 0;
  virtual HCURSOR GetHandle() = 0;
  // A new cursor sharing the handle; owned by the caller.
  virtual ICursor* Clone() const = 0;
  virtual ICursor* Clone() = 0;
  virtual ~ICursor() = default;
};

class CCursor : public virtual ICursor
{
public:
  // Empty.
  CCursor() = default;
  // Owns the handle from now on.
  explicit CCursor(HCURSOR handle);
  ~CCursor() override;

  CCursor(CCursor const&) = delete;
  CCursor& operator=(CCursor const&) = delete;

  HCURSOR GetHandle() const override;
  HCURSOR GetHandle() override;
  ICursor* Clone() const override;
  ICursor* Clone() override;

  // Lets go of the current handle and owns the new one.
  virtual void SetHandle(HCURSOR handle);
  // Takes the handle out without deleting it and lets go of the holder.
  HCURSOR DetachHandle();

private:
  explicit CCursor(Graphics::CGDIObjectHolder* shared);
  void Release();

  Graphics::CGDIObjectHolder* m_holder = nullptr;
};

} // namespace GUI
} // namespace Zentu
