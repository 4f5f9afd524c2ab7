// A model file whose collection has many items: each item is its recorded content replayed
// into a small model of its own and linked into the model that holds the collection.

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;

class CModelFile
{
public:
  explicit CModelFile(const std::string& body)
    : m_path(std::filesystem::temp_directory_path() / ("model-collection-bench-" + std::to_string(::getpid()) + ".model"))
  {
    std::ofstream(m_path, std::ios::binary) << "<MODEL>" << body << "</MODEL>";
  }
  ~CModelFile() { std::filesystem::remove(m_path); }
  std::string GetPath() const { return m_path.string(); }

private:
  std::filesystem::path m_path;
};

void BM_CollectionItemsBuild(benchmark::State& state)
{
  const CModelFile file("<COLLECTION id=\"a\" count=\"" + std::to_string(state.range(0)) +
                        "\"><PARAM id=\"$item_id$.v\" persistent=\"true\"/></COLLECTION>");
  for (auto _ : state)
  {
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, &log);
    {
      CSkinModelFactory factory(nullptr, &log, parser, model);
      if (!factory.ParseModelFile(file.GetPath().c_str()) || model.GetObjects().Get("a[4095].v") == nullptr)
        state.SkipWithError("the collection did not build");
    }
    model.Clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectionItemsBuild)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
