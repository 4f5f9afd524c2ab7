// Painting of native widgets: WM_PAINT in the three offscreen modes, the graphics drawn on
// WM_ERASEBKGND and WM_PRINTCLIENT, and transparent children painted over what lies below.

#include "Zentu/GUI/Widget.h"

#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/GUI/Win32Utilities.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"
#include "Zentu/Graphics/Offscreen.h"
#include "Zentu/Graphics/RegionRectangles.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <memory>

namespace Zentu {
namespace GUI {

namespace {

// A surface over a DC that belongs to someone else: the DC is detached before the surface goes.
struct CBorrowedSurface
{
  // A null DC gives a null surface, which the users test for; the destructor copes, as
  // dynamic_cast and delete both accept null.
  explicit CBorrowedSurface(HDC dc) : surface(dc != nullptr ? Graphics::GetOrCreateDrawSurface(dc) : nullptr) {}
  ~CBorrowedSurface()
  {
    if (auto* const adapted = dynamic_cast<Graphics::IAdaptedDrawSurface*>(surface))
      adapted->DetachDC();
    delete surface;
  }
  // A copy would detach and delete the same surface twice.
  CBorrowedSurface(CBorrowedSurface const&) = delete;
  CBorrowedSurface& operator=(CBorrowedSurface const&) = delete;

