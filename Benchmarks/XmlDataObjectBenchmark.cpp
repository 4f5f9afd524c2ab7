// Entries of one stream over an element with many children: looked up in the order they were
// written (as lists are read) and in a shuffled order, and rewritten.

#include "Zentu/Serialization/XmlDataObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(long count)
{
  std::vector<std::string> names;
  for (long i = 0; i < count; ++i)
    names.push_back("item" + std::to_string(i));
  return names;
}

void Fill(Zentu::Serialization::CXmlDataObject& xml, const std::vector<std::string>& names)
{
  for (std::size_t i = 0; i < names.size(); ++i)
    xml.WriteInt(names[i].c_str(), static_cast<int>(i));
}

void BM_XmlReadInOrder(benchmark::State& state)
{
  const std::vector<std::string> names = Names(state.range(0));
  Zentu::Serialization::CXmlDataObject xml("root");
  Fill(xml, names);
  for (auto _ : state)
  {
    int sum = 0;
    for (const std::string& name : names)
    {
      int value = 0;
      if (xml.HasEntry(name.c_str()) && xml.ReadInt(name.c_str(), value))
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XmlReadInOrder)->Arg(20)->Arg(1000)->Arg(100000);

void BM_XmlReadShuffled(benchmark::State& state)
{
  std::vector<std::string> names = Names(state.range(0));
  Zentu::Serialization::CXmlDataObject xml("root");
  Fill(xml, names);
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  for (auto _ : state)
  {
    int sum = 0;
    for (const std::string& name : names)
    {
      int value = 0;
      if (xml.ReadInt(name.c_str(), value))
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XmlReadShuffled)->Arg(20)->Arg(1000)->Arg(100000);

// Each rewrite removes the entry and appends it again, so the index follows every change.
void BM_XmlRewriteShuffled(benchmark::State& state)
{
  std::vector<std::string> names = Names(state.range(0));
  Zentu::Serialization::CXmlDataObject xml("root");
  Fill(xml, names);
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  for (auto _ : state)
  {
    for (const std::string& name : names)
      xml.WriteInt(name.c_str(), 1);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XmlRewriteShuffled)->Arg(20)->Arg(1000)->Arg(100000);

} // namespace
