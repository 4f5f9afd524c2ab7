/*
 * Shows one frame of a film strip, chosen by a viewer's position, from the catalog slot of the
 * current state. Position and state events share one command, so Update works out both the frame
 * and the slot each time. The strip fills the whole graphics, so drawing and hit tests pass
 * through without any shift of coordinates.
 */
#include "Zentu/DataModel/GUIWidgets/ParamFilmStripGraphics.h"

#include "Zentu/DataModel/Controls/ParamViewer.h"

#include <algorithm>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CParamFilmStripGraphics::CParamFilmStripGraphics(Controls::IParamViewer& viewer, Core::IEventProvider& stateEvents)
  : m_viewer(viewer),
    m_stateEvents(stateEvents),
    m_updateCommand(this, &CParamFilmStripGraphics::Update),
    m_forwardCommand(this, &CParamFilmStripGraphics::ForwardInvalidate)
{
  m_viewer.GetPositionEvent().AddListener(m_updateCommand);
  m_stateEvents.AddListener(m_updateCommand);
  m_strip.GetInvalidateEvent().AddListener(m_forwardCommand);
}

CParamFilmStripGraphics::~CParamFilmStripGraphics()
{
  m_viewer.GetPositionEvent().RemoveListener(&m_updateCommand);
  m_stateEvents.RemoveListener(&m_updateCommand);
  m_strip.GetInvalidateEvent().RemoveListener(&m_forwardCommand);
}

void CParamFilmStripGraphics::SetImagesCount(int count)
{
  count = std::clamp(count, 1, kMaxFilmStripFrames);
  // The viewer gets the new count first, because SetStripFrames ends by reading its position.
  m_viewer.SetPositionsCount(count);
  SetStripFrames(count);
}

void CParamFilmStripGraphics::SetStripFrames(int count)
{
  // Derived classes can call this directly, so the count is limited here too. At least 1 keeps the
  // last frame index, count - 1, from going negative in Update.
  count = std::clamp(count, 1, kMaxFilmStripFrames);
  m_strip.GetCatalog().SetCount(GetSlotCount(count));
  m_imagesCount = count;
  m_strip.SetFrameCount(count);
  Update();
}

void CParamFilmStripGraphics::SetNormalImage(int slot, Graphics::ISharedImage const& image,
                                             Graphics::ISharedBitmap const* mask)
{
  m_strip.GetCatalog().SetNormalImage(slot, image, mask);
  Invalidate();
}

void CParamFilmStripGraphics::SetAlphaImage(int slot, Graphics::ISharedImage const& image,
                                            Graphics::ISharedBitmap const* mask)
{
  m_strip.GetCatalog().SetAlphaImage(slot, image, mask);
  Invalidate();
}

void CParamFilmStripGraphics::SetHorizontalStrip(bool horizontal)
{
  m_strip.SetOrientation(horizontal ? Graphics::CMultiFilmStripDrawer::kHorizontal
                                    : Graphics::CMultiFilmStripDrawer::kVertical);
}

void CParamFilmStripGraphics::UpdateSize()
{
  m_strip.UpdateSize();
  // The base version is enough: the strip already has this size, and the override would set it
  // again.
  C2DGraphicsBase::SetSize(m_strip.GetSize());
}

void CParamFilmStripGraphics::SetSize(Core::C2DPoint const& size)
{
  m_strip.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

void CParamFilmStripGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  m_strip.Draw(surface, region);
}

void CParamFilmStripGraphics::Update()
{
  // Rounds to the nearest frame: with 5 frames, position 0.7 gives 0.7 * 4 + 0.5 = 3.3, frame 3. A
  // single frame always gives 0.
  float const position = m_viewer.GetPosition() * static_cast<float>(m_imagesCount - 1) + 0.5f;
  m_strip.SetFrame(std::clamp(Controls::TruncateToInt(position), 0, m_imagesCount - 1));
  m_strip.SetImageIndex(GetStateSlot());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
