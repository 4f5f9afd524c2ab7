/*
 * Wraps a text drawer and keeps three things in step with it through listeners: its repaint
 * requests become repaints of this drawer, its size becomes this drawer's size, and the pushable
 * state picks its text colour. Drawing itself is delegated.
 */
#include "Zentu/DataModel/GUIWidgets/TextControlGraphics.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<char const*>& text, CPushableWidgetState& state)
  : m_textDrawer(text),
    m_invalidateForwarder(this, &CTextControlGraphics::ForwardInvalidate),
    m_stateCommand(this, &CTextControlGraphics::ApplyStateColor),
    m_sizeCommand(this, &CTextControlGraphics::TakeTextSize),
    m_state(state)
{
  m_textDrawer.GetInvalidateEvent().AddListener(m_invalidateForwarder);
  m_textDrawer.GetSizeEvent().AddListener(m_sizeCommand);
  m_state.GetValueChangedEvents().AddListener(m_stateCommand);
  // The listeners report later changes only, so the present size and state are taken over by hand.
  TakeTextSize();
  ApplyStateColor();
}

CTextControlGraphics::~CTextControlGraphics()
{
  m_textDrawer.GetInvalidateEvent().RemoveListener(&m_invalidateForwarder);
  m_textDrawer.GetSizeEvent().RemoveListener(&m_sizeCommand);
  m_state.GetValueChangedEvents().RemoveListener(&m_stateCommand);
}

void CTextControlGraphics::SetStateTextColor(int state, Graphics::CRGBColor const& color)
{
  if (state < 0 || state >= kStates || m_stateColors[state] == color)
    return;
  m_stateColors[state] = color;
  // Applies the colour of the current state, which need not be the one just changed.
  ApplyStateColor();
}

void CTextControlGraphics::ApplyStateColor()
{
  int const state = m_state.GetValue();
  if (state >= 0 && state < kStates)
    m_textDrawer.SetTextColor(m_stateColors[state]);
}

// The text drawer's size event may call TakeTextSize, which uses the base class's SetSize and so
// does not come back here.
void CTextControlGraphics::SetSize(Core::C2DPoint const& size)
{
  m_textDrawer.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

void CTextControlGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  m_textDrawer.Draw(surface, region);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
