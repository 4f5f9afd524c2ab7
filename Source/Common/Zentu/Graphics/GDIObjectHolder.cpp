/*
 * Counts the references to one GDI handle and deletes it with the holder, unless Detach took it
 * out first.
 */
#include "Zentu/Graphics/GDIObjectHolder.h"

namespace Zentu {
namespace Graphics {

CGDIObjectHolder::CGDIObjectHolder(HGDIOBJ handle) : m_handle(handle) {}

CGDIObjectHolder::~CGDIObjectHolder()
{
  if (m_handle)
    DeleteObject(m_handle);
}

void CGDIObjectHolder::Acquire()
{
  ++m_count;
  Notify();
}

void CGDIObjectHolder::Release()
{
  --m_count;
  Notify();
  // Listeners have run by now, while the holder still existed.
  if (m_count <= 0)
    delete this;
}

HGDIOBJ CGDIObjectHolder::Detach()
{
  HGDIOBJ const handle = m_handle;
  m_handle = nullptr;
  return handle;
}

} // namespace Graphics
} // namespace Zentu
