#pragma once

// The picture a curve graph should show, drawn from the curve's values alone: one sample per
// column over the curve info's ranges, as a polyline or as one bar per column grown from the
// value axis's default, with whole or fractional pixels, on a plain background.

#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Math/Function.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZentuTest {

struct SCurvePictureStyle
{
  bool bars = false;
  bool antiAlias = false;
  Zentu::Graphics::CRGBColor ink{0, 0, 160};
  Zentu::Graphics::CRGBColor background{255, 255, 255};
};

// Pixels 0xRRGGBB, rows from the top.
inline std::vector<uint32_t> ExpectedCurvePicture(Zentu::Math::IFunction const& curve,
                                                  Zentu::DataModel::Objects::IConstCurveInfo const& info, int width,
                                                  int height, SCurvePictureStyle const& style)
{
  using Zentu::Core::C2DFloatPoint;
  using Zentu::Core::C2DPoint;
  auto nearest = [](float x) { return static_cast<int>(x + 0.5f); };
  Zentu::Graphics::CDIBBitmap bitmap(32, C2DPoint(width, height));
  std::unique_ptr<Zentu::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  surface->SetBackgroundColor(style.background);
  surface->FillRectangle(Zentu::Core::C2DRectangle(0, 0, width, height));
  surface->SetColor(style.ink);
  auto const& x = info.GetXInfo();
  auto const& y = info.GetYInfo();
  float const h1 = static_cast<float>(height) - 1.0f;
  auto valueAt = [&](float column) {
    float const argument = x.GetMin() + (x.GetMax() - x.GetMin()) * (column * (1.0f / static_cast<float>(width - 1)));
    return (curve.Evaluate(argument) - y.GetMin()) / (y.GetMax() - y.GetMin());
  };
  float const base = (y.GetDefault() - y.GetMin()) / (y.GetMax() - y.GetMin());
  std::vector<C2DPoint> points;
  std::vector<C2DFloatPoint> smooth;
  for (int column = 0; column < width; ++column)
  {
    float const v = valueAt(static_cast<float>(column));
    if (style.bars && style.antiAlias)
    {
      C2DFloatPoint const foot(static_cast<float>(column), h1 - base * h1);
      C2DFloatPoint const top(static_cast<float>(column), h1 - v * h1);
      if (foot.y == top.y)
        surface->DrawSmoothPoint(top);
      else
        surface->DrawSmoothLine(foot, top);
    }
    else if (style.bars)
    {
      // The drawer reads a bar's column back as a position before it evaluates.
      float const rounded =
          valueAt(static_cast<float>(column) / static_cast<float>(width - 1) * static_cast<float>(width - 1));
      C2DPoint const top(column, height - 1 - nearest(rounded * h1));
      C2DPoint const foot(column, height - 1 - nearest(base * h1));
      if (top.y == foot.y)
        surface->DrawPoint(top);
      else
        surface->DrawLine(foot, top);
    }
    points.emplace_back(column, height - 1 - nearest(v * h1));
    smooth.emplace_back(static_cast<float>(column), h1 - v * h1);
  }
  if (!style.bars && style.antiAlias)
    surface->DrawSmoothPolyline(smooth.data(), width);
  else if (!style.bars)
    surface->DrawPolyline(points.data(), width);
  surface.reset();
  std::vector<uint32_t> pixels;
  auto const* bits = static_cast<uint32_t const*>(bitmap.GetConstBits());
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      pixels.push_back(bits[(height - 1 - row) * width + column] & 0xFFFFFF);
  return pixels;
}

} // namespace ZentuTest
