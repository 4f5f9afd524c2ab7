/*
 * Checks two rings of timed samples, one holding floats and one holding whole functions of x,
 * through pushing, interpolated lookup and XML storage. A lookup takes an offset in seconds from
 * the newest sample: zero or more gives the newest sample, a negative offset blends the two
 * neighbours around that moment, and at or before the oldest kept sample the default answers.
 * SetCapacity has to come before Push, and calling it again empties the ring. Floats are compared
 * without tolerance, so even a reordering of the arithmetic can fail a test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ComposedFunctionTestSupport.h"
#include "Zentu/Math/ComposedFunctionClassIds.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/SweptValues.h"
#include "Zentu/Runtime/ObjectsFactory.h"

namespace Zentu::Math {
namespace {

namespace FL = FunctionsLibrary;
using namespace ComposedTest;
using Serialization::CXmlDataObject;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// NaN is unequal even to itself, so a plain comparison would fail where both sides give NaN. Other
// values must match exactly, with no tolerance.
bool Same(float a, float b)
{
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

TEST(SweptValues, CapacityIsRoundedToAPowerOfTwo)
{
  // The capacity asked for is rounded up to a power of two, and one already a power of two stays.
  // The small end is uneven: 0 gives a single slot, while 1 already gives two.
  const struct
  {
    unsigned asked;
    int capacity;
  } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {1000, 1024}, {200, 256}};
  for (const auto& c : cases)
  {
    CSweptValues values;
    values.SetCapacity(c.asked);
    EXPECT_EQ(values.GetCapacity(), c.capacity) << c.asked;
    EXPECT_EQ(values.GetPointsCount(), 0);
    CSweptCurvesFunction curves;
    curves.SetCapacity(c.asked);
    EXPECT_EQ(curves.GetCapacity(), c.capacity) << c.asked;
  }
  // Counts whose next power of two does not fit an int are bounded instead of overflowing.
  EXPECT_EQ(CSweptRing::RoundCapacity(UINT_MAX), CSweptRing::kMaxCapacity);
  // 0x80000000 is itself a power of two, but it is one more than the largest 32-bit int, so it is
  // bounded as well.
  EXPECT_EQ(CSweptRing::RoundCapacity(0x80000000u), CSweptRing::kMaxCapacity);
}

// Samples (1.0 s, 10), (1.5 s, 20), (2.0 s, 30) in a ring of 4.
class SweptValuesThreeSamples : public ::testing::Test
{
protected:
  // A failed ASSERT here keeps the test body from running, so the tests below can rely on all
  // three samples being stored.
  void SetUp() override
  {
    values.SetCapacity(4);
    values.SetDefaultValue(-1.0f);
    ASSERT_TRUE(values.Push(1.0f, 10.0f));
    ASSERT_TRUE(values.Push(1.5f, 20.0f));
    ASSERT_TRUE(values.Push(2.0f, 30.0f));
  }

  CSweptValues values;
};

TEST_F(SweptValuesThreeSamples, InterpolatesBetweenTheSamplesAroundTheMoment)
{
  // The rate counts gaps, not samples: three samples have two gaps over 1.0 s, which makes 2 per
  // second.
  EXPECT_EQ(values.GetPointsPerSecond(), 2.0f);
  // Offsets count from the newest sample at 2.0 s. For -0.25 the target is 1.75 s, halfway between
  // 1.5 s and 2.0 s, so the result is 20 + (30 - 20) * 0.5 = 25. The huge and infinite offsets
  // must still end at the default, although no slot position can be worked out from them.
  const struct
  {
    float offset;
    float expected;
  } cases[] = {
      {0.0f, 30.0f},   {5.0f, 30.0f},   {-0.25f, 25.0f},
      {-0.5f, 20.0f},                  // the sample at 1.5 s is at, not below, the target: pair (1.0, 1.5), fraction 1
      {-0.75f, 15.0f}, {-1.0f, -1.0f}, // exactly at the oldest sample: the default
      {-3.0f, -1.0f},  {-1e30f, -1.0f}, {-std::numeric_limits<float>::infinity(), -1.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(values.Evaluate(c.offset), c.expected) << c.offset;
}

TEST_F(SweptValuesThreeSamples, RefusesTimesThatAreNotLater)
{
  EXPECT_FALSE(values.Push(2.0f, 99.0f));
  EXPECT_FALSE(values.Push(1.7f, 99.0f));
  // Ordered comparisons with NaN are false, so a check that only asks whether the time is earlier
  // or equal would let it in and break the rising order the search depends on.
  EXPECT_FALSE(values.Push(kNaN, 99.0f));
  // A refused push must leave no trace: the count, the newest value, the interpolation and the
  // rate are as before.
  EXPECT_EQ(values.GetPointsCount(), 3);
  EXPECT_EQ(values.Evaluate(0.0f), 30.0f);
  EXPECT_EQ(values.Evaluate(-0.25f), 25.0f);
  EXPECT_EQ(values.GetPointsPerSecond(), 2.0f);
}

TEST(SweptValues, EmptyOrSingleSampleGivesTheDefault)
{
  CSweptValues values;
  values.SetDefaultValue(7.0f);
  // With nothing stored, even a zero or positive offset gives the default, since there is no
  // newest sample to return.
  for (float offset : {-1.0f, 0.0f, 1.0f})
    EXPECT_EQ(values.Evaluate(offset), 7.0f);
  EXPECT_FALSE(values.Push(1.0f, 3.0f)); // no ring before SetCapacity

  values.SetCapacity(8);
  ASSERT_TRUE(values.Push(1.0f, 3.0f));
  // One sample is enough for offset 0, but a negative offset needs a pair to interpolate between,
  // so -0.1 falls back to the default.
  EXPECT_EQ(values.Evaluate(0.0f), 3.0f);
  EXPECT_EQ(values.Evaluate(-0.1f), 7.0f);

  values.SetCapacity(8); // a new, empty ring; the default stays
  EXPECT_EQ(values.GetPointsCount(), 0);
  EXPECT_EQ(values.Evaluate(0.0f), 7.0f);
  EXPECT_TRUE(values.Push(0.5f, 1.0f)); // earlier than before: the old samples are gone
}

TEST(SweptValues, FullRingKeepsTheNewestSamples)
{
  CSweptValues values;
  values.SetCapacity(4);
  // Seven pushes into four slots leave the samples at 3, 4, 5 and 6 s. Offset -2.5 then means 3.5
  // s, halfway between 30 and 40, which gives 35.
  for (int i = 0; i < 4 + 3; ++i)
    ASSERT_TRUE(values.Push(static_cast<float>(i), static_cast<float>(i * 10)));
  EXPECT_EQ(values.GetPointsCount(), 4);
  EXPECT_EQ(values.Evaluate(0.0f), 60.0f);
  EXPECT_EQ(values.Evaluate(-2.5f), 35.0f);
  EXPECT_EQ(values.Evaluate(-3.0f), 0.0f); // at the oldest kept sample (3 s): the default
  EXPECT_EQ(values.Evaluate(-4.0f), 0.0f);
  EXPECT_EQ(values.GetPointsPerSecond(), 1.0f);
}

// Uneven spacing puts the rate-based start far from the answer: the scans must still find it.
// Checked against a plain search over the kept samples.
TEST(SweptValues, MatchesAPlainSearchForIrregularSamples)
{
  const unsigned seed = 20261212;
  SCOPED_TRACE(seed);
  // A fixed seed repeats the same run, but only with the same standard library, because the output
  // of uniform_real_distribution is not fixed by the standard.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> gap(0.001f, 0.5f);
  std::uniform_real_distribution<float> value(-100.0f, 100.0f);
  std::uniform_real_distribution<float> offset(-20.0f, 0.5f);

  CSweptValues swept;
  swept.SetCapacity(16);
  swept.SetDefaultValue(-1000.0f);
  std::vector<float> times;
  std::vector<float> values;
  float time = 0.0f;
  for (int push = 0; push < 60; ++push)
  {
    // Pushes 0, 7, 14 and so on get a gap up to twenty times longer, so the average rate says
    // little about where a sample lies. Each gap is at least 0.001 s, so the times keep rising and
    // no push is refused.
    time += push % 7 == 0 ? gap(random) * 20.0f : gap(random);
    const float v = value(random);
    ASSERT_TRUE(swept.Push(time, v));
    times.push_back(time);
    values.push_back(v);
    // Index of the oldest sample still in the ring: after 20 pushes 16 are kept, so the search
    // must not go below index 4.
    const size_t kept = std::min<size_t>(times.size(), 16);
    const size_t first = times.size() - kept;
    for (int probe = 0; probe < 20; ++probe)
    {
      // The first probe of each round aims at the oldest kept sample, the border between
      // interpolation and the default. The others also reach before it and past the newest.
      const float o = probe == 0 ? times[first] - time : offset(random);
      float expected = -1000.0f;
      if (o >= 0.0f)
        expected = values.back();
      else if (kept > 1)
      {
        const float target = time + o;
        // Walks from the newest pair back to the oldest and takes the first whose earlier time is
        // strictly below the target. If none is, expected stays at the default. Stopping above
        // first keeps k - 1 inside the kept samples.
        for (size_t k = times.size() - 1; k > first; --k)
        {
          if (times[k - 1] < target)
          {
            // The result is compared exactly, so this has to round as Evaluate does; an
            // algebraically equal form could differ in the last bit.
            const float fraction = (target - times[k - 1]) / (times[k] - times[k - 1]);
            expected = values[k - 1] + (values[k] - values[k - 1]) * fraction;
            break;
          }
        }
      }
      ASSERT_EQ(swept.Evaluate(o), expected) << "push " << push << " offset " << o;
    }
  }
}

TEST(SweptValues, RoundTripsThroughXmlAndIsCreatedByClassId)
{
  CSweptValues original;
  original.SetCapacity(4);
  original.SetDefaultValue(-2.0f);
  original.SetDuration(1.5f);
  // Six pushes into four slots wrap the ring, and the square spacing makes it uneven: the samples
  // kept are at 1, 2.25, 4 and 6.25 s. The stored state must therefore carry the position of the
  // newest sample as well as the values.
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(original.Push(0.25f * static_cast<float>(i * i), static_cast<float>(i)));

  const std::string text = SaveMember(&original);
  std::unique_ptr<IFunction> read = LoadMember<IFunction>(text);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kSweptValues);
  // The step 0.125 is exact in binary, so the offsets do not drift. The range runs from before the
  // oldest sample, 5.25 s back, to past the newest.
  for (float offset = -8.0f; offset <= 1.0f; offset += 0.125f)
    EXPECT_EQ(read->Evaluate(offset), original.Evaluate(offset)) << offset;
  auto& values = dynamic_cast<CSweptValues&>(*read);
  EXPECT_EQ(values.GetDuration(), 1.5f);
  EXPECT_EQ(values.GetPointsCount(), 4);
  EXPECT_EQ(SaveMember(read.get()), text);
  EXPECT_TRUE(values.Push(100.0f, 1.0f)); // the ring read goes on

  std::unique_ptr<IFunction> created(Runtime::CreateObject<IFunction>(ClassIds::kSweptValues));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Evaluate(0.0f), 0.0f);
}

TEST(SweptValues, SavedFormHoldsEveryEntry)
{
  // Two slots with one sample show that unused slots are written too, as 0, and that the mask is
  // the capacity less one. The text is compared whole, so a change in entry names, order or number
  // format fails here.
  CSweptValues values;
  values.SetCapacity(2);
  values.SetDefaultValue(0.5f);
  ASSERT_TRUE(values.Push(1.0f, 4.0f));
  CXmlDataObject xml("root");
  ASSERT_TRUE(values.Serialize(xml));
  EXPECT_EQ(ToText(xml),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?><root><version>1</version>"
            "<values><valueCount>2</valueCount><value0>4</value0><value1>0</value1></values>"
            "<times><timeCount>2</timeCount><time0>1</time0><time1>0</time1></times>"
            "<currentIndex>0</currentIndex><mask>1</mask><pointsCount>1</pointsCount>"
            "<duration>0</duration><pointsPerSecond>0</pointsPerSecond><defaultValue>0.5</defaultValue></root>");
}

// A saved state edited by the test, entry by entry.
std::unique_ptr<CXmlDataObject> EditedState(const Serialization::ISerialize& object, const char* name, int value)
{
  auto xml = std::make_unique<CXmlDataObject>("root");
  // EXPECT is used because ASSERT can only return from a function without a result.
  EXPECT_TRUE(object.Serialize(*xml));
  // A null name keeps the state as saved, for objects whose own state is already the one to
  // reject.
  if (name != nullptr)
  {
    EXPECT_TRUE(xml->WriteInt(name, value));
  }
  return xml;
}

// States that are not a usable ring are dropped: the reader reports false and leaves no ring.
TEST(SweptValues, RejectsStoredStatesThatAreNotAUsableRing)
{
  // Saves as four slots, mask 3, current index 1 and two points; each edit below breaks that shape
  // through one entry.
  CSweptValues source;
  source.SetCapacity(4);
  ASSERT_TRUE(source.Push(1.0f, 1.0f));
  ASSERT_TRUE(source.Push(2.0f, 2.0f));

  CSweptValues oneSlot;
  oneSlot.SetCapacity(0); // a ring of one slot (mask 0) can be made but not read
  ASSERT_TRUE(oneSlot.Push(1.0f, 1.0f));

  struct Case
  {
    const char* name;
    const Serialization::ISerialize* object;
    const char* entry;
    int value;
  };
  const Case cases[] = {
      {"mask 0", &oneSlot, nullptr, 0},
      {"count differs from mask + 1", &source, "mask", 7},
      {"mask + 1 not a power of two", &source, "mask", 2},
      {"current index beyond the ring", &source, "currentIndex", 4},
      {"current index below -1", &source, "currentIndex", -5},
      {"points count beyond the ring", &source, "pointsCount", 5},
      {"negative points count", &source, "pointsCount", -1},
      {"samples without a newest one", &source, "currentIndex", -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CXmlDataObject> xml = EditedState(*c.object, c.entry, c.value);
    // The reader starts with a ring, a sample and a default of its own, so anything left over
    // after the failed read would show in the checks below.
    CSweptValues read;
    read.SetCapacity(8);
    read.SetDefaultValue(3.0f);
    ASSERT_TRUE(read.Push(1.0f, 5.0f));
    EXPECT_FALSE(read.DeSerialize(*xml));
    EXPECT_EQ(read.GetCapacity(), 0);
    EXPECT_EQ(read.GetPointsCount(), 0);
    EXPECT_EQ(read.GetDefaultValue(), 0.0f);
    for (float offset : {0.0f, -0.5f})
      EXPECT_EQ(read.Evaluate(offset), 0.0f);
    EXPECT_FALSE(read.Push(9.0f, 1.0f)); // no ring until SetCapacity
    read.SetCapacity(2);
    EXPECT_TRUE(read.Push(9.0f, 1.0f));
  }

  // A missing entry fails the read even when the shape holds.
  CXmlDataObject noDuration("root");
  ASSERT_TRUE(source.Serialize(noDuration));
  noDuration.RemoveEntry("duration");
  CSweptValues read;
  EXPECT_FALSE(read.DeSerialize(noDuration));
  // Here false does not mean emptied: the ring was read, and 1.5 s lies halfway between the values
  // 1 and 2.
  EXPECT_EQ(read.Evaluate(-0.5f), 1.5f);
}

TEST(SweptCurvesFunction, InterpolatesTheCurvesAroundTheMomentAtX)
{
  CSweptCurvesFunction curves;
  for (float x : {-3.0f, 0.0f, 2.0f})
    EXPECT_EQ(curves.Evaluate(-1.0f, x), 0.0f); // a new object is 0 everywhere

  curves.SetCapacity(4);
  ASSERT_TRUE(curves.Push(0.0f, CConstantFunction(2.0f)));
  ASSERT_TRUE(curves.Push(1.0f, CConstantFunction(4.0f)));
  for (float x : {-3.0f, 0.0f, 2.0f})
  {
    // Both neighbours are evaluated at x and the results blended, so constants 2 and 4 give 3 at
    // every x.
    EXPECT_EQ(curves.Evaluate(-0.5f, x), 3.0f) << x;
    EXPECT_EQ(curves.Evaluate(0.0f, x), 4.0f) << x;
  }

  ASSERT_TRUE(curves.Push(2.0f, *FL::GetSquareFunction()));
  EXPECT_EQ(curves.Evaluate(0.0f, 3.0f), 9.0f);
  EXPECT_EQ(curves.Evaluate(-0.25f, 3.0f), 7.75f); // 4 + (9 - 4) * 0.75

  curves.SetDefaultFunction(*FL::GetNegateFunction());
  // The target is 0 s, exactly the oldest sample, so the default function is evaluated at x
  // instead.
  EXPECT_EQ(curves.Evaluate(-2.0f, 3.0f), -3.0f);
  EXPECT_FALSE(curves.Push(2.0f, *FL::GetSinFunction()));
}

TEST(SweptCurvesFunction, HoldsItsOwnCopiesOfTheCurves)
{
  CCountedFunction curve(1.0f);
  auto curves = std::make_unique<CSweptCurvesFunction>();
  curves->SetCapacity(2);
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(curves->Push(static_cast<float>(i), curve));
  EXPECT_EQ(CCountedFunction::Alive(), 1 + 2); // a full ring replaces the curves it drops

  std::unique_ptr<IBinaryFunction> clone(curves->Clone());
  curves.reset();
  // The original's two copies are gone and the clone's two remain, next to the local curve. Had
  // the clone shared them, this count would be lower.
  EXPECT_EQ(CCountedFunction::Alive(), 1 + 2);
  EXPECT_EQ(clone->Evaluate(-0.5f, 2.0f), 3.0f);

  auto& cloned = dynamic_cast<CSweptCurvesFunction&>(*clone);
  cloned.SetCapacity(4);
  // A new capacity releases the held curves, which leaves only the local one.
  EXPECT_EQ(CCountedFunction::Alive(), 1);
}

TEST(SweptCurvesFunction, RoundTripsThroughXmlAndIsCreatedByClassId)
{
  CSweptCurvesFunction original;
  original.SetCapacity(4);
  original.SetDefaultFunction(CConstantFunction(-1.0f));
  ASSERT_TRUE(original.Push(0.5f, *FL::GetSinFunction()));
  ASSERT_TRUE(original.Push(1.0f, *FL::GetSquareFunction()));
  ASSERT_TRUE(original.Push(2.0f, CConstantFunction(0.25f)));

  const std::string text = SaveMember(&original);
  std::unique_ptr<IBinaryFunction> read = LoadMember<IBinaryFunction>(text);
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kSweptCurvesFunction);
  // With samples at 0.5, 1 and 2 s, -2 and -1.5 reach the default, -1.2 blends sine and square,
  // -0.7 and -0.1 blend square and the constant, and the last two give the newest curve.
  for (float offset : {-2.0f, -1.5f, -1.2f, -0.7f, -0.1f, 0.0f, 1.0f})
    for (float x : {-1.0f, 0.5f, 2.0f})
      EXPECT_TRUE(Same(read->Evaluate(offset, x), original.Evaluate(offset, x))) << offset << ", " << x;
  EXPECT_EQ(SaveMember(read.get()), text);

  std::unique_ptr<IBinaryFunction> created(Runtime::CreateObject<IBinaryFunction>(ClassIds::kSweptCurvesFunction));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Evaluate(0.0f, 5.0f), 0.0f);
}

TEST(SweptCurvesFunction, RejectedOrIncompleteStatesKeepAUsableDefault)
{
  CSweptCurvesFunction source;
  source.SetCapacity(2);
  source.SetDefaultFunction(CConstantFunction(6.0f));
  ASSERT_TRUE(source.Push(1.0f, CConstantFunction(1.0f)));
  ASSERT_TRUE(source.Push(2.0f, CConstantFunction(2.0f)));

  {
    std::unique_ptr<CXmlDataObject> xml = EditedState(source, "mask", 3);
    CSweptCurvesFunction read;
    read.SetCapacity(2);
    ASSERT_TRUE(read.Push(0.0f, CCountedFunction()));
    EXPECT_FALSE(read.DeSerialize(*xml));
    // The temporary passed to Push is already destroyed, so zero means that the failed read also
    // released the copy in the ring.
    EXPECT_EQ(CCountedFunction::Alive(), 0);
    EXPECT_EQ(read.GetCapacity(), 0);
    EXPECT_EQ(read.Evaluate(0.0f, 1.0f), 0.0f);
    EXPECT_STREQ(read.GetDefaultFunction().GetTypeId(), ClassIds::kConstantFunction);
    EXPECT_FALSE(read.Push(5.0f, CConstantFunction(1.0f)));
  }
  {
    // Without a default function the ring is kept and a constant 0 stands in.
    CXmlDataObject xml("root");
    ASSERT_TRUE(source.Serialize(xml));
    xml.RemoveEntry("defaultValue");
    CSweptCurvesFunction read;
    EXPECT_FALSE(read.DeSerialize(xml));
    // The ring still interpolates between 1 and 2, while the next lookup, at the oldest sample,
    // gives 0 and not the saved default 6.
    EXPECT_EQ(read.Evaluate(-0.5f, 0.0f), 1.5f);
    EXPECT_EQ(read.Evaluate(-1.0f, 0.0f), 0.0f);
  }
  {
    // A kept sample saved without its curve reads as the default function there.
    CXmlDataObject xml("root");
    ASSERT_TRUE(source.Serialize(xml));
    std::string text = ToText(xml);
    const size_t begin = text.find("<value0>");
    const size_t end = text.find("</value0>");
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    // The replaced range stops before the closing tag, so the document stays well formed. Slot 0
    // holds the older sample, as two pushes into two slots do not wrap.
    text.replace(begin, end - begin, "<value0><isNull>1</isNull>");
    CSweptCurvesFunction read;
    EXPECT_TRUE(read.DeSerialize(*LoadDocument(text)));
    EXPECT_EQ(read.Evaluate(0.0f, 0.0f), 2.0f);
    EXPECT_EQ(read.Evaluate(-0.5f, 0.0f), 4.0f); // between the default (6) and 2
  }
}

} // namespace
} // namespace Zentu::Math
