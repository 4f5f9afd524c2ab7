#pragma once
// The pen of one device-context surface: plain lines, polylines, points and rectangle outlines
// through GDI, and their antialiased (smooth) variants by reading and blending single pixels.
// Owns the GDI pens it creates and follows the surface's SaveDC / RestoreDC stack.
// Used on the painting thread only; the DC must outlive the pen.

#include "Zentu/Graphics/2DRectangle.h"
#include "Zentu/Graphics/RGBColor.h"

#include "Platform/Win32/Gdi.h"

#include <deque>

namespace Zentu {
namespace Graphics {

class CPen
{
public:
  // Colour and style come from the pen selected in the DC (black, solid when none).
  explicit CPen(HDC hdc);
  // Deletes every pen it created; the pen that was in the DC first is never deleted.
  virtual ~CPen();

  CPen(CPen const&) = delete;
  CPen& operator=(CPen const&) = delete;

  virtual void DrawSmoothLine(Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to);
  // From `from` up to but excluding `to`, with the pen's style.
  virtual void DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to);
  virtual void DrawSmoothPolyline(Core::C2DFloatPoint const* points, int count);
  // The last point is excluded.
  virtual void DrawPolyline(Core::C2DPoint const* points, int count);
  virtual void DrawSmoothPoint(Core::C2DFloatPoint const& point);
  // Exactly pixel (x, y).
  virtual void DrawPoint(Core::C2DPoint const& point);
  virtual void DrawSmoothPoints(Core::C2DFloatPoint const* points, int count);
  virtual void DrawPoints(Core::C2DPoint const* points, int count);
  // Outline on columns x .. x + width - 1 and rows y .. y + height - 1, interior untouched.
  virtual void DrawRectangle(Core::C2DRectangle const& rectangle);

  // Colour of the pen selected in the DC (black when none).
  CRGBColor GetCurrentColor() const;
  // Both compare with the pen selected in the DC, not with the stored values, and build a
  // new pen only on a difference. Styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
  void SetColor(CRGBColor const& color);
  void SetStyle(int style);
  // Builds, selects and keeps a pen of the stored colour and style.
  void Update();

  // Follow SaveDC (before) and RestoreDC (after).
  void Push();
  void Pop();

private:
  // A pen this object made, with what it draws: the DC's pen is compared without asking GDI
  // for its description when it is one of these.
  struct CMadePen
  {
    HPEN handle = nullptr;
    CRGBColor color;
    int style = 0;
  };

  // Colour and style of the pen selected in the DC; false when there is none.
  bool ReadCurrent(CRGBColor& color, int& style) const;
  int GetCurrentStyle() const;

  HDC m_hdc;
  CMadePen m_currentPen;
  CRGBColor m_color;
  int m_style = 0;
  std::deque<CMadePen> m_savedPens;
};

} // namespace Graphics
} // namespace Zentu
