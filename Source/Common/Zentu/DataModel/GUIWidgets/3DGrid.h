#pragma once
// A reference lattice for the 3D view: in each of the three planes through the origin of the
// axes (the position of each axis's default value), one line per position of each axis (10
// intervals of the whole range for a continuous one, the visible positions of a discrete
// one). Coordinates are display positions, so each axis's zoom, offset, reverse and response
// apply. The object's scale is its opacity; any change of an axis redraws. Window thread only;
// the parameter infos must outlive the object or be replaced through the configurations first.

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/GUI/3DObject.h"
#include "Zentu/Graphics/RGBColor.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
  static constexpr int kContinuousLines = 11;
  // Lines drawn at most on each side of the origin of an axis, whatever positions count or
  // zoom a skin gives.
  static constexpr int kMaxLines = 4096;

  C3DGrid(Objects::IConstParamInfo const& x, Objects::IConstParamInfo const& y, Objects::IConstParamInfo const& z);
  ~C3DGrid() override;

  void DrawSelf() override;
  // Lines sent by the last draw: the work a skin's counts and zoom cost per frame.
  int GetLinesDrawn() const { return m_linesDrawn; }

  Controls::CParamViewerConfig& GetXConfig() { return m_x; }
  Controls::CParamViewerConfig& GetYConfig() { return m_y; }
  Controls::CParamViewerConfig& GetZConfig() { return m_z; }

private:
  Controls::CParamViewerConfig m_x;
  Controls::CParamViewerConfig m_y;
  Controls::CParamViewerConfig m_z;
  Graphics::CRGBColor m_color{225, 225, 225};
  int m_linesDrawn = 0;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
