/*
 * Draws a scene under a camera of translation, rotation and scale, and lets the mouse change that
 * camera. Mouse events become steps between two points, which Drag turns into a pan or a rotation;
 * both read the projection from OpenGL between BeginGL and EndGL, so they depend on what
 * SetupViewport has set. The resulting camera values are stored, the widget is invalidated and the
 * matching events are notified, and Render later builds the model-view matrix from the stored
 * values.
 */
#include "Zentu/GUI/OpenGLWidget.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace Zentu {
namespace GUI {
namespace OpenGL {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegreesToRadians = kPi / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / kPi;
// Below this length a sphere vector or a rotation axis has no direction.
constexpr float kTinyLength = 4.37114e-05f;
// The wheel keeps m_tz between these limits; the camera looks along negative z, so -10 is the far
// end. SetTz itself does not apply them.
constexpr float kNearestZ = 0.0f;
constexpr float kFarthestZ = -10.0f;
#ifndef GL_MULTISAMPLE
// The Windows gl.h stops at OpenGL 1.1, which does not define this constant.
constexpr GLenum GL_MULTISAMPLE = 0x809D;
#endif

struct CVector
{
  double x;
  double y;
  double z;
};

double Length(CVector const& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The mouse point on the unit sphere around the centre, in window pixels of a w x h widget.
CVector SphereVector(CVector const& centre, Core::C2DPoint const& q, int w, int h)
{
  // The y factor is negative because window y grows downwards. With w = 101 and the centre at x =
  // 50, the point x = 80 on the centre's row gives 30 * 2 / 100 = 0.6, and z becomes 0.8. Both
  // sizes must be at least 2, which Drag checks.
  CVector v{(q.x - centre.x) * 2.0 / (w - 1), (q.y - centre.y) * -2.0 / (h - 1), 0.0};
  double const zz = 1.0 - v.x * v.x - v.y * v.y;
  // A point outside the sphere gets z = 0 and is then pulled to the rim by the division by its
  // length.
  v.z = zz > 0.0 ? std::sqrt(zz) : 0.0;
  double const length = Length(v);
  if (length <= kTinyLength)
    return CVector{0.0, 0.0, 0.0};
  return CVector{v.x / length, v.y / length, v.z / length};
}

// The identity stands in for the model-view matrix in the GLU calls, so their coordinates are
// those of the eye, the same space as the camera's translation.
struct CProjection
{
  GLint viewport[4];
  GLdouble projection[16];
  GLdouble identity[16];
};

// Needs the OpenGL context to be current, so callers wrap it in BeginGL and EndGL. Indices 0, 5,
// 10 and 15, the multiples of 5, form the diagonal.
CProjection ReadProjection()
{
  CProjection p{};
  glGetIntegerv(GL_VIEWPORT, p.viewport);
  glGetDoublev(GL_PROJECTION_MATRIX, p.projection);
  for (int i = 0; i < 16; ++i)
    p.identity[i] = (i % 5 == 0) ? 1.0 : 0.0;
  return p;
}

// The point of the plane z = tz under a window point (top-down y, as the mouse gives it).
CVector PointOnPlane(CProjection const& p, Core::C2DPoint const& point, double tz)
{
  CVector n{};
  CVector f{};
  // Depth 0 is the near plane and depth 1 the far plane; the two results span the ray under the
  // mouse.
  gluUnProject(point.x, point.y, 0.0, p.identity, p.projection, p.viewport, &n.x, &n.y, &n.z);
  gluUnProject(point.x, point.y, 1.0, p.identity, p.projection, p.viewport, &f.x, &f.y, &f.z);
  // Equal depths would divide by zero. Both ends of a drag then give the same point, so nothing
  // moves.
  if (n.z == f.z)
    return CVector{0.0, 0.0, tz};
  // With the near point at z = -0.1, the far one at -100 and tz = -5.1, t is 5 / 99.9, about 0.05
  // of the way.
  double const t = (n.z - tz) / (n.z - f.z);
  return CVector{n.x + (f.x - n.x) * t, n.y + (f.y - n.y) * t, tz};
}

void Triangle(float const* apex, float const* a, float const* b)
{
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex3fv(apex);
  glColor3f(0.0f, 1.0f, 0.0f);
  glVertex3fv(a);
  glColor3f(0.0f, 0.0f, 1.0f);
  glVertex3fv(b);
}

void Face(float r, float g, float b, float const* v0, float const* v1, float const* v2, float const* v3)
{
  glColor3f(r, g, b);
  glVertex3fv(v0);
  glVertex3fv(v1);
  glVertex3fv(v2);
  glVertex3fv(v3);
}

} // namespace

COpenGLWidget::CMouseTarget::CMouseTarget(COpenGLWidget& widget, IMouseTarget& inner)
  : GUI::CMouseTarget(&inner), m_widget(widget)
{
}

// The capture taken here is held for the whole drag and given back by LeftUp; m_last is the start
// of the first step.
void COpenGLWidget::CMouseTarget::LeftDown(IMouseEvent const& event)
{
  m_widget.m_capture.Capture();
  m_last = event.GetPosition();
  m_dragging = true;
}

void COpenGLWidget::CMouseTarget::LeftUp(IMouseEvent const&)
{
  m_dragging = false;
  m_widget.m_capture.Release();
}

// Runs on every right press, so pressing the right button while the left is held for a pan first
// restores the default view.
void COpenGLWidget::CMouseTarget::RightDown(IMouseEvent const&)
{
  m_widget.m_capture.Capture();
  m_widget.ResetView();
  m_widget.m_capture.Release();
}

void COpenGLWidget::CMouseTarget::MouseWheel(IMouseWheelEvent const& event)
{
  m_widget.m_capture.Capture();
  m_widget.Zoom(event.GetDelta(), event.IsKeyDown(eKeyShift));
  m_widget.m_capture.Release();
}

void COpenGLWidget::CMouseTarget::MouseDrag(IMouseEvent const& event)
{
  if (!m_dragging)
    return;
  Core::C2DPoint const p = event.GetPosition();
  bool const pan =
      event.IsKeyDown(eKeyControl) || (event.IsButtonDown(eButtonLeft) && event.IsButtonDown(eButtonRight));
  m_widget.Drag(m_last, p, pan);
  // Each event applies only the step since the previous one, so the point must move on even when
  // Drag changed nothing.
  m_last = p;
}

// The qualified call fetches the base widget's target. An unqualified one would return
// m_mouseTarget itself, which would then forward to itself.
COpenGLWidget::COpenGLWidget() : m_mouseTarget(*this, CWidget::GetMouseTarget()) {}

COpenGLWidget::~COpenGLWidget() = default;

void COpenGLWidget::SetupViewport()
{
  Core::C2DPoint const size = GetSize();
  glViewport(0, 0, size.x, size.y);
  glMatrixMode(GL_PROJECTION);
  // gluPerspective multiplies the current matrix, so without this reset each further call would
  // pile up on the last.
  glLoadIdentity();
  // A height of 0 would divide by zero and uses the ratio 1 instead; 800 x 600 gives about 1.33.
  gluPerspective(45.0, size.y != 0 ? double(float(size.x) / float(size.y)) : 1.0, 0.1, 100.0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Model-view is left as the current matrix, reset to the identity.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_MULTISAMPLE);
}

void COpenGLWidget::Render()
{
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // OpenGL applies the last matrix to the vertices first: the scene is scaled, then rotated about
  // its own origin, then moved.
  glTranslatef(m_tx, m_ty, m_tz);
  CMatrix const rotation = RotationMatrix(m_rx, m_ry, m_rz);
  glMultMatrixf(rotation.data());
  glScalef(m_xRatio, m_yRatio, m_zRatio);
  DrawScene();
  // Also undoes the translations DrawScene makes, so they do not add up from frame to frame.
  glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
  // The pyramid stands at x = -1.5; the later move by 3 puts the cube at x = 1.5.
  glTranslatef(-1.5f, 0.0f, 0.0f);
  float const apex[] = {0.0f, 1.0f, 0.0f};
  float const base[4][3] = {{-1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, -1.0f}, {-1.0f, -1.0f, -1.0f}};
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 4; ++i)
    Triangle(apex, base[i], base[(i + 1) % 4]);
  glEnd();

