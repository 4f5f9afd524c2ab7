// One editor frame of the product's display: the four published curves (left and right
// "Waveform" and "Histogram") drawn by curve graphs of 1000 points each, as the editor's light
// widget tree paints them into its 32-bit offscreen; then the same frame with a grid under each
// graph.

#include "ProductAudio.h"

#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/Plugin/AudioPluginConfig.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveGridViewer.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Simple2DRegion.h"
#include "Zentu/Graphics/SimpleGraphics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Zentu;
using Core::C2DPoint;

constexpr int kPoints = 1000;
constexpr int kGraphHeight = 150;

// The four curves an instance publishes after one second of a stereo signal.
std::vector<std::unique_ptr<DataModel::Objects::CCaptureCurve>> PublishedCurves()
{
  auto const folder = std::filesystem::temp_directory_path() / ("wavelorn-graph-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureCurve>> curves;
  {
    Audio::Plugin::CAudioPluginConfig config((folder / "Wavelorn.dpm").c_str());
    Audio::Plugin::CAudioPluginInternalsBase internals(config, Audio::Plugin::CreatePluginFilter(), nullptr, nullptr,
                                                       50.0);
    bool reset = true;
    internals.SetSampleRate(44100.0, reset);
    ZentuBench::RunProductAudio(internals, 60);
    auto& published = internals.GetCurveOutputs();
    for (int i = 0; i < published.GetCount(); ++i)
    {
      auto curve = std::make_unique<DataModel::Objects::CCaptureCurve>();
      curve->GetInfo() = published.GetElement(i).GetInfo();
      std::unique_ptr<Math::IFunction const> copy(published.GetElement(i).CreateValue());
      curve->SetValue(*copy);
      curves.push_back(std::move(curve));
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return curves;
}

// First argument: 0 whole-pixel lines, 1 antialiased lines, 2 whole-pixel bars, 3 antialiased
// bars. Second: 1 with the frame's background filled first, 0 the curves alone.
void BM_EditorFrameFourCurves(benchmark::State& state)
{
  int const style = static_cast<int>(state.range(0));
  bool const background = state.range(1) != 0;
  auto curves = PublishedCurves();
  Graphics::I2DGraphics* const backdrop =
      background ? static_cast<Graphics::I2DGraphics*>(new Graphics::CColorDrawer(Graphics::CRGBColor(0, 0, 0)))
                 : new Graphics::C2DEmptyGraphics();
  GUI::LightWidgets::CGraphicsLightWidget root(backdrop);
  root.SetSize(C2DPoint(kPoints, kGraphHeight * static_cast<int>(curves.size())));
  for (std::size_t i = 0; i < curves.size(); ++i)
  {
    auto* graph = new DataModel::GUIWidgets::CGUICurveViewer(*curves[i]);
    graph->SetSize(C2DPoint(kPoints, kGraphHeight));
    graph->SetPosition(C2DPoint(0, kGraphHeight * static_cast<int>(i)));
    graph->GetCurveGraphics().SetColor(0, 255, 0);
    graph->GetCurveGraphics().SetAntiAlias(style % 2 == 1);
    graph->GetCurveGraphics().SetGraphStyle(style >= 2 ? 1 : 0);
    root.AddChild(graph, true);
  }
  C2DPoint const size = root.GetSize();
  Graphics::CDIBBitmap frame(32, size);
  std::unique_ptr<Graphics::IDrawSurface> surface(frame.CreateDrawSurface(nullptr));
  Graphics::CSimple2DRegion const all(Core::C2DRectangle(0, 0, size.x, size.y));
  for (auto _ : state)
  {
    root.GetTreeDrawer().Draw(*surface, &all);
    benchmark::DoNotOptimize(frame.GetConstBits());
  }
  state.counters["curves"] = static_cast<double>(curves.size());
  state.counters["points"] = kPoints;
}
BENCHMARK(BM_EditorFrameFourCurves)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The display as the product's skin lays it out: per curve, a grid of 11 x 9 major lines with
// one subdivision and the curve graph over it, on a black frame. Argument: 0 whole-pixel lines,
// 1 antialiased lines.
void BM_EditorFrameFourCurvesOnGrids(benchmark::State& state)
{
  bool const antiAlias = state.range(0) != 0;
  auto curves = PublishedCurves();
  GUI::LightWidgets::CGraphicsLightWidget root(new Graphics::CColorDrawer(Graphics::CRGBColor(0, 0, 0)));
  root.SetSize(C2DPoint(kPoints, kGraphHeight * static_cast<int>(curves.size())));
  for (std::size_t i = 0; i < curves.size(); ++i)
  {
    C2DPoint const at(0, kGraphHeight * static_cast<int>(i));
    auto* grid = new DataModel::GUIWidgets::CGUICurveGridViewer(*curves[i]);
    grid->SetSize(C2DPoint(kPoints, kGraphHeight));
    grid->SetPosition(at);
    grid->GetCurveViewer().GetXConfig().SetPositionsCount(11);
    grid->GetCurveViewer().GetYConfig().SetPositionsCount(9);
    auto& lines = grid->GetGridGraphics();
    lines.SetColor(Graphics::CRGBColor(60, 60, 60));
    lines.SetSubdivisionColor(Graphics::CRGBColor(30, 30, 30));
    lines.SetSubdivisionPenStyle(2);
    lines.SetOriginColor(Graphics::CRGBColor(120, 120, 120));
    lines.SetXSubdivisionCount(1);
    lines.SetYSubdivisionCount(1);
    root.AddChild(grid, true);
    auto* graph = new DataModel::GUIWidgets::CGUICurveViewer(*curves[i]);
    graph->SetSize(C2DPoint(kPoints, kGraphHeight));
    graph->SetPosition(at);
    graph->GetCurveGraphics().SetColor(0, 255, 0);
    graph->GetCurveGraphics().SetAntiAlias(antiAlias);
    root.AddChild(graph, true);
  }
  C2DPoint const size = root.GetSize();
  Graphics::CDIBBitmap frame(32, size);
  std::unique_ptr<Graphics::IDrawSurface> surface(frame.CreateDrawSurface(nullptr));
  Graphics::CSimple2DRegion const all(Core::C2DRectangle(0, 0, size.x, size.y));
  for (auto _ : state)
  {
    root.GetTreeDrawer().Draw(*surface, &all);
    benchmark::DoNotOptimize(frame.GetConstBits());
  }
  state.counters["curves"] = static_cast<double>(curves.size());
  state.counters["points"] = kPoints;
}
BENCHMARK(BM_EditorFrameFourCurvesOnGrids)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The two waveforms as the factory skin draws them: 470 by 150 pixels, antialiased, sampled
// `range(0)` times per pixel (96 takes every audio sample of the second shown at 44.1 kHz).
void BM_FactoryWaveforms(benchmark::State& state)
{
  auto curves = PublishedCurves();
  GUI::LightWidgets::CGraphicsLightWidget root(new Graphics::CColorDrawer(Graphics::CRGBColor(0, 0, 0)));
  root.SetSize(C2DPoint(470, 2 * kGraphHeight));
  for (std::size_t i : {0u, 2u})
  {
    auto* graph = new DataModel::GUIWidgets::CGUICurveViewer(*curves[i]);
    graph->SetSize(C2DPoint(470, kGraphHeight));
    graph->SetPosition(C2DPoint(0, kGraphHeight * static_cast<int>(i / 2)));
    graph->GetCurveGraphics().SetColor(0, 255, 0);
    graph->GetCurveGraphics().SetAntiAlias(true);
    graph->GetCurveGraphics().SetSampleRate(static_cast<float>(state.range(0)));
    root.AddChild(graph, true);
  }
  C2DPoint const size = root.GetSize();
  Graphics::CDIBBitmap frame(32, size);
  std::unique_ptr<Graphics::IDrawSurface> surface(frame.CreateDrawSurface(nullptr));
  Graphics::CSimple2DRegion const all(Core::C2DRectangle(0, 0, size.x, size.y));
  for (auto _ : state)
  {
    root.GetTreeDrawer().Draw(*surface, &all);
    benchmark::DoNotOptimize(frame.GetConstBits());
  }
}
BENCHMARK(BM_FactoryWaveforms)->Arg(1)->Arg(16)->Arg(24)->Arg(32)->Arg(96)->Unit(benchmark::kMicrosecond);

} // namespace
