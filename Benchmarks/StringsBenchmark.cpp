// Costs of building strings and growing vectors.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/DynamicVector.h"

#include <benchmark/benchmark.h>

#include <string>

using Zentu::Core::CCharString;

namespace {

// Each iteration starts from a new string, so the cost of growing it from empty is part of the
// measure.
void AppendBytes(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    CCharString text;
    for (int i = 0; i < count; ++i)
      text.AppendChars("x", 1);
    benchmark::DoNotOptimize(text.GetString());
  }
  // Counting bytes as items makes the rates at 64 and 4096 comparable per append.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AppendBytes)->Arg(64)->Arg(4096);

void FormatShort(benchmark::State& state)
{
  CCharString text;
  // Reserved once, outside the loop: even with a ten-digit number the text is 23 characters, well
  // under 50.
  text.Reserve(50);
  int i = 0;
  for (auto _ : state)
  {
    text.Format("midi.input%d.cc", ++i);
    benchmark::DoNotOptimize(text.GetString());
  }
}
BENCHMARK(FormatShort);

void ReplaceAll(benchmark::State& state)
{
  std::string source;
  for (int i = 0; i < 200; ++i)
    source += "name.value;";
  for (auto _ : state)
  {
    // Replace changes the text, so every iteration needs a new copy, whose cost is included. The
    // 2200 characters hold 200 dots and grow to 2400.
    CCharString text(source.c_str());
    benchmark::DoNotOptimize(text.Replace(".", "::"));
  }
}
BENCHMARK(ReplaceAll);

void StepVectorGrowth(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state)
  {
    Zentu::Core::TDynamicVector<float> values;
    // Growing by one element per call makes 1024 resizes for the larger argument.
    for (int i = 1; i <= count; ++i)
      values.Resize(i, false);
    benchmark::DoNotOptimize(values.GetData());
  }
}
BENCHMARK(StepVectorGrowth)->Arg(64)->Arg(1024);

void AttributeLookup(benchmark::State& state)
{
  Zentu::Containers::CNamedAttributes attributes;
  for (int i = 0; i < 32; ++i)
    attributes.SetValue(("attribute" + std::to_string(i)).c_str(), "value");
  for (auto _ : state)
    benchmark::DoNotOptimize(attributes.GetValue("attribute17"));
}
BENCHMARK(AttributeLookup);

} // namespace
