/*
 * Draws plain shapes with the pen selected in the DC and smooth ones by blending m_color into
 * pixels inside the clip box. SetColor and SetStyle store a changed value and call Update, which
 * makes and selects a pen and deletes the one it replaces unless that is saved. Push and Pop keep
 * a stack of made pens beside the DC's own state stack; Pop deletes pens, so RestoreDC must have
 * selected the older one first.
 */
#include "Zentu/Graphics/Pen.h"

#include "Zentu/Graphics/SmoothPlotter.h"

#include <algorithm>
#include <vector>

namespace Zentu {
namespace Graphics {

namespace {

bool ReadSelectedPen(HDC hdc, LOGPEN& pen)
{
  HGDIOBJ const selected = GetCurrentObject(hdc, OBJ_PEN);
  return selected && GetObjectA(selected, sizeof(LOGPEN), &pen) == int(sizeof(LOGPEN));
}

int StyleOf(LOGPEN const& pen)
{
  // Masking drops the type, end cap and join bits. Styles 1 to 4 stay and others become 0, so
  // PS_NULL (5) reads as solid.
  UINT const style = pen.lopnStyle & PS_STYLE_MASK;
  return style >= PS_DASH && style <= PS_DASHDOTDOT ? int(style) : 0;
}

// Smooth plotting on a DC: one GetPixel and one SetPixel per touched pixel.
class CDCPlotTarget
{
public:
  CDCPlotTarget(HDC hdc, CRGBColor const& color) : m_hdc(hdc), m_color(color) {}

  void Blend(int32_t x, int32_t y, uint8_t weight)
  {
    COLORREF const pixel = GetPixel(m_hdc, x, y);
    // GetPixel fails outside the clipping region; with no background to blend into, the pixel is
    // left alone.
    if (pixel == CLR_INVALID)
      return;
    CRGBColor const d = CRGBColor::FromGDIColor(pixel);
    CRGBColor const blended(Plotting::BlendChannel(d.red, m_color.red, weight),
                            Plotting::BlendChannel(d.green, m_color.green, weight),
                            Plotting::BlendChannel(d.blue, m_color.blue, weight));
    SetPixel(m_hdc, x, y, blended.ToGDIColor());
  }

