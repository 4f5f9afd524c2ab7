/*
 * Shows the catalog image whose index equals the current state. A state change moves the image
 * drawer's index through m_stateCommand, and the areas the image drawer invalidates go out through
 * m_relay as this object's own event.
 */
#include "Zentu/DataModel/GUIWidgets/PushableImageGraphics.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(StateSource& state) : m_state(state)
{
  m_images.GetCatalog().SetCount(kStateCount);
  m_state.GetValueChangedEvents().AddListener(m_stateCommand);
  m_images.GetInvalidateEvent().AddListener(m_relay);
  // The command runs only on later changes, so the state held now is taken here.
  OnStateChanged();
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics()
{
  // Both commands are members, so they must leave the lists before they are destroyed.
  m_images.GetInvalidateEvent().RemoveListener(&m_relay);
  m_state.GetValueChangedEvents().RemoveListener(&m_stateCommand);
}

void CPushableImageWidgetGraphics::SetAlphaImage(int state, Graphics::ISharedImage const& image)
{
  m_images.GetCatalog().SetAlphaImage(state, image, nullptr);
  // An image for another state needs no redraw until that state is shown.
  if (state == m_images.GetIndex())
    m_images.Invalidate();
}

void CPushableImageWidgetGraphics::SetNormalImage(int state, Graphics::ISharedImage const& image)
{
  m_images.GetCatalog().SetNormalImage(state, image, nullptr);
  if (state == m_images.GetIndex())
    m_images.Invalidate();
}

void CPushableImageWidgetGraphics::FitSizeToImages()
{
  m_images.UpdateSize();
  SetSize(m_images.GetSize());
}

void CPushableImageWidgetGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  m_images.Draw(surface, region);
}

void CPushableImageWidgetGraphics::OnStateChanged()
{
  m_images.SetIndex(static_cast<int>(m_state.GetValue()));
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
