#pragma once

// The grid widget: grid lines over one or two parameter ranges. Clicks pass through it. Window
// thread only; the parameter infos must outlive the widget.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/DataModel/GUIWidgets/GridGraphics.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIGrid : public GUI::CLightWidget
{
public:
  CGUIGrid(Objects::IConstParamInfo const& xInfo, Objects::IConstParamInfo const& yInfo);
  ~CGUIGrid() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  Controls::CParamViewerConfig& GetXConfig() { return m_xConfig; }
  Controls::CParamViewerConfig& GetYConfig() { return m_yConfig; }
  CGridGraphics& GetGridGraphics() { return m_graphics; }

private:
  Controls::CParamViewerConfig m_xConfig;
  Controls::CParamViewerConfig m_yConfig;
  CGridGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
