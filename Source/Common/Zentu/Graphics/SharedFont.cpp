/*
 * Obtains a GDI font lazily: a change of the description only marks the handle stale, and the next
 * request for it swaps one manager reference for another. The destructor gives back whatever is
 * still held.
 */
#include "Zentu/Graphics/SharedFont.h"

#include "Zentu/Graphics/FontManager.h"

namespace Zentu {
namespace Graphics {

CSharedFont::CSharedFont(CFontManager& manager) : m_manager(&manager)
{
  GetChangeEvent().AddListener(m_changeCommand);
}

CSharedFont::CSharedFont(IFontDescription const& description, CFontManager& manager)
  : CFontDescription(description), m_manager(&manager)
{
  GetChangeEvent().AddListener(m_changeCommand);
}

// The copy takes no handle from its source: m_handle starts null and m_reacquire true, so it
// acquires its own reference on first use.
CSharedFont::CSharedFont(CSharedFont const& other)
  : IFontDescription(), IFont(), CFontDescription(other), m_manager(other.m_manager)
{
  GetChangeEvent().AddListener(m_changeCommand);
}

CSharedFont::~CSharedFont()
{
  ReleaseHeld();
  GetChangeEvent().RemoveListener(&m_changeCommand);
}

IFont* CSharedFont::Clone() const
{
  return new CSharedFont(*this);
}

HFONT CSharedFont::GetHandle()
{
  return GetConstHandle();
}

HFONT CSharedFont::GetConstHandle() const
{
  if (m_reacquire)
  {
    ReleaseHeld();
    m_handle = m_manager->GetFont(*this);
    m_heldDescription = static_cast<CFontDescription const&>(*this);
    m_reacquire = false;
  }
  return m_handle;
}

void CSharedFont::ReleaseHeld() const
{
  if (!m_handle)
    return;
  // By now *this may carry the new description, so the key saved at acquisition is used.
  m_manager->ReleaseFont(m_heldDescription);
  m_handle = nullptr;
}

} // namespace Graphics
} // namespace Zentu
