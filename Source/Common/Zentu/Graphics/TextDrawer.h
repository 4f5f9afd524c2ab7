#pragma once
// A text painted from a text object, in its own font and colours, that keeps its size in step
// with the text while its auto-size flags are on.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Value.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/RGBColor.h"

#include <memory>

namespace Zentu {
namespace Graphics {

class IFont;

class CTextDrawer : public C2DGraphicsBase
{
public:
  // The text object is not owned and must outlive the drawer. The font starts as a copy of
  // the default font; the text is laid out as a single line, centred both ways, and the
  // drawer starts at the size of its text.
  explicit CTextDrawer(Core::TIConstValue<char const*>& text);
  ~CTextDrawer() override;

  void SetTextColor(CRGBColor const& color) { Change(m_textColor, color); }
  void SetBackgroundColor(CRGBColor const& color) { Change(m_backgroundColor, color); }
  // With a transparent background only the glyphs are painted.
  void SetTransparent(bool transparent) { Change(m_transparent, transparent); }
  // Keeps a copy of the font.
  void SetFont(IFont const& font);
  IFont const& GetFont() const { return *m_font; }
  void SetFormat(CTextFormat const& format);
  CTextFormat const& GetFormat() const { return m_format; }

  void EnableAutoSize();
  void SetAutoSize(bool autoWidth, bool autoHeight);
  // The size of the text laid out within the width limit (0: no limit).
  Core::C2DPoint Measure(int widthLimit) const;
  // Sizes the drawer to its text in the directions that are automatic.
  void UpdateSize();

  void Draw(IDrawSurface& surface, ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return m_transparent; }

private:
  void OnTextChanged();
  char const* GetText() const;

  Core::TIConstValue<char const*>& m_text;
  std::unique_ptr<IFont> m_font;
  CTextFormat m_format;
  CRGBColor m_textColor;
  CRGBColor m_backgroundColor;
  bool m_transparent = false;
  bool m_autoWidth = true;
  bool m_autoHeight = true;
  Core::TCommand<CTextDrawer> m_changeCommand{this, &CTextDrawer::OnTextChanged};
};

} // namespace Graphics
} // namespace Zentu
