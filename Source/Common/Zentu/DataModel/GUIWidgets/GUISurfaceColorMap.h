#pragma once

// The surface colour map widget: a surface of the data model drawn as a colour plot. Clicks pass
// through it. Window thread only; the surface must outlive the widget.

#include "Zentu/DataModel/Controls/SurfaceViewer.h"
#include "Zentu/DataModel/GUIWidgets/SurfaceColorMapDrawer.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUISurfaceColorMap : public GUI::CLightWidget
{
public:
  explicit CGUISurfaceColorMap(Controls::IConstCaptureSurface& surface);
  ~CGUISurfaceColorMap() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
  Controls::CSurfaceViewer& GetSurfaceViewer() { return m_viewer; }
  CGUISurfaceColorMapDrawer& GetDrawer() { return m_drawer; }

private:
  Controls::CSurfaceViewer m_viewer;
  CGUISurfaceColorMapDrawer m_drawer;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
