/*
 * Paints a bar in four strips, the two margins and the filled and empty parts, each cut from one
 * of two image catalogs. GetParts computes the strips from the size, margins and fraction, and
 * both Draw and HitTest go by them, so a hit is tested on the image that is shown. Inversion only
 * changes which catalog counts as full; the geometry stays the same.
 */
#include "Zentu/DataModel/GUIWidgets/MultiBitmapLinearDrawer.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"

#include <algorithm>
#include <cmath>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

bool Contains(Core::C2DRectangle const& r, Core::C2DPoint const& p)
{
  // The right and bottom edges are excluded, so a point on the border of two strips belongs to one
  // of them.
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

Core::C2DRectangle Intersect(Core::C2DRectangle const& a, Core::C2DRectangle const& b)
{
  int const left = std::max(a.x, b.x);
  int const top = std::max(a.y, b.y);
  int const right = std::min(a.x + a.width, b.x + b.width);
  int const bottom = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not meet give a width or height of 0, which Draw skips.
  return Core::C2DRectangle(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

} // namespace

CMultiBitmapLinearDrawer::~CMultiBitmapLinearDrawer() = default;

void CMultiBitmapLinearDrawer::SetFraction(float fraction)
{
  // NaN is caught first because std::clamp would hand it back unchanged.
  Change(m_fraction, std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f));
}

void CMultiBitmapLinearDrawer::SetSlotCount(int count)
{
  m_first.SetCount(count);
  m_second.SetCount(count);
  Invalidate();
}

Core::C2DPoint CMultiBitmapLinearDrawer::GetMaxImageSize() const
{
  Core::C2DPoint const a = m_first.GetLargestSize();
  Core::C2DPoint const b = m_second.GetLargestSize();
  return Core::C2DPoint(std::max(a.x, b.x), std::max(a.y, b.y));
}

void CMultiBitmapLinearDrawer::GetParts(CPart (&parts)[kParts]) const
{
  Core::C2DPoint const size = GetSize();
  int const before = std::max(m_marginBefore, 0);
  int const after = std::max(m_marginAfter, 0);
  int const length = std::max((m_horizontal ? size.x : size.y) - before - after, 0);
  // Rounded to the nearest pixel: length 90 at fraction 0.25 gives 22.5 + 0.5 = 23 filled and 67
  // empty. A fraction of 0.001 fills 0 pixels, yet the start margin already counts as full.
  int const filled = std::clamp(Controls::TruncateToInt(static_cast<float>(length) * m_fraction + 0.5f), 0, length);
  int const empty = length - filled;
  // The margins belong to the fill: the start one lights up as soon as the value leaves 0,
  // the end one only at exactly 1.
  bool const startFull = m_fraction != 0.0f;
  bool const endFull = m_fraction == 1.0f;
  if (m_horizontal)
  {
    parts[0] = {Core::C2DRectangle(0, 0, before, size.y), startFull};
    parts[1] = {Core::C2DRectangle(before, 0, filled, size.y), true};
    parts[2] = {Core::C2DRectangle(before + filled, 0, empty, size.y), false};
    parts[3] = {Core::C2DRectangle(size.x - after, 0, after, size.y), endFull};
  }
  else
  {
    // Listed from the top down, so the end margin comes first and the fill lies below the empty
    // part. Height 100 with margins of 5 and 23 filled gives strips starting at 0, 5, 72 and 95.
    parts[0] = {Core::C2DRectangle(0, 0, size.x, after), endFull};
    parts[1] = {Core::C2DRectangle(0, after, size.x, empty), false};
    parts[2] = {Core::C2DRectangle(0, after + empty, size.x, filled), true};
    parts[3] = {Core::C2DRectangle(0, size.y - before, size.x, before), startFull};
  }
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  Core::C2DRectangle const area = GetDrawRectangle(region);
  CPart parts[kParts];
  GetParts(parts);
  for (CPart const& part : parts)
  {
    // The image is read at the same coordinates it is drawn to, so a moving split uncovers the
    // images without shifting them.
    Core::C2DRectangle const r = Intersect(part.rectangle, area);
    if (r.width > 0 && r.height > 0)
      (part.full ? GetFullCatalog() : GetEmptyCatalog()).DrawPart(m_slot, surface, r, Core::C2DPoint(r.x, r.y));
  }
}

bool CMultiBitmapLinearDrawer::HitTest(Core::C2DPoint const& point) const
{
  CPart parts[kParts];
  GetParts(parts);
  for (CPart const& part : parts)
    if (Contains(part.rectangle, point))
      return (part.full ? GetFullCatalog() : GetEmptyCatalog()).HitTest(m_slot, point, Core::C2DPoint(0, 0));
  return false;
}

bool CMultiBitmapLinearDrawer::IsTransparent() const
{
  // A missing image leaves its strips unpainted, so it counts as transparent. Both catalogs are
  // asked whatever the fraction, which keeps the answer the same while the value moves.
  bool const both = m_first.GetElement(m_slot) != nullptr && m_second.GetElement(m_slot) != nullptr;
  return !both || m_first.IsTransparent(m_slot) || m_second.IsTransparent(m_slot);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
