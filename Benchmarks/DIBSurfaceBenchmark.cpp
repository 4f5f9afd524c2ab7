// Line drawing into a 32-bit offscreen: straight pixel writes of the DIB surface against the
// per-pixel GDI path of a plain device-context surface on the same DIB.

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using Zentu::Core::C2DFloatPoint;
using Zentu::Core::C2DPoint;
using namespace Zentu::Graphics;

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 256;

std::vector<C2DFloatPoint> Wave()
{
  std::vector<C2DFloatPoint> points;
  for (int x = 0; x < kWidth; ++x)
    points.emplace_back(float(x), 128.0f + 100.0f * float((x * 37) % 97) / 97.0f - 50.0f);
  return points;
}

// Arg 0: DIB surface; 1: GDI surface on the same DC (smooth lines read and write pixels
// through GDI).
void SmoothPolyline(benchmark::State& state)
{
  CDIBBitmap bitmap(32, C2DPoint(kWidth, kHeight));
  std::unique_ptr<IDrawSurface> dib(bitmap.CreateDrawSurface(nullptr));
  std::unique_ptr<CDrawSurface> gdi;
  if (state.range(0) == 1)
    gdi = std::make_unique<CDrawSurface>(dib->GetDC());
  IDrawSurface& surface = gdi ? *gdi : *dib;
  surface.SetColor(CRGBColor(80, 200, 120));
  std::vector<C2DFloatPoint> const points = Wave();
  for (auto _ : state)
  {
    surface.DrawSmoothPolyline(points.data(), int(points.size()));
    benchmark::ClobberMemory();
  }
  if (gdi)
    gdi->DetachDC(); // the DC belongs to the DIB surface
  state.SetItemsProcessed(state.iterations() * int64_t(points.size() - 1));
}
BENCHMARK(SmoothPolyline)->Arg(0)->Arg(1);

// A sampled curve as the curve graphs draw it: per column its first sample, its extremes and its
// last, then the next column.
std::vector<C2DFloatPoint> SampledCurve()
{
  std::vector<C2DFloatPoint> points;
  for (int x = 0; x < kWidth; ++x)
  {
    float const centre = 128.0f + 60.0f * float((x * 37) % 97) / 97.0f - 30.0f;
    float const reach = 4.0f + float((x * 13) % 29);
    float const rows[] = {centre, centre - reach, centre + 0.7f * reach, centre + 0.25f};
    for (float y : rows)
      points.emplace_back(float(x), y);
  }
  return points;
}

void SampledCurvePolyline(benchmark::State& state)
{
  CDIBBitmap bitmap(32, C2DPoint(kWidth, kHeight));
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  surface->SetColor(CRGBColor(80, 200, 120));
  std::vector<C2DFloatPoint> const points = SampledCurve();
  for (auto _ : state)
  {
    surface->DrawSmoothPolyline(points.data(), int(points.size()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(points.size() - 1));
}
BENCHMARK(SampledCurvePolyline);

// A grid: lines along the rows and the columns.
void GridLines(benchmark::State& state)
{
  CDIBBitmap bitmap(32, C2DPoint(kWidth, kHeight));
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  surface->SetColor(CRGBColor(40, 40, 40));
  for (auto _ : state)
  {
    for (int y = 0; y < kHeight; y += 16)
      surface->DrawLine(C2DPoint(0, y), C2DPoint(kWidth - 1, y));
    for (int x = 0; x < kWidth; x += 16)
      surface->DrawLine(C2DPoint(x, 0), C2DPoint(x, kHeight - 1));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kHeight / 16 + kWidth / 16));
}
BENCHMARK(GridLines);

void PlainLines(benchmark::State& state)
{
  CDIBBitmap bitmap(32, C2DPoint(kWidth, kHeight));
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  surface->SetColor(CRGBColor(255, 255, 255));
  for (auto _ : state)
  {
    for (int y = 0; y < kHeight; y += 4)
      surface->DrawLine(C2DPoint(0, y), C2DPoint(kWidth - 1, kHeight - 1 - y));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kHeight / 4));
}
BENCHMARK(PlainLines);

} // namespace
