#pragma once

// The XY zoom selector: a transparent pad over a graph. Dragging a rectangle with the left
// button sets the x and y zoom and offset parameters so that the graph shows the selection;
// Alt-click or a right click resets them. Pointer moves over the pad set the x and y parameters
// to the point under the pointer in the graph's (zoomed) scale. Window thread only; the
// parameters must outlive the widget.

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/SimpleGraphics.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// Draws the rubber band only; hit everywhere so that the pad takes the pointer.
class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase
{
public:
  CGUIXYZoomSelectorGraphics();
  ~CGUIXYZoomSelectorGraphics() override;

  // Invalidates the old and then the new rectangle when either changed.
  void SetSelection(int32_t x, int32_t y, int32_t width, int32_t height);
  Core::C2DRectangle GetSelection() const;
  Graphics::C2DRectangleGraphics& GetRectangle() { return m_rectangle; }

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return true; }
  InvalidateEvent& GetInvalidateEvent() override { return m_invalidateEvent; }

private:
  void ForwardInvalidation(Core::C2DRectangle const& rectangle) { m_invalidateEvent.Notify(rectangle); }

  Graphics::C2DRectangleGraphics m_rectangle;
  Core::TArgEventProvider<Core::C2DRectangle const&> m_invalidateEvent;
  Core::TArgCommand<CGUIXYZoomSelectorGraphics, Core::C2DRectangle const&> m_forwarder{
      this, &CGUIXYZoomSelectorGraphics::ForwardInvalidation};
  int32_t m_x = 0;
  int32_t m_y = 0;
};

class CGUIXYZoomSelector;

class CGUIXYZoomSelectorMouseControl : public GUI::CMouseTarget
{
public:
  CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget& next, CGUIXYZoomSelectorGraphics& graphics,
                                 CGUIXYZoomSelector& pad);

  void LeftDown(GUI::IMouseEvent const& event) override;
  void LeftUp(GUI::IMouseEvent const& event) override;
  void RightDown(GUI::IMouseEvent const& event) override;
  void RightUp(GUI::IMouseEvent const& event) override;
  void MouseMove(GUI::IMouseEvent const& event) override;
  void MouseDrag(GUI::IMouseEvent const& event) override;

private:
  void FollowPointer(Core::C2DPoint const& point);
  void SelectTo(int32_t x, int32_t y);
  void ApplySelection(Core::C2DPoint point);

  CGUIXYZoomSelectorGraphics& m_graphics;
  CGUIXYZoomSelector& m_pad;
  int32_t m_anchorX = 0;
  int32_t m_anchorY = 0;
  bool m_dragging = false;
};

class CGUIXYZoomSelector : public GUI::CLightWidget
{
public:
  // The six parameters of the first connections: x, y, x zoom, y zoom, x offset, y offset.
  CGUIXYZoomSelector(Controls::ICaptureParam& x, Controls::ICaptureParam& y, Controls::ICaptureParam& xZoom,
                     Controls::ICaptureParam& yZoom, Controls::ICaptureParam& xOffset,
                     Controls::ICaptureParam& yOffset);
  ~CGUIXYZoomSelector() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouseControl; }

  Controls::CParamControl& GetXControl() { return m_x; }
  Controls::CParamControl& GetYControl() { return m_y; }
  Controls::CParamControl& GetXZoomControl() { return m_xZoom; }
  Controls::CParamControl& GetYZoomControl() { return m_yZoom; }
  Controls::CParamControl& GetXOffsetControl() { return m_xOffset; }
  Controls::CParamControl& GetYOffsetControl() { return m_yOffset; }
  CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return m_graphics; }

  // On the four zoom and offset controls.
  void CaptureZoom();
  void ReleaseZoom();
  void ResetZoom();

private:
  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Controls::CParamControl m_xZoom;
  Controls::CParamControl m_yZoom;
  Controls::CParamControl m_xOffset;
  Controls::CParamControl m_yOffset;
  CGUIXYZoomSelectorGraphics m_graphics;
  CGUIXYZoomSelectorMouseControl m_mouseControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
