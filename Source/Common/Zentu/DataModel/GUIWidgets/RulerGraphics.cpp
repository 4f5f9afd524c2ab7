#include "Zentu/DataModel/GUIWidgets/RulerGraphics.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/DataModel/Objects/SignificantDigits.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

int Nearest(float x)
{
  return Controls::TruncateToInt(x + 0.5f);
}

struct SUnitPrefix
{
  float scale;
  const char* prefix;
};

// Down to nano: the prefixes the value texts know ("\xB5" is the text's micro sign).
constexpr SUnitPrefix kUnitPrefixes[] = {{1.0f, ""}, {1e-3f, "m"}, {1e-6f, "\xB5"}, {1e-9f, "n"}};

// A prefix is taken while the range's far end reaches this much of it: 0.977 ms stays in ms.
constexpr float kPrefixFrom = 0.9f;
// With a prefix, labels name their values as a list of spans names them: 3 significant digits,
// halves away from zero, no trailing zeros ("31.3 ms", "1 s").
constexpr int kPrefixedDigits = 3;
constexpr const char* kPrefixedFormat = "%g";
// A float's own digits: a label's value is first taken to these, so that a value a step of the
// position arithmetic left just below a half (31.249998 for 31.25) rounds as the half it is.
constexpr int kFloatDigits = 6;
// A label this close to zero, in steps, is zero (not "-1.2e-08").
constexpr float kZeroWithin = 1e-3f;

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
  m_unitScale = 1.0f;
  m_zeroWithin = 0.0f;
  if (m_unitPrefix)
    ChooseUnit(step);
  bool const vertical = m_orientation == 1;
  float const span = float((vertical ? size.y : size.x) - 2 * m_margin - 1);
  float const p0 = m_config.GetDefaultPosition(false);
  // Only labels within the scale are drawn, and the walk from a far-off default is bounded.
  int const limit = 4 * kMaxLabels;
  Core::C2DPoint corner(0, 0);
  int lift = 0;
  if (vertical && m_centered)
  {
    m_labelValue.SetValue(LabelValue(p0));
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
  m_labelValue.SetValue(LabelValue(p));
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

void CGUIRulerGraphics::ChooseUnit(float step) const
{
  float const far = std::max(std::fabs(m_config.PositionToValue(0.0f)), std::fabs(m_config.PositionToValue(1.0f)));
  // A range that reaches no further than 0 (or is not a number) keeps the unit as it is.
  SUnitPrefix chosen = kUnitPrefixes[0];
  if (far > 0.0f)
    for (SUnitPrefix const& prefix : kUnitPrefixes)
    {
      chosen = prefix;
      if (far >= kPrefixFrom * prefix.scale)
        break;
    }
  m_unitScale = chosen.scale;
  char const* const own = m_config.GetParamInfo().GetUnit();
  // On the stack: a draw allocates no text of its own.
  char unit[64];
  std::snprintf(unit, sizeof unit, "%s%s", chosen.prefix, own != nullptr ? own : "");
  m_labelValue.GetInfo().SetUnit(unit);
  // The label holds its value within the range, which it reads in the chosen unit too.
  m_labelValue.GetInfo().SetMin(m_config.GetParamInfo().GetMin() / m_unitScale);
  m_labelValue.GetInfo().SetMax(m_config.GetParamInfo().GetMax() / m_unitScale);
  // The labels' distance in the chosen unit.
  float const apart =
      std::fabs(m_config.PositionToValue(1.0f) - m_config.PositionToValue(1.0f - step)) / m_unitScale;
  m_zeroWithin = std::isfinite(apart) ? kZeroWithin * apart : 0.0f;
  m_labelText.GetConverter().SetFormat(kPrefixedFormat);
  m_labelText.GetConverter().SetSignificantDigits(kPrefixedDigits);
}

float CGUIRulerGraphics::LabelValue(float p) const
{
  float const value = m_config.PositionToValue(p) / m_unitScale;
  if (!m_unitPrefix)
    return value;
  if (std::fabs(value) < m_zeroWithin)
    return 0.0f;
  return Objects::RoundToSignificantDigits(value, kFloatDigits);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
