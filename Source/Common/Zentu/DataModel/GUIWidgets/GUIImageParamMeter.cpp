/*
 * Shows a parameter as a strip frame, with a viewer giving the position and the widget's state
 * choosing the strip.
 */
#include "Zentu/DataModel/GUIWidgets/GUIImageParamMeter.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// The state is used twice: the base gets its change events, while GetStateSlot reads its current
// value.
CGUIImageParamMeterGraphics::CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer, CInactiveWidgetState& state)
  : CParamFilmStripGraphics(viewer, state.GetValueChangedEvents()), m_state(state)
{
  SetStripFrames(2);
}

CGUIImageParamMeterGraphics::~CGUIImageParamMeterGraphics() = default;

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
