/*
 * Keeps a tree of windowless widgets, works out what must be repainted and paints it inside a
 * native host. A change runs upwards: a widget moves the rectangle into its parent's coordinates,
 * clips and trims it, and passes it on until the root hands it to the host. Painting runs
 * downwards: a tree drawer paints its owner's graphics, then the visible children in reach through
 * their own drawers, with the region narrowed at every level. Both meet in the owner's invalidate
 * event, which marks the drawer's bitmap as stale. Only the root stores the host and input
 * manager; the others ask their parent.
 */
#include "Zentu/GUI/LightWidget.h"

#include "Zentu/GUI/Cursor.h"
#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include "Platform/Win32/User32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace Zentu {
namespace GUI {

using Core::C2DPoint;
using Core::C2DRectangle;

namespace {

// A rectangle moved by -offset, empty ones as (0, 0, 0, 0) like the boxes of empty regions.
C2DRectangle Shifted(C2DRectangle const& box, C2DPoint const& offset)
{
  if (box.width <= 0 || box.height <= 0)
    return C2DRectangle(0, 0, 0, 0);
  // The difference is taken in 64 bits and clamped because it can leave the 32-bit range:
  // INT32_MIN moved by 1 stays INT32_MIN instead of overflowing.
  auto const shift = [](int32_t value, int32_t by) {
    int64_t const v = int64_t(value) - by;
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  };
  return C2DRectangle(shift(box.x, offset.x), shift(box.y, offset.y), box.width, box.height);
}

// The part of a parent's region over a child, in the child's coordinates. Painting asks it for
// boxes only, so it keeps the box it was made with and makes no region of its own: the tree
// walk then creates and combines no GDI region per child. A change, or a copy, makes the real
// region first.
class CChildRegion final : public Graphics::ISimple2DRegion
{
public:
  // box: the bounding box of the parent's region inside the child, in the parent's coordinates.
  CChildRegion(Graphics::ISimple2DRegion const& parent, C2DRectangle const& child, C2DRectangle const& box)
    : m_parent(parent), m_child(child), m_box(Shifted(box, Position()))
  {
  }

  // Until m_own exists, answers come from m_box or the parent's region. Once it exists it alone
  // answers, because m_box does not follow later changes.
  C2DRectangle GetBoundingBox() const override { return m_own ? m_own->GetBoundingBox() : m_box; }
  bool IsEmpty() const override { return m_own ? m_own->IsEmpty() : m_box.width <= 0 || m_box.height <= 0; }
  // The caller owns the clone. An unchanged part builds a real region just for the caller and
  // stays without one itself.
  Graphics::ISimple2DRegion* Clone() const override { return m_own ? m_own->Clone() : Made().release(); }
  void IntersectRectangle(C2DRectangle const& rectangle) override { Own().IntersectRectangle(rectangle); }
  void Offset(C2DPoint const& offset) override { Own().Offset(offset); }
  C2DRectangle GetIntersectionBox(C2DRectangle const& rectangle) const override
  {
    if (m_own)
      return m_own->GetIntersectionBox(rectangle);
    // The question is moved into the parent's coordinates, cut to the child, and the answer moved
    // back. For a 50x50 child at (10, 20), the rectangle (0, 0, 100, 100) becomes (10, 20, 100,
    // 100), then (10, 20, 50, 50); if the parent's region covers that, the result is (0, 0, 50,
    // 50).
    C2DPoint const position = Position();
    C2DRectangle const moved(int32_t(std::clamp<int64_t>(int64_t(rectangle.x) + position.x, INT32_MIN, INT32_MAX)),
                             int32_t(std::clamp<int64_t>(int64_t(rectangle.y) + position.y, INT32_MIN, INT32_MAX)),
                             rectangle.width, rectangle.height);
    C2DRectangle const inside = C2DRectangle::Intersect(moved, m_child);
    if (inside.width <= 0 || inside.height <= 0)
      return C2DRectangle(0, 0, 0, 0);
    return Shifted(m_parent.GetIntersectionBox(inside), position);
  }

private:
  C2DPoint Position() const { return C2DPoint(m_child.x, m_child.y); }

