#pragma once
// The drawer of a colour scale: a gradient in which each position shows the colour that the
// parameter value at that position gets, from the low colour at the parameter's minimum to the
// high colour at its maximum (hue, saturation and value interpolated linearly, hue without
// wrap-around). One strip of computed pixels is stretched over the drawer. Window thread only;
// the configuration is not owned and must outlive the drawer.

#include "Zentu/Core/Command.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/RGBColor.h"

#include <cstdint>

namespace Zentu {
namespace DataModel {
namespace Controls {
class IParamViewerConfig;
}
namespace GUIWidgets {

class CColorScaleGraphics : public Graphics::C2DGraphicsBase
{
public:
  // Strip pixels at most, whatever positions count a skin gives.
  static constexpr int kMaxSteps = 4096;

  explicit CColorScaleGraphics(Controls::IParamViewerConfig& config);
  ~CColorScaleGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return false; }

  void SetLowColor(uint8_t red, uint8_t green, uint8_t blue);
  void SetHighColor(uint8_t red, uint8_t green, uint8_t blue);
  // Position 0 at the bottom instead of the left.
  void SetVertical();
  bool IsVertical() const { return m_vertical != 0; }

private:
  void Refresh() { Invalidate(); }
  int StepCount() const;

  Core::TCommand<CColorScaleGraphics> m_refreshCommand;
  int32_t m_vertical = 0;
  Controls::IParamViewerConfig& m_config;
  float m_lowHue = 0.0f;
  float m_lowSaturation = 0.0f;
  float m_lowValue = 0.0f;
  float m_highHue = 0.0f;
  float m_highSaturation = 0.0f;
  float m_highValue = 255.0f;
  // One pixel thick; grows, never shrinks.
  mutable Graphics::CDIBBitmap m_strip;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
