/*
 * Shows a string as transparent text and edits it by mouse. The mouse target sits in front of the
 * light widget's own one and reaches the string through the viewer's control.
 */
#include "Zentu/DataModel/GUIWidgets/GUIStringEditableViewer.h"

#include "Zentu/GUI/GUIEvents.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIStringEditableViewer::CMouseEvents::CMouseEvents(GUI::IMouseTarget& next, CGUIStringEditableViewer& viewer)
  : GUI::CMouseTarget(&next), m_viewer(viewer)
{
}

CGUIStringEditableViewer::CMouseEvents::~CMouseEvents() = default;

void CGUIStringEditableViewer::CMouseEvents::LeftClick(GUI::IMouseEvent const& event)
{
  // The dialog opens in screen coordinates, so the event's position is converted from the widget's
  // first.
  OpenFineEditDialog(m_dialog, m_viewer.GetControl(), m_viewer,
                     GUI::LightWidgetPointToScreen(event.GetPosition(), m_viewer));
  GUI::CMouseTarget::LeftClick(event);
}

// Makes the reset one gesture, from Capture to Release. Unlike a left click, the event is not
// passed on.
void CGUIStringEditableViewer::CMouseEvents::RightDown(GUI::IMouseEvent const&)
{
  Controls::CStringControl& control = m_viewer.GetControl();
  control.Capture();
  control.SetValue(control.GetInfo().GetDefaultText());
  control.Release();
}

CGUIStringEditableViewer::CGUIStringEditableViewer(Controls::ICaptureString& string)
  : m_control(string), m_text(m_control), m_mouse(CLightWidget::GetUserMouseTarget(), *this)
{
  m_text.SetTransparent(true);
  ConnectToGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
