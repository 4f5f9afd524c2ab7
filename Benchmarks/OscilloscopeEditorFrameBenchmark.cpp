// One full frame of the product's editor over a skin of four curve graphs (left and right
// "Waveform" and "Histogram"), each over its curve grid, after a second of audio: the whole
// skin window invalidated and repainted through its window, as a host's repaint does it, or only
// the waveforms drawn again, as when new curves arrive. The factory skin also at its time spans:
// the whole second, 7.81 ms and the finest, 0.977 ms.

#include "ProductAudio.h"

#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/Plugin/AudioPluginConfig.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"
#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinUIData.h"

#include "Platform/Win32/User32.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Zentu;

std::string Pane(int curve, const char* ink, const char* style)
{
  const std::string id = "dsp.output_curve" + std::to_string(curve);
  return "<LAYER_STACK><CURVE_GRID curve_id=\"" + id +
         "\" width=\"230\" height=\"140\" x_positions_count=\"11\" y_positions_count=\"9\" x_subdiv_count=\"1\" "
         "y_subdiv_count=\"1\" color=\"#3C3C3C\" subdiv_color=\"#1E1E1E\" subdiv_pen_style=\"dot\" "
         "origin_color=\"#787878\"/><CURVE_GRAPH curve_id=\"" +
         id + "\" width=\"230\" height=\"140\" color=\"" + ink + "\" " + style + "/></LAYER_STACK>";
}

std::string Skin(bool antiAlias)
{
  const std::string smooth = antiAlias ? "" : "anti_alias=\"false\" ";
  return "<SKIN width=\"480\" height=\"300\" background_color=\"#000000\"><COLUMN><ROW>" +
         Pane(0, "#40E070", smooth.c_str()) + Pane(1, "#E0A040", (smooth + "graph_style=\"bargraph\"").c_str()) +
         "</ROW><ROW>" + Pane(2, "#40E070", smooth.c_str()) +
         Pane(3, "#E0A040", (smooth + "graph_style=\"bargraph\"").c_str()) + "</ROW></COLUMN></SKIN>";
}

// The parameters the host adapter would connect: one at its default per info.
class CParams : public virtual Audio::Plugin::IInputParams, public virtual Audio::Plugin::IConstOutputParams
{
public:
  explicit CParams(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& infos)
  {
    for (int i = 0; i < infos.GetCount(); ++i)
    {
      auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
      param->GetInfo().CopyFrom(*infos.Get(i));
      param->SetValue(infos.Get(i)->GetDefault());
      m_params.push_back(std::move(param));
    }
  }
  int GetCount() const override { return static_cast<int>(m_params.size()); }
  DataModel::Objects::CCaptureParam* Get(int index) override { return m_params[static_cast<std::size_t>(index)].get(); }
  const DataModel::Objects::CCaptureParam* Get(int index) const override
  {
    return m_params[static_cast<std::size_t>(index)].get();
  }

private:
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> m_params;
};

const char* HostClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "EditorFrameBenchHost";
    RegisterClassA(&windowClass);
    return true;
  }();
  (void)registered;
  return "EditorFrameBenchHost";
}