  Graphics::IDrawSurface* surface;
};

bool IsEmptyBox(HRGN region)
{
  RECT box{};
  GetRgnBox(region, &box);
  return box.right - box.left == 0 || box.bottom - box.top == 0;
}

Core::C2DRectangle ChildArea(IWidget& child)
{
  return Core::C2DRectangle(Core::C2DPoint(), child.GetSize());
}

Core::C2DPoint Negated(Core::C2DPoint point)
{
  point.Negate();
  return point;
}

} // namespace

// Narrows the surface's clip to a region given in the surface's own coordinates. Clip regions are
// in device coordinates, so with origin (30, 20) a region from (0, 0) to (10, 10) clips from (30,
// 20) to (40, 30). Windows selects a copy, so the region can be moved back for the caller. The
// clip stays until the caller's RestoreState.
void CWidget::ApplyClipRegion(HRGN region, Graphics::IDrawSurface& surface)
{
  Core::C2DPoint const origin = surface.GetOrigin();
  OffsetRgn(region, origin.x, origin.y);
  ExtSelectClipRgn(surface.GetDC(), region, RGN_AND);
  OffsetRgn(region, -origin.x, -origin.y);
}

// Paints a widget on top of everything that shows through it. For a transparent child the parent
// comes first, by recursion up to the first ancestor that is opaque or no child, then the siblings
// below the widget, and the widget itself last. The region is in the widget's coordinates.
void CWidget::PaintTree(IWidget& widget, Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const& region)
{
  IWidget* const parent =
      widget.IsTransparent() && HasWin32Style(widget.GetHandle(), WS_CHILD) ? widget.GetParentWidget() : nullptr;
  if (parent != nullptr)
  {
    Core::C2DPoint const position = widget.GetPositionInParent();
    surface.SaveState();
    // The origin moves back by the widget's position while the region moves forward by it, so both
    // name the same pixels. For a widget at (30, 20) the region (0, 0, 10, 10) becomes (30, 20,
    // 10, 10) in the parent, whose origin now lies at (-30, -20).
    surface.OffsetOrigin(Negated(position));
    std::unique_ptr<Graphics::ISimple2DRegion> const inParent(region.Clone());
    inParent->Offset(position);
    PaintTree(*parent, surface, *inParent);
    HWND const first = GetWindow(parent->GetHandle(), GW_CHILD);
    // Goes from the bottom of the z-order upwards and stops at the widget, as siblings above it do
    // not belong to its background.
    for (HWND sibling = first != nullptr ? GetWindow(first, GW_HWNDLAST) : nullptr;
         sibling != nullptr && sibling != widget.GetHandle(); sibling = GetWindow(sibling, GW_HWNDPREV))
    {
      IWidget* const below = IsWindowVisible(sibling) ? WidgetFromHandle(sibling) : nullptr;
      if (below == nullptr)
        continue;
      Core::C2DPoint const at = below->GetPositionInParent();
      std::unique_ptr<Graphics::ISimple2DRegion> const part(inParent->Clone());
      // Continuing the example, a sibling at (25, 10) gets the part (5, 10, 10, 10), cut to its
      // own size. One that does not reach the region is skipped.
      part->Offset(Negated(at));
      part->IntersectRectangle(ChildArea(*below));
      if (part->IsEmpty())
        continue;
      surface.OffsetOrigin(at);
      PaintWithChildren(*below, surface, *part);
      // Undoes the shift exactly, so the next sibling starts from the parent's origin again.
      surface.OffsetOrigin(Negated(at));
    }
    surface.RestoreState();
  }
  widget.GetDefaultDrawer().Draw(surface, &region);
}

// Draws a widget and then its visible descendants, bottom child first so that higher ones cover
// lower ones. The recursion is needed because the drawer's WM_PRINT leaves children out. Each
// level gets the region in its own coordinates.
void CWidget::PaintWithChildren(IWidget& widget, Graphics::IDrawSurface& surface,
                                Graphics::ISimple2DRegion const& region)
{
  widget.GetDefaultDrawer().Draw(surface, &region);
  HWND const first = GetWindow(widget.GetHandle(), GW_CHILD);
  for (HWND child = first != nullptr ? GetWindow(first, GW_HWNDLAST) : nullptr; child != nullptr;
       child = GetWindow(child, GW_HWNDPREV))
  {
    IWidget* const inner = IsWindowVisible(child) ? WidgetFromHandle(child) : nullptr;
    if (inner == nullptr)
      continue;
    Core::C2DPoint const at = inner->GetPositionInParent();
    std::unique_ptr<Graphics::ISimple2DRegion> const part(region.Clone());
    part->Offset(Negated(at));
    part->IntersectRectangle(ChildArea(*inner));
    if (part->IsEmpty())
      continue;
    surface.OffsetOrigin(at);
    PaintWithChildren(*inner, surface, *part);
    surface.OffsetOrigin(Negated(at));
  }
}

// Handles WM_PAINT for widgets that have graphics or are transparent children; the others leave it
// to the window's own procedure, which must then validate the window itself. Depending on
// m_offscreenMode the tree is painted straight to the window or through a buffer.
void CWidget::Paint(INativeEvent& event)
{
  if (GetGraphics() == nullptr && !(IsTransparent() && IsChildWindow()))
  {
    CallDefaultProc(event);
    return;
  }
  HRGN const region = CreateRectRgn(0, 0, 0, 0);
  // Has to come before BeginPaint, which validates the window and leaves the update region empty.
  GetUpdateRgn(m_handle, region, FALSE);
  PAINTSTRUCT paint{};
  BeginPaint(m_handle, &paint);
  HRGN const painted = CreateRectRgnIndirect(&paint.rcPaint);
  CombineRgn(region, region, painted, RGN_AND);
  DeleteObject(painted);
  if (!IsEmptyBox(region))
  {
    // This surface's scope closes before EndPaint, so the DC is detached while it is still valid.
    CBorrowedSurface const window(paint.hdc);
    if (window.surface != nullptr)
    {
      if (m_offscreenMode == 0)
      {
        // Built with false, as the region stays with this method and is deleted at its end.
        Graphics::CSimple2DRegion const area(region, false);
        window.surface->SaveState();
        ApplyClipRegion(region, *window.surface);
        PaintTree(*this, *window.surface, area);
        window.surface->RestoreState();
      }
      else
        PaintOffscreen(*window.surface, region);
    }
  }
  EndPaint(m_handle, &paint);
  DeleteObject(region);
}

// Brings the buffer up to date within the update region and then copies it to the window. The
// buffer may be missing, for instance with an empty client area; then nothing is copied.
void CWidget::PaintOffscreen(Graphics::IDrawSurface& windowSurface, HRGN update)
{
  EnsureOffscreen(GetWin32ClientSize(m_handle));
  {
    // The inner block ends the drawing surface before the buffer is read for the copy below.
    std::unique_ptr<Graphics::IDrawSurface> offscreen;
    if (m_offscreenDib)
      offscreen.reset(m_offscreenDib->CreateDrawSurface(&windowSurface));
    else if (m_offscreenDevice)
      offscreen.reset(m_offscreenDevice->CreateDrawSurface(&windowSurface));
    // Only what was invalidated is drawn again; the rest of the update comes from the buffer.
    if (m_invalidRegion != nullptr)
    {
      HRGN const paint = CreateRectRgn(0, 0, 0, 0);
      if (CombineRgn(paint, m_invalidRegion, update, RGN_AND) != NULLREGION && offscreen)
      {
        Graphics::CSimple2DRegion const area(paint, false);
        offscreen->SaveState();
        ApplyClipRegion(paint, *offscreen);
        PaintTree(*this, *offscreen, area);
        offscreen->RestoreState();
      }
      DeleteObject(paint);
      // What lies outside this update stays marked for later. If 0 to 100 is invalid and 50 to 150
      // is updated, 50 to 100 is redrawn, 100 to 150 comes from the buffer as it is, and 0 to 50
      // remains invalid.
      if (CombineRgn(m_invalidRegion, m_invalidRegion, update, RGN_DIFF) == NULLREGION)
        DeleteInvalidRegion();
    }
  }
  if (m_offscreenDib)
  {
    // Source and target share one position, as the buffer has the client area's coordinates.
    for (RECT const& each : Graphics::CRegionRectangles(update))
    {
      Core::C2DPoint const at(each.left, each.top);
      windowSurface.DrawBitmapPart(*m_offscreenDib, at, at,
                                   Core::C2DPoint(each.right - each.left, each.bottom - each.top));
    }
  }
  else if (m_offscreenDevice)
  {
    // The whole buffer is copied here, but the DC from BeginPaint is clipped to the update region,
    // so nothing else changes on screen.
    std::unique_ptr<Graphics::IDrawSurface> const image(m_offscreenDevice->CreateConstDrawSurface(&windowSurface));
    if (image)
      windowSurface.BlitFromSurface(*image, Core::C2DPoint(), Core::C2DPoint(), m_offscreenDevice->GetSize());
  }
}

// Keeps at most one buffer: a device-dependent one in mode 1, a 32-bit image in mode 2, none
// otherwise. One of the wrong kind or size is dropped, and an empty client area gets no new one,
// so callers have to test for null.
void CWidget::EnsureOffscreen(Core::C2DPoint const& clientSize)
{
  bool const empty = clientSize.x <= 0 || clientSize.y <= 0;
  switch (m_offscreenMode)
  {
  case 1:
    m_offscreenDib.reset();
    if (m_offscreenDevice && m_offscreenDevice->GetSize() != clientSize)
      m_offscreenDevice.reset();
    if (!m_offscreenDevice && !empty)
    {
      HDC const dc = ::GetDC(m_handle);
      {
        std::unique_ptr<Graphics::IDrawSurface> const windowSurface(Graphics::GetOrCreateDrawSurface(dc));
        m_offscreenDevice = std::make_unique<Graphics::CDDBOffscreen>(clientSize, windowSurface.get());
      }
    }
    return;
  case 2:
    m_offscreenDevice.reset();
    if (m_offscreenDib && m_offscreenDib->GetSize() != clientSize)
      m_offscreenDib.reset();
    if (!m_offscreenDib && !empty)
      m_offscreenDib = std::make_unique<Graphics::CDIBBitmap>(32, clientSize);
    return;
  default:
    m_offscreenDib.reset();
    m_offscreenDevice.reset();
    DeleteInvalidRegion();
    return;
  }
}

void CWidget::EraseBackground(INativeEvent& event)
{
  Graphics::I2DGraphics* const graphics = GetGraphics();
  if (graphics == nullptr)
  {
    CallDefaultProc(event);
    return;
  }
  if (m_eraseBackground)
  {
    // A nested erase (the graphics drawing causes one) draws nothing.
    m_eraseBackground = false;
    CBorrowedSurface const surface(reinterpret_cast<HDC>(event.GetWParam()));
    if (surface.surface != nullptr)
    {
      // Only the part inside the DC's current clip is asked of the graphics.
      Graphics::CSimple2DRegion const region(surface.surface->GetClipRectangle());
      graphics->Draw(*surface.surface, &region);
    }
    m_eraseBackground = true;
  }
  // Tells Windows that the background is done, also for a nested erase that drew nothing.
  event.SetResult(1);
}

// Draws the graphics into the DC passed in wParam. The default handling of WM_PRINT sends this
// message, which is how a CWidgetDrawer gets the widget's content.
void CWidget::PrintClient(INativeEvent& event)
{
  Graphics::I2DGraphics* const graphics = GetGraphics();
  if (graphics == nullptr)
  {
    CallDefaultProc(event);
    return;
  }
  HDC const dc = reinterpret_cast<HDC>(event.GetWParam());
  CBorrowedSurface const surface(dc);
  if (surface.surface == nullptr)
    return;
  HRGN const clip = CreateRectRgn(0, 0, 0, 0);
  Core::C2DPoint const origin = surface.surface->GetOrigin();
  // Only 1 means that the DC has a clip; 0 (none) and -1 (error) take the other branch. The clip
  // comes in device coordinates, so the origin is subtracted, the reverse of ApplyClipRegion.
  if (GetClipRgn(dc, clip) == 1)
    OffsetRgn(clip, -origin.x, -origin.y);
  else
  {
    // Without a clip the whole widget is asked for.
    Core::C2DPoint const size = GetSize();
    HRGN const all = CreateRectRgn(0, 0, size.x, size.y);
    CombineRgn(clip, all, nullptr, RGN_COPY);
    DeleteObject(all);
  }
  // Built with true, unlike the regions above that are deleted by hand; this method makes no
  // DeleteObject call for it.
  Graphics::CSimple2DRegion const region(clip, true);
  if (!region.IsEmpty())
    graphics->Draw(*surface.surface, &region);
}

} // namespace GUI
} // namespace Zentu
