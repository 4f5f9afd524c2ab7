/*
 * Wires a surface viewer to the drawer that paints it; the drawer refers to the viewer, so the
 * viewer is declared first.
 */
#include "Zentu/DataModel/GUIWidgets/GUISurfaceColorMap.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUISurfaceColorMap::CGUISurfaceColorMap(Controls::IConstCaptureSurface& surface)
  : m_viewer(surface), m_drawer(m_viewer)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CGUISurfaceColorMap::~CGUISurfaceColorMap()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
