#pragma once
// The drawer of a ruler: value labels along one edge, at the positions of a viewer
// configuration, formatted like the viewed parameter. Labels are spaced one position step apart
// and anchored at the parameter's default value. Window thread only; the configuration is not
// owned and must outlive the drawer.

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamTextViewer.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/RGBColor.h"
#include "Zentu/Graphics/TextDrawer.h"

#include <cstdint>

namespace Zentu {
namespace Graphics {
class IFont;
}
namespace DataModel {
namespace Controls {
class IParamViewerConfig;
}
namespace GUIWidgets {

class CGUIRulerGraphics : public Graphics::C2DGraphicsBase
{
public:
  // Labels drawn at most, whatever positions count a skin gives.
  static constexpr int kMaxLabels = 1024;

  explicit CGUIRulerGraphics(Controls::IParamViewerConfig& config);
  ~CGUIRulerGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return true; }

  // 0 horizontal (labels along the width), 1 vertical (along the height).
  void SetOrientation(int orientation) { Change(m_orientation, int32_t(orientation)); }
  void SetMargin(int margin) { Change(m_margin, int32_t(margin)); }
  void SetCentered(bool centered) { Change(m_centered, centered); }
  void SetTextColor(uint8_t red, uint8_t green, uint8_t blue);
  void SetFont(Graphics::IFont const& font);
  // Labels in a unit that suits the visible range (a zoomed time axis in ms rather than in s):
  // every label takes the same SI prefix, the largest that keeps the range's far end at 0.9 or
  // more, and shows 3 significant digits, halves away from zero, without trailing zeros (the
  // names a skin gives its spans: "31.3 ms", "1 s"). The skin's "{unit}" then reads the prefix and
  // the parameter's unit ("ms").
  void SetUnitPrefix(bool unitPrefix) { Change(m_unitPrefix, unitPrefix); }
  bool HasUnitPrefix() const { return m_unitPrefix; }
  // The ruler as high as one label.
  void FitHeightToText();
  // Formats the labels.
  Controls::CParamTextViewer& GetLabelText() const { return m_labelText; }

private:
  void Refresh() { Invalidate(); }
  void DrawLabel(Graphics::IDrawSurface& surface, float p, float span, Core::C2DPoint& corner, int lift) const;
  // With the unit prefix: the labels' scale, unit and format for the labels step apart.
  void ChooseUnit(float step) const;
  // The value of the label at position p, in the chosen unit.
  float LabelValue(float p) const;

  int32_t m_orientation = 0;
  Controls::IParamViewerConfig& m_config;
  mutable Objects::CCaptureParam m_labelValue;
  int32_t m_margin = 0;
  bool m_centered = true;
  bool m_unitPrefix = false;
  // What a value is divided by for its label: 1 without the unit prefix.
  mutable float m_unitScale = 1.0f;
  // With the unit prefix: labels nearer zero than this (in the chosen unit) are zero.
  mutable float m_zeroWithin = 0.0f;
  mutable Controls::CParamTextViewer m_labelText;
  mutable Graphics::CTextDrawer m_labelDrawer;
  Graphics::CRGBColor m_textColor;
  Core::TCommand<CGUIRulerGraphics> m_refreshCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
