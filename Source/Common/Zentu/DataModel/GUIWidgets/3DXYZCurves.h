#pragma once
// Two curves of the data model drawn against each other in the 3D view: the first curve's value
// gives x, the second's y, and the place along their arguments z, so an XY figure is spread
// out in depth; a translucent band (half the opacity) joins it to the line through the two
// curves' default values. The object's scale is its opacity. Any change of either curve or of
// an axis mapping redraws. Window thread only; the curves must outlive the object or be
// replaced through the viewers' Connect first.

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/GUI/3DObject.h"
#include "Zentu/Graphics/RGBColor.h"

#include <cstdint>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
  static constexpr int32_t kDefaultPositionsCount = 1024;
  // Samples drawn at most, whatever count a skin gives.
  static constexpr int32_t kMaxPositions = 1 << 16;

  C3DXYZCurves(Controls::IConstCaptureCurve& x, Controls::IConstCaptureCurve& y);
  ~C3DXYZCurves() override;

  void DrawSelf() override;

  void SetColor(Graphics::CRGBColor const& color);
  Graphics::CRGBColor const& GetColor() const { return m_color; }
  void SetPositionsCount(int32_t count);
  int32_t GetPositionsCount() const { return m_positionsCount; }
  Controls::CCurveViewer& GetXViewer() { return m_xViewer; }
  Controls::CCurveViewer& GetYViewer() { return m_yViewer; }

private:
  Controls::CCurveViewer m_xViewer;
  Controls::CCurveViewer m_yViewer;
  Graphics::CRGBColor m_color{0, 0, 0};
  int32_t m_positionsCount = kDefaultPositionsCount;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
