// A skin window built from a skin of N text widgets in one layer stack (a REPEAT of one TEXT),
// at N and 4N: the whole load, parse to the last widget. Building must grow linearly: the
// "ratio_4N" counter is the cost at 4N over the cost at N (about 4 when linear).

#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"

#include "Platform/Win32/User32.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

HWND CreateHost()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SkinBuildBenchmarkHost";
    RegisterClassA(&windowClass);
    return true;
  }();
  (void)registered;
  return CreateWindowExA(0, "SkinBuildBenchmarkHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

class CSkinFile
{
public:
  explicit CSkinFile(int widgets)
  {
    m_folder = (std::filesystem::temp_directory_path() / "skinbuildXXXXXX").string();
    if (mkdtemp(&m_folder[0]) == nullptr)
      m_folder.clear();
    std::ofstream(GetPath()) << "<SKIN width=\"400\" height=\"300\" background_color=\"#000000\" "
                                "text_color=\"#FFFFFF\"><LAYER_STACK><REPEAT count=\""
                             << widgets << "\"><TEXT value=\"x\" width=\"20\" height=\"12\"/></REPEAT>"
                             << "</LAYER_STACK></SKIN>";
  }
  ~CSkinFile()
  {
    if (!m_folder.empty())
      std::filesystem::remove_all(m_folder);
  }
  std::string GetPath() const { return m_folder + "/skin.xml"; }

private:
  std::string m_folder;
};

// Seconds to load the skin of that many widgets into a window, and whether it loaded.
double LoadSeconds(HWND host, const CSkinFile& skin, bool& loaded)
{
  const auto start = std::chrono::steady_clock::now();
  Zentu::SkinEngine::CGUISkinWindow window;
  loaded = window.Load(*Zentu::GUI::WidgetFromHandle(host), skin.GetPath().c_str());
  window.Destroy();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SkinOfTextWidgets(benchmark::State& state)
{
  const int widgets = static_cast<int>(state.range(0));
  HWND const host = CreateHost();
  const CSkinFile skin(widgets);
  const CSkinFile larger(4 * widgets);
  double base = 0.0;
  double fourfold = 0.0;
  for (auto _ : state)
  {
    bool loaded = false;
    const double seconds = LoadSeconds(host, skin, loaded);
    state.SetIterationTime(seconds);
    base += seconds;
    if (!loaded)
    {
      state.SkipWithError("the skin did not load");
      break;
    }
    state.PauseTiming();
    fourfold += LoadSeconds(host, larger, loaded);
    state.ResumeTiming();
  }
  DestroyWindow(host);
  state.counters["ratio_4N"] = base > 0.0 ? fourfold / base : 0.0;
  state.counters["widgets"] = widgets;
}
BENCHMARK(BM_SkinOfTextWidgets)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
