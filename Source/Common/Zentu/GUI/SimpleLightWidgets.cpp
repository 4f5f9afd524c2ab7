/*
 * Ties each light widget to its drawer: a constructor connects once the drawer member is built,
 * and a destructor disconnects while it still exists.
 */
#include "Zentu/GUI/SimpleLightWidgets.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {
namespace LightWidgets {

CTextLightWidget::CTextLightWidget(bool transparent) : m_drawer(m_text)
{
  m_drawer.SetTransparent(transparent);
  m_drawer.SetBackgroundColor(Graphics::CRGBColor::FromGDIColor(GetSysColor(COLOR_WINDOW)));
  m_drawer.SetTextColor(Graphics::CRGBColor::FromGDIColor(GetSysColor(COLOR_WINDOWTEXT)));
  ConnectToGraphics();
}

CTextLightWidget::~CTextLightWidget()
{
  // This cannot wait for the base destructor: by then m_drawer is destroyed and GetGraphics no
  // longer reaches this class.
  RemoveAllChildren();
  DisconnectFromGraphics();
}

CBitmapLightWidget::CBitmapLightWidget()
{
  ConnectToGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

// The flag hands the drawer's ownership to the widget.
CGraphicsLightWidget::CGraphicsLightWidget(Graphics::I2DGraphics* drawer) : m_drawer(drawer, true)
{
  ConnectToGraphics();
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace LightWidgets
} // namespace GUI
} // namespace Zentu
