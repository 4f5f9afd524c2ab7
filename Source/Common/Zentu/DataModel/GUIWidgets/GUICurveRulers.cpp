/*
 * Draws one axis of a curve, chosen once at construction.
 */
#include "Zentu/DataModel/GUIWidgets/GUICurveRulers.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// The flag must pick configuration and orientation together: true gives the Y configuration and 1,
// false the X configuration and 0.
CGUICurveRuler::CGUICurveRuler(Controls::IConstCaptureCurve& curve, bool vertical)
  : m_viewer(curve), m_graphics(vertical ? m_viewer.GetYConfig() : m_viewer.GetXConfig())
{
  ConnectToGraphics();
  SetMouseSensitive(false);
  m_graphics.SetOrientation(vertical ? 1 : 0);
}

CGUICurveRuler::~CGUICurveRuler()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
