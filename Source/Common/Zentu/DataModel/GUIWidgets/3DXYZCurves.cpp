/*
 * Samples two curves in step and sends them to OpenGL in immediate mode, first as a line, then as
 * the quads of the band beside it. Both passes read the same CSampler, so the edge of the band
 * meets the line exactly. Nothing is cached between draws: the setters and the viewers' change
 * events only announce a change, and DrawSelf reads the viewers afresh.
 */
#include "Zentu/DataModel/GUIWidgets/3DXYZCurves.h"

#include <GL/gl.h>

#include <algorithm>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Sample i of both curves, each argument running over its own axis from the low to the high
// position. Computed from the start each time: no drift over many samples.
class CSampler
{
public:
  // The count must be at least 2, since count - 1 divides; DrawSelf returns earlier for less. An
  // axis running from 0 to 1 with 5 samples gets steps of 0.25, so sample 4 lands on 1.
  CSampler(Controls::ICurveViewer const& x, Controls::ICurveViewer const& y, int32_t count)
    : m_x(x),
      m_y(y),
      m_u0(x.GetXConfig().GetLowPosition(false)),
      m_v0(y.GetXConfig().GetLowPosition(false)),
      m_du((double(x.GetXConfig().GetHighPosition(false)) - m_u0) / double(count - 1)),
      m_dv((double(y.GetXConfig().GetHighPosition(false)) - m_v0) / double(count - 1))
  {
  }
  void Sample(int32_t i, float& x, float& y, float& z) const
  {
    double const u = m_u0 + m_du * i;
    double const v = m_v0 + m_dv * i;
    x = m_x.GetPosition(float(u), false);
    y = m_y.GetPosition(float(v), false);
    z = float((u + v) / 2.0);
  }

private:
  Controls::ICurveViewer const& m_x;
  Controls::ICurveViewer const& m_y;
  double const m_u0;
  double const m_v0;
  double const m_du;
  double const m_dv;
};

} // namespace

C3DXYZCurves::C3DXYZCurves(Controls::IConstCaptureCurve& x, Controls::IConstCaptureCurve& y)
  : m_xViewer(x), m_yViewer(y)
{
  m_xViewer.GetChangeEvent().AddListener(GetForwardingCommand());
  m_yViewer.GetChangeEvent().AddListener(GetForwardingCommand());
}

C3DXYZCurves::~C3DXYZCurves()
{
  m_yViewer.GetChangeEvent().RemoveListener(&GetForwardingCommand());
  m_xViewer.GetChangeEvent().RemoveListener(&GetForwardingCommand());
}

void C3DXYZCurves::SetColor(Graphics::CRGBColor const& color)
{
  if (m_color == color)
    return;
  m_color = color;
  NotifyChange();
}

void C3DXYZCurves::SetPositionsCount(int32_t count)
{
  if (m_positionsCount == count)
    return;
  m_positionsCount = count;
  NotifyChange();
}

void C3DXYZCurves::DrawSelf()
{
  // A count of 1, 0 or below draws nothing.
  int32_t const n = std::min(m_positionsCount, kMaxPositions);
  if (n <= 1)
    return;
  float const r = m_color.red / 255.0f;
  float const g = m_color.green / 255.0f;
  float const b = m_color.blue / 255.0f;
  float const a = GetScale();

  glBegin(GL_LINES);
  glColor4f(r, g, b, a);
  CSampler const samples(m_xViewer, m_yViewer, n);
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  for (int32_t i = 0; i < n; ++i)
  {
    samples.Sample(i, x, y, z);
    glVertex3f(x, y, z);
    // GL_LINES takes vertices in pairs, so inner samples go out twice, ending one segment and
    // starting the next: 4 samples give 1 + 2 + 2 + 1 = 6 vertices, three segments.
    if (i != 0 && i != n - 1)
      glVertex3f(x, y, z);
  }
  glEnd();

  glBegin(GL_QUADS);
  glColor4f(r, g, b, a / 2.0f);
  float const k = m_xViewer.GetYConfig().GetDefaultPosition(false);
  float const p = m_yViewer.GetYConfig().GetDefaultPosition(false);
  for (int32_t i = 0; i < n; ++i)
  {
    samples.Sample(i, x, y, z);
    // The first sample opens a quad; each later one closes it and opens the next. The pair opened
    // by the last sample stays incomplete, and OpenGL ignores it: 3 samples send 10 vertices and
    // draw two quads.
    if (i == 0)
    {
      glVertex3f(k, p, z);
      glVertex3f(x, y, z);
    }
    else
    {
      glVertex3f(x, y, z);
      glVertex3f(k, p, z);
      glVertex3f(k, p, z);
      glVertex3f(x, y, z);
    }
  }
  glEnd();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