  // Moves a clone of the parent's region so that the child's corner becomes (0, 0), then cuts it
  // to the child's size. The cut is given in child coordinates, so it has to follow the move.
  std::unique_ptr<Graphics::ISimple2DRegion> Made() const
  {
    std::unique_ptr<Graphics::ISimple2DRegion> made(m_parent.Clone());
    made->Offset(C2DPoint(-m_child.x, -m_child.y));
    made->IntersectRectangle(C2DRectangle(0, 0, m_child.width, m_child.height));
    return made;
  }

  Graphics::ISimple2DRegion& Own()
  {
    if (!m_own)
      m_own = Made();
    return *m_own;
  }

  // Held by reference: the parent's region must outlive this object, and must not change while
  // m_own is empty.
  Graphics::ISimple2DRegion const& m_parent;
  // Must stay declared before m_box, whose initialiser reads it through Position().
  C2DRectangle const m_child; // in the parent's coordinates
  C2DRectangle const m_box;   // in the child's
  std::unique_ptr<Graphics::ISimple2DRegion> m_own;
};

// Bottom to top over the owning holders.
class CChildIterator : public virtual Containers::IIterator<ILightWidget>
{
public:
  // Starts at the end, so Get gives null until First is called. It walks the live list: erasing
  // the current child leaves m_current invalid.
  explicit CChildIterator(std::list<Core::TOwnership<ILightWidget>>& children)
    : m_children(children), m_current(children.end())
  {
  }
  bool IsDone() const override { return m_current == m_children.end(); }
  void Stop() override { m_current = m_children.end(); }
  void First() override { m_current = m_children.begin(); }
  void Next() override
  {
    if (m_current != m_children.end())
      ++m_current;
  }
  ILightWidget const* Get() const override { return IsDone() ? nullptr : m_current->Get(); }
  ILightWidget* Get() override { return IsDone() ? nullptr : m_current->Get(); }

private:
  std::list<Core::TOwnership<ILightWidget>>& m_children;
  std::list<Core::TOwnership<ILightWidget>>::iterator m_current;
};

int32_t Bottom(C2DRectangle const& r)
{
  return r.y + r.height;
}

int32_t Right(C2DRectangle const& r)
{
  return r.x + r.width;
}

// Cuts a strip that an opaque rectangle covers across the whole height or width; partial
// covers are kept whole.
C2DRectangle TrimByOpaque(C2DRectangle r, C2DRectangle const& o)
{
  // With r = (0, 0, 100, 50), a cover of (60, 0, 40, 50) leaves a width of 60, and one of (0, 0,
  // 30, 50) leaves (30, 0, 70, 50). A cover of (40, 0, 20, 50) would split r in two, so r stays
  // whole.
  if (o.y <= r.y && Bottom(o) >= Bottom(r))
  {
    if (o.x > r.x && o.x < Right(r) && Right(o) >= Right(r))
      r.width = o.x - r.x;
    else if (o.x <= r.x && Right(o) > r.x)
    {
      // The new edge stops at the old right one, so a complete cover gives width 0 and not a
      // negative width.
      int32_t const right = Right(r);
      r.x = Right(o) < right ? Right(o) : right;
      r.width = right - r.x;
    }
  }
  else if (o.x <= r.x && Right(o) >= Right(r))
  {
    if (o.y > r.y && o.y < Bottom(r) && Bottom(o) >= Bottom(r))
      r.height = o.y - r.y;
    else if (o.y <= r.y && Bottom(o) > r.y)
    {
      int32_t const bottom = Bottom(r);
      r.y = Bottom(o) < bottom ? Bottom(o) : bottom;
      r.height = bottom - r.y;
    }
  }
  return r;
}

// The result is in the parent's coordinates; a widget without graphics gives an empty rectangle at
// its position.
C2DRectangle Bounds(ILightWidget const& widget)
{
  Graphics::I2DGraphics const* const graphics = widget.GetConstGraphics();
  C2DPoint const size = graphics != nullptr ? graphics->GetSize() : C2DPoint(0, 0);
  C2DPoint const position = widget.GetPosition();
  return C2DRectangle(position.x, position.y, size.x, size.y);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tree drawer

CRecursiveGraphics::CRecursiveGraphics(CLightWidget& owner)
  : m_owner(owner), m_dirtyCommand(this, &CRecursiveGraphics::OnOwnerInvalidated)
{
  // Runs while the owner is still being constructed, so the owner's invalidate event must be
  // declared before its tree drawer. The same order keeps the event alive for the removal in the
  // destructor.
  m_owner.GetInvalidateEvent().AddListener(m_dirtyCommand);
}

CRecursiveGraphics::~CRecursiveGraphics()
{
  m_owner.GetInvalidateEvent().RemoveListener(&m_dirtyCommand);
}

// Invalidations of descendants arrive here too, because they travel through the owner's
// Invalidate.
void CRecursiveGraphics::OnOwnerInvalidated(C2DRectangle const& rectangle)
{
  m_dirty = true;
  m_invalidateEvent.Notify(rectangle);
}

C2DPoint CRecursiveGraphics::GetSize() const
{
  return m_owner.GetSize();
}

Core::IEventProvider& CRecursiveGraphics::GetSizeEvent()
{
  Graphics::I2DGraphics* const graphics = m_owner.GetGraphics();
  return graphics != nullptr ? graphics->GetSizeEvent() : m_owner.GetSizeEvent();
}

void CRecursiveGraphics::SetSize(C2DPoint const& size)
{
  m_owner.SetSize(size);
}

bool CRecursiveGraphics::IsTransparent() const
{
  Graphics::I2DGraphics const* const graphics = m_owner.GetConstGraphics();
  return graphics == nullptr || graphics->IsTransparent();
}

// Switching off frees the bitmap; a later translucent painting creates a new one.
void CRecursiveGraphics::SetBuffered(bool buffered)
{
  if (buffered == m_buffered)
    return;
  m_buffered = buffered;
  if (!buffered)
    m_cache.reset();
}

void CRecursiveGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  if (!m_owner.IsVisible())
    return;
  C2DPoint const size = m_owner.GetSize();
  std::unique_ptr<Graphics::CSimple2DRegion> own;
  // A buffered widget paints itself whole whatever region was asked for, since its bitmap also
  // serves later paintings of other parts. An unbuffered translucent one paints just the region,
  // anew each time.
  if (region == nullptr || m_buffered)
    own = std::make_unique<Graphics::CSimple2DRegion>(C2DRectangle(0, 0, size.x, size.y));
  Graphics::ISimple2DRegion const& working = own ? *own : *region;

  surface.SaveState();
  // The clip follows the requested region even when the bitmap is painted whole, so nothing
  // outside the request reaches the target surface.
  surface.IntersectClip((region != nullptr ? region : own.get())->GetBoundingBox());
  // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. An opacity of 0.999 already gives 255
  // and is painted directly unless the widget is buffered.
  int const alpha = static_cast<int>(m_owner.GetOpacity() * 255.0f + 0.5f);
  if (!m_buffered && alpha >= 255)
    DrawTree(surface, working);
  else
  {
    // The bitmap has exactly the widget's size. After a size change it is dropped, and its
    // replacement counts as stale because it holds no picture yet.
    if (m_cache && (m_cache->GetSize().x != size.x || m_cache->GetSize().y != size.y))
      m_cache.reset();
    if (!m_cache)
    {
      m_cache = std::make_unique<Graphics::CDIBBitmap>(32, size);
      m_dirty = true;
    }
    bool drawn = !m_dirty && m_buffered;
    // Without bits, or without a surface for them, drawn stays false and the widget is left out of
    // this painting.
    if (!drawn && m_cache->GetBits() != nullptr)
    {
      std::unique_ptr<Graphics::IDrawSurface> cacheSurface(m_cache->CreateDrawSurface(&surface));
      if (cacheSurface)
      {
        // A transparent widget need not cover every pixel, so the previous picture would show
        // through the new one.
        if (m_owner.IsTransparent())
          m_cache->Clear();
        DrawTree(*cacheSurface, working);
        m_dirty = false;
        drawn = true;
      }
    }
    if (drawn)
    {
      // Bitmap and surface both have the widget's corner as their origin here, so one point serves
      // as source and target position.
      C2DRectangle part(0, 0, size.x, size.y);
      if (region != nullptr)
        part = region->GetIntersectionBox(part);
      C2DPoint const at(part.x, part.y);
      C2DPoint const extent(part.width, part.height);
      if (m_owner.IsTransparent())
        surface.AlphaBlendBitmapPart(*m_cache, at, at, extent, static_cast<uint8_t>(alpha < 0 ? 0 : alpha));
      else
        surface.DrawBitmapPart(*m_cache, at, at, extent);
    }
  }
  surface.RestoreState();
}

void CRecursiveGraphics::DrawTree(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const& region) const
{
  // The widget's own graphics come first, so that the children lie on top of them.
  if (Graphics::I2DGraphics const* const graphics = m_owner.GetConstGraphics())
    graphics->Draw(surface, &region);
  // A child outside the region's box has nothing to draw: it is passed over.
  C2DRectangle const box = region.GetBoundingBox();
  m_owner.ForEachChild([&](ILightWidget& child) {
    if (!child.IsVisible())
      return;
    // The sums below are 64-bit because position plus size can exceed the 32-bit range. With a box
    // from 0 to 100, a child at x = 120 and 50 wide gives 100 <= 120 and is skipped; one that just
    // touches at x = 100 is skipped as well.
    C2DPoint const position = child.GetPosition();
    C2DPoint const size = child.GetSize();
    // Most children lie outside: they are passed over before anything else is worked out.
    if (std::min(int64_t(box.x) + box.width, int64_t(position.x) + size.x) <= std::max(box.x, position.x) ||
        std::min(int64_t(box.y) + box.height, int64_t(position.y) + size.y) <= std::max(box.y, position.y))
      return;
    C2DRectangle const rectangle(position.x, position.y, size.x, size.y);
    C2DRectangle const overlap = C2DRectangle::Intersect(box, rectangle);
    // A region wholly over the child is its own part; otherwise the parts of the region there
    // (the box may overlap where the region does not).
    C2DRectangle const partBox = overlap == box ? box : region.GetIntersectionBox(rectangle);
    if (partBox.width <= 0 || partBox.height <= 0)
      return;
    // Refers to the region of this call, which stays alive until the child's subtree is painted.
    CChildRegion const part(region, rectangle, partBox);
    // The child paints from (0, 0). Its Draw restores the surface state it saved, so the negated
    // offset afterwards brings back the origin for the next sibling.
    surface.OffsetOrigin(position);
    child.GetTreeDrawer().Draw(surface, &part);
    surface.OffsetOrigin(C2DPoint(-position.x, -position.y));
  });
}

bool CRecursiveGraphics::HitTest(C2DPoint const& point) const
{
  Graphics::I2DGraphics const* const graphics = m_owner.GetConstGraphics();
  if (graphics != nullptr && graphics->HitTest(point))
    return true;
  // ForEachChild cannot be left early; after the first hit the || keeps the remaining children
  // from being asked. The point (30, 40) reaches a child at (10, 10) as (20, 30).
  bool hit = false;
  m_owner.ForEachChild([&](ILightWidget& child) {
    C2DPoint const position = child.GetPosition();
    hit = hit || child.GetTreeDrawer().HitTest(C2DPoint(point.x - position.x, point.y - position.y));
  });
  return hit;
}

// ---------------------------------------------------------------------------------------------
// Light widget

CLightWidget::CLightWidget()
  : m_cursor(CResourcesManager::CreateSystemCursor(0)),
    m_mouseTarget(*this),
    m_keyboardTarget(*this),
    m_treeDrawer(*this),
    m_graphicsInvalidateCommand(static_cast<IWidgetBase*>(this), &IWidgetBase::Invalidate),
    m_graphicsSizeCommand(this, &CLightWidget::InvalidateAll)
{
}

CLightWidget::~CLightWidget()
{
  RemoveAllChildren();
}

// GetGraphics is virtual and would not reach the concrete widget from this class's constructor, so
// connecting is a separate step. Without it, changes of the graphics cause no repaint.
void CLightWidget::ConnectToGraphics()
{
  if (Graphics::I2DGraphics* const graphics = GetGraphics())
  {
    graphics->GetInvalidateEvent().AddListener(m_graphicsInvalidateCommand);
    graphics->GetSizeEvent().AddListener(m_graphicsSizeCommand);
  }
}

// GetGraphics must still return the object that was connected; a widget that exchanges its
// graphics has to disconnect before the exchange.
void CLightWidget::DisconnectFromGraphics()
{
  if (Graphics::I2DGraphics* const graphics = GetGraphics())
  {
    graphics->GetInvalidateEvent().RemoveListener(&m_graphicsInvalidateCommand);
    graphics->GetSizeEvent().RemoveListener(&m_graphicsSizeCommand);
  }
}

C2DPoint CLightWidget::GetScreenPosition() const
{
  return LightWidgetPointToScreen(C2DPoint(0, 0), *this);
}

void CLightWidget::Enable(bool enabled)
{
  if (enabled == m_enabled)
    return;
  // The flag comes first because UpdateState reads it, and the event last so that listeners find
  // the new state.
  m_enabled = enabled;
  UpdateState();
  m_enableEvent.Notify();
}

C2DPoint CLightWidget::GetSize() const
{
  Graphics::I2DGraphics const* const graphics = GetConstGraphics();
  return graphics != nullptr ? graphics->GetSize() : C2DPoint(0, 0);
}

// The repaint is not started here: it follows from the size event of connected graphics.
void CLightWidget::SetSize(C2DPoint const& size)
{
  if (Graphics::I2DGraphics* const graphics = GetGraphics())
    graphics->SetSize(size);
}

// Concrete widgets supply just the non-const GetGraphics, so const callers go through it and get a
// const pointer back.
Graphics::I2DGraphics const* CLightWidget::GetConstGraphics() const
{
  return const_cast<CLightWidget*>(this)->GetGraphics();
}

HWND CLightWidget::GetOwnerWindowHandle() const
{
  IWidget* const host = GetHostWidget();
  return host != nullptr ? host->GetOwnerWindowHandle() : nullptr;
}

void CLightWidget::SetVisible(bool visible)
{
  if (visible == m_visible)
    return;
  // Invalidate ignores a hidden widget, so hiding has to invalidate before the flag changes and
  // showing after it.
  if (m_visible)
    InvalidateAll();
  m_visible = visible;
  if (m_visible)
    InvalidateAll();
  m_visibleEvent.Notify();
}

// Asks the widget's own flag and the host, not the ancestors. An invalidation below a hidden
// ancestor ends in that ancestor's Invalidate.
bool CLightWidget::IsShown() const
{
  if (!m_visible)
    return false;
  IWidget* const host = GetHostWidget();
  return host != nullptr && host->IsShown();
}

void CLightWidget::SetPosition(C2DPoint const& position)
{
  if (position.x == m_x && position.y == m_y)
    return;
  // Both places need repainting: a 20 wide widget moved from x = 10 to x = 40 uncovers 10 to 30
  // and covers 40 to 60.
  bool const shown = IsShown();
  if (shown)
    InvalidateAll();
  m_x = position.x;
  m_y = position.y;
  if (shown)
    InvalidateAll();
  m_positionEvent.Notify();
}

void CLightWidget::MoveBy(C2DPoint const& offset)
{
  if (offset.x != 0 || offset.y != 0)
    SetPosition(C2DPoint(m_x + offset.x, m_y + offset.y));
}

void CLightWidget::BringToFront()
{
  if (m_parent != nullptr)
  {
    // RemoveChild clears m_parent, hence the local copy. The ownership it returns goes straight
    // back into AddChild, which appends at the end of the list, the topmost place.
    ILightWidget* const parent = m_parent;
    bool const owned = parent->RemoveChild(this);
    parent->AddChild(this, owned);
  }
  if (IsShown())
    InvalidateAll();
}

// An opacity below 1 counts as transparent even with opaque graphics: such a widget must be
// blended and must not trim the repainting of siblings below it.
bool CLightWidget::IsTransparent() const
{
  Graphics::I2DGraphics const* const graphics = GetConstGraphics();
  return (graphics != nullptr && graphics->IsTransparent()) || m_opacity < 1.0f;
}

void CLightWidget::SetFocus(bool focus)
{
  IInputManager* const manager = GetInputManager();
  if (manager == nullptr)
    return;
  // Focus is given up only if this widget holds it, so that another widget does not lose its own.
  if (focus)
    manager->SetFocusedWidget(this);
  else if (manager->GetFocusedWidget() == this)
    manager->SetFocusedWidget(nullptr);
}

bool CLightWidget::HasFocus() const
{
  IInputManager* const manager = GetInputManager();
  return manager != nullptr && manager->GetFocusedWidget() == this;
}

void CLightWidget::SetOpacity(float opacity)
{
  // NaN is tested first because its comparisons are all false: it would pass through the clamping
  // and then differ from m_opacity on every call.
  opacity = std::isnan(opacity) ? 1.0f : (opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity));
  if (opacity == m_opacity)
    return;
  m_opacity = opacity;
  if (IsShown())
    InvalidateAll();
  m_opacityEvent.Notify();
}

void CLightWidget::SetAutoFocus(bool autoFocus)
{
  bool const was = m_mouseTarget.IsAutoFocus();
  m_mouseTarget.SetAutoFocus(autoFocus);
  // If the mouse is already over the widget, focus is taken at once. Setting the same value again
  // does not take it back from another widget.
  if (autoFocus && !was && m_mouseTarget.IsMouseOver())
    SetFocus(true);
}

// Asks the widget's own graphics alone; the tree drawer's HitTest includes the children.
bool CLightWidget::HitTest(C2DPoint const& point) const
{
  Graphics::I2DGraphics const* const graphics = GetConstGraphics();
  return graphics != nullptr && graphics->HitTest(point);
}

// A 20x20 rectangle at the corner of a widget at (90, 10) in a 100x100 parent becomes (90, 10, 20,
// 20), then (90, 10, 10, 20) after clipping. If clipping or trimming leaves no width or height,
// the parent returns at once and the way up ends there.
void CLightWidget::Invalidate(C2DRectangle const& rectangle)
{
  if (rectangle.width == 0 || rectangle.height == 0 || !IsShown())
    return;
  if (m_parent != nullptr)
  {
    C2DPoint const parentSize = m_parent->GetSize();
    C2DRectangle area =
        C2DRectangle::Intersect(C2DRectangle(rectangle.x + m_x, rectangle.y + m_y, rectangle.width, rectangle.height),
                                C2DRectangle(0, 0, parentSize.x, parentSize.y));
    if (CLightWidget* const parent = dynamic_cast<CLightWidget*>(m_parent))
      area = parent->TrimByOpaqueSiblingsAbove(*this, area);
    m_parent->Invalidate(area);
  }
  else if (m_host != nullptr)
    m_host->Invalidate(rectangle);
  // Sent with the untrimmed rectangle, even if siblings cover all of it; this is what marks the
  // tree drawer's bitmap as stale.
  m_invalidateEvent.Notify(rectangle);
  m_redrawEvent.Notify();
}

C2DRectangle CLightWidget::TrimByOpaqueSiblingsAbove(ILightWidget const& child, C2DRectangle area) const
{
  const auto place = m_childPlaces.find(&child);
  if (place == m_childPlaces.end())
    return area;
  // Later entries are drawn on top, so the search starts just after the child. Each sibling trims
  // what the previous one left: (0, 0, 100, 50) under (60, 0, 40, 50) and (0, 0, 30, 50) shrinks
  // to (0, 0, 60, 50), then to (30, 0, 30, 50).
  for (auto it = std::next(place->second); it != m_children.end(); ++it)
  {
    ILightWidget const& sibling = *it->Get();
    if (sibling.IsVisible() && !sibling.IsTransparent())
      area = TrimByOpaque(area, Bounds(sibling));
  }
  return area;
}

void CLightWidget::InvalidateAll()
{
  C2DPoint const size = GetSize();
  Invalidate(C2DRectangle(0, 0, size.x, size.y));
}

void CLightWidget::SetCursor(ICursor const* cursor)
{
  // The widget keeps its own clone and the caller keeps the original; null leaves the widget
  // without a cursor.
  m_cursor.reset(cursor != nullptr ? cursor->Clone() : nullptr);
}

// Adds up the positions to the root: (5, 5) inside (10, 20) inside (100, 0) gives (115, 25).
C2DPoint CLightWidget::GetPositionInHost() const
{
  C2DPoint position(m_x, m_y);
  for (ILightWidget const* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->GetParent())
  {
    C2DPoint const offset = ancestor->GetPosition();
    position = C2DPoint(position.x + offset.x, position.y + offset.y);
  }
  return position;
}

IWidget* CLightWidget::GetHostWidget() const
{
  return m_parent != nullptr ? m_parent->GetHostWidget() : m_host;
}

IInputManager* CLightWidget::GetInputManager() const
{
  return m_parent != nullptr ? m_parent->GetInputManager() : m_inputManager;
}

// Works together with AddChild and RemoveChild, which call back into it; the comparison with
// m_parent ends that recursion. With an unchanged parent, owned is ignored. The host and input
// manager are cleared because a child gets them from its parent.
void CLightWidget::SetParent(ILightWidget* parent, bool owned)
{
  if (parent != m_parent)
  {
    if (m_parent != nullptr)
      m_parent->RemoveChild(this);
    m_parent = parent;
    if (m_parent != nullptr)
      m_parent->AddChild(this, owned);
  }
  m_host = nullptr;
  m_inputManager = nullptr;
}

void CLightWidget::AttachToHost(IWidget* host, IInputManager* inputManager)
{
  if (m_parent != nullptr)
  {
    // m_parent is cleared before RemoveChild so that it does not call SetParent back. The
    // ownership it returns is dropped: the former parent no longer deletes the widget.
    ILightWidget* const parent = m_parent;
    m_parent = nullptr;
    parent->RemoveChild(this);
  }
  m_host = host;
  m_inputManager = inputManager;
}

void CLightWidget::AddChild(ILightWidget* child, bool owned)
{
  if (child == nullptr || child == this)
    return;
  // For a new child, SetParent calls AddChild again, and that inner call does the listing. The
  // outer call then finds the entry and sets just the ownership. Adding a listed child again
  // therefore leaves its place in the drawing order alone.
  child->SetParent(this, owned);
  const auto place = m_childPlaces.find(child);
  if (place != m_childPlaces.end())
  {
    Core::TOwnership<ILightWidget>& holder = *place->second;
    holder.Release();
    holder.Set(child, owned);
    return;
  }
  // Both lists or neither: a child the caller deletes as the exception leaves (memory ran short)
  // must not stay listed here.
  const auto entry = m_children.emplace(m_children.end(), child, owned);
  try
  {
    m_childPlaces.emplace(child, entry);
  }
  catch (...)
  {
    // The holder gives up the child before it is erased, since the caller still has to delete it.
    entry->Release();
    m_children.erase(entry);
    throw;
  }
  InvalidateChildArea(*child);
}

// Returns whether the child was owned here; if so, the caller now has to take care of it. An
// unlisted child gives false and changes nothing.
bool CLightWidget::RemoveChild(ILightWidget* child)
{
  const auto place = m_childPlaces.find(child);
  if (place == m_childPlaces.end())
    return false;
  const auto it = place->second;
  // The entry goes first: SetParent below calls RemoveChild again, which then finds nothing and
  // returns.
  m_childPlaces.erase(place);
  bool const owned = it->IsOwned();
  // Released before the erase so that the child survives; it is still used below.
  it->Release();
  m_children.erase(it);
  if (child->GetParent() == this)
    child->SetParent(nullptr, true);
  InvalidateChildArea(*child);
  return owned;
}

void CLightWidget::RemoveAllChildren()
{
  // The areas are read while the children still exist, since clearing the list deletes the owned
  // ones.
  for (Core::TOwnership<ILightWidget>& holder : m_children)
    InvalidateChildArea(*holder.Get());
  m_childPlaces.clear();
  m_children.clear();
}

C2DRectangle CLightWidget::ChildArea(ILightWidget& child)
{
  return Bounds(child);
}

void CLightWidget::InvalidateChildArea(ILightWidget& child)
{
  Invalidate(ChildArea(child));
}

// The caller owns the iterator, which must not outlive this widget because it refers to its list.
Containers::IIterator<ILightWidget>* CLightWidget::CreateChildIterator()
{
  return new CChildIterator(m_children);
}

void CLightWidget::UpdateState()
{
  // Reads everything afresh, so a change has to be stored before the call. A widget with both
  // mouse and focus shows eMouseOver.
  int state = eNormal;
  if (!m_enabled)
    state = eDisabled;
  else if (m_mouseTarget.IsMouseOver())
    state = eMouseOver;
  else if (HasFocus())
    state = eFocus;
  m_state.SetValue(state);
}

C2DPoint LightWidgetPointToScreen(C2DPoint const& point, ILightWidget const& widget)
{
  IWidget* const host = widget.GetHostWidget();
  if (host == nullptr)
    return point;
  // With the host's client area at (200, 100) on the screen and the widget at (115, 25) in it, the
  // point (5, 5) becomes (120, 30), then (320, 130).
  C2DPoint const inHost = widget.GetPositionInHost();
  POINT screen{point.x + inHost.x, point.y + inHost.y};
  ClientToScreen(host->GetHandle(), &screen);
  return C2DPoint(screen.x, screen.y);
}

} // namespace GUI
} // namespace Zentu
