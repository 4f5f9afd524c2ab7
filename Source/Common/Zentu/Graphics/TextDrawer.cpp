/*
 * Paints a text read afresh from a value object and fits the drawer's size to it. The drawer
 * listens to that object from constructor to destructor; a text change, like a new font or format,
 * invalidates the drawer and runs UpdateSize, which measures the text and stores the result with
 * SetSize. Draw uses the same text, font and format inside the current bounds.
 */
#include "Zentu/Graphics/TextDrawer.h"

#include "Zentu/Graphics/Font.h"
#include "Zentu/Graphics/FontManager.h"
#include "Zentu/Graphics/GDIDrawSurface.h"

namespace Zentu {
namespace Graphics {

CTextDrawer::CTextDrawer(Core::TIConstValue<char const*>& text) : m_text(text), m_font(GetDefaultFont().Clone())
{
  m_format.flags = CTextFormat::kSingleLine;
  m_format.horizontalAlignment = Core::Align::kCenter;
  m_format.verticalAlignment = Core::Align::kVCenter;
  m_text.GetValueChangedEvents().AddListener(m_changeCommand);
  UpdateSize();
}

CTextDrawer::~CTextDrawer()
{
  // The text object outlives the drawer, so the command must be unregistered before it is
  // destroyed with this object.
  m_text.GetValueChangedEvents().RemoveListener(&m_changeCommand);
}

void CTextDrawer::SetFont(IFont const& font)
{
  m_font.reset(font.Clone());
  Invalidate();
  UpdateSize();
}

void CTextDrawer::SetFormat(CTextFormat const& format)
{
  m_format = format;
  Invalidate();
  UpdateSize();
}

void CTextDrawer::EnableAutoSize()
{
  if (m_autoWidth && m_autoHeight)
    return;
  m_autoWidth = m_autoHeight = true;
  UpdateSize();
}

void CTextDrawer::SetAutoSize(bool autoWidth, bool autoHeight)
{
  if (autoWidth == m_autoWidth && autoHeight == m_autoHeight)
    return;
  m_autoWidth = autoWidth;
  m_autoHeight = autoHeight;
  UpdateSize();
}

Core::C2DPoint CTextDrawer::Measure(int widthLimit) const
{
  return MeasureText(GetText(), m_format, widthLimit, m_font.get());
}

void CTextDrawer::UpdateSize()
{
  if (!m_autoWidth && !m_autoHeight)
    return;
  Core::C2DPoint const current = GetSize();
  // With a fixed width the text is measured within that width: at 120, x stays 120 and only the
  // height follows the text.
  Core::C2DPoint size = Measure(m_autoWidth ? 0 : current.x);
  if (!m_autoWidth)
    size.x = current.x;
  if (!m_autoHeight)
    size.y = current.y;
  SetSize(size);
}

void CTextDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const*) const
{
  surface.SaveState();
  surface.SetColor(m_textColor);
  surface.SetTransparentBackground(m_transparent);
  surface.SelectFont(*m_font);
  // The fill has to come before the text, or it would cover the glyphs.
  if (!m_transparent)
  {
    surface.SetBackgroundColor(m_backgroundColor);
    surface.FillRectangle(GetBounds());
  }
  surface.DrawTextInRect(GetText(), GetBounds(), m_format);
  surface.RestoreState();
}

void CTextDrawer::OnTextChanged()
{
  Invalidate();
  UpdateSize();
}

char const* CTextDrawer::GetText() const
{
  return m_text.GetValue();
}

} // namespace Graphics
} // namespace Zentu
