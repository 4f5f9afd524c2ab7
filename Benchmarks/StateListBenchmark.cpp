// A saved skin state whose parameter list holds N entries (each a name and a value), parsed from
// its text and read, at N and 4N.

#include "Zentu/Serialization/XmlDataObject.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelState.h"

#include "LinearGrowth.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The declared count and the elements must agree, as LoadState compares the two. For 2 entries the
// text declares 2, then holds param0 named p0 and param1 named p1.
std::string StateText(long entries)
{
  std::string text = "<root><state><version>2</version><paramStates><paramCount>" + std::to_string(entries) +
                     "</paramCount>";
  for (long i = 0; i < entries; ++i)
  {
    const std::string index = std::to_string(i);
    text += "<param" + index + "><name>p" + index + "</name><value>0.5</value></param" + index + ">";
  }
  return text + "</paramStates></state></root>";
}

bool LoadState(const std::string& text, long entries)
{
  Zentu::Serialization::CXmlDataObject xml("root");
  // The cast to int holds at the sizes used here: 400000 entries of at most 65 bytes each come to
  // about 26 MB.
  if (!xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())))
    return false;
  Zentu::SkinEngine::CSkinModel::CState state;
  xml.ReadObject("state", state);
  // A parse that dropped entries would be timed for less work, so the load succeeds only with the
  // full count.
  return state.AreParamsComplete() && static_cast<long>(state.GetParams().size()) == entries;
}

void BM_SkinStateList(benchmark::State& state)
{
  const long entries = state.range(0);
  // Both texts are built up front, so the timed function only parses and reads.
  const std::string atN = StateText(entries);
  const std::string at4N = StateText(4 * entries);
  BenchGrowth::TimeAtNAnd4N(state, entries,
                            [&](long n) { return LoadState(n == entries ? atN : at4N, n); });
}
BENCHMARK(BM_SkinStateList)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
