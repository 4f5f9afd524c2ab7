// Skin model costs that grow with the skin: typed identifier lookups, registering parameters
// with their sub-objects, and taking and applying the saved state.

#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelState.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;

// Fills skin models with parameters named knob0, knob1 and so on, then times work on them. The
// names are built before each timed loop, so string building stays out of the figures. One fill
// helper serves the three benchmarks, and its flags and persistence choice decide what the model
// has to do. Lookup and state runs keep one filled model, while the registration run builds a new
// one per iteration.
std::vector<std::string> MakeIds(int count)
{
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i)
    ids.push_back("knob" + std::to_string(i));
  return ids;
}

void FillModel(CSkinModel& model, const std::vector<std::string>& ids, int flags, bool persistent)
{
  for (const std::string& id : ids)
  {
    // The raw pointer goes to the model and is not deleted here.
    auto* param = new DataModel::Objects::CCaptureParam();
    param->GetInfo().SetMax(1.0f);
    model.AddParam(id.c_str(), param, flags, 1);
    // Marking works by identifier, so it follows AddParam.
    if (persistent)
      model.MakePersistent(id.c_str(), true);
  }
}

void BM_TypedLookup(benchmark::State& state)
{
  const std::vector<std::string> ids = MakeIds(static_cast<int>(state.range(0)));
  CSkinModel model(nullptr, nullptr, nullptr);
  FillModel(model, ids, UseFlags::kRegister, false);
  std::size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(GetConstParam(ids[i].c_str(), model.GetObjects()));
    // Steps through the names and wraps, with 16 names from 15 back to 0, so the loop does not
    // repeat a single lookup.
    i = (i + 1) % ids.size();
  }
}
BENCHMARK(BM_TypedLookup)->Arg(16)->Arg(1024);

void BM_AddParamWithSubObjects(benchmark::State& state)
{
  const std::vector<std::string> ids = MakeIds(static_cast<int>(state.range(0)));
  for (auto _ : state)
  {
    // Declared inside the loop, so the model's construction and destruction are timed along with
    // the registrations.
    CSkinModel model(nullptr, nullptr, nullptr);
    FillModel(model, ids, 31, false);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddParamWithSubObjects)->Arg(256);

void BM_StateRoundTrip(benchmark::State& state)
{
  const std::vector<std::string> ids = MakeIds(static_cast<int>(state.range(0)));
  CSkinModel model(nullptr, nullptr, nullptr);
  FillModel(model, ids, UseFlags::kRegister, true);
  // Kept outside the loop, so the rounds reuse one state object.
  CSkinModel::CState saved;
  for (auto _ : state)
  {
    model.GetState(saved);
    model.SetState(saved);
  }
  // Counts parameters, not round trips: 256 items per iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StateRoundTrip)->Arg(256);

} // namespace
