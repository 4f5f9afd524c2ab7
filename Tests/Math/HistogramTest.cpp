/*
 * Checks a histogram that counts the most recent values in bins and publishes the counts, scaled
 * so that the fullest bin reads 1, as a function of the value. Values enter by bin index through
 * Add or by value through AddValue; once the window is full, each new one pushes the oldest out.
 * Counts change at once, but the output curve follows only when Normalise is called. The tests
 * cover the sliding window, the binning of odd values, resets and copies.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "Zentu/Math/Histogram.h"

namespace Zentu::Math {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The oscilloscope's histogram: 151 bins over [-1, 1] (scale 75).
CHistogram MakeScopeHistogram(int window)
{
  // 151 bins have 150 steps over a width of 2, which gives the scale of 75 bins per unit.
  CHistogram h;
  h.SetMin(-1.0f);
  h.SetMax(1.0f);
  h.SetCount(151);
  h.SetWindow(window);
  return h;
}

// The non-zero bins.
std::map<int, float> Counts(const CHistogram& h)
{
  // A sparse map keeps the expected values short and also exposes a bin that went negative.
  std::map<int, float> counts;
  for (int i = 0; i < h.GetCount(); ++i)
  {
    if (h.GetTable()[i] != 0.0f)
      counts[i] = h.GetTable()[i];
  }
  return counts;
}

TEST(Histogram, CountsOnlyOnceAWindowIsSet)
{
  CHistogram h;
  h.SetCount(16);
  // No window is set yet, so this value must leave no count.
  h.Add(3);
  EXPECT_TRUE(Counts(h).empty());
  h.SetWindow(3);
  h.Add(3);
  EXPECT_EQ(Counts(h), (std::map<int, float>{{3, 1.0f}}));
}

TEST(Histogram, CountsExactlyTheLastWindowOfValues)
{
  CHistogram h;
  h.SetCount(16);
  h.SetWindow(3); // a ring of 4 slots, 3 counted
  EXPECT_EQ(h.GetWindow(), 3);
  EXPECT_EQ(h.GetRecent().GetCount(), 4);
  // The window holds the last three values, 5, 7 and 9; the first 5 has left, so bin 5 counts one.
  for (int bin : {5, 5, 7, 9})
    h.Add(bin);
  EXPECT_EQ(Counts(h), (std::map<int, float>{{5, 1.0f}, {7, 1.0f}, {9, 1.0f}}));

  // A window as long as the ring: the slot leaving is the slot overwritten.
  h.SetWindow(4);
  // Of the values 0 to 9 only the last four, 6 to 9, remain. The old count has to be taken out
  // before its slot is overwritten.
  for (int k = 0; k < 10; ++k)
    h.Add(k);
  EXPECT_EQ(Counts(h), (std::map<int, float>{{6, 1.0f}, {7, 1.0f}, {8, 1.0f}, {9, 1.0f}}));
}

TEST(Histogram, NormalisedBinsOfAKnownSignal)
{
  CHistogram h = MakeScopeHistogram(8);
  EXPECT_EQ(h.GetTable().GetScale(), 75.0f);
  for (float v : {-1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f})
    h.AddValue(v);
  // 0.5 lies at (0.5 + 1) * 75 = 112.5, which rounds up to bin 113.
  EXPECT_EQ(Counts(h), (std::map<int, float>{{0, 1.0f}, {75, 2.0f}, {113, 4.0f}, {150, 1.0f}}));
  h.Normalise();
  // The factor is 1 over the largest count, here 1 / 4, so bin 75 with two values reads 0.5.
  EXPECT_EQ(h.GetFactor(), 0.25f);
  // The reference is kept across the next Normalise, which must update this same curve object.
  const IFunction& curve = h.GetOutput();
  EXPECT_EQ(curve.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(curve.Evaluate(0.0f), 0.5f);
  EXPECT_EQ(curve.Evaluate(-1.0f), 0.25f);
  EXPECT_EQ(curve.Evaluate(1.0f), 0.25f);
  EXPECT_EQ(curve.Evaluate(-0.5f), 0.0f);

  // The window slides: four more values push the first four out.
  for (int k = 0; k < 4; ++k)
    h.AddValue(0.5f);
  h.Normalise();
  EXPECT_EQ(Counts(h), (std::map<int, float>{{113, 8.0f}}));
  EXPECT_EQ(curve.Evaluate(0.5f), 1.0f);
  EXPECT_EQ(curve.Evaluate(0.0f), 0.0f);
}

TEST(Histogram, ValuesOutsideTheRangeCountAtTheEndsAndNaNNowhere)
{
  CHistogram h = MakeScopeHistogram(16);
  // Values beyond the range go to the end bins, infinities included, and NaN gives -1. Near the
  // middle, 0.004 lies at 75.3 and goes to bin 75, while 0.0067 lies at about 75.5025 and goes to
  // bin 76.
  const struct
  {
    float value;
    int bin;
  } cases[] = {{-1.0f, 0},
               {1.0f, 150},
               {0.0f, 75},
               {2.0f, 150},
               {-7.0f, 0},
               {kNaN, -1},
               {-kNaN, -1},
               {kInf, 150},
               {-kInf, 0},
               {0.004f, 75},
               {0.0067f, 76},
               {std::numeric_limits<float>::max(), 150},
               {std::numeric_limits<float>::lowest(), 0}};
  for (const auto& c : cases)
    EXPECT_EQ(h.BinOf(c.value), c.bin) << c.value;

  h.AddValue(kNaN);
  // Indexes just outside 0 to 150 are ignored on both sides.
  h.Add(-1);
  h.Add(151);
  EXPECT_TRUE(Counts(h).empty());
  for (float v : {kInf, -kInf, 3.0f, kNaN})
    h.AddValue(v);
  EXPECT_EQ(Counts(h), (std::map<int, float>{{0, 1.0f}, {150, 2.0f}}));
  // A NaN still fills its slot of the window: a window of 3 after 5, NaN, 7, 9 holds 7 and 9.
  CHistogram w = MakeScopeHistogram(3);
  for (int bin : {5, 5})
    w.Add(bin);
  // If the NaN took no slot, the window would hold 5, 7 and 9 and bin 5 would still show a count.
  w.AddValue(kNaN);
  for (int bin : {7, 9})
    w.Add(bin);
  EXPECT_EQ(Counts(w), (std::map<int, float>{{7, 1.0f}, {9, 1.0f}}));
}

TEST(Histogram, NormaliseWithNothingCountedGivesZero)
{
  CHistogram h = MakeScopeHistogram(4);
  h.Normalise();
  // With an empty histogram the largest count is 0; the factor must become 0, not 1 / 0.
  EXPECT_EQ(h.GetFactor(), 0.0f);
  for (float x : {-1.0f, 0.0f, 1.0f, kNaN})
    EXPECT_EQ(h.GetOutput().Evaluate(x), 0.0f);
}

TEST(Histogram, ClearForgetsTheWindowSoNoBinGoesNegative)
{
  CHistogram h;
  h.SetCount(8);
  h.SetWindow(2);
  for (int bin : {1, 2, 3})
    h.Add(bin);
  // Clear has to empty the ring as well as the bins. Otherwise the values added next would push
  // out the old 2 and 3 and take their already zeroed bins to -1.
  h.Clear();
  EXPECT_TRUE(Counts(h).empty());
  for (int bin : {4, 4, 4})
    h.Add(bin);
  EXPECT_EQ(Counts(h), (std::map<int, float>{{4, 2.0f}}));
}

TEST(Histogram, ChangingTheWindowStartsCountingAfresh)
{
  CHistogram h = MakeScopeHistogram(4);
  for (float v : {0.1f, 0.2f, 0.3f, 0.4f})
    h.AddValue(v);
  h.SetWindow(8);
  EXPECT_TRUE(Counts(h).empty());
  for (int k = 0; k < 20; ++k)
    h.AddValue(-0.5f);
  // -0.5 lies at 37.5 and rounds up to bin 38; of the 20 values the window keeps 8.
  EXPECT_EQ(Counts(h), (std::map<int, float>{{38, 8.0f}}));
  h.Normalise();
  EXPECT_EQ(h.GetOutput().Evaluate(0.1f), 0.0f); // nothing left of the old window
}

TEST(Histogram, CopyPublishesItsOwnCounts)
{
  CHistogram h = MakeScopeHistogram(4);
  h.AddValue(0.0f);
  h.Normalise();
  CHistogram copy(h);
  h.AddValue(0.0f);
  h.AddValue(1.0f);
  h.AddValue(1.0f);
  h.AddValue(1.0f);
  // The window of four now holds 0, 1, 1, 1, so the value at 0 is one count out of a largest count
  // of three.
  h.Normalise();
  // The copy must read its own table: it still shows the single 0 counted before the copy was
  // made.
  EXPECT_EQ(copy.GetOutput().Evaluate(0.0f), 1.0f);
  EXPECT_EQ(copy.GetOutput().Evaluate(1.0f), 0.0f);
  EXPECT_EQ(h.GetOutput().Evaluate(0.0f), 1.0f / 3.0f);

  // The copy keeps counting from where the original was.
  copy.AddValue(0.0f);
  EXPECT_EQ(Counts(copy), (std::map<int, float>{{75, 2.0f}}));

  // A display snapshot of the curve owns what it reads.
  std::unique_ptr<IFunction> snapshot(h.GetOutput().Clone());
  h.Clear();
  h.Normalise();
  // The snapshot keeps 3 / 3 = 1 at x = 1 although its source has been cleared and published
  // again.
  EXPECT_EQ(snapshot->Evaluate(1.0f), 1.0f);
  EXPECT_EQ(h.GetOutput().Evaluate(1.0f), 0.0f);
}

} // namespace
} // namespace Zentu::Math
