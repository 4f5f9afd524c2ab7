/*
 * Turns pointer moves into two parameter positions. The pad's empty graphics is the source of the
 * size, which is read again on each move, so a resize needs no extra step.
 */
#include "Zentu/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"

#include "Zentu/GUI/GUIEvents.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CMouseCoordinatesMouseControl::CMouseCoordinatesMouseControl(GUI::IMouseTarget& next,
                                                             Graphics::IConst2DSize const& size,
                                                             Controls::IParamControl& x, Controls::IParamControl& y)
  : GUI::CMouseTarget(&next), m_size(size), m_x(x), m_y(y)
{
}

void CMouseCoordinatesMouseControl::MouseMove(GUI::IMouseEvent const& event)
{
  Core::C2DPoint const p = event.GetPosition();
  Core::C2DPoint const size = m_size.GetSize();
  // Outside happens while another widget holds the capture.
  if (p.x >= 0 && p.x < size.x && p.y >= 0 && p.y < size.y)
  {
    // Dividing by the last pixel index makes both edges reachable: with a width of 101, pixel 50
    // gives 0.5 and pixel 100 gives 1. A one-pixel axis would divide by zero, so its parameter is
    // left alone.
    if (size.x > 1)
      m_x.SetPosition(static_cast<float>(p.x) / static_cast<float>(size.x - 1));
    // Rows count downwards, so they are flipped: with a height of 101, row 100 gives 0 and row 0
    // gives 1.
    if (size.y > 1)
      m_y.SetPosition(static_cast<float>(size.y - p.y - 1) / static_cast<float>(size.y - 1));
  }
  GUI::CMouseTarget::MouseMove(event);
}

CGUIParamMouseCoordinates::CGUIParamMouseCoordinates(Controls::ICaptureParam& x, Controls::ICaptureParam& y)
  : m_x(x), m_y(y), m_mouseControl(CLightWidget::GetUserMouseTarget(), m_graphics, m_x, m_y)
{
  ConnectToGraphics();
}

CGUIParamMouseCoordinates::~CGUIParamMouseCoordinates()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
