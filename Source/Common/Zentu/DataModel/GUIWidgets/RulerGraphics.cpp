#include "Zentu/DataModel/GUIWidgets/RulerGraphics.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <algorithm>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

int Nearest(float x)
{
  return Controls::TruncateToInt(x + 0.5f);
}

} // namespace

CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& config)
  : m_config(config),
    m_labelText(m_labelValue),
    m_labelDrawer(m_labelText),
    m_refreshCommand(this, &CGUIRulerGraphics::Refresh)
{
  m_config.GetChangedEvents().AddListener(m_refreshCommand);
  m_labelDrawer.SetTransparent(true);
  m_labelDrawer.SetAutoSize(true, true);
  m_labelDrawer.UpdateSize();
}

CGUIRulerGraphics::~CGUIRulerGraphics()
{
  m_config.GetChangedEvents().RemoveListener(&m_refreshCommand);
}

void CGUIRulerGraphics::SetTextColor(uint8_t red, uint8_t green, uint8_t blue)
{
  Graphics::CRGBColor const color(red, green, blue);
  m_labelDrawer.SetTextColor(color);
  Change(m_textColor, color);
}

void CGUIRulerGraphics::SetFont(Graphics::IFont const& font)
{
  m_labelDrawer.SetFont(font);
  m_labelDrawer.Invalidate();
  m_labelDrawer.UpdateSize();
  Invalidate();
}

void CGUIRulerGraphics::FitHeightToText()
{
  m_labelDrawer.UpdateSize();
  int const height = m_labelDrawer.GetSize().y;
  if (height != 0)
    SetSize(Core::C2DPoint(GetSize().x, height));
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*) const
{
  Core::C2DPoint const size = GetSize();
  surface.SetTransparentBackground(true);
  float c = float(size.x);
  float const visible = m_config.GetVisiblePositionsCount();
  if (visible != -1.0f)
    c = visible;
  if (!(c > 1.0f))
    return;
  c = std::min(c, float(kMaxLabels));
  m_labelValue.GetInfo().CopyFrom(m_config.GetParamInfo());

  float const step = 1.0f / (c - 1.0f);
  bool const vertical = m_orientation == 1;
  float const span = float((vertical ? size.y : size.x) - 2 * m_margin - 1);
  float const p0 = m_config.GetDefaultPosition(false);
  // Only labels within the scale are drawn, and the walk from a far-off default is bounded.
  int const limit = 4 * kMaxLabels;
  Core::C2DPoint corner(0, 0);
  int lift = 0;
  if (vertical && m_centered)
  {
    m_labelValue.SetValue(m_config.PositionToValue(p0));
    m_labelDrawer.UpdateSize();
    lift = m_labelDrawer.GetSize().y / 2;
  }
  float p = p0;
  for (int i = 0; i < limit && p <= 1.0f + step / 2.0f; ++i, p += step)
    if (p >= -step / 2.0f)
      DrawLabel(surface, p, span, corner, lift);
  p = p0 - step;
  for (int i = 0; i < limit && p >= -step / 2.0f; ++i, p -= step)
    if (p <= 1.0f + step / 2.0f)
      DrawLabel(surface, p, span, corner, lift);
  // Whatever is drawn after the ruler finds the origin where it was.
  surface.OffsetOrigin(Core::C2DPoint(-corner.x, -corner.y));
}

void CGUIRulerGraphics::DrawLabel(Graphics::IDrawSurface& surface, float p, float span, Core::C2DPoint& corner,
                                  int lift) const
{
  Core::C2DPoint const size = GetSize();
  m_labelValue.SetValue(m_config.PositionToValue(p));
  m_labelDrawer.UpdateSize();
  Core::C2DPoint const label = m_labelDrawer.GetSize();
  Core::C2DPoint next;
  if (m_orientation == 1)
  {
    next.y = size.y - Nearest(p * span) - m_margin - lift;
    next.x = size.x - label.x - 1;
  }
  else
  {
    next.x = Nearest(p * span) + m_margin;
    if (m_centered)
      next.x -= label.x / 2;
    next.y = 0;
  }
  surface.OffsetOrigin(Core::C2DPoint(next.x - corner.x, next.y - corner.y));
  corner = next;
  m_labelDrawer.Draw(surface, nullptr);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
