#pragma once
// A font whose GDI font comes from a font manager, shared with every other font of an equal
// description.

#include "Zentu/Graphics/Font.h"

namespace Zentu {
namespace Graphics {

class CFontManager;

class CSharedFont : public CFontDescription, public virtual IFont
{
public:
  explicit CSharedFont(CFontManager& manager);
  CSharedFont(IFontDescription const& description, CFontManager& manager);
  CSharedFont(CSharedFont const& other);
  CSharedFont& operator=(CSharedFont const&) = delete;
  ~CSharedFont() override;

  IFont* Clone() const override;
  // After a change of the description, gives back the reference it holds and takes the one
  // of the new description.
  HFONT GetHandle() override;
  HFONT GetConstHandle() const override;

private:
  void OnChange() { m_reacquire = true; }
  void ReleaseHeld() const;

  CFontManager* m_manager;
  mutable HFONT m_handle = nullptr;
  mutable bool m_reacquire = true;
  // The description the held reference was taken with: the manager's key for it.
  mutable CFontDescription m_heldDescription;
  Core::TCommand<CSharedFont> m_changeCommand{this, &CSharedFont::OnChange};
};

} // namespace Graphics
} // namespace Zentu
