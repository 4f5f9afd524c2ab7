#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Zentu/Math/Histogram.h"
#include "Zentu/Math/WindowBinCounter.h"

namespace Zentu::Math {
namespace {

std::vector<float> CountsOf(const CWindowBinCounter& counter)
{
  std::vector<float> counts(static_cast<std::size_t>(counter.GetBins()), -1.0f);
  counter.GetCounts(counts.data());
  return counts;
}

std::vector<float> CountsOf(const CHistogram& histogram)
{
  std::vector<float> counts;
  for (int b = 0; b < histogram.GetCount(); ++b)
    counts.push_back(histogram.GetTable()[b]);
  return counts;
}

// Against the histogram's own per-value window, for windows shorter than, equal to and longer
// than the spacing of the saved totals, fed in blocks of changing size, with bins clustered so
// that runs of one bin occur; with the AVX2 sums and without.
class WindowBinCounterPaths : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override { CWindowBinCounter::AllowAVX2(GetParam()); }
  void TearDown() override { CWindowBinCounter::AllowAVX2(true); }
};

TEST_P(WindowBinCounterPaths, CountsTheSameWindowAsTheHistogram)
{
  for (int window : {1, 3, 255, 256, 257, 511, 512, 513, 1000, 44100})
  {
    CHistogram histogram;
    histogram.SetCount(151);
    histogram.SetWindow(window);
    CWindowBinCounter counter;
    counter.SetBins(151);
    counter.SetWindow(window);
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(window);
    std::vector<std::uint8_t> block;
    long added = 0;
    for (int b = 0; added < 3L * window + 5000; ++b)
    {
      const int n = 1 + (b * 37) % 300;
      block.resize(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k)
      {
        state = state * 1664525u + 1013904223u;
        const int bin = (state >> 24) < 64 ? 75 : static_cast<int>((state >> 8) % 151);
        block[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(bin);
        histogram.Add(bin);
      }
      counter.Add(block.data(), n);
      added += n;
      ASSERT_EQ(CountsOf(counter), CountsOf(histogram)) << "window " << window << ", after " << added;
    }
    EXPECT_EQ(counter.GetAdded(), added);

    // A copy goes on from the same place; Clear forgets everything.
    CWindowBinCounter copy(counter);
    const std::uint8_t more[3] = {1, 2, 150};
    copy.Add(more, 3);
    for (int bin : more)
      histogram.Add(bin);
    EXPECT_EQ(CountsOf(copy), CountsOf(histogram)) << "window " << window;
    copy.Clear();
    EXPECT_EQ(CountsOf(copy), std::vector<float>(151, 0.0f));
  }
}

INSTANTIATE_TEST_SUITE_P(WindowBinCounter, WindowBinCounterPaths, ::testing::Bool());

TEST(WindowBinCounter, CountsNothingWithoutAWindow)
{
  CWindowBinCounter counter;
  counter.SetBins(4);
  const std::uint8_t bins[2] = {1, 3};
  counter.Add(bins, 2);
  EXPECT_EQ(CountsOf(counter), std::vector<float>(4, 0.0f));
  counter.SetWindow(2);
  counter.Add(bins, 2);
  counter.Add(bins + 1, 1);
  EXPECT_EQ(CountsOf(counter), (std::vector<float>{0.0f, 0.0f, 0.0f, 2.0f}));
  counter.SetBins(1000);
  EXPECT_EQ(counter.GetBins(), CWindowBinCounter::kMaxBins);
}

} // namespace
} // namespace Zentu::Math