  void Set(int32_t x, int32_t y) { SetPixel(m_hdc, x, y, m_color.ToGDIColor()); }

private:
  HDC m_hdc;
  CRGBColor m_color;
};

// Inclusive bounds of the DC's clip box; false when it is empty or unreadable.
bool ReadBounds(HDC hdc, Plotting::CBounds& bounds)
{
  RECT box;
  int const kind = GetClipBox(hdc, &box);
  if (kind == ERROR || kind == NULLREGION || box.right <= box.left || box.bottom <= box.top)
    return false;
  bounds.left = float(box.left);
  bounds.top = float(box.top);
  // GDI's right and bottom are exclusive but these bounds are inclusive: a box from 0 to 100 gives
  // 0 to 99.
  bounds.right = float(std::max<LONG>(box.right - 1, 0));
  bounds.bottom = float(std::max<LONG>(box.bottom - 1, 0));
  return true;
}

} // namespace

CPen::CPen(HDC hdc) : m_hdc(hdc)
{
  LOGPEN pen;
  if (ReadSelectedPen(m_hdc, pen))
  {
    m_color = CRGBColor::FromGDIColor(pen.lopnColor);
    m_style = StyleOf(pen);
  }
}

CPen::~CPen()
{
  while (!m_savedPens.empty())
    Pop();
  // The loop ends with the oldest saved pen current; one more Pop, on the empty stack, deletes it.
  if (m_currentPen.handle)
    Pop();
}

void CPen::DrawSmoothLine(Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to)
{
  Plotting::CBounds bounds;
  if (!ReadBounds(m_hdc, bounds))
    return;
  CDCPlotTarget target(m_hdc, m_color);
  Plotting::PlotSmoothLine(target, bounds, from, to);
}

void CPen::DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to)
{
  MoveToEx(m_hdc, from.x, from.y, nullptr);
  LineTo(m_hdc, to.x, to.y);
}

void CPen::DrawSmoothPolyline(Core::C2DFloatPoint const* points, int count)
{
  if (!points)
    return;
  for (int i = 1; i < count; ++i)
    DrawSmoothLine(points[i - 1], points[i]);
}

void CPen::DrawPolyline(Core::C2DPoint const* points, int count)
{
  if (!points || count < 2)
    return;
  // The count test above also keeps a negative count from turning into a huge size here.
  std::vector<POINT> converted(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    converted[std::size_t(i)] = POINT{points[i].x, points[i].y};
  Polyline(m_hdc, converted.data(), count);
}

void CPen::DrawSmoothPoint(Core::C2DFloatPoint const& point)
{
  Plotting::CBounds bounds;
  if (!ReadBounds(m_hdc, bounds))
    return;
  CDCPlotTarget target(m_hdc, m_color);
  Plotting::PlotSmoothPoint(target, bounds, point);
}

void CPen::DrawPoint(Core::C2DPoint const& point)
{
  // LineTo leaves out its end: this colours exactly (x, y). The y + 1 is done in 64 bits.
  MoveToEx(m_hdc, point.x, point.y, nullptr);
  // Going from (3, 5) to (3, 6) paints (3, 5) alone; at INT32_MAX there is no next row, so nothing
  // is drawn.
  if (point.y < INT32_MAX)
    LineTo(m_hdc, point.x, point.y + 1);
}

void CPen::DrawSmoothPoints(Core::C2DFloatPoint const* points, int count)
{
  if (!points)
    return;
  for (int i = 0; i < count; ++i)
    DrawSmoothPoint(points[i]);
}

void CPen::DrawPoints(Core::C2DPoint const* points, int count)
{
  if (!points)
    return;
  for (int i = 0; i < count; ++i)
    DrawPoint(points[i]);
}

void CPen::DrawRectangle(Core::C2DRectangle const& rectangle)
{
  HGDIOBJ const previous = SelectObject(m_hdc, GetStockObject(NULL_BRUSH));
  // Summed in 64 bits so that overflow shows: x = INT32_MAX with width 1 is out of range and draws
  // nothing, yet the brush is still put back.
  long long const right = static_cast<long long>(rectangle.x) + rectangle.width;
  long long const bottom = static_cast<long long>(rectangle.y) + rectangle.height;
  if (right <= INT32_MAX && bottom <= INT32_MAX && right >= INT32_MIN && bottom >= INT32_MIN)
    Rectangle(m_hdc, rectangle.x, rectangle.y, int(right), int(bottom));
  if (previous)
    SelectObject(m_hdc, previous);
}

bool CPen::ReadCurrent(CRGBColor& color, int& style) const
{
  HGDIOBJ const selected = GetCurrentObject(m_hdc, OBJ_PEN);
  if (!selected)
    return false;
  if (selected == m_currentPen.handle)
  {
    color = m_currentPen.color;
    style = m_currentPen.style;
    return true;
  }
  // Between RestoreDC and Pop the DC can already hold a saved pen while m_currentPen is still the
  // newer one.
  for (auto saved = m_savedPens.rbegin(); saved != m_savedPens.rend(); ++saved)
    if (selected == saved->handle)
    {
      color = saved->color;
      style = saved->style;
      return true;
    }
  LOGPEN pen;
  if (GetObjectA(selected, sizeof(LOGPEN), &pen) != int(sizeof(LOGPEN)))
    return false;
  color = CRGBColor::FromGDIColor(pen.lopnColor);
  style = StyleOf(pen);
  return true;
}

CRGBColor CPen::GetCurrentColor() const
{
  CRGBColor color;
  int style = 0;
  return ReadCurrent(color, style) ? color : CRGBColor();
}

int CPen::GetCurrentStyle() const
{
  CRGBColor color;
  int style = 0;
  return ReadCurrent(color, style) ? style : 0;
}

void CPen::SetColor(CRGBColor const& color)
{
  if (color == GetCurrentColor())
    return;
  m_color = color;
  Update();
}

void CPen::SetStyle(int style)
{
  if (style == GetCurrentStyle())
    return;
  m_style = style;
  Update();
}

void CPen::Update()
{
  // Width 1 keeps the dashed styles working, since GDI draws wider pens of this kind solid.
  LOGPEN const log{UINT(m_style), POINT{1, 1}, m_color.ToGDIColor()};
  HPEN const pen = CreatePenIndirect(&log);
  if (!pen)
    return;
  // The new pen goes in first because GDI does not delete a pen that is still selected.
  SelectObject(m_hdc, pen);
  HPEN const previous = m_currentPen.handle;
  m_currentPen = CMadePen{pen, CRGBColor::FromGDIColor(log.lopnColor), StyleOf(log)};
  // Equal handles sit next to each other on the stack, so looking at the back is enough to tell
  // whether Push kept this pen.
  bool const saved = !m_savedPens.empty() && m_savedPens.back().handle == previous;
  if (previous && !saved)
    DeleteObject(previous);
}

void CPen::Push()
{
  // Before any pen is made this pushes a null handle, which keeps pushes and pops paired.
  m_savedPens.push_back(m_currentPen);
}

void CPen::Pop()
{
  if (m_savedPens.empty())
  {
    if (m_currentPen.handle)
      DeleteObject(m_currentPen.handle);
    m_currentPen = CMadePen{};
    return;
  }
  CMadePen const restored = m_savedPens.back();
  m_savedPens.pop_back();
  // The handles are equal when no pen was made since Push; that pen is still in use and must
  // survive.
  if (m_currentPen.handle && m_currentPen.handle != restored.handle)
    DeleteObject(m_currentPen.handle);
  m_currentPen = restored;
}

} // namespace Graphics
} // namespace Zentu
