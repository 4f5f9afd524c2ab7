#pragma once

// The XY mouse-coordinates pad: an invisible area that writes the pointer's place over it,
// normalized to [0, 1] on each axis (the bottom row is 0 for y), into an x and a y parameter
// whenever the pointer moves there. No button and no gesture: leaving the pad keeps the last
// values. Window thread only; the parameters must outlive the pad or be replaced through the
// controls' Connect first.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/SimpleGraphics.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
  CMouseCoordinatesMouseControl(GUI::IMouseTarget& next, Graphics::IConst2DSize const& size, Controls::IParamControl& x,
                                Controls::IParamControl& y);

  void MouseMove(GUI::IMouseEvent const& event) override;

private:
  Graphics::IConst2DSize const& m_size;
  Controls::IParamControl& m_x;
  Controls::IParamControl& m_y;
};

class CGUIParamMouseCoordinates : public GUI::CLightWidget
{
public:
  CGUIParamMouseCoordinates(Controls::ICaptureParam& x, Controls::ICaptureParam& y);
  ~CGUIParamMouseCoordinates() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouseControl; }

  Controls::CParamControl& GetXControl() { return m_x; }
  Controls::CParamControl& GetYControl() { return m_y; }

private:
  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Graphics::C2DEmptyGraphics m_graphics;
  CMouseCoordinatesMouseControl m_mouseControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
