#pragma once
// The process-wide keeper of shared GDI fonts: one GDI font per distinct description,
// reference counted. Used on the window thread only.

#include "Zentu/Graphics/FontDescription.h"

#include <cstddef>
#include <unordered_map>

namespace Zentu {
namespace Graphics {

class CGDIObjectHolder;
class IFont;

class CFontManager
{
public:
  CFontManager();
  ~CFontManager();
  CFontManager(CFontManager const&) = delete;
  CFontManager& operator=(CFontManager const&) = delete;

  static CFontManager& Instance();

  // The GDI font of the description, with one more reference taken on it.
  HFONT GetFont(IFontDescription const& description);
  // Gives one reference back; the last one deletes the GDI font. Unknown descriptions are
  // ignored.
  void ReleaseFont(IFontDescription const& description);

  int GetReferenceCount(IFontDescription const& description) const;
  std::size_t GetFontCount() const { return m_fonts.size(); }

private:
  struct CHash
  {
    std::size_t operator()(CFontDescription const& description) const;
  };
  struct CEqual
  {
    bool operator()(CFontDescription const& a, CFontDescription const& b) const { return a.Equals(b); }
  };

  std::unordered_map<CFontDescription, CGDIObjectHolder*, CHash, CEqual> m_fonts;
};

// The process-wide default font, read from the stock GUI font and shared through the manager.
IFont& GetDefaultFont();

} // namespace Graphics
} // namespace Zentu
