/*
 * Draw picks a sample count for each axis, enlarges the cached bitmap if needed, lets Sample fill
 * it and stretches the filled part to the drawer's size. Viewer changes invalidate the drawer,
 * while size and zoom changes are passed on through the extra pixels event. Colour and rate
 * setters only notify the change event, so a listener has to ask for the repaint.
 */
#include "Zentu/DataModel/GUIWidgets/SurfaceColorMapDrawer.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/DataModel/Controls/SurfaceViewer.h"
#include "Zentu/Graphics/DIBPixelFormats.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <algorithm>
#include <cstdint>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

using Controls::TruncateToInt;
using Core::C2DPoint;

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer)
  : m_viewer(viewer),
    m_bitmap(32, C2DPoint(0, 0)),
    m_invalidateCommand(this, &CGUISurfaceColorMapDrawer::OnViewerChanged),
    m_extraPixelsCommand(this, &CGUISurfaceColorMapDrawer::NotifyExtraPixelsChanged)
{
  // The ramp keeps its own end colours, so it is given the initial ones here and each new one in
  // the setters.
  m_ramp.SetLowColor(m_lowColor);
  m_ramp.SetHighColor(m_highColor);
  m_viewer.GetChangeEvent().AddListener(m_invalidateCommand);
  GetSizeEvent().AddListener(m_extraPixelsCommand);
  m_viewer.GetZoomEvent().AddListener(m_extraPixelsCommand);
}

// The viewer outlives the drawer, so its events must not keep commands that are members of this
// object.
CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
  m_viewer.GetChangeEvent().RemoveListener(&m_invalidateCommand);
  GetSizeEvent().RemoveListener(&m_extraPixelsCommand);
  m_viewer.GetZoomEvent().RemoveListener(&m_extraPixelsCommand);
}

void CGUISurfaceColorMapDrawer::SetLowColor(Graphics::CRGBColor const& color)
{
  if (m_lowColor == color)
    return;
  m_lowColor = color;
  m_ramp.SetLowColor(color);
  m_changeEvent.Notify();
}

void CGUISurfaceColorMapDrawer::SetHighColor(Graphics::CRGBColor const& color)
{
  if (m_highColor == color)
    return;
  m_highColor = color;
  m_ramp.SetHighColor(color);
  m_changeEvent.Notify();
}

void CGUISurfaceColorMapDrawer::SetSampleRate(float rate)
{
  // NaN is replaced before the comparison below, since it equals nothing and would notify on every
  // call.
  rate = rate == rate ? std::clamp(rate, 0.0f, kMaxSampleRate) : 1.0f;
  if (m_sampleRate == rate)
    return;
  m_sampleRate = rate;
  m_changeEvent.Notify();
}

void CGUISurfaceColorMapDrawer::SetAntiAlias(bool antiAlias)
{
  if (m_antiAlias == antiAlias)
    return;
  m_antiAlias = antiAlias;
  m_changeEvent.Notify();
}

// At zoom 1 nothing reaches beyond the drawer; at zoom 2.5 a width of 200 gives 1.5 * 200 = 300
// pixels.
float CGUISurfaceColorMapDrawer::GetXExtraPixels() const
{
  return (m_viewer.GetXConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().x);
}

float CGUISurfaceColorMapDrawer::GetYExtraPixels() const
{
  return (m_viewer.GetYConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().y);
}

int CGUISurfaceColorMapDrawer::SampleCount(float visiblePositions, int pixels) const
{
  // A count of -1 marks an axis without discrete positions, which is sampled by pixels: 200 pixels
  // at rate 0.5 give 100 samples. Otherwise there is one sample per visible position, rounded to
  // nearest, so 12.6 gives 13.
  int const count = visiblePositions == -1.0f ? TruncateToInt(static_cast<float>(pixels) * m_sampleRate)
                                              : TruncateToInt(visiblePositions + 0.5f);
  return std::min(count, kMaxSamples);
}

void CGUISurfaceColorMapDrawer::Sample(int columns, int rows) const
{
  C2DPoint const size = m_bitmap.GetSize();
  int32_t const stride = Graphics::Detail::DIBStride(size.x, 32);
  auto* bits = static_cast<uint8_t*>(m_bitmap.GetBits());
  // Puts the first sample at 0 and the last at 1, up to rounding: 5 columns lie 0.25 apart. Both
  // counts must be at least 2, which Draw checks, or this divides by zero.
  float const xStep = 1.0f / static_cast<float>(columns - 1);
  float const yStep = 1.0f / static_cast<float>(rows - 1);
  float x = 0.0f;
  for (int column = 0; column < columns; ++column, x += xStep)
  {
    float y = 0.0f;
    for (int row = rows - 1; row >= 0; --row, y += yStep)
    {
      float const z = m_viewer.GetPosition(x, y, true);
      Graphics::CRGBColor color;
      // A NaN from the viewer is drawn in the low colour.
      m_ramp.GetColor(z == z ? std::clamp(z, 0.0f, 1.0f) : 0.0f, color);
      uint8_t* pixel = bits + std::ptrdiff_t(size.y - row - 1) * stride + std::ptrdiff_t(column) * 4;
      pixel[0] = color.blue;
      pixel[1] = color.green;
      pixel[2] = color.red;
      pixel[3] = 255;
    }
  }
}

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*) const
{
  C2DPoint const size = GetSize();
  int const columns = SampleCount(m_viewer.GetXConfig().GetVisiblePositionsCount(), size.x);
  int const rows = SampleCount(m_viewer.GetYConfig().GetVisiblePositionsCount(), size.y);
  C2DPoint const needed(std::max(columns, size.x), std::max(rows, size.y));
  C2DPoint const current = m_bitmap.GetSize();
  if (current.x < needed.x || current.y < needed.y)
    m_bitmap.Resize(needed);
  if (columns > 1 && rows > 1)
    Sample(columns, rows);
  // Only the sampled corner is the source, as the bitmap may be larger.
  surface.StretchBitmapPart(m_bitmap, Core::C2DRectangle(0, 0, columns, rows),
                            Core::C2DRectangle(0, 0, size.x, size.y));
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
