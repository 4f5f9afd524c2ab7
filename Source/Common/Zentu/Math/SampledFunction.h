#pragma once

// ISampledFunction: offered besides IFunction by a function that is read from stored samples.
// Where a display packs many samples into one pixel, it asks for their exact range instead of
// evaluating the function between samples, which would pass over a peak one sample wide.

namespace Zentu {
namespace Math {

// The samples of an argument interval, in argument order: the first, the lowest, the highest
// and the last. NaN samples are left out of all four (a display draws nothing for them): first
// and last are the first and the last sample that is a number, and an interval of nothing but
// NaN has all four NaN. count counts every sample. count 0: no sample lies inside; the four
// values are then the straight line between the neighbouring samples, read at the middle of the
// interval (NaN when either of them is).
struct SSampleRange
{
  float first;
  float low;
  float high;
  float last;
  int count;
};

class ISampledFunction
{
public:
  // The samples whose arguments lie in [from, to), or in (to, from] when to < from (first is
  // then the sample nearest from). Arguments beyond the function's bounds read as the bounds.
  // Allocates nothing.
  virtual SSampleRange GetSampleRange(float from, float to) const = 0;

  // The ranges of the consecutive intervals from edges[i] to edges[i + 1], i = 0 .. count - 1
  // (count + 1 edges), each exactly as GetSampleRange gives it: one call for a whole display
  // instead of one per pixel column. Allocates nothing.
  virtual void GetSampleRanges(const float* edges, int count, SSampleRange* ranges) const
  {
    for (int i = 0; i < count; ++i)
      ranges[i] = GetSampleRange(edges[i], edges[i + 1]);
  }

  virtual ~ISampledFunction() = default;
};

} // namespace Math
} // namespace Zentu
