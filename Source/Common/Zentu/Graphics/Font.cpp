/*
 * Keeps a GDI font in step with a description by rebuilding it lazily. Each constructor registers
 * a listener that sets m_recreate on a change, and the next handle request deletes the old font
 * and makes a new one. A handle obtained earlier is therefore invalid once the description has
 * changed and a handle has been requested again.
 */
#include "Zentu/Graphics/Font.h"

namespace Zentu {
namespace Graphics {

CFont::CFont()
{
  GetChangeEvent().AddListener(m_changeCommand);
}

CFont::CFont(IFontDescription const& description) : CFontDescription(description)
{
  GetChangeEvent().AddListener(m_changeCommand);
}

CFont::CFont(CFontDescription const& description) : CFontDescription(description)
{
  GetChangeEvent().AddListener(m_changeCommand);
}

// Only the settings are copied; the copy makes its own GDI font, so no handle is ever deleted
// twice.
CFont::CFont(CFont const& other) : IFontDescription(), IFont(), CFontDescription(other)
{
  GetChangeEvent().AddListener(m_changeCommand);
}

CFont::CFont(HFONT handle)
{
  GetChangeEvent().AddListener(m_changeCommand);
  Attach(handle);
}

CFont::~CFont()
{
  if (m_handle)
    DeleteObject(m_handle);
  GetChangeEvent().RemoveListener(&m_changeCommand);
}

CFont& CFont::operator=(IFontDescription const& description)
{
  Assign(description);
  return *this;
}

CFont& CFont::operator=(CFontDescription const& description)
{
  Assign(description);
  return *this;
}

CFont& CFont::operator=(CFont const& other)
{
  Assign(other);
  return *this;
}

IFont* CFont::Clone() const
{
  return new CFont(static_cast<CFontDescription const&>(*this));
}

HFONT CFont::GetHandle()
{
  return GetConstHandle();
}

HFONT CFont::GetConstHandle() const
{
  if (m_recreate)
  {
    if (m_handle)
      DeleteObject(m_handle);
    m_handle = CreateFontHandle(*this);
    m_recreate = false;
  }
  return m_handle;
}

void CFont::Attach(HFONT handle)
{
  if (m_handle && m_handle != handle)
    DeleteObject(m_handle);
  m_handle = handle;
  if (handle)
    FontDescriptionFromHandle(handle, *this);
  else
    Reset();
  // Must come last: reading the description notifies the listener, which sets the flag and would
  // get the attached font replaced.
  m_recreate = false;
}

HFONT CFont::Detach()
{
  // Asking through GetHandle first builds a pending font, so the caller gets one that matches the
  // current settings.
  HFONT const handle = GetHandle();
  m_handle = nullptr;
  m_recreate = true;
  return handle;
}

} // namespace Graphics
} // namespace Zentu
