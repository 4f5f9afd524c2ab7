#pragma once

// The image meter: a read-only twin of the image knob that shows the film-strip frame of a
// parameter's position, from a disabled or a normal strip. Mouse events pass through it.
// Window thread only; the parameter must outlive the meter or be replaced through Connect.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/ParamFilmStripGraphics.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// Two slots per frame count, of which the disabled (0) and the normal (1) one show.
class CGUIImageParamMeterGraphics : public CParamFilmStripGraphics
{
public:
  // The viewer and the state must outlive the graphics.
  CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer, CInactiveWidgetState& state);
  ~CGUIImageParamMeterGraphics() override;

protected:
  int GetStateSlot() const override { return m_state.GetValue(); }
  int GetSlotCount(int imagesCount) const override { return 2 * imagesCount; }

private:
  CInactiveWidgetState& m_state;
};

class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
  explicit CGUIImageParamMeter(Controls::IConstCaptureParam& param);
  ~CGUIImageParamMeter() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

  Controls::CParamViewer& GetViewer() { return m_viewer; }
  CGUIImageParamMeterGraphics& GetMeterGraphics() { return m_graphics; }

private:
  Controls::CParamViewer m_viewer;
  CInactiveWidgetState m_state;
  CGUIImageParamMeterGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
