#pragma once

// A frame drawn from nine images: corners at their natural size, edges and centre tiled, so that
// one set of small images frames a rectangle of any size. Window thread only.

#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/ImageDrawers.h"

#include <array>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CImageGroupBoxGraphics : public Graphics::C2DGraphicsBase
{
public:
  enum EPart
  {
    kTopLeft = 0,
    kTopRight = 1,
    kBottomLeft = 2,
    kBottomRight = 3,
    kTop = 4,
    kLeft = 5,
    kRight = 6,
    kBottom = 7,
    kCenter = 8,
    kPartCount = 9
  };

  CImageGroupBoxGraphics();
  ~CImageGroupBoxGraphics() override;

  Graphics::CImageGraphics& GetPart(int part) { return m_parts[part]; }
  Core::C2DRectangle GetPartRectangle(int part) const;

  // Lays the parts out; images loaded later take effect at the next call.
  void SetSize(Core::C2DPoint const& size) override;
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override;
  bool IsTransparent() const override;

private:
  bool IsPartEmpty(int part) const;

  std::array<Graphics::CImageGraphics, kPartCount> m_parts;
  std::array<Core::C2DPoint, kPartCount> m_positions{};
  std::array<Core::C2DPoint, kPartCount> m_sizes{};
};

class CGUIImageGroupBox : public GUI::CLightWidget
{
public:
  CGUIImageGroupBox();
  ~CGUIImageGroupBox() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  CImageGroupBoxGraphics& GetBoxGraphics() { return m_graphics; }

private:
  CImageGroupBoxGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
