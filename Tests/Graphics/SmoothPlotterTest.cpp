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
void ExpectSameAsClippedLine(CBounds const& bounds, C2DFloatPoint const& from, C2DFloatPoint const& to, uint8_t opacity)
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

// Pixels as a 32-bit DIB keeps them: blending writes its weight into the alpha byte.
struct CImage
{
  static constexpr int kSize = 48;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kSize * kSize, 0x00102030u);
  uint32_t color = 0x0040E070u;

  uint32_t* At(int32_t x, int32_t y)
  {
    return 0 <= x && x < kSize && 0 <= y && y < kSize ? &pixels[y * kSize + x] : nullptr;
  }
  void Blend(int32_t x, int32_t y, uint8_t weight)
  {
    uint32_t* const p = At(x, y);
    if (p == nullptr)
      return;
    uint32_t value = uint32_t(weight) << 24;
    for (int shift = 0; shift < 24; shift += 8)
      value |= uint32_t(BlendChannel(uint8_t(*p >> shift), uint8_t(color >> shift), weight)) << shift;
    *p = value;
  }
  void Set(int32_t x, int32_t y)
  {
    if (uint32_t* const p = At(x, y))
      *p = color | 0xFF000000u;
  }
};

// A sampled curve's polyline (per column: first sample, extremes, last sample) drawn at once
// leaves every pixel as drawing its lines one by one does, though it skips overlapping pixels.
TEST(SmoothPlotter, PolylineOfColumnSpansLeavesThePixelsOfItsLines)
{
  CBounds bounds;
  bounds.left = 1.0f;
  bounds.top = 2.0f;
  bounds.right = 44.0f;
  bounds.bottom = 45.0f;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> points(1, 4);
  std::uniform_real_distribution<float> row(-1.0f, 47.0f);
  std::uniform_int_distribution<int> choice(0, 5);
  for (int trial = 0; trial < 3000; ++trial)
  {
    std::vector<C2DFloatPoint> line;
    float y = row(random);
    for (int column = 0; column < CImage::kSize; ++column)
      for (int k = points(random); k > 0; --k)
      {
        // Repeated rows, rows on half pixels and off-column points now and then.
        int const kind = choice(random);
        y = kind == 0 ? y : kind == 1 ? std::floor(row(random)) + 0.5f : row(random);
        line.emplace_back(static_cast<float>(column) + (kind == 5 ? 0.5f : 0.0f), y);
      }
    C2DFloatPoint const shift(static_cast<float>(choice(random) - 2), static_cast<float>(choice(random) - 2));
    CImage together;
    PlotSmoothPolyline(together, bounds, line.data(), static_cast<int>(line.size()), shift);
    CImage oneByOne;
    for (std::size_t i = 1; i < line.size(); ++i)
      Detail::PlotClippedLine(oneByOne, bounds, C2DFloatPoint(line[i - 1].x + shift.x, line[i - 1].y + shift.y),
                              C2DFloatPoint(line[i].x + shift.x, line[i].y + shift.y), 255);
    ASSERT_EQ(oneByOne.pixels, together.pixels) << "trial " << trial;
  }
}

// The same with a column cursor, as the pixel-memory surfaces have it for whole columns inside
// the bounds: it records like the plain calls, and fails when asked for a pixel outside them.
struct CColumnRecorder : CRunRecorder
{
  CBounds bounds;
  struct CColumn
  {
    CColumnRecorder& recorder;
    int32_t x;
    void Blend(int32_t y, uint8_t weight)
    {
      recorder.ExpectWithin(x, y);
      recorder.Blend(x, y, weight);
    }
    void SetRun(int32_t from, int32_t to)
    {
      EXPECT_LT(from, to);
      recorder.ExpectWithin(x, from);
      recorder.ExpectWithin(x, to - 1);
      recorder.SetRun(true, x, from, to);
    }
  };
  CColumn Column(int32_t x) { return CColumn{*this, x}; }
  void ExpectWithin(int32_t x, int32_t y) const
  {
    EXPECT_TRUE(bounds.left <= float(x) && float(x) <= bounds.right && bounds.top <= float(y) &&
                float(y) <= bounds.bottom)
        << "(" << x << ", " << y << ")";
  }
};

