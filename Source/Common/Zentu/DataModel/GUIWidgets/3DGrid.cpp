/*
 * Draws grid lines on three planes that cross at the default positions of the x, y and z axes.
 * AxisOf reads each configuration into plain numbers, ForEachLine steps through the line
 * positions, and DrawSelf emits two lines for each of them, one on each plane containing that
 * axis. A change of any axis mapping is passed on through the forwarding command.
 */
#include "Zentu/DataModel/GUIWidgets/3DGrid.h"

#include <GL/gl.h>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Where the lines of one axis go, in unclamped display positions.
struct CAxis
{
  int count = C3DGrid::kContinuousLines;
  double step = 0.0;
  double low = 0.0;
  double high = 0.0;
  double origin = 0.0;
};

CAxis AxisOf(Controls::IParamViewerConfig const& config)
{
  CAxis axis;
  int const effective = config.GetEffectivePositionsCount();
  if (effective != -1)
    axis.count = effective;
  // Without a visible count the step comes from the total: 5 positions give 0.25. A visible count
  // above 1 replaces it, so that the spacing follows the zoomed window.
  if (axis.count > 1)
    axis.step = 1.0 / (axis.count - 1);
  float const visible = config.GetVisiblePositionsCount();
  if (visible > 1.0f)
    axis.step = 1.0 / (double(visible) - 1.0);
  axis.low = config.GetLowPosition(false);
  axis.high = config.GetHighPosition(false);
  axis.origin = config.GetDefaultPosition(false);
  return axis;
}

// From the origin up, then down from one step below it; a quarter step of margin lets the
// line at each end of the range appear despite rounding.
template <class F>
void ForEachLine(CAxis const& axis, F const& line)
{
  // With low 0, high 1, origin 0.5 and step 0.25 the margin is 0.0625: the first loop gives 0.5,
  // 0.75 and 1, the second 0.25 and 0.
  double const margin = axis.step / 4.0;
  // kMaxLines bounds each direction separately, however small the step is.
  for (int i = 0; i < C3DGrid::kMaxLines; ++i)
  {
    double const g = axis.origin + axis.step * i;
    // Written as a negation so that a NaN position also ends the loop.
    if (!(g < axis.high + margin))
      break;
    line(float(g));
  }
  // Starts at 1, as the first loop has already drawn the origin.
  for (int i = 1; i <= C3DGrid::kMaxLines; ++i)
  {
    double const g = axis.origin - axis.step * i;
    if (!(g > axis.low - margin))
      break;
    line(float(g));
  }
}

} // namespace

C3DGrid::C3DGrid(Objects::IConstParamInfo const& x, Objects::IConstParamInfo const& y,
                 Objects::IConstParamInfo const& z)
  : m_x(x), m_y(y), m_z(z)
{
  for (Controls::CParamViewerConfig* config : {&m_x, &m_y, &m_z})
    config->GetChangedEvents().AddListener(GetForwardingCommand());
}

C3DGrid::~C3DGrid()
{
  for (Controls::CParamViewerConfig* config : {&m_z, &m_y, &m_x})
    config->GetChangedEvents().RemoveListener(&GetForwardingCommand());
}

void C3DGrid::DrawSelf()
{
  CAxis const x = AxisOf(m_x);
  CAxis const y = AxisOf(m_y);
  CAxis const z = AxisOf(m_z);
  // Reset before the early return, so the count is 0 when nothing is drawn.
  m_linesDrawn = 0;
  // A single position gives no spacing, and one such axis suppresses the whole grid.
  if (x.count <= 1 || y.count <= 1 || z.count <= 1)
    return;
  float const x0 = float(x.origin);
  float const y0 = float(y.origin);
  float const z0 = float(z.origin);

  glColor4f(m_color.red / 255.0f, m_color.green / 255.0f, m_color.blue / 255.0f, GetScale());
  glBegin(GL_LINES);
  // The first pair of vertices lies on the plane through the z origin, the second on the plane
  // through the y origin; both lines span the full range of their axis.
  ForEachLine(x, [&](float g) {
    m_linesDrawn += 2;
    glVertex3f(g, float(y.low), z0);
    glVertex3f(g, float(y.high), z0);
    glVertex3f(g, y0, float(z.low));
    glVertex3f(g, y0, float(z.high));
  });
  ForEachLine(y, [&](float g) {
    m_linesDrawn += 2;
    glVertex3f(float(x.low), g, z0);
    glVertex3f(float(x.high), g, z0);
    glVertex3f(x0, g, float(z.low));
    glVertex3f(x0, g, float(z.high));
  });
  ForEachLine(z, [&](float g) {
    m_linesDrawn += 2;
    glVertex3f(x0, float(y.low), g);
    glVertex3f(x0, float(y.high), g);
    glVertex3f(float(x.low), y0, g);
    glVertex3f(float(x.high), y0, g);
  });
  glEnd();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
