/*
 * Checks how the growth rules turn a requested size and a current capacity into a new capacity,
 * and how the vectors act on that answer. The rules are first tested alone with tables of numbers,
 * then through Resize, where true as second argument lets the rule reallocate or shrink, while the
 * calls with false here stay inside the capacity. Further tests cover copying, a constructor that
 * throws halfway through a reallocation, an impossible size, and an array that zero-fills the
 * words it gains.
 */
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/GrowthStrategy.h"
#include "Zentu/Core/ZeroFillArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <stdexcept>
#include <vector>

using namespace Zentu::Core;

namespace {

// One row of a rule table: the requested size, the capacity before the call and the capacity the
// rule must return.
struct RuleCase
{
  int size;
  int capacity;
  int expected;
};

// Growth goes past the request: 9 elements at capacity 8 give 12. A request beyond that growth
// wins, so 100 at capacity 8 gives 100. Shrinking waits for enough slack: 40 of 60 keeps 60, but
// 39 of 60 drops to 40.
TEST(GrowthStrategy, ExponentialRule)
{
  const RuleCase cases[] = {
      {5, 4, 8}, {7, 4, 8},  {1, 0, 4},    {51, 0, 52},  {100, 8, 100}, {2, 4, 4},    {2, 5, 4}, {0, 1, 1},
      {0, 4, 0}, {9, 8, 12}, {13, 12, 20}, {21, 20, 32}, {40, 60, 60},  {39, 60, 40}, {0, 0, 0},
  };
  const CExpGrowthStrategy rule;
  for (const RuleCase& c : cases)
    EXPECT_EQ(c.expected, rule.GetCapacity(c.size, c.capacity)) << c.size << "/" << c.capacity;
}

// With step 1, a slack of one is kept (2 of 3 stays 3) and a slack of two shrinks to the exact
// size (1 of 3 gives 1).
TEST(GrowthStrategy, StepRule)
{
  const RuleCase stepOne[] = {{3, 2, 3}, {1, 3, 1}, {2, 3, 3}, {3, 3, 3}, {0, 1, 1}, {0, 2, 0}, {4, 0, 4}};
  const CStepGrowthStrategy rule;
  EXPECT_EQ(1, rule.GetStep());
  for (const RuleCase& c : stepOne)
    EXPECT_EQ(c.expected, rule.GetCapacity(c.size, c.capacity)) << c.size << "/" << c.capacity;

  // With step 8, growing from 8 to 16 would not hold 20, so the request itself is returned. A
  // slack of 7 (9 of 16) is kept, while a slack of 9 (7 of 16) shrinks to exactly 7.
  const CStepGrowthStrategy byEight(8);
  EXPECT_EQ(8, byEight.GetCapacity(1, 0));
  EXPECT_EQ(20, byEight.GetCapacity(20, 8));
  EXPECT_EQ(16, byEight.GetCapacity(9, 16));
  EXPECT_EQ(7, byEight.GetCapacity(7, 16));
}

TEST(GrowthStrategy, HugeRequestsDoNotOverflow)
{
  const CExpGrowthStrategy exp;
  EXPECT_GE(exp.GetCapacity(INT_MAX, INT_MAX - 10), INT_MAX - 10);
  EXPECT_GE(exp.GetCapacity(INT_MAX - 2, 1 << 30), INT_MAX - 2);
  const CStepGrowthStrategy step(1000);
  // Adding the step of 1000 to this capacity would exceed the int range, so the result has to stop
  // at INT_MAX.
  EXPECT_EQ(INT_MAX, step.GetCapacity(INT_MAX - 5, INT_MAX - 10));
}

TEST(DynamicVector, ByteVectorReallocatesAtTheDocumentedSizes)
{
  TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> bytes;
  std::vector<int> sizes, capacities;
  int capacity = bytes.GetCapacity();
  // Growing by one element at a time and noting only capacity changes gives the sizes at which the
  // old capacity was full: size 5 exceeds 4 and gives 8, size 9 exceeds 8 and gives 12. The last
  // capacity, 108, lasts through size 80.
  for (int n = 1; n <= 80; ++n)
  {
    bytes.Resize(n, true);
    if (bytes.GetCapacity() != capacity)
    {
      capacity = bytes.GetCapacity();
      sizes.push_back(n);
      capacities.push_back(capacity);
    }
  }
  EXPECT_EQ((std::vector<int>{1, 5, 9, 13, 21, 33, 49, 73}), sizes);
  EXPECT_EQ((std::vector<int>{4, 8, 12, 20, 32, 48, 72, 108}), capacities);
}

// The default rule grows by one, so size and capacity stay equal and each Resize must carry the
// earlier numbers over to the new storage.
TEST(DynamicVector, StepVectorReallocatesOnEveryGrowth)
{
  TDynamicVector<int> ints;
  for (int n = 1; n <= 5; ++n)
  {
    ints.Resize(n, true);
    ints[n - 1] = n * 10;
    EXPECT_EQ(n, ints.GetCapacity());
  }
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ((i + 1) * 10, ints[i]);
}

TEST(DynamicVector, ConstructionWithCount)
{
  TNCDynamicVector<CCharString> strings(3);
  EXPECT_EQ(3, strings.GetSize());
  EXPECT_EQ(3, strings.GetCapacity());
  EXPECT_STREQ("", strings[2].GetString());

  const TDynamicVector<int> none(0);
  EXPECT_EQ(nullptr, none.GetData());
  EXPECT_EQ(0, none.GetCapacity());
}

// The non-copying vector replaces its storage without moving the elements, so "kept?" is gone and
// all five strings are empty.
TEST(DynamicVector, NonCopyingResizeDropsContents)
{
  TNCDynamicVector<CCharString> strings(2);
  strings[0] = "kept?";
  strings.Resize(5, true);
  EXPECT_EQ(5, strings.GetCapacity());
  for (const CCharString& s : strings)
    EXPECT_STREQ("", s.GetString());
}

TEST(DynamicVector, CopyingResizeKeepsTheElementsInUse)
{
  TDynamicVector<CCharString> strings(3);
  strings[0] = "a";
  strings[1] = "b";
  strings[2] = "c";
  strings.Resize(1, false); // inside the capacity: nothing moves
  EXPECT_EQ(3, strings.GetCapacity());
  // Reducing the size did not clear the elements beyond it, so "c" can be read again once the size
  // is back at 3.
  strings.Resize(3, false);
  EXPECT_STREQ("c", strings[2].GetString());

  // Only elements inside the current size are copied. With the size cut to 2 before growing, "a"
  // and "b" survive and slot 2 is empty, although it held "c" in the old storage.
  strings.Resize(2, false);
  strings.Resize(6, true);
  ASSERT_EQ(6, strings.GetCapacity());
  EXPECT_STREQ("a", strings[0].GetString());
  EXPECT_STREQ("b", strings[1].GetString());
  EXPECT_STREQ("", strings[2].GetString());

  strings.Resize(1, true); // shrinks to exactly 1, keeping element 0
  EXPECT_EQ(1, strings.GetCapacity());
  EXPECT_STREQ("a", strings[0].GetString());
}

TEST(DynamicVector, SizeZeroReleasesOnlyWhenTheRuleShrinks)
{
  TDynamicVector<int> ints(3);
  ints.Resize(0, false);
  EXPECT_NE(nullptr, ints.GetData());
  ints.Resize(0, true);
  EXPECT_EQ(nullptr, ints.GetData());
  EXPECT_EQ(0, ints.GetCapacity());

  TDynamicVector<int> one(1);
  one.Resize(0, true); // capacity 1 does not exceed the step
  EXPECT_EQ(1, one.GetCapacity());

  // The exponential rule also keeps a capacity of 1 for size 0, as the row {0, 1, 1} of its table
  // says.
  TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> bytes(1);
  bytes.Resize(0, true);
  EXPECT_EQ(1, bytes.GetCapacity());
}

TEST(DynamicVector, CopyHasSourceSizeAsCapacity)
{
  TDynamicVector<CCharString> source;
  // The second call leaves the source with size 2 and capacity 3, so the copy can show that it
  // takes the size and not the spare room.
  source.Resize(3, true);
  source.Resize(2, false);
  source[0] = "x";
  source[1] = "y";
  const TDynamicVector<CCharString> copy(source);
  EXPECT_EQ(2, copy.GetSize());
  EXPECT_EQ(2, copy.GetCapacity());
  EXPECT_STREQ("y", copy[1].GetString());
  // Compares the two addresses, not the characters: the copied string must have its own buffer.
  EXPECT_NE(source[1].GetString(), copy[1].GetString());

  const TDynamicVector<int> empty;
  const TDynamicVector<int> emptyCopy(empty);
  EXPECT_EQ(0, emptyCopy.GetSize());
  EXPECT_EQ(nullptr, emptyCopy.GetData());

  TDynamicVector<CCharString> assigned(5);
  assigned = source;
  EXPECT_EQ(2, assigned.GetSize());
  EXPECT_STREQ("x", assigned[0].GetString());
}

// An element whose construction fails after a given number of constructions.
struct Fragile
{
  // Counts down on default construction only; copying neither uses nor checks it. Both counters
  // are static, so a test must set the budget before it creates elements.
  static int budget;
  static int alive;
  int value = 0;
  Fragile()
  {
    // The throw comes before alive is raised, because the destructor does not run for an object
    // whose constructor threw. Otherwise the count would stay one too high.
    if (budget-- <= 0)
      throw std::runtime_error("no more");
    ++alive;
  }
  Fragile(const Fragile& other) : value(other.value) { ++alive; }
  Fragile& operator=(const Fragile&) = default;
  ~Fragile() { --alive; }
};
int Fragile::budget = 0;
int Fragile::alive = 0;

TEST(DynamicVector, FailedReallocationLeavesTheVectorIntact)
{
  Fragile::budget = 2;
  {
    TDynamicVector<Fragile> items(2);
    items[0].value = 7;
    Fragile::budget = 3; // a new array of 4 fails on its fourth element
    EXPECT_THROW(items.Resize(4, true), std::runtime_error);
    EXPECT_EQ(2, items.GetSize());
    EXPECT_EQ(2, items.GetCapacity());
    EXPECT_EQ(7, items[0].value);
    // Three elements of the new array were finished before the fourth threw. A count back at 2
    // means those three were destroyed and the original two were not.
    EXPECT_EQ(2, Fragile::alive);
  }
  EXPECT_EQ(0, Fragile::alive);
}

// The failed call must leave size and data as they were, here zero and null.
TEST(DynamicVector, ImpossibleSizeThrowsBadAlloc)
{
  TDynamicVector<double> doubles;
  EXPECT_THROW(doubles.Resize(INT_MAX, true), std::bad_alloc);
  EXPECT_EQ(0, doubles.GetSize());
  EXPECT_EQ(nullptr, doubles.GetData());
}

// Words below the old count keep their values, and words gained by a higher count read 0, even
// when they lie in storage that was used before. Lowering the count never gives storage back: the
// capacity is still 5 at count 0.
TEST(ZeroFillArray, KeepsPrefixAndZeroFillsTheRest)
{
  CZeroFillArray words;
  words.SetCount(3);
  EXPECT_EQ(3, words.GetCapacity());
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(0u, words.GetData()[i]);
    words.GetData()[i] = 10u + static_cast<unsigned>(i);
  }
  words.SetCount(1);
  EXPECT_EQ(3, words.GetCapacity());
  words.SetCount(3); // words 1 and 2 read 0 again
  EXPECT_EQ(10u, words.GetData()[0]);
  EXPECT_EQ(0u, words.GetData()[1]);
  EXPECT_EQ(0u, words.GetData()[2]);
  words.GetData()[2] = 5u;
  words.SetCount(5);
  EXPECT_EQ(5, words.GetCapacity());
  EXPECT_EQ(5u, words.GetData()[2]);
  EXPECT_EQ(0u, words.GetData()[4]);
  words.SetCount(0);
  EXPECT_EQ(5, words.GetCapacity());
  EXPECT_EQ(0, words.GetCount());
}

} // namespace
