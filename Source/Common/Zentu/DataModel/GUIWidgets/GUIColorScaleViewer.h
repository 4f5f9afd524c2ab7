#pragma once
// The colour scale: a light widget showing the colours that a parameter's values receive,
// along a viewer configuration of its own. Clicks pass through it. Window thread only; the
// parameter information must outlive the widget.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/DataModel/GUIWidgets/ColorScaleGraphics.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIColorScaleViewer : public GUI::CLightWidget
{
public:
  explicit CGUIColorScaleViewer(Objects::IConstParamInfo const& info);
  ~CGUIColorScaleViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  Controls::CParamViewerConfig& GetConfig() { return m_config; }
  CColorScaleGraphics& GetColorScaleGraphics() { return m_graphics; }

private:
  Controls::CParamViewerConfig m_config;
  CColorScaleGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
