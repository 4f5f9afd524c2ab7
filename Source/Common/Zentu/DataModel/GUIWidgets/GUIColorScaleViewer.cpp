/*
 * Connects a colour scale drawer to its widget for the widget's lifetime.
 */
#include "Zentu/DataModel/GUIWidgets/GUIColorScaleViewer.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIColorScaleViewer::CGUIColorScaleViewer(Objects::IConstParamInfo const& info) : m_config(info), m_graphics(m_config)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

// The body runs before m_graphics is destroyed, so disconnecting still reaches a live drawer.
CGUIColorScaleViewer::~CGUIColorScaleViewer()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
