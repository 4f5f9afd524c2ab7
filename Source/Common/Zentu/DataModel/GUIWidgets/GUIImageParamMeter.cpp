#include "Zentu/DataModel/GUIWidgets/GUIImageParamMeter.h"

#include <algorithm>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer, CInactiveWidgetState& state)
  : m_viewer(viewer),
    m_state(state),
    m_updateCommand(this, &CGUIImageParamMeterGraphics::Update),
    m_forwardCommand(this, &CGUIImageParamMeterGraphics::ForwardInvalidate)
{
  m_strip.GetCatalog().SetCount(2 * m_imagesCount);
  m_strip.SetFrameCount(m_imagesCount);
  m_viewer.GetPositionEvent().AddListener(m_updateCommand);
  m_state.GetValueChangedEvents().AddListener(m_updateCommand);
  m_strip.GetInvalidateEvent().AddListener(m_forwardCommand);
  Update();
}

CGUIImageParamMeterGraphics::~CGUIImageParamMeterGraphics()
{
  m_viewer.GetPositionEvent().RemoveListener(&m_updateCommand);
  m_state.GetValueChangedEvents().RemoveListener(&m_updateCommand);
  m_strip.GetInvalidateEvent().RemoveListener(&m_forwardCommand);
}

void CGUIImageParamMeterGraphics::SetImagesCount(int count)
{
  count = std::clamp(count, 1, kMaxFilmStripFrames);
  m_strip.GetCatalog().SetCount(2 * count);
  m_viewer.SetPositionsCount(count);
  m_imagesCount = count;
  m_strip.SetFrameCount(count);
  Update();
}

void CGUIImageParamMeterGraphics::SetNormalImage(int slot, Graphics::ISharedImage const& image,
                                                 Graphics::ISharedBitmap const* mask)
{
  m_strip.GetCatalog().SetNormalImage(slot, image, mask);
  Invalidate();
}

void CGUIImageParamMeterGraphics::SetAlphaImage(int slot, Graphics::ISharedImage const& image,
                                                Graphics::ISharedBitmap const* mask)
{
  m_strip.GetCatalog().SetAlphaImage(slot, image, mask);
  Invalidate();
}

void CGUIImageParamMeterGraphics::SetHorizontalStrip(bool horizontal)
{
  m_strip.SetOrientation(horizontal ? Graphics::CMultiFilmStripDrawer::kHorizontal
                                    : Graphics::CMultiFilmStripDrawer::kVertical);
}

void CGUIImageParamMeterGraphics::UpdateSize()
{
  m_strip.UpdateSize();
  C2DGraphicsBase::SetSize(m_strip.GetSize());
}

void CGUIImageParamMeterGraphics::SetSize(Core::C2DPoint const& size)
{
  m_strip.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

void CGUIImageParamMeterGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  m_strip.Draw(surface, region);
}

void CGUIImageParamMeterGraphics::Update()
{
  float const position = m_viewer.GetPosition() * static_cast<float>(m_imagesCount - 1) + 0.5f;
  m_strip.SetFrame(std::clamp(Controls::TruncateToInt(position), 0, m_imagesCount - 1));
  m_strip.SetImageIndex(m_state.GetValue());
}

CGUIImageParamMeter::CGUIImageParamMeter(Controls::IConstCaptureParam& param)
  : m_viewer(param), m_state(*this), m_graphics(m_viewer, m_state)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CGUIImageParamMeter::~CGUIImageParamMeter()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
