/*
 * Draws the surface as quads, column by column along x, with immediate mode OpenGL. Sampling turns
 * each axis configuration into a sample count and a step, the viewer supplies the height at each
 * grid point, and the ramp turns that height into a colour. Changes from the viewer go out through
 * the forwarding command, style and colour changes through NotifyChange.
 */
#include "Zentu/DataModel/GUIWidgets/3DColorSurface.h"

#include <GL/gl.h>

#include <algorithm>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

C3DColorSurface::C3DColorSurface(Controls::IConstCaptureSurface& surface) : m_viewer(surface)
{
  // The setters skip a colour equal to the stored one, so the ramp has to receive the initial
  // colours here.
  m_ramp.SetLowColor(m_lowColor);
  m_ramp.SetHighColor(m_highColor);
  m_viewer.GetChangeEvent().AddListener(GetForwardingCommand());
}

C3DColorSurface::~C3DColorSurface()
{
  m_viewer.GetChangeEvent().RemoveListener(&GetForwardingCommand());
}

void C3DColorSurface::SetDrawStyle(E3DDrawStyle style)
{
  if (m_drawStyle == style)
    return;
  m_drawStyle = style;
  NotifyChange();
}

void C3DColorSurface::SetLowColor(Graphics::CRGBColor const& color)
{
  if (m_lowColor == color)
    return;
  m_lowColor = color;
  m_ramp.SetLowColor(color);
  NotifyChange();
}

void C3DColorSurface::SetHighColor(Graphics::CRGBColor const& color)
{
  if (m_highColor == color)
    return;
  m_highColor = color;
  m_ramp.SetHighColor(color);
  NotifyChange();
}

// The step is the distance between neighbouring samples in display positions. A continuous axis
// gets 128 samples 1/127 apart; a discrete one with 5 visible positions gets a step of 0.25, even
// if its whole range holds more than 5.
void C3DColorSurface::Sampling(Controls::IParamViewerConfig const& config, int& count, double& step)
{
  int const zoomed = config.GetEffectivePositionsCount();
  count = zoomed != -1 ? zoomed : kContinuousSamples;
  step = count > 1 ? 1.0 / (count - 1) : 0.0;
  float const visible = config.GetVisiblePositionsCount();
  if (visible > 1.0f)
    step = 1.0 / (double(visible) - 1.0);
  if (count > kMaxSamples)
  {
    // Fewer samples over the same stretch of the axis.
    step = step * double(count - 1) / double(kMaxSamples - 1);
    count = kMaxSamples;
  }
}

C3DColorSurface::CColor C3DColorSurface::RampColor(float z) const
{
  // Heights arrive unclamped, so beyond the ends of the range the colour stays at the end of the
  // ramp while the vertex keeps its true height.
  float const t = std::clamp(z, 0.0f, 1.0f);
  CColor c{0.0f, 0.0f, 0.0f};
  m_ramp.GetColorF(t, c.r, c.g, c.b);
  return c;
}

void C3DColorSurface::Vertex(double x, double y, float z, CColor const& c, float opacity) const
{
  glColor4f(c.r, c.g, c.b, opacity);
  glVertex3f(float(x), float(y), z);
}

void C3DColorSurface::DrawSelf()
{
  int nx = 0;
  int ny = 0;
  double sx = 0.0;
  double sy = 0.0;
  Sampling(m_viewer.GetXConfig(), nx, sx);
  Sampling(m_viewer.GetYConfig(), ny, sy);
  // A quad needs two samples in each direction.
  if (nx < 2 || ny < 2)
    return;
  GLenum const modes[] = {GL_POINT, GL_LINE, GL_FILL};
  // Set before glBegin, since OpenGL does not allow this call between glBegin and glEnd. The clamp
  // keeps an out-of-range style from indexing past the table.
  glPolygonMode(GL_FRONT_AND_BACK, modes[std::clamp<int>(m_drawStyle, 0, 2)]);
  glBegin(GL_QUADS);
  m_zCache.resize(std::size_t(ny));
  m_colorCache.resize(std::size_t(ny));
  float const opacity = GetScale();

  double x0 = m_viewer.GetXConfig().GetLowPosition(false);
  double const y0 = m_viewer.GetYConfig().GetLowPosition(false);
  // The caches hold the previous column, so each grid point is evaluated once: a 3 by 3 grid takes
  // 9 evaluations for its 4 quads.
  for (int i = 0; i < ny; ++i)
  {
    float const z = m_viewer.GetPosition(float(x0), float(y0 + i * sy), false);
    m_zCache[std::size_t(i)] = z;
    m_colorCache[std::size_t(i)] = RampColor(z);
  }
  for (int column = 1; column < nx; ++column)
  {
    double const x1 = x0 + sx;
    double y = y0;
    float z1 = m_viewer.GetPosition(float(x1), float(y0), false);
    CColor c1 = RampColor(z1);
    float zOld = m_zCache[0];
    CColor cOld = m_colorCache[0];
    m_zCache[0] = z1;
    m_colorCache[0] = c1;
    for (int i = 0; i + 1 < ny; ++i)
    {
      double const yNext = y + sy;
      float const z2 = m_viewer.GetPosition(float(x1), float(yNext), false);
      CColor const c2 = RampColor(z2);
      std::size_t const next = std::size_t(i) + 1;
      // The corners go around the quad; crossing over would fold it.
      Vertex(x0, y, zOld, cOld, opacity);
      Vertex(x1, y, z1, c1, opacity);
      Vertex(x1, yNext, z2, c2, opacity);
      Vertex(x0, yNext, m_zCache[next], m_colorCache[next], opacity);
      // The old column's value is saved as the next quad's lower left corner before the new column
      // overwrites it.
      zOld = m_zCache[next];
      cOld = m_colorCache[next];
      m_zCache[next] = z2;
      m_colorCache[next] = c2;
      y = yNext;
      z1 = z2;
      c1 = c2;
    }
    x0 = x1;
  }
  glEnd();
  // Polygon mode is global OpenGL state, so fill is restored for whatever is drawn next.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
