// The used-identifier set as the pre-pass fills it and the parse asks it, and the linking pass
// resolving queued connections by identifier.

#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;

// Two things are timed on made-up names: queries against a filled CSkinModelExposure, and
// RunCommandList over a queue of connect commands. MakeIds numbers a stem from 0, so lists with
// different stems share no name, which is how the hit and miss cases are told apart. The exposure
// set and the object dictionary are filled once before timing, while the command queue is built
// anew for every iteration with the clock paused.
std::vector<std::string> MakeIds(int count, const char* stem)
{
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i)
    ids.push_back(stem + std::to_string(i));
  return ids;
}

// A skin naming its objects exactly, plus a few item patterns.
void FillExposure(CSkinModelExposure& exposure, const std::vector<std::string>& ids, int patterns)
{
  for (const std::string& id : ids)
    exposure.AddUsedId(id.c_str());
  // Gives bank0[*].gain, bank1[*].gain and so on. No queried name starts with bank, so the
  // patterns add work without changing an answer.
  for (int i = 0; i < patterns; ++i)
    exposure.AddUsedId(("bank" + std::to_string(i) + "[*].gain").c_str());
}

// Every query names an identifier that was added exactly; the argument is the number of patterns
// beside them.
void BM_ParamUseFlagsExact(benchmark::State& state)
{
  CSkinModelExposure exposure;
  const auto ids = MakeIds(1000, "knob");
  FillExposure(exposure, ids, static_cast<int>(state.range(0)));
  size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(exposure.IsUsedId(ids[i].c_str()));
    // Walks the names in turn and wraps from 999 to 0, so the loop doesn't ask for one name
    // repeatedly.
    i = (i + 1) % ids.size();
  }
}
BENCHMARK(BM_ParamUseFlagsExact)->Arg(0)->Arg(16);

// Unused identifiers pay every pattern.
void BM_ParamUseFlagsMiss(benchmark::State& state)
{
  CSkinModelExposure exposure;
  FillExposure(exposure, MakeIds(1000, "knob"), static_cast<int>(state.range(0)));
  const auto misses = MakeIds(1000, "output");
  size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(exposure.GetParamUseFlags(misses[i].c_str()));
    i = (i + 1) % misses.size();
  }
}
BENCHMARK(BM_ParamUseFlagsMiss)->Arg(0)->Arg(16);

// One linking pass over n links, each with a source and a target command.
void BM_LinkingPass(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  CDynamicObjectsDictionary objects;
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
  const auto ids = MakeIds(count, "p");
  for (const std::string& id : ids)
  {
    params.emplace_back(new DataModel::Objects::CCaptureParam);
    // The same param is presented under both interfaces, because the source command asks for
    // IConstCaptureParam and the target command for ICaptureParam.
    auto* presented = new CInterfaceObject;
    presented->Add<IConstCaptureParam>(params.back().get());
    presented->Add<ICaptureParam>(params.back().get());
    objects.Add(id.c_str(), presented, 1);
  }
  std::vector<std::unique_ptr<DataModel::Objects::CCaptureParamLink>> links;
  for (int i = 0; i < count; ++i)
    links.emplace_back(new DataModel::Objects::CCaptureParamLink);
  using Link = DataModel::Objects::CCaptureParamLink;
  for (auto _ : state)
  {
    // Building the queue is left out of the time, but the queue goes out of scope after timing
    // resumes, so its destruction is counted.
    state.PauseTiming();
    CConnectCommandList queue;
    for (int i = 0; i < count; ++i)
    {
      queue.emplace_back(
          new TConnectCommand<Link, IConstCaptureParam>(&objects, links[i].get(), &Link::SetSource, ids[i].c_str()));
      // The targets form a ring: with 100 links, link 0 runs from p0 to p1 and link 99 from p99
      // back to p0.
      queue.emplace_back(new TConnectCommand<Link, ICaptureParam>(&objects, links[i].get(), &Link::SetTarget,
                                                                  ids[(i + 1) % count].c_str()));
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(RunCommandList(queue));
  }
  // The links are reused by every iteration and let go of their params here, while both still
  // exist.
  for (auto& link : links)
    link->Disconnect();
  // Items are commands, two for each link: 100 links make 200 per iteration.
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_LinkingPass)->Arg(100)->Arg(1000);

} // namespace
