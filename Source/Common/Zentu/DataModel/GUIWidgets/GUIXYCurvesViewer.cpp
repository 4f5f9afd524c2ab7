/*
 * Wires two curve viewers, one per axis, to the graphics that plots them; both are declared before
 * the graphics because it refers to them.
 */
#include "Zentu/DataModel/GUIWidgets/GUIXYCurvesViewer.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CXYCurvesViewer::CXYCurvesViewer(Controls::IConstCaptureCurve& xCurve, Controls::IConstCaptureCurve& yCurve)
  : m_xViewer(xCurve), m_yViewer(yCurve), m_graphics(m_xViewer, m_yViewer)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CXYCurvesViewer::~CXYCurvesViewer()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
