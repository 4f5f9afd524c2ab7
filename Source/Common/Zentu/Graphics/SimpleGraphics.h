#pragma once
// The simple graphics objects: a colour fill, a rectangle outline and an empty area.

#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/RGBColor.h"

namespace Zentu {
namespace Graphics {

// Fills what it is asked to paint (the region's bounding box) with one colour.
class CColorDrawer : public C2DGraphicsBase
{
public:
  explicit CColorDrawer(CRGBColor const& color = CRGBColor(), bool hit = true);

  void SetColor(CRGBColor const& color) { Change(m_color, color); }
  CRGBColor const& GetColor() const { return m_color; }

  void Draw(IDrawSurface& surface, ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return m_hit; }
  bool IsTransparent() const override { return false; }

private:
  CRGBColor m_color;
  bool m_hit;
};

// An outline with the pen around the whole rectangle; never hit.
class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
  C2DRectangleGraphics() = default;

  void SetColor(CRGBColor const& color) { Change(m_color, color); }
  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
  void SetPenStyle(int style) { Change(m_penStyle, style); }

  void Draw(IDrawSurface& surface, ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return false; }
  bool IsTransparent() const override { return true; }

private:
  CRGBColor m_color{255, 255, 255};
  int m_penStyle = 0;
};

// Paints nothing; with the hit flag it catches the points of its rectangle.
class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
  explicit C2DEmptyGraphics(bool transparent = true, bool hit = true) : m_transparent(transparent), m_hit(hit) {}

  void SetTransparent(bool transparent) { Change(m_transparent, transparent); }
  void SetHit(bool hit) { m_hit = hit; }

  void Draw(IDrawSurface&, ISimple2DRegion const*) const override {}
  bool HitTest(Core::C2DPoint const& point) const override;
  bool IsTransparent() const override { return m_transparent; }

private:
  bool m_transparent;
  bool m_hit;
};

} // namespace Graphics
} // namespace Zentu
