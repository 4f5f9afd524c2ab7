#include "Zentu/DataModel/GUIWidgets/ParamKnobGraphics.h"

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"

#include <algorithm>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer& viewer, CPushableWidgetState& state)
  : m_viewer(viewer),
    m_state(state),
    m_updateCommand(this, &CParamKnobGraphics::Update),
    m_forwardCommand(this, &CParamKnobGraphics::ForwardInvalidate)
{
  m_strip.GetCatalog().SetCount(kPushableStates);
  m_viewer.GetPositionEvent().AddListener(m_updateCommand);
  m_state.GetValueChangedEvents().AddListener(m_updateCommand);
  m_strip.GetInvalidateEvent().AddListener(m_forwardCommand);
  Update();
}

CParamKnobGraphics::~CParamKnobGraphics()
{
  m_viewer.GetPositionEvent().RemoveListener(&m_updateCommand);
  m_state.GetValueChangedEvents().RemoveListener(&m_updateCommand);
  m_strip.GetInvalidateEvent().RemoveListener(&m_forwardCommand);
}

void CParamKnobGraphics::SetImagesCount(int count)
{
  count = std::clamp(count, 1, kMaxFilmStripFrames);
  m_strip.GetCatalog().SetCount(kPushableStates);
  m_viewer.SetPositionsCount(count);
  m_imagesCount = count;
  m_strip.SetFrameCount(count);
  Update();
}

void CParamKnobGraphics::SetNormalImage(int slot, Graphics::ISharedImage const& image,
                                        Graphics::ISharedBitmap const* mask)
{
  m_strip.GetCatalog().SetNormalImage(slot, image, mask);
  Invalidate();
}

void CParamKnobGraphics::SetAlphaImage(int slot, Graphics::ISharedImage const& image,
                                       Graphics::ISharedBitmap const* mask)
{
  m_strip.GetCatalog().SetAlphaImage(slot, image, mask);
  Invalidate();
}

void CParamKnobGraphics::SetHorizontalStrip(bool horizontal)
{
  m_strip.SetOrientation(horizontal ? Graphics::CMultiFilmStripDrawer::kHorizontal
                                    : Graphics::CMultiFilmStripDrawer::kVertical);
}

void CParamKnobGraphics::UpdateSize()
{
  m_strip.UpdateSize();
  C2DGraphicsBase::SetSize(m_strip.GetSize());
}

void CParamKnobGraphics::SetSize(Core::C2DPoint const& size)
{
  m_strip.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

void CParamKnobGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  m_strip.Draw(surface, region);
}

void CParamKnobGraphics::Update()
{
  int const frame = Controls::TruncateToInt(m_viewer.GetPosition() * static_cast<float>(m_imagesCount - 1) + 0.5f);
  m_strip.SetFrame(frame);
  m_strip.SetImageIndex(m_state.GetValue());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
