#pragma once
// A surface of the data model drawn in the 3D view as a coloured height field: a grid of quads
// at (x position, y position, z position), coloured from a low to a high colour by height.
// The object's scale is its opacity. Any change of the surface or of an axis mapping redraws;
// style and colour changes redraw while the object is visible. Window thread only.

#include "Zentu/DataModel/Controls/SurfaceViewer.h"
#include "Zentu/GUI/3DObject.h"
#include "Zentu/Graphics/HSVColor.h"
#include "Zentu/Graphics/RGBColor.h"

#include <vector>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

enum E3DDrawStyle : int32_t
{
  e3DDrawPoints = 0,
  e3DDrawWireframe = 1,
  e3DDrawSolid = 2,
};

class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
  // Samples of a continuous axis; any axis is held to kMaxSamples, whatever a skin asks.
  static constexpr int kContinuousSamples = 128;
  static constexpr int kMaxSamples = 1024;

  explicit C3DColorSurface(Controls::IConstCaptureSurface& surface);
  ~C3DColorSurface() override;

  void DrawSelf() override;

  E3DDrawStyle GetDrawStyle() const { return m_drawStyle; }
  void SetDrawStyle(E3DDrawStyle style);
  void SetLowColor(Graphics::CRGBColor const& color);
  void SetHighColor(Graphics::CRGBColor const& color);
  Controls::CSurfaceViewer& GetViewer() { return m_viewer; }

private:
  struct CColor
  {
    float r;
    float g;
    float b;
  };
  // Sample count and step along one axis of the grid.
  static void Sampling(Controls::IParamViewerConfig const& config, int& count, double& step);
  CColor RampColor(float z) const;
  void Vertex(double x, double y, float z, CColor const& c, float opacity) const;

  Controls::CSurfaceViewer m_viewer;
  Graphics::CRGBColor m_lowColor{0, 0, 0};
  Graphics::CRGBColor m_highColor{255, 255, 255};
  E3DDrawStyle m_drawStyle = e3DDrawSolid;
  Graphics::CHSVInterpolator m_ramp;
  std::vector<float> m_zCache;
  std::vector<CColor> m_colorCache;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
