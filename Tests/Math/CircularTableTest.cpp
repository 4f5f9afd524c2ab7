#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "Zentu/Core/ProcessorFeatures.h"
#include "Zentu/Math/CircularBuffer.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/Serialization/XmlDataObject.h"

namespace Zentu::Math {
namespace {

using Core::TCircularBuffer;
using Serialization::CXmlDataObject;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(CircularBuffer, SizeIsRoundedToAPowerOfTwo)
{
  const struct
  {
    int request;
    int size;
  } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {13230, 16384}, {44100, 65536}, {65536, 65536}, {-7, 1}};
  for (const auto& c : cases)
  {
    TCircularBuffer<float> ring;
    ring.SetSize(c.request);
    EXPECT_EQ(ring.GetCount(), c.size) << c.request;
    EXPECT_EQ(ring.GetMask(), c.size - 1) << c.request;
  }
  EXPECT_EQ(TCircularBuffer<int>().GetCount(), 1);
}

TEST(CircularBuffer, PushAndGetWrapByMask)
{
  TCircularBuffer<float> ring;
  ring.SetSize(4);
  for (int k = 1; k <= 6; ++k)
    ring.Push(static_cast<float>(k));
  EXPECT_EQ(ring.Get(0), 6.0f);
  EXPECT_EQ(ring.Get(3), 3.0f);
  EXPECT_EQ(ring.Get(4), 6.0f); // a delay of the full size wraps to the newest

  // The same rounded size keeps the contents; the copy is independent.
  ring.SetSize(3);
  EXPECT_EQ(ring.Get(1), 5.0f);
  TCircularBuffer<float> copy(ring);
  ring.PushZeros(4);
  EXPECT_EQ(ring.Get(0), 0.0f);
  EXPECT_EQ(ring.Get(3), 0.0f);
  EXPECT_EQ(ring.GetIndex(), copy.GetIndex()); // a full turn ends where it started
  EXPECT_EQ(copy.Get(0), 6.0f);

  // A new size gives a clean ring; the index stays masked.
  ring.SetSize(8);
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(ring.Get(k), 0.0f);
}

// A ring of 9 samples shown over x in [-1, 0]: scale 8, so x = -1 + j/8 reads ring position
// start + j exactly.
class CircularTable : public ::testing::Test
{
protected:
  static constexpr int N = 9;

  CircularTable()
  {
    table.SetMin(-1.0f);
    table.SetMax(0.0f);
    table.SetCount(N);
    table.Reset();
  }

  void Push(std::initializer_list<float> samples)
  {
    for (float s : samples)
      table.Push(s);
  }

  std::vector<float> View() const
  {
    std::vector<float> view;
    for (int j = 0; j < N; ++j)
      view.push_back(table.Evaluate(-1.0f + static_cast<float>(j) / 8.0f));
    return view;
  }

  void Flow()
  {
    table.SetStart(table.GetWriteIndex());
    table.SetEnd(table.GetWriteIndex());
  }

  void Loop()
  {
    table.SetStart(0);
    table.SetEnd(table.GetWriteIndex());
  }

  std::vector<float> Storage() const
  {
    const auto& t = table.GetTable();
    return std::vector<float>(t.GetData(), t.GetData() + t.GetStorageSize());
  }

