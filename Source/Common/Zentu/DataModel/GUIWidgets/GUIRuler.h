#pragma once
// A ruler: a light widget of value labels along one edge, following a viewer configuration of
// its own built on a parameter's information. Clicks pass through it. Window thread only; the
// parameter information must outlive the widget.

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/DataModel/GUIWidgets/RulerGraphics.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIRuler : public GUI::CLightWidget
{
public:
  explicit CGUIRuler(Objects::IConstParamInfo const& info);
  ~CGUIRuler() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  Controls::CParamViewerConfig& GetConfig() { return m_config; }
  CGUIRulerGraphics& GetRulerGraphics() { return m_graphics; }

private:
  Controls::CParamViewerConfig m_config;
  CGUIRulerGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
