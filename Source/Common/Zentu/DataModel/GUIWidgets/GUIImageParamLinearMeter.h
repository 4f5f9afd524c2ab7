#pragma once

// The image linear meter: a read-only bar-and-thumb display of a parameter. Mouse events pass
// through it. Window thread only; the parameter must outlive the meter or be replaced through
// Connect.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/LinearMeterGraphics.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// Two image states: disabled, and every other widget state.
class CGUIImageParamLinearMeterGraphics : public CLinearMeterGraphicsBase
{
public:
  CGUIImageParamLinearMeterGraphics(Controls::IParamViewer& viewer, StateSource& state);

  InactiveWidget::EStateValue GetStateIndex(GUI::IWidgetBase::EWidgetState state) const override;
};

class CGUIImageParamLinearMeter : public GUI::CLightWidget
{
public:
  explicit CGUIImageParamLinearMeter(Controls::IConstCaptureParam& param);
  ~CGUIImageParamLinearMeter() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

  Controls::CParamViewer& GetViewer() { return m_viewer; }
  CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return m_graphics; }

private:
  Controls::CParamViewer m_viewer;
  CGUIImageParamLinearMeterGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