// Polylines as a sampled curve gives them (up to four rows per whole column, then the next
// column), drawn moved by shift. Within the bounds when clean; else now and then broken by what
// the short cuts must leave to the general plotting: columns off whole pixels, skipped or
// repeated columns, jumps back, far-away and non-finite points, rows beyond every bound.
std::vector<C2DFloatPoint> SampledCurveLike(std::mt19937& random, CBounds const& bounds, C2DFloatPoint const& shift,
                                            bool clean)
{
  std::uniform_int_distribution<int> points(1, 4);
  std::uniform_int_distribution<int> choice(0, 39);
  float const margin = clean ? 0.0f : 3.0f;
  std::uniform_real_distribution<float> row(bounds.top - margin, bounds.bottom + margin);
  std::uniform_real_distribution<float> near(-1.5f, 1.5f);
  auto within = [&](float y) { return clean ? std::min(std::max(y, bounds.top), bounds.bottom) : y; };
  std::vector<C2DFloatPoint> line;
  float y = row(random);
  float x = clean ? std::floor(bounds.left) : bounds.left - 2.0f;
  float const end = clean ? bounds.right : bounds.right + 2.0f;
  while (x <= end)
  {
    for (int k = points(random); k > 0; --k)
    {
      int const kind = clean ? choice(random) % 30 : choice(random);
      y = kind < 4    ? y
          : kind < 6  ? std::floor(row(random)) + 0.5f
          : kind < 8  ? std::floor(row(random))
          : kind < 20 ? within(y + near(random))
                      : row(random);
      y = clean ? within(y) : y;
      float px = x;
      if (kind == 30)
        px += 0.5f;
      else if (kind == 31)
        px -= 0.25f;
      C2DFloatPoint p(px, y);
      if (kind == 32)
        p.y = 1e30f;
      else if (kind == 33)
        p.y = std::nanf("");
      else if (kind == 34)
        p.x = -1e9f;
      line.emplace_back(p.x - shift.x, p.y - shift.y);
    }
    int const advance = choice(random);
    x += advance < 4 && !clean ? (advance == 0 ? 0.0f : advance == 1 ? 2.0f : -1.0f) : advance < 8 ? 0.0f : 1.0f;
  }
  return line;
}

// The polyline plots exactly the operations of its segment-by-segment reference, in order,
// with its short cuts for whole columns and steps between them, at and across every bound:
// bounds from 0 on, as a surface's, and bounds reaching below 0, whose rows floor otherwise.
TEST(SmoothPlotter, PolylinePlotsWhatItsSegmentBySegmentReferencePlots)
{
  CBounds surfaceLike;
  surfaceLike.left = 2.0f;
  surfaceLike.top = 3.0f;
  surfaceLike.right = 41.0f;
  surfaceLike.bottom = 30.0f;
  CBounds negative;
  negative.left = -6.0f;
  negative.top = -7.0f;
  negative.right = 33.0f;
  negative.bottom = 20.0f;
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> choice(0, 3);
  for (int trial = 0; trial < 6000; ++trial)
  {
    CBounds const& bounds = trial < 4000 ? surfaceLike : negative;
    C2DFloatPoint const shift(choice(random) == 0 ? 0.5f : static_cast<float>(choice(random) - 1),
                              choice(random) == 0 ? 0.25f : static_cast<float>(choice(random) - 1));
    bool const clean = trial % 3 != 2;
    std::vector<C2DFloatPoint> line = SampledCurveLike(random, bounds, shift, clean);
    // One flaw in a clean line: a skipped column, a point off its column or past a bound.
    if (trial % 3 == 1)
    {
      std::size_t const at = std::uniform_int_distribution<std::size_t>(1, line.size() - 1)(random);
      switch (choice(random))
      {
      case 0: // from the first step at or after at on, one column further, as far as the bounds go
      {
        std::size_t step = at;
        while (step < line.size() && line[step].x == line[step - 1].x)
          ++step;
        for (std::size_t i = step; i < line.size(); ++i)
          line[i].x += 1.0f;
        while (line.size() > 2 && line.back().x + shift.x > bounds.right)
          line.pop_back();
        if (step >= line.size())
          line.emplace_back(line.back().x + 2.0f, line.back().y);
        break;
      }
      case 1:
        line[at].x += 0.5f;
        break;
      case 2:
        line[at].y = bounds.bottom + 0.25f - shift.y;
        break;
      default:
        line[at].y = bounds.top - 0.25f - shift.y;
        break;
      }
    }
    // Clean lines, and only they, are what the whole-column plotting takes.
    int const count = static_cast<int>(line.size());
    ASSERT_EQ(trial % 3 == 0, Detail::AdvancesByWholeColumns(bounds, line.data(), count, shift)) << "trial " << trial;
    uint8_t const opacity = choice(random) == 0 ? 128 : 255;
    CRecorder plain, plainReference;
    PlotSmoothPolyline(plain, bounds, line.data(), count, shift, opacity);
    Detail::PlotSmoothPolylineBySegments(plainReference, bounds, line.data(), count, shift, opacity);
    ASSERT_EQ(plainReference.operations, plain.operations) << "trial " << trial;
    CColumnRecorder columns;
    columns.bounds = bounds;
    CRunRecorder runsReference;
    PlotSmoothPolyline(columns, bounds, line.data(), count, shift, opacity);
    Detail::PlotSmoothPolylineBySegments(runsReference, bounds, line.data(), count, shift, opacity);
    ASSERT_EQ(runsReference.operations, columns.operations) << "trial " << trial;
    if (HasFailure())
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