  glTranslatef(3.0f, 0.0f, 0.0f);
  // Corners: top four (y = 1) then bottom four (y = -1), each going round from (1, z = -1).
  float const c[8][3] = {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1},   {1, 1, 1},
                         {1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}};
  glBegin(GL_QUADS);
  Face(0.0f, 1.0f, 0.0f, c[0], c[1], c[2], c[3]); // top
  Face(1.0f, 0.5f, 0.0f, c[4], c[5], c[6], c[7]); // bottom
  Face(1.0f, 0.0f, 0.0f, c[3], c[2], c[5], c[4]); // front
  Face(1.0f, 1.0f, 0.0f, c[7], c[6], c[1], c[0]); // back
  Face(0.0f, 0.0f, 1.0f, c[2], c[1], c[6], c[5]); // left
  Face(1.0f, 0.0f, 1.0f, c[0], c[3], c[4], c[7]); // right
  glEnd();
}

void COpenGLWidget::SetTranslation(float& field, float value, Core::CEventProvider& event)
{
  // An unchanged value causes no redraw and no event, so a listener that writes the same value
  // back ends there.
  if (field == value)
    return;
  field = value;
  InvalidateAll();
  event.Notify();
}

void COpenGLWidget::SetRotation(float& field, float degrees, Core::CEventProvider& event)
{
  // The degrees are converted first, so the test for a change compares radians.
  SetTranslation(field, degrees * kDegreesToRadians, event);
}

