/*
 * Ties a film strip drawer to a pushable state, whose change events go to the base class and whose
 * value picks the slot.
 */
#include "Zentu/DataModel/GUIWidgets/ParamKnobGraphics.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CParamKnobGraphics::CParamKnobGraphics(Controls::IParamViewer& viewer, CPushableWidgetState& state)
  : CParamFilmStripGraphics(viewer, state.GetValueChangedEvents()), m_state(state)
{
  SetStripFrames(1);
}

CParamKnobGraphics::~CParamKnobGraphics() = default;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
