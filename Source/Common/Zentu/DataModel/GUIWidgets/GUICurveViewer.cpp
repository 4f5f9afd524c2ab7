#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUICurveViewer::CGUICurveViewer(Controls::IConstCaptureCurve& curve) : m_viewer(curve), m_graphics(m_viewer)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CGUICurveViewer::~CGUICurveViewer()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