void COpenGLWidget::SetRatio(float& field, float ratio)
{
  if (field == ratio)
    return;
  field = ratio;
  InvalidateAll();
}

void COpenGLWidget::SetTx(float tx)
{
  SetTranslation(m_tx, tx, m_txEvent);
}
void COpenGLWidget::SetTy(float ty)
{
  SetTranslation(m_ty, ty, m_tyEvent);
}
void COpenGLWidget::SetTz(float tz)
{
  SetTranslation(m_tz, tz, m_tzEvent);
}
float COpenGLWidget::GetRx() const
{
  return m_rx * kRadiansToDegrees;
}
float COpenGLWidget::GetRy() const
{
  return m_ry * kRadiansToDegrees;
}
float COpenGLWidget::GetRz() const
{
  return m_rz * kRadiansToDegrees;
}
void COpenGLWidget::SetRx(float degrees)
{
  SetRotation(m_rx, degrees, m_rxEvent);
}
void COpenGLWidget::SetRy(float degrees)
{
  SetRotation(m_ry, degrees, m_ryEvent);
}
void COpenGLWidget::SetRz(float degrees)
{
  SetRotation(m_rz, degrees, m_rzEvent);
}
void COpenGLWidget::SetXRatio(float ratio)
{
  SetRatio(m_xRatio, ratio);
}
void COpenGLWidget::SetYRatio(float ratio)
{
  SetRatio(m_yRatio, ratio);
}
void COpenGLWidget::SetZRatio(float ratio)
{
  SetRatio(m_zRatio, ratio);
}
// The default rotations only take effect at the next ResetView; the current view stays as it is.
void COpenGLWidget::SetDefaultRx(float degrees)
{
  m_defaultRotation[0] = degrees * kDegreesToRadians;
}
void COpenGLWidget::SetDefaultRy(float degrees)
{
  m_defaultRotation[1] = degrees * kDegreesToRadians;
}
void COpenGLWidget::SetDefaultRz(float degrees)
{
  m_defaultRotation[2] = degrees * kDegreesToRadians;
}

// Computes x * y, so y acts on a vector first. Element 4 * column + row holds one entry, hence row
// i of x against column j of y.
COpenGLWidget::CMatrix COpenGLWidget::Multiply(CMatrix const& x, CMatrix const& y)
{
  CMatrix p{};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
    {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k)
        sum += x[4 * k + i] * y[4 * j + k];
      p[4 * j + i] = sum;
    }
  return p;
}

// The signs are opposite to those of glRotatef: a positive angle turns the other way. With a at 90
// degrees, the y axis goes to -z. AnglesFromMatrix relies on these signs.
COpenGLWidget::CMatrix COpenGLWidget::RotationMatrix(float a, float b, float c)
{
  CMatrix const identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CMatrix ma = identity;
  ma[5] = std::cos(a);
  ma[6] = -std::sin(a);
  ma[9] = std::sin(a);
  ma[10] = std::cos(a);
  CMatrix mb = identity;
  mb[0] = std::cos(b);
  mb[2] = std::sin(b);
  mb[8] = -std::sin(b);
  mb[10] = std::cos(b);
  CMatrix mc = identity;
  mc[0] = std::cos(c);
  mc[1] = -std::sin(c);
  mc[4] = std::sin(c);
  mc[5] = std::cos(c);
  return Multiply(Multiply(ma, mb), mc);
}

COpenGLWidget::CAngles COpenGLWidget::AnglesFromMatrix(CMatrix const& m)
{
  // In A B C this element is -sin(b): -0.5 gives b = 30 degrees. The elements used below are sines
  // and cosines of a and c times cos(b), a common factor whose size atan2 cancels and whose sign s
  // removes.
  float const x = m[8];
  if (x != 1.0f && x != -1.0f)
  {
    float const ry = -std::asin(x);
    float const s = std::cos(ry) >= 0.0f ? 1.0f : -1.0f;
    return CAngles{std::atan2(m[9] * s, m[10] * s), ry, std::atan2(m[4] * s, m[0] * s)};
  }
  // Here cos(b) is 0 and those products vanish. The first and third rotation share one axis, so
  // they cannot be told apart and rz is set to 0.
  return CAngles{std::atan2(m[1], m[2]), -x * kPi / 2.0f, 0.0f};
}

