#include "Zentu/Graphics/SmoothPlotter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

using Zentu::Core::C2DFloatPoint;
using namespace Zentu::Graphics::Plotting;

namespace {

// Records every pixel operation in order: blending is not idempotent, so the order counts.
struct CRecorder
{
  std::vector<std::tuple<int, int32_t, int32_t, int>> operations;
  void Blend(int32_t x, int32_t y, uint8_t weight) { operations.emplace_back(0, x, y, weight); }
  void Set(int32_t x, int32_t y) { operations.emplace_back(1, x, y, 0); }
};

// The same with runs, as the pixel-memory surfaces have them: a run is recorded as its pixels.
struct CRunRecorder : CRecorder
{
  void SetRun(bool column, int32_t minor, int32_t from, int32_t to)
  {
    for (int32_t m = from; m < to; ++m)
      operations.emplace_back(2, column ? minor : m, column ? m : minor, 0);
  }
};

template <class TRecorder>
void ExpectSameAsClippedLine(CBounds const& bounds, C2DFloatPoint const& from, C2DFloatPoint const& to,
                             uint8_t opacity)
{
  TRecorder line;
  TRecorder clipped;
  PlotSmoothLine(line, bounds, from, to, opacity);
  Detail::PlotClippedLine(clipped, bounds, from, to, opacity);
  ASSERT_EQ(line.operations, clipped.operations)
      << "from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y << ")";
}

// The short cuts for a sampled curve's column spans and joins must plot exactly what the
// general clipped line plots, at and across every bound, on and off whole pixels.
TEST(SmoothPlotter, ColumnSpansAndStepsPlotAsTheClippedLine)
{
  CBounds bounds;
  bounds.left = 2.0f;
  bounds.top = 3.0f;
  bounds.right = 60.0f;
  bounds.bottom = 40.0f;
  std::mt19937 random(44);
  std::uniform_int_distribution<int> column(-3, 64);
  std::uniform_int_distribution<int> choice(0, 3);
  std::uniform_real_distribution<float> row(-4.0f, 45.0f);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Rows on whole and half pixels as well as anywhere.
  auto pickRow = [&] {
    return choice(random) == 0 ? std::floor(row(random)) + 0.5f * static_cast<float>(choice(random)) : row(random);
  };
  for (int i = 0; i < 40000; ++i)
  {
    float const x0 = static_cast<float>(column(random)) + (choice(random) == 0 ? 0.25f * choice(random) : 0.0f);
    float const y0 = pickRow();
    C2DFloatPoint to;
    switch (choice(random))
    {
    case 0: // down one column, sometimes of no length
      to = C2DFloatPoint(x0, choice(random) == 0 ? y0 : pickRow());
      break;
    case 1: // to a neighbouring column, at most about a pixel up or down
      to = C2DFloatPoint(x0 + (choice(random) == 0 ? -1.0f : 1.0f), y0 + 2.4f * unit(random) - 1.2f);
      break;
    case 2: // short lines off whole pixels
      to = C2DFloatPoint(x0 + 2.5f * unit(random) - 1.25f, y0 + 3.0f * unit(random) - 1.5f);
      break;
    default:
      to = C2DFloatPoint(static_cast<float>(column(random)), pickRow());
      break;
    }
    uint8_t const opacity = choice(random) == 0 ? 128 : 255;
    ExpectSameAsClippedLine<CRecorder>(bounds, C2DFloatPoint(x0, y0), to, opacity);
    ExpectSameAsClippedLine<CRunRecorder>(bounds, C2DFloatPoint(x0, y0), to, opacity);
    if (HasFatalFailure())
      return;
  }
}

TEST(SmoothPlotter, BlendChannelIsTheFloorOfTheWeightedStep)
{
  for (int d = 0; d < 256; ++d)
    for (int s = 0; s < 256; ++s)
      for (int w = 0; w < 256; ++w)
      {
        int const expected = d + static_cast<int>(std::floor((s - d) * w / 256.0));
        ASSERT_EQ(expected, BlendChannel(uint8_t(d), uint8_t(s), uint8_t(w))) << d << " " << s << " " << w;
      }
}

} // namespace
