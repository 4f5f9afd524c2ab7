// A skin window built from a skin of N text widgets in one layer stack (a REPEAT of one TEXT):
// the whole load, parse to the last widget, at N and 4N.

#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"

#include "Platform/Win32/User32.h"

#include "LinearGrowth.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Times skin loads through a growth helper that is handed one callable. Each call writes its own
// skin file, loads it into a fresh skin window under a shared host window, destroys that window
// and returns whether the load succeeded. The host is made before the first load and destroyed
// after the last.
HWND CreateHost()
{
  // The static initializer runs on the first call only; registering the same class name again
  // would fail.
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
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer.
    m_folder = (std::filesystem::temp_directory_path() / "skinbuildXXXXXX").string();
    // An empty name marks a folder that was not created, and the destructor then removes nothing.
    if (mkdtemp(&m_folder[0]) == nullptr)
      m_folder.clear();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // load opens it.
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

void BM_SkinOfTextWidgets(benchmark::State& state)
{
  HWND const host = CreateHost();
  BenchGrowth::TimeAtNAnd4N(state, state.range(0), [host](long widgets) {
    // Declared before the window, so the file and its folder outlive it.
    const CSkinFile skin(static_cast<int>(widgets));
    Zentu::SkinEngine::CGUISkinWindow window;
    const bool loaded = window.Load(*Zentu::GUI::WidgetFromHandle(host), skin.GetPath().c_str());
    window.Destroy();
    return loaded;
  });
  DestroyWindow(host);
}
// With manual time the helper supplies the durations. Argument 10000 compares 10000 with 40000
// widgets, argument 40000 compares 40000 with 160000.
BENCHMARK(BM_SkinOfTextWidgets)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
