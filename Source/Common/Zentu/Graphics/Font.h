#pragma once
// Fonts that turn their description into a GDI font on demand: after construction and after
// every change of the description, the next handle request makes a new GDI font.

#include "Zentu/Core/Command.h"
#include "Zentu/Graphics/FontDescription.h"

namespace Zentu {
namespace Graphics {

class IFont : public virtual IFontDescription
{
public:
  // A new font of the same description; the caller owns it.
  virtual IFont* Clone() const = 0;
  virtual HFONT GetHandle() = 0;
  virtual HFONT GetConstHandle() const = 0;
};

// Owns its GDI font.
class CFont : public CFontDescription, public virtual IFont
{
public:
  CFont();
  explicit CFont(IFontDescription const& description);
  explicit CFont(CFontDescription const& description);
  CFont(CFont const& other);
  // Takes the GDI font over and reads its description from it.
  explicit CFont(HFONT handle);
  ~CFont() override;

  CFont& operator=(IFontDescription const& description);
  CFont& operator=(CFontDescription const& description);
  CFont& operator=(CFont const& other);

  IFont* Clone() const override;
  HFONT GetHandle() override;
  HFONT GetConstHandle() const override;

  // Deletes the held font, holds the new one and reads the description from it (defaults
  // for null).
  void Attach(HFONT handle);
  // The current GDI font, which the caller owns from now on.
  HFONT Detach();

private:
  void OnChange() { m_recreate = true; }

  mutable HFONT m_handle = nullptr;
  mutable bool m_recreate = true;
  Core::TCommand<CFont> m_changeCommand{this, &CFont::OnChange};
};

} // namespace Graphics
} // namespace Zentu