void COpenGLWidget::ResetView()
{
  m_tx = m_defaultTranslation[0];
  m_ty = m_defaultTranslation[1];
  m_tz = m_defaultTranslation[2];
  m_rx = m_defaultRotation[0];
  m_ry = m_defaultRotation[1];
  m_rz = m_defaultRotation[2];
  // All six values are stored before the first listener runs, so it sees the complete default
  // view. Unlike the setters, this notifies even for unchanged values; the ratios are left alone.
  InvalidateAll();
  m_txEvent.Notify();
  m_tyEvent.Notify();
  m_tzEvent.Notify();
  m_rxEvent.Notify();
  m_ryEvent.Notify();
  m_rzEvent.Notify();
}

void COpenGLWidget::Zoom(int notches, bool fine)
{
  float const step = fine ? 0.03f : 0.3f;
  // Positive notches move the scene away: from -5, two notches give -5.6, or -5.06 when fine. At a
  // limit the value stays the same and SetTz does nothing.
  float const tz = std::clamp(m_tz - float(notches) * step, kFarthestZ, kNearestZ);
  SetTz(tz);
}

void COpenGLWidget::Drag(Core::C2DPoint const& from, Core::C2DPoint const& to, bool pan)
{
  Core::C2DPoint const size = GetSize();
  // SphereVector divides by the width and height minus one, which must not be 0.
  if (size.x < 2 || size.y < 2)
    return;
  if (pan)
    Pan(from, to);
  else
    Rotate(from, to);
}

void COpenGLWidget::Pan(Core::C2DPoint const& from, Core::C2DPoint const& to)
{
  if (!BeginGL())
    return;
  CProjection const projection = ReadProjection();
  EndGL();
  CVector const a = PointOnPlane(projection, from, m_tz);
  CVector const b = PointOnPlane(projection, to, m_tz);
  SetTx(float(m_tx + b.x - a.x));
  // The mouse's y was unprojected without flipping it, so vertical differences come out mirrored
  // and are subtracted.
  SetTy(float(m_ty - (b.y - a.y)));
}

void COpenGLWidget::Rotate(Core::C2DPoint const& from, Core::C2DPoint const& to)
{
  if (!BeginGL())
    return;
  CProjection const projection = ReadProjection();
  Core::C2DPoint const size = GetSize();
  CVector window{};
  gluProject(m_tx, m_ty, m_tz, projection.identity, projection.projection, projection.viewport, &window.x, &window.y,
             &window.z);
  // gluProject measures y from the bottom, the mouse from the top.
  CVector const centre{window.x, size.y - window.y, 0.0};
  CVector const s = SphereVector(centre, from, size.x, size.y);
  CVector const e = SphereVector(centre, to, size.x, size.y);
  // Rounding can push the product of two unit vectors just past 1, where acos has no result.
  double const dot = std::clamp(s.x * e.x + s.y * e.y + s.z * e.z, -1.0, 1.0);
  double const angle = std::acos(dot) * 180.0 / double(kPi);
  // The cross product is the axis that turns s towards e. From (0, 0, 1) to (0.6, 0, 0.8) it is
  // (0, 0.6, 0) and the angle about 36.9 degrees, so a drag to the right turns the scene about the
  // y axis.
  CVector axis{s.y * e.z - s.z * e.y, s.z * e.x - s.x * e.z, s.x * e.y - s.y * e.x};
  double const length = Length(axis);
  if (length <= kTinyLength)
  {
    // Equal or opposite points give no axis; this early return must close the context as well.
    EndGL();
    return;
  }
  axis = CVector{axis.x / length, axis.y / length, axis.z / length};
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The new turn is multiplied in before the old rotation, so it acts about the axes of the screen
  // and not those of the turned scene. The matrix stack only serves the calculation, and the pop
  // restores it.
  glRotatef(float(angle), float(axis.x), float(axis.y), float(axis.z));
  CMatrix const rotation = RotationMatrix(m_rx, m_ry, m_rz);
  glMultMatrixf(rotation.data());
  CMatrix modelview{};
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
  glPopMatrix();
  EndGL();
  CAngles const angles = AnglesFromMatrix(modelview);
  // Stored directly rather than through the setters, so no listener sees a mix of old and new
  // angles.
  m_rz = angles.rz;
  m_rx = angles.rx;
  m_ry = angles.ry;
  InvalidateAll();
  m_rxEvent.Notify();
  m_ryEvent.Notify();
  m_rzEvent.Notify();
}

} // namespace OpenGL
} // namespace GUI
} // namespace Zentu
