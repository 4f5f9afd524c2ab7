/*
 * Lays nine images out as a frame of the given size and draws each one clipped to its own
 * rectangle. SetSize reads the image sizes and stores a position and a size per part; Draw works
 * from those stored values, so SetSize has to run after the images are set. Whether the frame
 * counts as transparent is worked out from the images alone, not from the layout.
 */
#include "Zentu/DataModel/GUIWidgets/ImageGroupBox.h"

#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <algorithm>
#include <memory>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

// A box smaller than its corners would give negative lengths: width 10 with two corners 8 wide
// leaves -6 for the top edge, which becomes 0.
int32_t Length(int32_t value)
{
  return std::max(value, 0);
}

} // namespace

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
{
  // Relies on the edges and the centre being numbered in a row from kTop to kCenter, after the
  // corners.
  for (int part = kTop; part <= kCenter; ++part)
    m_parts[part].SetMode(Graphics::CImageGraphics::kRepeat);
}

CImageGroupBoxGraphics::~CImageGroupBoxGraphics() = default;

Core::C2DRectangle CImageGroupBoxGraphics::GetPartRectangle(int part) const
{
  return Core::C2DRectangle(m_positions[part].x, m_positions[part].y, m_sizes[part].x, m_sizes[part].y);
}

void CImageGroupBoxGraphics::SetSize(Core::C2DPoint const& size)
{
  C2DGraphicsBase::SetSize(size);
  int32_t const w = GetSize().x;
  int32_t const h = GetSize().y;
  std::array<Core::C2DPoint, kPartCount> n;
  for (int part = 0; part < kPartCount; ++part)
  {
    n[part] = m_parts[part].GetImageSize();
    m_parts[part].SetSize(n[part]);
  }
  auto place = [this](int part, int32_t x, int32_t y, int32_t width, int32_t height) {
    m_positions[part] = Core::C2DPoint(x, y);
    m_sizes[part] = Core::C2DPoint(Length(width), Length(height));
  };
  // The indices of n are the EPart values. With width 100, corners 10 wide and side edges 6 wide,
  // the top edge starts at 10 and is 80 wide, while the centre starts at 6 and is 88 wide: the
  // centre is bounded by the edge images, not by the corners.
  place(kTopLeft, 0, 0, n[0].x, n[0].y);
  place(kTopRight, w - n[1].x, 0, n[1].x, n[1].y);
  place(kBottomLeft, 0, h - n[2].y, n[2].x, n[2].y);
  place(kBottomRight, w - n[3].x, h - n[3].y, n[3].x, n[3].y);
  place(kTop, n[0].x, 0, w - n[1].x - n[0].x, n[4].y);
  place(kLeft, 0, n[0].y, n[5].x, h - n[2].y - n[0].y);
  place(kRight, w - n[6].x, n[1].y, n[6].x, h - n[3].y - n[1].y);
  place(kBottom, n[2].x, h - n[7].y, w - n[3].x - n[2].x, n[7].y);
  place(kCenter, n[5].x, n[4].y, w - n[6].x - n[5].x, h - n[7].y - n[4].y);
  // Tiled parts draw over the whole area they are given.
  for (int part = kTop; part <= kCenter; ++part)
    m_parts[part].SetSize(m_sizes[part]);
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  std::unique_ptr<Graphics::ISimple2DRegion> const working(
      region != nullptr ? region->Clone() : new Graphics::CSimple2DRegion(GetBounds()));
  for (int part = 0; part < kPartCount; ++part)
  {
    Core::C2DPoint const position = m_positions[part];
    surface.OffsetOrigin(position);
    std::unique_ptr<Graphics::ISimple2DRegion> const clip(working->Clone());
    // The clip is cut in the box's coordinates and only then moved into the part's, to match the
    // shifted origin: for a part placed at x 90, column 90 becomes 0.
    clip->IntersectRectangle(GetPartRectangle(part));
    if (!clip->IsEmpty())
    {
      clip->Offset(Core::C2DPoint(-position.x, -position.y));
      m_parts[part].Draw(surface, clip.get());
    }
    // Undone for skipped parts too, or the offsets would add up from part to part.
    surface.OffsetOrigin(Core::C2DPoint(-position.x, -position.y));
  }
}

bool CImageGroupBoxGraphics::HitTest(Core::C2DPoint const& point) const
{
  return std::any_of(m_parts.begin(), m_parts.end(),
                     [&point](Graphics::CImageGraphics const& part) { return part.HitTest(point); });
}

bool CImageGroupBoxGraphics::IsPartEmpty(int part) const
{
  Core::C2DPoint const size = m_parts[part].GetImageSize();
  return size.x == 0 || size.y == 0;
}

bool CImageGroupBoxGraphics::IsTransparent() const
{
  for (auto const& part : m_parts)
    if (part.IsTransparent() && part.GetImageSize().x != 0 && part.GetImageSize().y != 0)
      return true;
  int empty = 0;
  for (int part = 0; part < kPartCount; ++part)
    empty += IsPartEmpty(part) ? 1 : 0;
  if (empty == kPartCount)
    return true;
  // With the other images of zero size, the centre is placed at 0, 0 and fills the whole box.
  if (empty == kPartCount - 1 && !IsPartEmpty(kCenter))
    return false;
  // The rows and columns of the three by three grid. Because they cross, one empty part makes some
  // line partly empty unless all nine are empty, so only a full set gets past this loop. A bar of
  // parts 5, 8 and 6 counts as transparent, since column 0, 5, 2 has two empty parts.
  static constexpr int kLines[6][3] = {{0, 4, 1}, {5, 8, 6}, {2, 7, 3}, {0, 5, 2}, {4, 8, 7}, {1, 6, 3}};
  for (auto const& line : kLines)
  {
    int const lineEmpty = int(IsPartEmpty(line[0])) + int(IsPartEmpty(line[1])) + int(IsPartEmpty(line[2]));
    if (lineEmpty != 0 && lineEmpty != 3)
      return true;
  }
  return false;
}

CGUIImageGroupBox::CGUIImageGroupBox()
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CGUIImageGroupBox::~CGUIImageGroupBox()
{
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
