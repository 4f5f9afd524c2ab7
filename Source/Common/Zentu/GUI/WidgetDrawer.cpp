/*
 * Draws a widget's window into any surface by sending it WM_PRINT, directly when opaque and
 * otherwise through a cached image blended at the widget's opacity. Connect must be called once
 * for the cache to be dropped when the widget becomes opaque again.
 */
#include "Zentu/GUI/WidgetDrawer.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

namespace {

// PRF_CHILDREN is left out: child windows are not printed along, and CWidget::PaintWithChildren
// draws them one by one.
constexpr LPARAM kPrintFlags = PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND;

} // namespace

CWidgetDrawer::CWidgetDrawer(IWidget& widget)
  : m_widget(widget), m_opacityListener(this, &CWidgetDrawer::OnOpacityChanged)
{
}

CWidgetDrawer::~CWidgetDrawer()
{
  if (m_connected)
    m_widget.GetOpacityEvent().RemoveListener(&m_opacityListener);
}

void CWidgetDrawer::Connect()
{
  // A second call adds no second listener, which matches the single removal in the destructor.
  if (m_connected)
    return;
  m_widget.GetOpacityEvent().AddListener(m_opacityListener);
  m_connected = true;
}

void CWidgetDrawer::OnOpacityChanged()
{
  if (m_widget.GetOpacity() == 1.0f)
    m_cache.reset();
}

void CWidgetDrawer::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  HWND const window = m_widget.GetHandle();
  if (window == nullptr || !m_widget.IsShown())
    return;
  Core::C2DPoint const size = m_widget.GetSize();
  // Only the bounding box of the region clips the drawing, so an irregular region may be painted
  // beyond its edges.
  Core::C2DRectangle const rect =
      region != nullptr ? region->GetBoundingBox() : Core::C2DRectangle(Core::C2DPoint(), size);
  surface.SaveState();
  surface.IntersectClip(rect);
  // Rounded to the nearest step: 0.5 gives 128, and 0.999 gives 255 and so takes the opaque path.
  int const alpha = int(m_widget.GetOpacity() * 255.0f + 0.5f);
  if (alpha >= 255)
  {
    SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(surface.GetDC()), kPrintFlags);
  }
  else
  {
    if (!m_cache || m_cache->GetSize() != size)
      m_cache = std::make_unique<Graphics::CDIBBitmap>(32, size);
    std::unique_ptr<Graphics::IDrawSurface> const cacheSurface(m_cache->CreateDrawSurface(&surface));
    if (cacheSurface)
    {
      // The image is reused between draws, so what the last one left is painted over first.
      cacheSurface->SetBackgroundColor(Graphics::CRGBColor(0, 0, 0));
      cacheSurface->FillRectangle(Core::C2DRectangle(Core::C2DPoint(), size));
      SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(cacheSurface->GetDC()), kPrintFlags);
    }
    surface.AlphaBlendBitmapPart(*m_cache, Core::C2DPoint(), Core::C2DPoint(), size, uint8_t(alpha));
  }
  surface.RestoreState();
}

bool CWidgetDrawer::HitTest(Core::C2DPoint const& point) const
{
  HWND const window = m_widget.GetHandle();
  if (window == nullptr)
    return false;
  // The message takes screen coordinates.
  POINT screen{point.x, point.y};
  ClientToScreen(window, &screen);
  LRESULT const code = SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  return code != HTNOWHERE && code != HTTRANSPARENT && code != HTERROR;
}

} // namespace GUI
} // namespace Zentu
