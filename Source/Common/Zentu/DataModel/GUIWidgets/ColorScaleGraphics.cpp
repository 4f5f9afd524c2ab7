/*
 * Computes one line of pixels, a colour per step, and stretches it over the drawer. Draw maps each
 * step's position to a parameter value through the configuration, turns that into a fraction of
 * the parameter's range, and blends the two HSV colours kept by the setters. Each draw rewrites
 * the pixels it uses, so a change of colour, direction or configuration needs only a redraw.
 */
#include "Zentu/DataModel/GUIWidgets/ColorScaleGraphics.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/HSVColor.h"

#include <algorithm>
#include <cstring>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig& config)
  : m_refreshCommand(this, &CColorScaleGraphics::Refresh), m_config(config), m_strip(32, Core::C2DPoint(0, 0))
{
  m_config.GetChangedEvents().AddListener(m_refreshCommand);
}

CColorScaleGraphics::~CColorScaleGraphics()
{
  m_config.GetChangedEvents().RemoveListener(&m_refreshCommand);
}

void CColorScaleGraphics::SetLowColor(uint8_t red, uint8_t green, uint8_t blue)
{
  Graphics::RGBToHSV(Graphics::CRGBColor(red, green, blue), m_lowHue, m_lowSaturation, m_lowValue);
  Invalidate();
}

void CColorScaleGraphics::SetHighColor(uint8_t red, uint8_t green, uint8_t blue)
{
  Graphics::RGBToHSV(Graphics::CRGBColor(red, green, blue), m_highHue, m_highSaturation, m_highValue);
  Invalidate();
}

void CColorScaleGraphics::SetVertical()
{
  Change(m_vertical, int32_t(1));
}

// A visible count of -1 means no discrete positions and gives one step per pixel along the scale:
// 300 for a width of 300. A count of 5 gives five bands, and 10000 is cut to 4096.
int CColorScaleGraphics::StepCount() const
{
  Core::C2DPoint const size = GetSize();
  int n = m_vertical != 0 ? size.y : size.x;
  float const visible = m_config.GetVisiblePositionsCount();
  if (visible != -1.0f)
    n = Controls::TruncateToInt(visible + 0.5f);
  return std::min(n, kMaxSteps);
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*) const
{
  Core::C2DPoint const size = GetSize();
  surface.IntersectClip(GetBounds());
  // Fewer than two steps draw nothing, which also keeps n - 1 below from being a zero divisor.
  int const n = StepCount();
  if (n <= 1)
    return;
  Objects::IConstParamInfo const& info = m_config.GetParamInfo();
  float const minimum = info.GetMin();
  float const maximum = info.GetMax();
  bool const vertical = m_vertical != 0;

  Core::C2DPoint const stripSize =
      vertical ? Core::C2DPoint(1, std::max(n, size.y)) : Core::C2DPoint(std::max(n, size.x), 1);
  Core::C2DPoint const current = m_strip.GetSize();
  // Each dimension grows on its own: a 300 x 1 strip that must hold 1 x 200 becomes 300 x 200.
  if (current.x < stripSize.x || current.y < stripSize.y)
    m_strip.Resize(Core::C2DPoint(std::max(current.x, stripSize.x), std::max(current.y, stripSize.y)));
  auto* const bits = static_cast<uint8_t*>(m_strip.GetBits());
  if (bits == nullptr)
    return;
  // Rows are addressed by the stored size, as the bitmap may be larger than this draw needs.
  Core::C2DPoint const stored = m_strip.GetSize();
  std::size_t const stride = std::size_t(stored.x) * 4;

  float const step = 1.0f / float(n - 1);
  // A vertical scale starts at position 1 because its first pixel is the top one; with 5 steps it
  // goes 1, 0.75, 0.5, 0.25, 0.
  float t = vertical ? 1.0f : 0.0f;
  for (int i = 0; i < n; ++i)
  {
    float const value = m_config.PositionToValue(t);
    // Equal limits would divide by zero, so the plain difference is used then.
    float const f = maximum != minimum ? (value - minimum) / (maximum - minimum) : value - minimum;
    Graphics::CRGBColor color;
    Graphics::HSVToRGBBytes(m_lowHue + (m_highHue - m_lowHue) * f,
                            m_lowSaturation + (m_highSaturation - m_lowSaturation) * f,
                            m_lowValue + (m_highValue - m_lowValue) * f, color);
    // Bottom-up rows: the top image row is the last one in memory.
    uint8_t* const pixel = vertical ? bits + std::size_t(stored.y - 1 - i) * stride
                                    : bits + std::size_t(stored.y - 1) * stride + std::size_t(i) * 4;
    pixel[0] = color.blue;
    pixel[1] = color.green;
    pixel[2] = color.red;
    pixel[3] = 0xFF;
    t += vertical ? -step : step;
  }
  // Takes in only the n pixels just written; the rest may hold colours of an earlier, longer draw.
  Core::C2DRectangle const source = vertical ? Core::C2DRectangle(0, 0, 1, n) : Core::C2DRectangle(0, 0, n, 1);
  surface.StretchBitmapPart(m_strip, source, GetBounds());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
