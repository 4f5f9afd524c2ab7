#pragma once

// The picture a curve graph should show, drawn from the curve's values alone: one sample per
// column over the curve info's ranges, as a polyline or as one bar per column grown from the
// value axis's default, with whole or fractional pixels, on a plain background. A curve read from
// stored samples is drawn from the samples: each column from the lowest to the highest of those
// nearest to it, joined to its neighbours from its first and its last sample.

#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Math/Function.h"

#include <algorithm>
#include <cmath>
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

// A surface on bitmap filled with the style's background, drawing in its ink.
inline std::unique_ptr<Zentu::Graphics::IDrawSurface> BlankSurface(Zentu::Graphics::CDIBBitmap& bitmap, int width,
                                                                   int height, SCurvePictureStyle const& style)
{
  std::unique_ptr<Zentu::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  surface->SetBackgroundColor(style.background);
  surface->FillRectangle(Zentu::Core::C2DRectangle(0, 0, width, height));
  surface->SetColor(style.ink);
  return surface;
}

// The bitmap's pixels 0xRRGGBB, rows from the top (the bitmap keeps them from the bottom).
inline std::vector<uint32_t> PictureOf(Zentu::Graphics::CDIBBitmap const& bitmap, int width, int height)
{
  std::vector<uint32_t> pixels;
  auto const* bits = static_cast<uint32_t const*>(bitmap.GetConstBits());
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      pixels.push_back(bits[(height - 1 - row) * width + column] & 0xFFFFFF);
  return pixels;
}

// Pixels 0xRRGGBB, rows from the top.
inline std::vector<uint32_t> ExpectedCurvePicture(Zentu::Math::IFunction const& curve,
                                                  Zentu::DataModel::Objects::IConstCurveInfo const& info, int width,
                                                  int height, SCurvePictureStyle const& style)
{
  using Zentu::Core::C2DFloatPoint;
  using Zentu::Core::C2DPoint;
  auto nearest = [](float x) { return static_cast<int>(x + 0.5f); };
  Zentu::Graphics::CDIBBitmap bitmap(32, C2DPoint(width, height));
  std::unique_ptr<Zentu::Graphics::IDrawSurface> surface = BlankSurface(bitmap, width, height, style);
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
  return PictureOf(bitmap, width, height);
}

// Whole pixels, a polyline; samples in argument order, spread evenly over the x range.
inline std::vector<uint32_t> ExpectedSampledCurvePicture(std::vector<float> const& samples,
                                                         Zentu::DataModel::Objects::IConstCurveInfo const& info,
                                                         int width, int height, SCurvePictureStyle const& style)
{
  using Zentu::Core::C2DPoint;
  Zentu::Graphics::CDIBBitmap bitmap(32, C2DPoint(width, height));
  std::unique_ptr<Zentu::Graphics::IDrawSurface> surface = BlankSurface(bitmap, width, height, style);
  auto const& y = info.GetYInfo();
  double const h1 = height - 1.0;
  auto rowOf = [&](float v) {
    return height - 1 - static_cast<int>((v - y.GetMin()) / (y.GetMax() - y.GetMin()) * h1 + 0.5);
  };
  std::vector<std::vector<float>> columns(static_cast<std::size_t>(width));
  double const spread = (width - 1.0) / (static_cast<double>(samples.size()) - 1.0);
  for (std::size_t k = 0; k < samples.size(); ++k)
    columns[static_cast<std::size_t>(std::lround(static_cast<double>(k) * spread))].push_back(samples[k]);
  std::vector<C2DPoint> points;
  auto add = [&](int column, float v) {
    C2DPoint const p(column, rowOf(v));
    if (points.empty() || points.back().x != p.x || points.back().y != p.y)
      points.push_back(p);
  };
  for (int column = 0; column < width; ++column)
  {
    std::vector<float> const& in = columns[static_cast<std::size_t>(column)];
    if (in.empty())
      continue;
    auto const [low, high] = std::minmax_element(in.begin(), in.end());
    bool const lowNearer = !(*high - in.front() < in.front() - *low);
    add(column, in.front());
    add(column, lowNearer ? *low : *high);
    add(column, lowNearer ? *high : *low);
    add(column, in.back());
  }
  surface->DrawPolyline(points.data(), static_cast<int>(points.size()));
  surface.reset();
  return PictureOf(bitmap, width, height);
}

} // namespace ZentuTest
