/*
 * Wires a ruler whose graphics reads the widget's own configuration, so m_config is built first
 * and destroyed last.
 */
#include "Zentu/DataModel/GUIWidgets/GUIRuler.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIRuler::CGUIRuler(Objects::IConstParamInfo const& info) : m_config(info), m_graphics(m_config)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CGUIRuler::~CGUIRuler()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
