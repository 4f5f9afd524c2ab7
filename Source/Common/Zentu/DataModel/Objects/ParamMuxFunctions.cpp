/*
 * Reduces a sequence of parameter values to one float, and maps keyword texts to the functions
 * that do so. Fold carries a running result and serves the maximum and minimum; Chain compares
 * neighbours and serves the five order tests, which answer 1 or 0. Each reduction rewinds the
 * iterator itself, so the caller may pass it in any position and must expect it to have moved.
 */
#include "Zentu/DataModel/Objects/ParamMuxFunctions.h"

#include <cstring>

namespace Zentu {
namespace DataModel {
namespace Objects {
namespace ParamMux {

namespace {

template <class Pick>
float Fold(IConstFloatValueIterator& values, Pick pick)
{
  values.First();
  if (values.IsDone())
    return 0.0f;
  // The first value seeds the result, not 0, so that -3 and -5 have the maximum -3.
  float result = values.Get()->GetValue();
  for (values.Next(); !values.IsDone(); values.Next())
    result = pick(result, values.Get()->GetValue());
  return result;
}

// 1 when every value relates to the one before it as the test says.
template <class Test>
float Chain(IConstFloatValueIterator& values, Test test)
{
  values.First();
  if (values.IsDone())
    return 1.0f;
  float previous = values.Get()->GetValue();
  for (values.Next(); !values.IsDone(); values.Next())
  {
    float const value = values.Get()->GetValue();
    // A NaN fails all five comparisons, so next to any other value it makes the result 0.
    if (!test(previous, value))
      return 0.0f;
    previous = value;
  }
  return 1.0f;
}

} // namespace

float Max(IConstFloatValueIterator& values)
{
  // A tie or a failed comparison keeps a: a NaN in first place stays the result, a later one is
  // skipped.
  return Fold(values, [](float a, float b) { return b > a ? b : a; });
}

float Min(IConstFloatValueIterator& values)
{
  return Fold(values, [](float a, float b) { return b < a ? b : a; });
}

float Mean(IConstFloatValueIterator& values)
{
  float sum = 0.0f;
  int count = 0;
  for (values.First(); !values.IsDone(); values.Next())
  {
    sum += values.Get()->GetValue();
    ++count;
  }
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

float NegatedMax(IConstFloatValueIterator& values)
{
  // Without values this is -0.0f, which still compares equal to 0.
  return -Max(values);
}

float NegatedMin(IConstFloatValueIterator& values)
{
  return -Min(values);
}

float NegatedMean(IConstFloatValueIterator& values)
{
  return -Mean(values);
}

float Increasing(IConstFloatValueIterator& values)
{
  return Chain(values, [](float before, float value) { return value > before; });
}

float NonDecreasing(IConstFloatValueIterator& values)
{
  return Chain(values, [](float before, float value) { return value >= before; });
}

float Decreasing(IConstFloatValueIterator& values)
{
  return Chain(values, [](float before, float value) { return value < before; });
}

float NonIncreasing(IConstFloatValueIterator& values)
{
  return Chain(values, [](float before, float value) { return value <= before; });
}

float AllEqual(IConstFloatValueIterator& values)
{
  return Chain(values, [](float before, float value) { return value == before; });
}

// Keywords match whole and by case. The comparisons read in walking order: 1, 2, 2 gives 0 for "<"
// and 1 for "<=".
ParamMuxFunction Find(char const* keyword)
{
  if (keyword == nullptr)
    return nullptr;
  struct SEntry
  {
    char const* keyword;
    ParamMuxFunction function;
  };
  static SEntry const entries[] = {
      {"max", &Max},         {"min", &Min},           {"mean", &Mean},    {"-max", &NegatedMax},
      {"-min", &NegatedMin}, {"-mean", &NegatedMean}, {"<", &Increasing}, {"<=", &NonDecreasing},
      {">", &Decreasing},    {">=", &NonIncreasing},  {"=", &AllEqual},
  };
  for (SEntry const& entry : entries)
    if (std::strcmp(entry.keyword, keyword) == 0)
      return entry.function;
  return nullptr;
}

} // namespace ParamMux
} // namespace Objects
} // namespace DataModel
} // namespace Zentu