  CCircularLUTFunction table;
};

TEST_F(CircularTable, PushWritesTheTrailingGuardsOnlyAtTheLastEntry)
{
  EXPECT_EQ(table.GetCount(), N);
  Push({5.0f});
  EXPECT_EQ(Storage(), (std::vector<float>{0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  Push({1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(table.GetWriteIndex(), 8);
  Push({8.0f});
  EXPECT_EQ(table.GetWriteIndex(), 0);
  EXPECT_EQ(Storage(), (std::vector<float>{0, 5, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8}));
}

TEST_F(CircularTable, FlowShowsTheLastSamplesOldestFirst)
{
  Push({1, 2, 3, 4, 5, 6, 7, 8, 9});
  Flow();
  EXPECT_EQ(View(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // Samples pushed after the refresh overwrite the oldest positions: they read flat, as the
  // oldest sample still in the ring, until the next refresh.
  Push({10, 11, 12});
  EXPECT_EQ(View(), (std::vector<float>{4, 4, 4, 4, 5, 6, 7, 8, 9}));
  Flow();
  EXPECT_EQ(View(), (std::vector<float>{4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(CircularTable, LoopShowsTheRingInStorageOrder)
{
  Push({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  Loop();
  EXPECT_EQ(View(), (std::vector<float>{10, 11, 12, 4, 5, 6, 7, 8, 9}));
  // k more samples: positions end .. end + k - 1 read the sample at the write index.
  Push({13, 14});
  EXPECT_EQ(View(), (std::vector<float>{10, 11, 12, 6, 6, 6, 7, 8, 9}));
}

TEST_F(CircularTable, RangesHoldExactlyTheSamplesOfTheirInterval)
{
  // The loop view after two more samples: 10 11 12 6 6 6 7 8 9, the 6s read flat.
  Push({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  Loop();
  Push({13, 14});
  const struct
  {
    float from; // in samples from x = -1
    float to;
    SSampleRange range;
  } cases[] = {
      {0.0f, 9.0f, {10, 6, 12, 9, 9}},               // all of them
      {2.5f, 5.2f, {6, 6, 6, 6, 3}},                 // inside the flat stretch
      {1.5f, 3.5f, {12, 6, 12, 6, 2}},               // across its start
      {-3.0f, 0.5f, {10, 10, 10, 10, 1}},            // from before the bounds
      {8.0f, 20.0f, {9, 9, 9, 9, 1}},                // the last sample, up to the bound and past it
      {7.5f, 0.5f, {8, 6, 12, 11, 7}},               // reversed: samples 7 down to 1
      {1.2f, 1.8f, {11.5f, 11.5f, 11.5f, 11.5f, 0}}, // none inside: the line between 11 and 12
  };
  for (const auto& c : cases)
  {
    const SSampleRange r = table.GetSampleRange(-1.0f + c.from / 8.0f, -1.0f + c.to / 8.0f);
    EXPECT_EQ(r.count, c.range.count) << c.from << " to " << c.to;
    EXPECT_EQ(r.first, c.range.first) << c.from << " to " << c.to;
    EXPECT_EQ(r.low, c.range.low) << c.from << " to " << c.to;
    EXPECT_EQ(r.high, c.range.high) << c.from << " to " << c.to;
    EXPECT_EQ(r.last, c.range.last) << c.from << " to " << c.to;
  }

  // NaN is left out of the extremes; an interval of nothing but NaN has none.
  Push({1, kNaN, 3, 4, kNaN, kNaN, 7, 8, 9});
  Flow();
  const SSampleRange mixed = table.GetSampleRange(-1.0f, 0.0f);
  EXPECT_EQ(mixed.low, 1.0f);
  EXPECT_EQ(mixed.high, 9.0f);
  const SSampleRange none = table.GetSampleRange(-1.0f + 4.0f / 8.0f, -1.0f + 6.0f / 8.0f);
  EXPECT_EQ(none.count, 2);
  EXPECT_TRUE(none.low != none.low && none.high != none.high);
}

// Long intervals are scanned several samples at a time: the extremes count wherever they lie
// in the interval, and NaN anywhere is still left out.
TEST(CircularTableRanges, LongIntervalsFindTheirExtremesAtEveryPlace)
{
  constexpr int kCount = 70;
  CCircularLUTFunction table;
  table.SetMin(0.0f);
  table.SetMax(1.0f);
  table.SetCount(kCount);
  table.Reset();
  for (int place = 0; place < kCount; ++place)
  {
    for (int k = 0; k < kCount; ++k)
      table.Push(k == place ? 5.0f : k == kCount - 1 - place ? -5.0f : (k % 7 == 3 ? kNaN : 0.25f));
    table.SetStart(table.GetWriteIndex());
    table.SetEnd(table.GetWriteIndex());
    const SSampleRange range = table.GetSampleRange(0.0f, 1.0f);
    EXPECT_EQ(range.count, kCount) << place;
    EXPECT_EQ(range.low, -5.0f) << place;
    EXPECT_EQ(range.high, 5.0f) << place;
  }
}

// One query for many consecutive intervals gives, interval by interval, what a query per
// interval gives: over the ring's wrap, across the flat stretch, through NaN, with intervals
// holding less than one sample, reversed, and beyond the bounds.
TEST(CircularTableRanges, ManyIntervalsAtOnceMatchOneQueryEach)
{
  constexpr int kCount = 40;
  CCircularLUTFunction table;
  table.SetMin(0.0f);
  table.SetMax(1.0f);
  table.SetCount(kCount);
  table.Reset();
  for (int k = 0; k < kCount + 13; ++k)
    table.Push(k % 11 == 4 ? kNaN : std::sin(0.7f * static_cast<float>(k)) * static_cast<float>(k % 5));
  // From ring position 25: the ring wraps at x = 15/39. Ring positions 13 .. 16, overwritten
  // with NaN after the view was chosen, read flat at x = 28/39 .. 31/39. Lone NaN samples sit
  // at x = 1/39, 12/39 and 23/39.
  table.SetStart(25);
  table.SetEnd(table.GetWriteIndex());
  for (int k = 0; k < 4; ++k)
    table.Push(kNaN);

  const auto evenly = [](float from, float to, int n) {
    std::vector<float> edges;
    for (int i = 0; i <= n; ++i)
      edges.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(n));
    return edges;
  };
  const struct
  {
    const char* name;
    std::vector<float> edges;
  } cases[] = {
      {"coarse, over the wrap", evenly(-0.5f / 39.0f, 1.0f + 0.5f / 39.0f, 6)},
      {"about a sample each", evenly(0.0f, 1.0f, 39)},
      {"less than a sample each", evenly(0.1f, 0.6f, 70)},
      {"reversed", evenly(1.0f, 0.0f, 9)},
      {"beyond the bounds", evenly(-2.0f, 3.0f, 11)},
      {"uneven, on sample edges",
       {0.0f, 1.0f / 39.0f, 1.0f / 39.0f, 14.0f / 39.0f, 16.0f / 39.0f, 0.5f, 29.0f / 39.0f, 30.0f / 39.0f, 1.0f}},
      {"nothing but NaN", {0.5f / 39.0f, 1.0f / 39.0f, 1.5f / 39.0f, 11.5f / 39.0f, 12.5f / 39.0f}},
      {"none", {0.5f}},
  };
  const auto same = [](float a, float b) { return a == b || (a != a && b != b); };
  for (const auto& c : cases)
  {
    const int n = static_cast<int>(c.edges.size()) - 1;
    std::vector<SSampleRange> all(static_cast<std::size_t>(n) + 1, SSampleRange{-7.0f, -7.0f, -7.0f, -7.0f, -7});
    table.GetSampleRanges(c.edges.data(), n, all.data());
    for (int i = 0; i < n; ++i)
    {
      const SSampleRange one = table.GetSampleRange(c.edges[i], c.edges[i + 1]);
      const SSampleRange& got = all[static_cast<std::size_t>(i)];
      EXPECT_EQ(got.count, one.count) << c.name << ", interval " << i;
      EXPECT_TRUE(same(got.first, one.first) && same(got.low, one.low) && same(got.high, one.high) &&
                  same(got.last, one.last))
          << c.name << ", interval " << i;
    }
    EXPECT_EQ(all.back().count, -7) << c.name << ": written past the last interval";
  }
}

std::uint32_t Bits(float x)
{
  std::uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Samples that make the scans' order show: many of them 0 and -0, some NaN, a few extremes.
std::vector<float> MixedSamples(std::mt19937& random, int n)
{
  std::vector<float> samples(static_cast<std::size_t>(n));
  for (float& sample : samples)
  {
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    sample = kind < 3    ? 0.0f
             : kind < 6  ? -0.0f
             : kind == 6 ? kNaN
                         : std::uniform_real_distribution<float>(-2.0f, 2.0f)(random);
  }
  return samples;
}

// The scan of the table's first SSE2 kernel, lane by lane: two pairs of four lanes over blocks
// of eight, the next four in the first pair, the pairs then the lanes folded in order (a later
// one replaces only a strictly lower or higher value), the rest one by one.
void OrderedMinMax(const float* x, int n, float& low, float& high)
{
  const auto take = [](float v, float& lo, float& hi) {
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  };
  int i = 0;
  if (n >= 8)
  {
    float lo[8];
    float hi[8];
    std::fill(lo, lo + 8, low);
    std::fill(hi, hi + 8, high);
    for (; i + 8 <= n; i += 8)
      for (int j = 0; j < 8; ++j)
        take(x[i + j], lo[j], hi[j]);
    for (; i + 4 <= n; i += 4)
      for (int j = 0; j < 4; ++j)
        take(x[i + j], lo[j], hi[j]);
    for (int j = 0; j < 4; ++j)
    {
      lo[j] = lo[j + 4] < lo[j] ? lo[j + 4] : lo[j];
      hi[j] = hi[j + 4] > hi[j] ? hi[j + 4] : hi[j];
    }
    for (int j = 0; j < 4; ++j)
    {
      low = lo[j] < low ? lo[j] : low;
      high = hi[j] > high ? hi[j] : high;
    }
  }
  for (; i < n; ++i)
    take(x[i], low, high);
}

// Both kernels, from a running value or from nothing, keep exactly the lanes' choice, 0 or -0
// included, at every length around their block sizes.
TEST(CircularTableRanges, ScanKernelsGiveTheSameBits)
{
  std::mt19937 random(2026);
  const bool avx2 = Core::ProcessorHasAVX2();
  int compared = 0;
  for (int n = 0; n <= 80; ++n)
    for (int round = 0; round < 40; ++round)
    {
      const std::vector<float> samples = MixedSamples(random, n);
      const float* x = samples.data();
      const float start = round % 4 == 0 ? 0.0f : round % 4 == 1 ? -0.0f : INFINITY;
      float low = start;
      float high = round % 4 == 0 ? -0.0f : round % 4 == 1 ? 0.0f : -INFINITY;
      OrderedMinMax(x, n, low, high);
      std::vector<std::pair<std::string, std::pair<float, float>>> got;
      float l = start;
      float h = round % 4 == 0 ? -0.0f : round % 4 == 1 ? 0.0f : -INFINITY;
      SampleScan::CSSE2::MinMax(x, n, l, h);
      got.push_back({"SSE2 MinMax", {l, h}});
      if (avx2)
      {
        l = start;
        h = round % 4 == 0 ? -0.0f : round % 4 == 1 ? 0.0f : -INFINITY;
        SampleScan::CAVX2::MinMax(x, n, l, h);
        got.push_back({"AVX2 MinMax", {l, h}});
      }
      for (const auto& [name, extremes] : got)
      {
        EXPECT_EQ(Bits(extremes.first), Bits(low)) << name << ", " << n << " samples, round " << round;
        EXPECT_EQ(Bits(extremes.second), Bits(high)) << name << ", " << n << " samples, round " << round;
        ++compared;
      }
      if (start != INFINITY)
        continue;
      // From nothing.
      SampleScan::CSSE2::Scan(x, n, l, h);
      EXPECT_TRUE(Bits(l) == Bits(low) && Bits(h) == Bits(high)) << "SSE2 Scan, " << n << " samples";
      if (avx2)
      {
        SampleScan::CAVX2::Scan(x, n, l, h);
        EXPECT_TRUE(Bits(l) == Bits(low) && Bits(h) == Bits(high)) << "AVX2 Scan, " << n << " samples";
      }
    }
  EXPECT_GT(compared, 3000);
}

// Many intervals at once give, bit for bit, what one query each gives (the one query reads
// sample by sample where it must and scans in the fixed order): over random tables thick with
// 0, -0 and NaN, in each view, with the kernels each machine may take.
TEST(CircularTableRanges, ManyIntervalsAtOnceMatchOneQueryEachBitForBit)
{
  struct CKeepAVX2
  {
    ~CKeepAVX2() { SampleScan::AllowAVX2(true); }
  } keep;
  std::mt19937 random(44);
  const auto edges = [&](int kind, int n) {
    std::vector<float> e(static_cast<std::size_t>(n) + 1);
    const float from = kind == 3 ? -0.3f : 0.0f;
    const float to = kind == 3 ? 1.3f : 1.0f;
    for (int i = 0; i <= n; ++i)
    {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      e[static_cast<std::size_t>(i)] = kind == 1 ? to + (from - to) * t : from + (to - from) * t;
      if (kind == 2)
        e[static_cast<std::size_t>(i)] = std::uniform_real_distribution<float>(-0.1f, 1.1f)(random);
      if (kind == 4 && i % 17 == 5)
        e[static_cast<std::size_t>(i)] = kNaN;
    }
    return e;
  };
  const char* const kinds[] = {"forward", "reversed", "random", "beyond the bounds", "with NaN edges"};
  for (bool allow : {true, false})
  {
    SampleScan::AllowAVX2(allow);
    for (int size : {7, 64, 301, 4410})
      for (int view = 0; view < 3; ++view)
      {
        CCircularLUTFunction table;
        table.SetMin(0.0f);
        table.SetMax(1.0f);
        table.SetCount(size);
        table.Reset();
        const std::vector<float> samples = MixedSamples(random, size + size / 3);
        table.PushBlock(samples.data(), static_cast<int>(samples.size()));
        // Flow, loop with a flat stretch of overwritten samples, a moved origin with one.
        table.SetStart(view == 0 ? table.GetWriteIndex() : view == 1 ? 0 : size / 3);
        table.SetEnd(view == 2 ? size / 2 : table.GetWriteIndex());
        if (view != 0)
          table.PushBlock(samples.data(), size / 5);
        for (int kind = 0; kind < 5; ++kind)
          for (int n : {3, 97, 470, 700})
          {
            const std::vector<float> e = edges(kind, n);
            std::vector<SSampleRange> all(static_cast<std::size_t>(n));
            table.GetSampleRanges(e.data(), n, all.data());
            int differing = 0;
            for (int i = 0; i < n; ++i)
            {
              const SSampleRange one =
                  table.GetSampleRange(e[static_cast<std::size_t>(i)], e[static_cast<std::size_t>(i) + 1]);
              const SSampleRange& got = all[static_cast<std::size_t>(i)];
              differing += got.count != one.count || Bits(got.first) != Bits(one.first) ||
                           Bits(got.low) != Bits(one.low) || Bits(got.high) != Bits(one.high) ||
                           Bits(got.last) != Bits(one.last);
            }
            EXPECT_EQ(differing, 0) << (allow ? "AVX2 allowed, " : "SSE2, ") << size << " samples, view " << view
                                    << ", " << kinds[kind] << ", " << n << " intervals";
          }
      }
  }
}

// Silence with one NaN wherever it lies (the first sample, at the view's left end; the last; on
// a column's edge; inside a column) read over 470 pixel columns, as a display does, by both
// kernels and one query each: a column that holds a number reads 0 in all four values, one of
// nothing but NaN reads NaN in all four, and one between samples reads the line between them,
// NaN beside the NaN. The sparse table has each sample alone in its column.
TEST(CircularTableRanges, ANaNIsLeftOutOfEveryColumnThatHoldsANumber)
{
  struct CKeepAVX2
  {
    ~CKeepAVX2() { SampleScan::AllowAVX2(true); }
  } keep;
  constexpr int kColumns = 470;
  const float step = 1.0f / static_cast<float>(kColumns - 1);
  std::vector<float> edges(kColumns + 1);
  for (int i = 0; i <= kColumns; ++i)
    edges[static_cast<std::size_t>(i)] = -1.0f + (-0.5f * step + static_cast<float>(i) * step);
  for (int size : {44100, 939, 300})
  {
    // On an edge: the sample nearest to the edge before column 200.
    const int onEdge = static_cast<int>(std::lround(199.5 / (kColumns - 1) * (size - 1)));
    std::vector<int> places = {0, 1, onEdge, onEdge + 1, size / 2, size - 2, size - 1};
    if (size < 1000)
      for (int k = 0; k < size; ++k)
        places.push_back(k);
    for (int place : places)
    {
      CCircularLUTFunction table;
      table.SetMin(-1.0f);
      table.SetMax(0.0f);
      table.SetCount(size);
      table.Reset();
      for (int k = 0; k < size; ++k)
        table.Push(k == place ? kNaN : 0.0f);
      table.SetStart(table.GetWriteIndex());
      table.SetEnd(table.GetWriteIndex());
      for (int way = 0; way < 3; ++way)
      {
        std::vector<SSampleRange> ranges(kColumns);
        if (way < 2)
        {
          SampleScan::AllowAVX2(way == 0);
          table.GetSampleRanges(edges.data(), kColumns, ranges.data());
        }
        else
          for (int i = 0; i < kColumns; ++i)
            ranges[static_cast<std::size_t>(i)] =
                table.GetSampleRange(edges[static_cast<std::size_t>(i)], edges[static_cast<std::size_t>(i) + 1]);
        int wrong = 0;
        int nothingButNaN = 0;
        for (int i = 0; i < kColumns; ++i)
        {
          const SSampleRange& r = ranges[static_cast<std::size_t>(i)];
          const bool zero = r.first == 0.0f && r.low == 0.0f && r.high == 0.0f && r.last == 0.0f;
          const bool none = std::isnan(r.first) && std::isnan(r.low) && std::isnan(r.high) && std::isnan(r.last);
          // Only a column whose one sample is the NaN, or that lies beside it, has no number.
          const bool right = zero || (none && r.count <= 1);
          wrong += !right;
          nothingButNaN += none && r.count == 1;
          if (!right)
            ADD_FAILURE() << size << " samples, NaN at " << place << ", way " << way << ", column " << i << ": "
                          << r.first << " " << r.low << " " << r.high << " " << r.last << " (" << r.count << ")";
          if (wrong > 3)
            return;
        }
        // About two samples a column in the middle size: the NaN may be alone in its column.
        EXPECT_TRUE(size == 300   ? nothingButNaN == 1
                    : size == 939 ? nothingButNaN <= 1
                                  : nothingButNaN == 0)
            << size << " samples, NaN at " << place << ", way " << way << ": " << nothingButNaN;
      }
    }
  }
}

TEST_F(CircularTable, InterpolatesBetweenRingPositions)
{
  // A ramp reads back exactly between its positions (powers of two keep the arithmetic exact).
  Push({0, 1, 2, 3, 4, 5, 6, 7, 8});
  Flow();
  for (float position : {1.5f, 2.25f, 2.5f, 3.75f, 6.5f})
    EXPECT_FLOAT_EQ(table.Evaluate(-1.0f + position / 8.0f), position) << position;
  EXPECT_EQ(table.Evaluate(kNaN), 0.0f); // NaN reads as x = min
}

TEST_F(CircularTable, AStepIsHalfwayUpHalfwayBetweenItsSides)
{
  Push({0, 0, 0, 1, 1, 1, 1, 1, 1});
  Flow();
  EXPECT_FLOAT_EQ(table.Evaluate(-1.0f + 2.5f / 8.0f), 0.5f);
}

TEST_F(CircularTable, TriggerUpStopsAtTheLastSampleBeforeTheCrossing)
{
  Push({0.0f, 0.1f, 0.9f, 0.9f, 0.1f, 0.0f, 0.2f, 0.4f, 0.6f});
  table.FindTrigger(0.5f, CCircularLUTFunction::Up);
  EXPECT_EQ(table.GetStart(), 8); // the 0.6 sample
  EXPECT_EQ(table.GetEnd(), 8);
  // x = 0 holds 0.4, the last sample before the crossing; the 0.6 after it reads flat.
  EXPECT_EQ(View(), (std::vector<float>{0.0f, 0.0f, 0.1f, 0.9f, 0.9f, 0.1f, 0.0f, 0.2f, 0.4f}));
}

TEST_F(CircularTable, TriggerDownFindsTheFallingCrossing)
{
  Push({0.0f, 0.1f, 0.9f, 0.9f, 0.1f, 0.0f, 0.2f, 0.4f, 0.6f});
  table.FindTrigger(0.5f, CCircularLUTFunction::Down);
  EXPECT_EQ(table.GetStart(), 4); // after the 0.9 -> 0.1 fall
  EXPECT_EQ(View(), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.9f, 0.9f}));
}

TEST_F(CircularTable, TriggerWithoutACrossingShowsTheFlowView)
{
  Push({0.7f, 0.8f, 0.9f, 0.8f, 0.7f, 0.8f, 0.9f, 0.8f, 0.7f, 0.6f, 0.9f});
  table.FindTrigger(0.5f, CCircularLUTFunction::Up);
  EXPECT_EQ(table.GetStart(), table.GetWriteIndex());
  EXPECT_EQ(table.GetEnd(), table.GetWriteIndex());
  table.FindTrigger(-2.0f, CCircularLUTFunction::Down);
  EXPECT_EQ(table.GetStart(), table.GetWriteIndex());
}

TEST_F(CircularTable, NewestSampleOnTheLevelShowsTheSameViewAsOneJustBelow)
{
  const float epsilon = 1e-6f;
  struct Case
  {
    int direction;
    float level;
    float beside; // a hair on the side an exact match counts as
  } cases[] = {{CCircularLUTFunction::Up, 0.5f, 0.5f - epsilon}, {CCircularLUTFunction::Down, -0.5f, -0.5f + epsilon}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.direction);
    const float s = c.direction == CCircularLUTFunction::Up ? 1.0f : -1.0f;
    std::vector<std::vector<float>> views;
    for (float newest : {c.level, c.beside})
    {
      table.Reset();
      Push({0.1f * s, 0.3f * s, 0.0f, 0.2f * s, 0.0f, 0.2f * s, 0.8f * s, 0.8f * s, newest});
      table.FindTrigger(c.level, c.direction);
      EXPECT_EQ(table.GetStart(), 6); // after the last sample before the 0.2 -> 0.8 rise
      views.push_back(View());
    }
    EXPECT_EQ(views[0], views[1]);
    EXPECT_NE(views[0][0], views[0][4]); // not a flat line
  }
}

TEST_F(CircularTable, TriggerOverNaNSamplesStaysInsideTheRing)
{
  Push({kNaN, 0.2f, kNaN, 0.9f, kNaN, kNaN, 0.1f, kNaN, kNaN});
  for (int direction : {CCircularLUTFunction::Up, CCircularLUTFunction::Down})
  {
    for (float level : {0.5f, kNaN})
    {
      table.FindTrigger(level, direction);
      EXPECT_GE(table.GetStart(), 0);
      EXPECT_LT(table.GetStart(), N);
      View(); // any values, but no read outside the table
    }
  }
}

TEST_F(CircularTable, SavedFormKeepsEntriesSizeAndOrigin)
{
  Push({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  table.FindTrigger(5.5f, CCircularLUTFunction::Up);
  ASSERT_EQ(table.GetStart(), 5);

  CXmlDataObject xml("root");
  ASSERT_TRUE(Serialization::SerializeTypedPointer(xml, "waveform", &table));
  IFunction* read = nullptr;
  ASSERT_TRUE(Serialization::DeSerializeTypedPointer(xml, "waveform", read));
  std::unique_ptr<IFunction> owned(read);
  auto& back = dynamic_cast<CCircularLUTFunction&>(*read);
  EXPECT_EQ(back.GetCount(), N);
  EXPECT_EQ(back.GetStart(), 5);
  EXPECT_EQ(back.GetWriteIndex(), 0); // a new object: nothing pushed yet
  EXPECT_EQ(back.GetTable().GetMin(), -1.0f);
  for (int k = 0; k < N; ++k)
    EXPECT_EQ(back.GetTable()[k], table.GetTable()[k]);

  // An origin outside the ring fails the read and is not taken.
  CXmlDataObject bad("root");
  ASSERT_TRUE(table.Serialize(bad));
  ASSERT_TRUE(bad.WriteInt("offset", 40));
  CCircularLUTFunction other;
  EXPECT_FALSE(other.DeSerialize(bad));
  EXPECT_EQ(other.GetStart(), 0);
  EXPECT_EQ(other.GetCount(), N);
}

TEST_F(CircularTable, ResizingKeepsPositionsInsideTheRing)
{
  Push({1, 2, 3, 4, 5, 6, 7});
  Flow();
  table.SetCount(4);
  EXPECT_EQ(table.GetWriteIndex(), 0);
  EXPECT_EQ(table.GetStart(), 0);
  Push({1, 2, 3, 4, 5});
  EXPECT_EQ(table.GetWriteIndex(), 1);

  CCircularLUTFunction empty;
  empty.Push(1.0f);
  empty.FindTrigger(0.0f, CCircularLUTFunction::Up);
  EXPECT_EQ(empty.Evaluate(0.0f), 0.0f);
  EXPECT_EQ(empty.GetWriteIndex(), 0);
}

TEST_F(CircularTable, AFailedResizeKeepsTheOldRing)
{
  Push({1, 2, 3});
  // More than the table's storage may hold: the resize throws before anything changes.
  EXPECT_THROW(table.SetCount(2000000000), std::bad_alloc);
  ASSERT_EQ(table.GetCount(), N);
  Push({4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(table.GetWriteIndex(), 1);
  Flow();
  EXPECT_EQ(View(), (std::vector<float>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(CircularTable, CloneIsASnapshot)
{
  Push({1, 2, 3, 4, 5, 6, 7, 8, 9});
  Flow();
  std::unique_ptr<IFunction> snapshot(table.Clone());
  Push({20, 21});
  Flow();
  EXPECT_EQ(snapshot->Evaluate(-1.0f), 1.0f);
  EXPECT_EQ(snapshot->Evaluate(0.0f), 9.0f);
  EXPECT_STREQ(snapshot->GetTypeId(), ClassIds::kCircularLUTFunction);
}

// Everything an assignment copies, as bytes: two tables are the same copy when these are equal.
std::vector<unsigned char> Bytes(const CCircularLUTFunction& f)
{
  const auto& t = f.GetTable();
  std::vector<unsigned char> bytes(reinterpret_cast<const unsigned char*>(t.GetData()),
                                   reinterpret_cast<const unsigned char*>(t.GetData() + t.GetStorageSize()));
  for (float v : {t.GetMin(), t.GetMax(), t.GetScale()})
    bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&v), reinterpret_cast<const unsigned char*>(&v + 1));
  for (int v : {f.GetCount(), t.GetCount(), f.GetStart(), f.GetEnd(), f.GetWriteIndex()})
    bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&v), reinterpret_cast<const unsigned char*>(&v + 1));
  return bytes;
}

// A source changed at random, as the audio thread and its owner change it, and copies brought up
// to date from it in turn, as the slots of a publication are: each copy ends byte for byte as an
// assignment leaves it, whether it took only the new samples or everything.
TEST(CircularTableCopy, CopyFromEndsAsAnAssignmentWhateverHappenedBetween)
{
  std::mt19937 random(1234);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto sample = [&] {
    const int kind = pick(40);
    if (kind == 0)
      return kNaN;
    if (kind == 1)
      return -0.0f;
    return static_cast<float>(pick(2001) - 1000) / 1000.0f;
  };
  for (int size : {1, 9, 37})
  {
    CCircularLUTFunction source;
    source.SetMin(-1.0f);
    source.SetMax(0.0f);
    source.SetCount(size);
    source.Reset();
    std::vector<std::unique_ptr<CCircularLUTFunction>> copies;
    for (int c = 0; c < 3; ++c)
      copies.emplace_back(dynamic_cast<CCircularLUTFunction*>(source.Clone()));
    CCircularLUTFunction stranger = source;
    for (int step = 0; step < 3000; ++step)
    {
      SCOPED_TRACE("size " + std::to_string(size) + ", step " + std::to_string(step));
      const int action = pick(100);
      if (action < 50)
      {
        std::vector<float> block(static_cast<std::size_t>(pick(2 * size + 2)));
        for (float& v : block)
          v = sample();
        source.PushBlock(block.data(), static_cast<int>(block.size()));
      }
      else if (action < 60)
        source.Push(sample());
      else if (action < 70)
      {
        source.SetStart(pick(size));
        source.SetEnd(source.GetWriteIndex());
      }
      else if (action < 75)
        source.FindTrigger(0.0f, pick(2));
      else if (action < 77)
        source.Reset();
      else if (action < 79)
        source.SetCount(pick(3) == 0 ? size + 1 : size);
      else if (action < 81)
        source.SetMax(pick(2) == 0 ? 0.0f : 1.0f);
      else if (action < 83)
        source.GetTable()[pick(source.GetCount())] = sample();
      else if (action < 84)
        source = stranger;
      else if (action < 86)
        stranger.Push(sample());
      else if (action < 88)
        copies[static_cast<std::size_t>(pick(3))]->Push(sample()); // a copy changed on its own
      else if (action < 89)
        copies[static_cast<std::size_t>(pick(3))]->CopyFrom(stranger); // a copy of another table
      // The publication's two slots in turn, now and then the third.
      CCircularLUTFunction& copy = *copies[static_cast<std::size_t>(pick(8) == 0 ? 2 : step % 2)];
      copy.CopyFrom(source);
      ASSERT_EQ(Bytes(copy), Bytes(source));
      if (source.GetCount() != size)
      {
        source.SetCount(size);
        copy.CopyFrom(source);
        ASSERT_EQ(Bytes(copy), Bytes(source));
      }
    }
  }
}

// Two copies brought up to date in turn, as a publication's slots are, each take only what was
// pushed since their own last copy; a change other than a push, to either side, costs a whole copy.
// The ring the copy rows copy from, and its copies: 37 samples over a second, emptied.
constexpr int kCopiedSize = 37;

void ReadyCopiedRing(CCircularLUTFunction& ring)
{
  ring.SetMin(-1.0f);
  ring.SetMax(0.0f);
  ring.SetCount(kCopiedSize);
  ring.Reset();
}

// n samples pushed, each telling where it went.
void PushPlaces(CCircularLUTFunction& ring, int n)
{
  for (int k = 0; k < n; ++k)
    ring.Push(static_cast<float>(ring.GetWriteIndex()) * 0.01f + 0.5f);
}

std::unique_ptr<CCircularLUTFunction> CopyOf(const CCircularLUTFunction& ring)
{
  return std::unique_ptr<CCircularLUTFunction>(dynamic_cast<CCircularLUTFunction*>(ring.Clone()));
}

TEST(CircularTableCopy, AFollowingCopyTakesOnlyTheSamplesPushedSince)
{
  constexpr int kSize = kCopiedSize;
  CCircularLUTFunction source;
  ReadyCopiedRing(source);
  const auto push = [&](int n) { PushPlaces(source, n); };
  const std::unique_ptr<CCircularLUTFunction> a = CopyOf(source);
  const std::unique_ptr<CCircularLUTFunction> b = CopyOf(source);
  const struct
  {
    const char* what;
    std::function<void()> change;
    CCircularLUTFunction* copy;
    int copied;
  } steps[] = {
      {"five pushed", [&] { push(5); }, a.get(), 5},
      {"five more, the other copy", [&] { push(5); }, b.get(), 10},
      {"across the ring's end", [&] { push(30); }, a.get(), 35},
      {"only the origin moved", [&] { source.SetStart(3); }, b.get(), 30},
      {"nothing", [] {}, b.get(), 0},
      {"more than the ring", [&] { push(kSize + 2); }, a.get(), kSize},
      {"an entry written through the table", [&] { source.GetTable()[4] = 2.0f; }, b.get(), kSize},
      {"after it, pushes again", [&] { push(3); }, b.get(), 3},
      {"the copy itself pushed", [&] { a->Push(9.0f); }, a.get(), kSize},
      {"a reset", [&] { source.Reset(); }, b.get(), kSize},
  };
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(step.copy->CopyFrom(source), step.copied);
    EXPECT_EQ(Bytes(*step.copy), Bytes(source));
  }
}

// Two copies of one ring taking turns, as a display's slots do: the older brought up to the
// newer takes only what the ring took between them, and then follows the ring itself from the
// newer copy's point. Anything else makes it a whole copy.
TEST(CircularTableCopy, AnOlderCopyFollowsANewerOneAndThenTheRing)
{
  constexpr int kSize = kCopiedSize;
  CCircularLUTFunction source;
  ReadyCopiedRing(source);
  const auto push = [&](int n) { PushPlaces(source, n); };
  const std::unique_ptr<CCircularLUTFunction> older = CopyOf(source);
  const std::unique_ptr<CCircularLUTFunction> newer = CopyOf(source);
  CCircularLUTFunction other;
  other.SetCount(kSize);
  const struct
  {
    const char* what;
    std::function<void()> between; // before the newer copy is made
    std::function<void()> after;   // after it
    int followed;                  // entries the older copy takes from the newer
    int pushedAfter;               // then pushed, and all the older copy takes from the ring
  } steps[] = {
      {"six between", [&] { push(6); }, [] {}, 6, 4},
      {"across the ring's end", [&] { push(30); }, [] {}, 30, 0},
      {"nothing between", [] {}, [] {}, 0, 2},
      {"more than the ring between", [&] { push(kSize + 1); }, [] {}, kSize, 1},
      {"only the origin moved between", [&] { source.SetStart(5); }, [] {}, 0, 3},
      {"the newer copy changed after", [&] { push(2); }, [&] { newer->Push(1.0f); }, kSize, kSize},
      {"the older copy changed", [&] { push(2); older->Push(1.0f); }, [] {}, kSize, 2},
      {"a copy of another ring", [&] { push(2); }, [&] { newer->CopyFrom(other); }, kSize, kSize},
  };
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.what);
    older->CopyFrom(source);
    step.between();
    newer->CopyFrom(source);
    step.after();
    EXPECT_EQ(older->FollowSibling(*newer), step.followed);
    EXPECT_EQ(Bytes(*older), Bytes(*newer));
    push(step.pushedAfter);
    EXPECT_EQ(older->CopyFrom(source), step.pushedAfter);
    EXPECT_EQ(Bytes(*older), Bytes(source));
    newer->CopyFrom(source);
  }
}

TEST(DeprecatedCircularTable, ReadsFromAnOffsetWrappedOnce)
{
  CDeprecatedCircularLUTFunction f;
  std::vector<float> v;
  for (int k = 0; k <= 8; ++k)
    v.push_back(static_cast<float>(k));
  f.GetTable().SetMin(0.0f);
  f.GetTable().SetMax(8.0f);
  f.GetTable().SetValues(v.data(), 9);
  f.SetOffsetValue(3.0f);
  EXPECT_EQ(f.Evaluate(2.0f), 5.0f);
  EXPECT_EQ(f.Evaluate(6.0f), 1.0f); // 9 is past max: one range back
  EXPECT_EQ(f.Evaluate(kNaN), 0.0f);

  CXmlDataObject xml("root");
  ASSERT_TRUE(f.Serialize(xml));
  CDeprecatedCircularLUTFunction back;
  ASSERT_TRUE(back.DeSerialize(xml));
  EXPECT_EQ(back.GetOffsetValue(), 3.0f);
  EXPECT_EQ(back.Evaluate(6.0f), 1.0f);
  EXPECT_STREQ(back.GetTypeId(), ClassIds::kDeprecatedCircularLUTFunction);
}

} // namespace
} // namespace Zentu::Math
