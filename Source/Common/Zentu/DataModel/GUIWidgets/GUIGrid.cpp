/*
 * Wires two axis configurations into one graphics object, connects it to the widget on
 * construction and disconnects it before the members are destroyed.
 */
#include "Zentu/DataModel/GUIWidgets/GUIGrid.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIGrid::CGUIGrid(Objects::IConstParamInfo const& xInfo, Objects::IConstParamInfo const& yInfo)
  : m_xConfig(xInfo), m_yConfig(yInfo), m_graphics(m_xConfig, m_yConfig)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CGUIGrid::~CGUIGrid()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
