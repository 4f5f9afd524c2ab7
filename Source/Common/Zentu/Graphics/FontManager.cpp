/*
 * Shares GDI fonts among users asking for equal descriptions. GetFont either acquires the holder
 * already in the map or builds a font and stores it under a copy of the description; ReleaseFont
 * finds the entry again by value and drops one reference. Each GetFont needs one ReleaseFont with
 * an equal description, so a user must release before changing its settings.
 */
#include "Zentu/Graphics/FontManager.h"

#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/Graphics/Font.h"
#include "Zentu/Graphics/GDIObjectHolder.h"
#include "Zentu/Graphics/SharedFont.h"

namespace Zentu {
namespace Graphics {

std::size_t CFontManager::CHash::operator()(CFontDescription const& description) const
{
  std::size_t hash = 0;
  // Only the face name is hashed, so sizes and styles of one face collide and are told apart by
  // equality. "Ab" gives 5 * 65 + 98 = 423.
  for (char const* c = description.GetFaceName(); *c; ++c)
    hash = 5 * hash + std::size_t(static_cast<signed char>(*c));
  return hash;
}

CFontManager::CFontManager()
{
  m_fonts.max_load_factor(1.0f);
}

CFontManager::~CFontManager()
{
  // The count is read once per entry, so no holder is asked for it after its last release.
  for (auto& entry : m_fonts)
    for (int count = entry.second->GetReferenceCount(); count > 0; --count)
      entry.second->Release();
}

CFontManager& CFontManager::Instance()
{
  static Core::TNeverDestroyed<CFontManager> manager;
  return manager.Get();
}

HFONT CFontManager::GetFont(IFontDescription const& description)
{
  CFontDescription key(description);
  auto found = m_fonts.find(key);
  if (found != m_fonts.end())
  {
    found->second->Acquire();
    return static_cast<HFONT>(found->second->GetHandle());
  }
  // Detach takes the handle away from the temporary CFont, whose destructor would otherwise delete
  // it.
  HFONT const handle = CFont(description).Detach();
  m_fonts.emplace(key, new CGDIObjectHolder(handle));
  return handle;
}

void CFontManager::ReleaseFont(IFontDescription const& description)
{
  // Looked up without a copy of the description for a key: fonts are released by destructors,
  // which allocate nothing. The fonts in use are few.
  auto found = m_fonts.begin();
  while (found != m_fonts.end() && !found->first.Equals(description))
    ++found;
  if (found == m_fonts.end())
    return;
  CGDIObjectHolder* holder = found->second;
  // The entry leaves the map before the last reference is dropped, so no lookup can find a
  // finished holder. The pointer was copied out because erase invalidates the iterator.
  if (holder->GetReferenceCount() == 1)
    m_fonts.erase(found);
  holder->Release();
}

int CFontManager::GetReferenceCount(IFontDescription const& description) const
{
  auto found = m_fonts.find(CFontDescription(description));
  return found == m_fonts.end() ? 0 : found->second->GetReferenceCount();
}

IFont& GetDefaultFont()
{
  static Core::TNeverDestroyed<CSharedFont> font(CFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
                                                 CFontManager::Instance());
  // A static, so the handle is requested just once, during the first call.
  static HFONT const handle = font.Get().GetHandle();
  (void)handle;
  return font.Get();
}

} // namespace Graphics
} // namespace Zentu
