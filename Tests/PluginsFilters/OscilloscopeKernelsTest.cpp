// The block kernel against the one-sample rules, on the AVX2 path and on the SSE2 path, with
// the value under test at every position of a run (vector bodies and tail alike).

#include "PluginsFilters/OscilloscopeKernels.h"
#include "Zentu/Math/WindowBinCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace Kernels = PluginsFilters::OscilloscopeKernels;

// Checks the two block kernels, one that copies a run and sorts it into bins and one that finds
// the newest trigger crossing, against plain loops that treat one sample at a time. Each test runs
// once with AVX2 allowed and once without. Special values are moved through runs of many lengths,
// because a vector body and its tail can go wrong separately.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Bins 0 to 150: the top of the range gives (1 + 1) * 75 = 150.
const Kernels::CBinRule kRule = {-1.0f, 1.0f, 75.0f};

// Clamps first, then rounds by adding 0.5 and truncating: 0.25 gives 93.75 + 0.5, so bin 94. NaN
// passes both comparisons and has no defined conversion to int, so it must not be given here.
int ExpectedBin(float value)
{
  const float clamped = value > kRule.high ? kRule.high : (value < kRule.low ? kRule.low : value);
  return static_cast<int>((clamped - kRule.low) * kRule.scale + 0.5f);
}

class OscilloscopeKernels : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override { Kernels::AllowAVX2(GetParam()); }
  // Puts the shared switch back for the tests that follow.
  void TearDown() override { Kernels::AllowAVX2(true); }
};

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

TEST_P(OscilloscopeKernels, BinsFollowTheClampRuleAndSkipNaN)
{
  // -436 still packs into the vector bins' range, -437 no longer does.
  const float values[] = {0.0f,  -0.0f,  1.0f,    -1.0f,   1.0066f,  -1.0066f,  0.0066f,     0.0067f,     2.0f,
                          -7.0f, 1.0e6f, -1.0e6f, 3.0e7f,  -3.0e7f,  2.9e7f,    -2.9e7f,     3.0e38f,     -3.0e38f,
                          kInf,  -kInf,  -436.0f, -437.0f, 1.0e-40f, -1.0e-40f, 0.99999994f, -0.99999994f};
  for (int n : {1, 3, 4, 8, 15, 16, 17, 31, 32, 33, 47, 100})
  {
    for (float odd : values)
    {
      // Runs above 40 samples try only each seventh position; as 7 is odd, successive positions
      // fall into different vector lanes.
      for (int at = 0; at < n; at += (n > 40 ? 7 : 1))
      {
        std::vector<float> run(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
          run[static_cast<std::size_t>(k)] = static_cast<float>(k % 11) * 0.17f - 0.9f;
        run[static_cast<std::size_t>(at)] = odd;
        // The outputs start with values that cannot be right, 5.0 for the copy and 0xee (238,
        // above bin 150) for the bins, so an entry left unwritten shows up.
        std::vector<float> copy(static_cast<std::size_t>(n), 5.0f);
        std::vector<std::uint8_t> bins(static_cast<std::size_t>(n), 0xee);
        const Kernels::CRunResult result = Kernels::ProcessRun(kRule, run.data(), n, copy.data(), bins.data());
        ASSERT_EQ(result.binCount, n);
        EXPECT_EQ(result.newestNaN, -1);
        EXPECT_TRUE(SameBits(copy, run));
        for (int k = 0; k < n; ++k)
          ASSERT_EQ(bins[static_cast<std::size_t>(k)], ExpectedBin(run[static_cast<std::size_t>(k)]))
              << "value " << run[static_cast<std::size_t>(k)] << " at " << k << " of " << n;
      }
    }
  }

  // NaN keeps its place among the bins, in no bin of the histogram.
  const std::vector<float> withNaN = {0.5f, kNaN, -0.5f, kInf, -kNaN, 0.25f};
  std::vector<float> copy(6);
  std::uint8_t bins[6] = {};
  const Kernels::CRunResult result = Kernels::ProcessRun(kRule, withNaN.data(), 6, copy.data(), bins);
  ASSERT_EQ(result.binCount, 6);
  // Of the NaNs at 1 and 4 the later index is reported.
  EXPECT_EQ(result.newestNaN, 4);
  EXPECT_TRUE(SameBits(copy, withNaN));
  const int none = Zentu::Math::CWindowBinCounter::kNoBin;
  EXPECT_EQ(std::vector<int>(bins, bins + 6), (std::vector<int>{113, none, 38, 150, none, 94}));
}

TEST_P(OscilloscopeKernels, NewestCrossingMatchesAStepByStepSearch)
{
  std::uint32_t state = 7;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped.
    return state >> 8;
  };
  for (int round = 0; round < 400; ++round)
  {
    const int n = 1 + static_cast<int>(next() % 70);
    std::vector<float> run(static_cast<std::size_t>(n));
    for (float& v : run)
    {
      const std::uint32_t r = next() % 100;
      // Many samples equal the level 0.25 exactly, the case where <= and < differ. The other
      // values are multiples of 0.125, which floats hold exactly.
      v = r < 3 ? kNaN : (r < 10 ? 0.25f : static_cast<float>(next() % 9) * 0.125f - 0.5f);
    }
    // With NaN before the run, the first sample can never count as a crossing.
    const float previous = round % 5 == 0 ? kNaN : static_cast<float>(next() % 9) * 0.125f - 0.5f;
    for (int direction : {Kernels::DirectionUp, Kernels::DirectionDown})
    {
      int expected = -1;
      for (int i = 0; i < n; ++i)
      {
        const float before = i == 0 ? previous : run[static_cast<std::size_t>(i - 1)];
        const float value = run[static_cast<std::size_t>(i)];
        // Leaving the level counts, reaching it does not: 0.125, 0.25, 0.375 crosses upwards at
        // index 2. A NaN in between hides the crossing, as its comparisons are false.
        const bool crossed =
            direction == Kernels::DirectionUp ? (before <= 0.25f && value > 0.25f) : (before >= 0.25f && value < 0.25f);
        if (crossed)
          expected = i;
      }
      ASSERT_EQ(Kernels::FindNewestCrossing(run.data(), n, previous, 0.25f, direction), expected) << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, OscilloscopeKernels, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("WithAVX2") : std::string("SSE2Only");
});

} // namespace
