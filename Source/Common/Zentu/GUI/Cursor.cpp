/*
 * Shares one cursor handle among clones through a counted holder. A cursor has at most one
 * reference, and gives it up when it is destroyed, detached or given another handle.
 */
#include "Zentu/GUI/Cursor.h"

#include "Zentu/Graphics/GDIObjectHolder.h"

namespace Zentu {
namespace GUI {

CCursor::CCursor(HCURSOR handle) : m_holder(new Graphics::CGDIObjectHolder(handle)) {}

CCursor::CCursor(Graphics::CGDIObjectHolder* shared) : m_holder(shared)
{
  if (m_holder != nullptr)
    m_holder->Acquire();
}

CCursor::~CCursor()
{
  Release();
}

HCURSOR CCursor::GetHandle() const
{
  return m_holder != nullptr ? static_cast<HCURSOR>(m_holder->GetHandle()) : nullptr;
}

HCURSOR CCursor::GetHandle()
{
  return static_cast<CCursor const*>(this)->GetHandle();
}

ICursor* CCursor::Clone() const
{
  // A clone of an empty cursor is empty too.
  return new CCursor(m_holder);
}

ICursor* CCursor::Clone()
{
  return static_cast<CCursor const*>(this)->Clone();
}

void CCursor::SetHandle(HCURSOR handle)
{
  // Clones stay on the old holder and keep its handle.
  Release();
  m_holder = new Graphics::CGDIObjectHolder(handle);
}

HCURSOR CCursor::DetachHandle()
{
  if (m_holder == nullptr)
    return nullptr;
  // Detached before Release, which could otherwise let the handle go with the last reference.
  HCURSOR const handle = static_cast<HCURSOR>(m_holder->Detach());
  Release();
  return handle;
}

void CCursor::Release()
{
  if (m_holder != nullptr)
    m_holder->Release();
  m_holder = nullptr;
}

} // namespace GUI
} // namespace Zentu
