#pragma once
// Light widgets that only show something: a text, an image, or a drawer made elsewhere. The
// widget's size, hit test and transparency are its drawer's. Window thread only.

#include "Zentu/Core/Ownership.h"
#include "Zentu/DataModel/CaptureText.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/ImageDrawers.h"
#include "Zentu/Graphics/TextDrawer.h"

namespace Zentu {
namespace GUI {
namespace LightWidgets {

// A text drawn in the system window colours; sized to its text.
class CTextLightWidget : public CLightWidget
{
public:
  explicit CTextLightWidget(bool transparent);
  ~CTextLightWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  DataModel::CCaptureText& GetText() { return m_text; }
  Graphics::CTextDrawer& GetDrawer() { return m_drawer; }

private:
  DataModel::CCaptureText m_text;
  Graphics::CTextDrawer m_drawer;
};

// An image with its own catalog; the image is given through the drawer.
class CBitmapLightWidget : public CLightWidget
{
public:
  CBitmapLightWidget();
  ~CBitmapLightWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  Graphics::CImageGraphics& GetDrawer() { return m_drawer; }

private:
  Graphics::CImageGraphics m_drawer;
};

// Wraps a drawer and deletes it with the widget; nobody else may delete it.
class CGraphicsLightWidget : public CLightWidget
{
public:
  explicit CGraphicsLightWidget(Graphics::I2DGraphics* drawer);
  ~CGraphicsLightWidget() override;

  Graphics::I2DGraphics* GetGraphics() override { return m_drawer.Get(); }

private:
  Core::TOwnership<Graphics::I2DGraphics> m_drawer;
};

} // namespace LightWidgets
} // namespace GUI
} // namespace Zentu
