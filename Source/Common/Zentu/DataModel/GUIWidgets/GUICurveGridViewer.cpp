/*
 * Builds a grid drawer on both axis configurations of the widget's own curve viewer.
 */
#include "Zentu/DataModel/GUIWidgets/GUICurveGridViewer.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// m_viewer is declared before m_graphics, so its configurations exist when the drawer receives
// them.
CGUICurveGridViewer::CGUICurveGridViewer(Controls::IConstCaptureCurve& curve)
  : m_viewer(curve), m_graphics(m_viewer.GetXConfig(), m_viewer.GetYConfig())
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CGUICurveGridViewer::~CGUICurveGridViewer()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