void Pump()
{
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// First argument: 0 whole-pixel curves, 1 antialiased curves (the skin's default), 2 the factory
// skin. Second: 0 the window repainted from the editor's buffer (a host's repaint), 1 every
// widget drawn again as well, 2 only the two waveforms drawn again (a refresh of moving curves;
// the histograms change far less often).
// span: the factory skin's time span, the second halved that many times.
void RunEditorFrame(benchmark::State& state, int skin, int mode, int span)
{
  const auto folder = std::filesystem::temp_directory_path() / ("wavelorn-editor-bench-" + std::to_string(::getpid()));
  const auto data = folder / "Wavelorn data";
  std::filesystem::create_directories(data / "Skins");
  const bool factory = skin == 2;
  if (factory)
    std::filesystem::copy(std::filesystem::path(ZENTU_FACTORY_DATA) / "Skins", data / "Skins",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  else
    std::ofstream(data / "Skins" / "default.xml") << Skin(skin != 0);
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  {
    Audio::Plugin::CAudioPluginConfig config((folder / "Wavelorn.dpm").c_str());
    auto* editor = new Audio::Plugin::CAudioPluginSkinGUI(data.c_str(), "");
    Audio::Plugin::CAudioPluginInternalsBase internals(config, Audio::Plugin::CreatePluginFilter(), editor, nullptr,
                                                       50.0);
    CParams inputs(internals.GetInputParamInfos());
    CParams outputs(internals.GetOutputParamInfos());
    internals.Connect(&inputs, &outputs);
    bool reset = true;
    internals.SetSampleRate(44100.0, reset);
    HWND host =
        CreateWindowExA(0, HostClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, factory ? 796 : 480, factory ? 500 : 300,
                        nullptr, nullptr, nullptr, nullptr);
    editor->Open(host);
    editor->Show(true);
    if (span != 0)
    {
      auto* zoom = SkinEngine::GetParam("time_span", editor->GetSkinWindow().GetSkinUI().GetModel().GetObjects());
      if (zoom == nullptr)
        state.SkipWithError("the skin has no time span");
      else
        zoom->SetValue(static_cast<float>(span));
    }
    ZentuBench::RunProductAudio(internals, 50);
    // Let the editor's refresh ticks take the published curves.
    for (int tick = 0; tick < 6; ++tick)
    {
      usleep(25000);
      Pump();
    }
    GUI::ILightWidget& widgets = editor->GetSkinWindow().GetLightRoot();
    HWND window = widgets.GetHostWidget() != nullptr ? widgets.GetHostWidget()->GetHandle() : nullptr;
    if (window == nullptr || !editor->GetSkinWindow().IsLoaded())
      state.SkipWithError("the skin did not load");
    GUI::IWidget* const hostWidget = widgets.GetHostWidget();
    // The curve graphs in skin order: waveform, histogram, waveform, histogram.
    std::vector<GUI::ILightWidget*> graphs;
    auto& data = dynamic_cast<SkinEngine::CGUISkinData&>(editor->GetSkinWindow().GetSkinUI());
    for (GUI::ILightWidget* widget : data.GetLightWidgets())
      if (dynamic_cast<DataModel::GUIWidgets::CGUICurveViewer*>(widget) != nullptr)
        graphs.push_back(widget);
    if (mode == 2 && graphs.size() != 4)
      state.SkipWithError("the skin has not four curve graphs");
    const std::vector<GUI::ILightWidget*> waveforms =
        graphs.size() == 4 ? std::vector<GUI::ILightWidget*>{graphs[0], graphs[2]} : graphs;
    for (auto _ : state)
    {
      if (mode == 2)
      {
        for (GUI::ILightWidget* waveform : waveforms)
          waveform->InvalidateAll();
        UpdateWindow(window);
        continue;
      }
      if (mode == 1 && hostWidget != nullptr)
        hostWidget->InvalidateRect(Core::C2DRectangle(0, 0, factory ? 796 : 480, factory ? 500 : 300), true);
      InvalidateRect(window, nullptr, FALSE);
      UpdateWindow(window);
    }
    editor->Close();
    DestroyWindow(host);
    internals.GetPluginModel().SetConnections(nullptr);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
void BM_OscilloscopeEditorFrame(benchmark::State& state)
{
  RunEditorFrame(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0);
}

// The factory skin (first argument: the span) with every widget drawn again (second: 1) or only
// the waveforms (2).
void BM_OscilloscopeEditorFrameAtSpan(benchmark::State& state)
{
  RunEditorFrame(state, 2, static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
}

BENCHMARK(BM_OscilloscopeEditorFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OscilloscopeEditorFrameAtSpan)
    ->Args({0, 1})
    ->Args({7, 1})
    ->Args({10, 1})
    ->Args({0, 2})
    ->Args({7, 2})
    ->Args({10, 2})
    ->Unit(benchmark::kMicrosecond);

} // namespace
