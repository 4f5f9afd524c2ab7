/*
 * Checks lookup tables that turn an argument into an entry position and read it by nearest entry,
 * linear or spline interpolation, and the function objects that wrap them. A table is given its
 * range and then its values; the scale, (count - 1) / (max - min), maps arguments to positions.
 * Linear and spline tables also store copies of the end entries as guards, which the tests see
 * through Storage. The later tests save tables to XML, read good and damaged forms back, and
 * create the function objects by class id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/LUTFunction.h"
#include "Zentu/Runtime/ObjectsFactory.h"
#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/Serialization/XmlDataObject.h"

namespace Zentu::Math {
namespace {

using Serialization::CXmlDataObject;
using Serialization::IDeSerialize;
using Serialization::IReadDataStream;
using Serialization::ISerialize;
using Serialization::IWriteDataStream;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

template <class Table>
Table MakeTable(std::vector<float> values, float min, float max)
{
  Table table;
  table.SetMin(min);
  table.SetMax(max);
  table.SetValues(values.data(), static_cast<int>(values.size()));
  return table;
}

template <class Table>
std::vector<float> Storage(const Table& table)
{
  // Copies the raw storage, guards included, so it is longer than GetCount for linear and spline
  // tables.
  return std::vector<float>(table.GetData(), table.GetData() + table.GetStorageSize());
}

// Entries 0, 1, 4, 9 over [0, 3]: scale 1, so an argument is its entry position.
struct InterpolationCase
{
  const char* name;
  float x;
  float nearest;
  float linear;
  float spline;
};

// Arguments outside the range read the end entries, and NaN reads as min. At 2.5, nearest rounds
// up to entry 3, which is 9, and linear gives 4 + 0.5 * 5 = 6.5. For the spline, the slope at
// entry 2 is 2 * 3 * 5 / 8 = 3.75 and at entry 3 it is 0, because the guard repeats the 9: 4 +
// 1.875 + 1.875 - 0.78125 = 6.96875.
const InterpolationCase kSquares[] = {
    {"AtAnEntry", 1.0f, 1.0f, 1.0f, 1.0f},
    {"HalfWayRoundsUp", 2.5f, 9.0f, 6.5f, 6.96875f},
    {"JustBelowHalf", 2.49f, 4.0f, 6.45f, 6.90294f},
    {"BetweenFirstEntries", 1.5f, 4.0f, 2.5f, 2.21875f},
    {"AtMin", 0.0f, 0.0f, 0.0f, 0.0f},
    {"AtMax", 3.0f, 9.0f, 9.0f, 9.0f},
    {"BelowMinClamps", -5.0f, 0.0f, 0.0f, 0.0f},
    {"AboveMaxClamps", 1e30f, 9.0f, 9.0f, 9.0f},
    {"NaNReadsAsMin", kNaN, 0.0f, 0.0f, 0.0f},
    {"MinusInfinity", -std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f},
};

TEST(LookupTable, InterpolatesNearestLinearAndSpline)
{
  const std::vector<float> squares = {0.0f, 1.0f, 4.0f, 9.0f};
  const auto nearest = MakeTable<CNearestLookupTable>(squares, 0.0f, 3.0f);
  const auto linear = MakeTable<CLinearLookupTable>(squares, 0.0f, 3.0f);
  const auto spline = MakeTable<CSplineLookupTable>(squares, 0.0f, 3.0f);
  for (const InterpolationCase& c : kSquares)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nearest.Evaluate(c.x), c.nearest);
    EXPECT_NEAR(linear.Evaluate(c.x), c.linear, 1e-5f);
    // The looser tolerance allows for spline values written with five decimals in the table.
    EXPECT_NEAR(spline.Evaluate(c.x), c.spline, 1e-3f);
  }
}

TEST(LookupTable, SplineSlopesAreHarmonicMeansComputedInSinglePrecision)
{
  // u = 2.5 in storage: y-1 = 0, y0 = 1, y1 = 4, y2 = 9; D = 3.
  const auto spline = MakeTable<CSplineLookupTable>({0.0f, 1.0f, 4.0f, 9.0f}, 0.0f, 3.0f);
  const float twoThirds = 2.0f / 3.0f;
  // The harmonic mean of neighbouring differences a and b is 2ab / (a + b). Here 3 and 5 give
  // 3.75; the line below gets 1.5 from 1 and 3. The factors are ordered to round as the table
  // does, because the result is compared exactly.
  const float m1 = 3.0f * ((5.0f * 3.0f * twoThirds) / 8.0f);
  const float m0 = 3.0f * ((1.0f * 3.0f * twoThirds) / 4.0f);
  const float t = 0.5f;
  // Cubic Hermite form with D = 3: the square term has 3D - 2 m0 - m1 and the cube term m0 + m1 -
  // 2D. At t = 0.5 this is 1 + 0.75 + 0.5625 - 0.09375 = 2.21875.
  const float expected = 1.0f + m0 * t + (9.0f - 2.0f * m0 - m1) * (t * t) + (m0 + m1 - 6.0f) * (t * t * t);
  EXPECT_EQ(spline.Evaluate(1.5f), expected);
}

TEST(LookupTable, SplineNeverOvershootsAMonotoneRunAndIsFlatAtAnExtremum)
{
  // The entries never fall, but mix flat stretches with small and steep rises, where an ordinary
  // cubic would swing past its end points. Six entries over [0, 5] give scale 1, so k + t is the
  // position.
  const auto steps = MakeTable<CSplineLookupTable>({0.0f, 0.0f, 0.1f, 1.0f, 1.0f, 3.0f}, 0.0f, 5.0f);
  for (int k = 0; k < 5; ++k)
  {
    const float y0 = steps[k];
    const float y1 = steps[k + 1];
    // 0.0625 is a power of two, so t is exact and the loop takes 16 samples without reaching 1.
    for (float t = 0.0f; t < 1.0f; t += 0.0625f)
    {
      const float v = steps.Evaluate(static_cast<float>(k) + t);
      EXPECT_GE(v, y0) << "k=" << k << " t=" << t;
      EXPECT_LE(v, y1) << "k=" << k << " t=" << t;
    }
  }

  // Differences of opposite signs around entry 1: slope 0 there, the peak stays the peak.
  const auto peak = MakeTable<CSplineLookupTable>({0.0f, 1.0f, 0.0f}, 0.0f, 2.0f);
  EXPECT_EQ(peak.Evaluate(1.0f), 1.0f);
  for (float d : {0.01f, 0.1f, 0.5f})
  {
    EXPECT_LT(peak.Evaluate(1.0f - d), 1.0f);
    EXPECT_LT(peak.Evaluate(1.0f + d), 1.0f);
  }
  // With slope 0 at both ends the curve is 3t^2 - 2t^3, about 0.9997 at t = 0.99. Linear
  // interpolation would give 0.99 and fail.
  EXPECT_GT(peak.Evaluate(0.99f), 0.999f); // flat near the extremum
}

TEST(LookupTable, DegenerateRangesReadEntryZero)
{
  // One entry over a real range: scale 0, every interpolator returns the entry.
  const auto nearest1 = MakeTable<CNearestLookupTable>({7.0f}, 0.0f, 1.0f);
  const auto linear1 = MakeTable<CLinearLookupTable>({7.0f}, 0.0f, 1.0f);
  const auto spline1 = MakeTable<CSplineLookupTable>({7.0f}, 0.0f, 1.0f);
  // (1 - 1) / (1 - 0) = 0, so any argument lands on entry 0.
  EXPECT_EQ(spline1.GetScale(), 0.0f);
  // min = max: the scale keeps its previous value (0 for a new table), arguments clamp to min.
  CSplineLookupTable flat;
  const float v[] = {7.0f, 8.0f};
  // The range is left at its defaults. Dividing by max - min would be a division by zero, so the
  // scale is not recomputed.
  flat.SetValues(v, 2);
  EXPECT_EQ(flat.GetScale(), 0.0f);
  for (float x : {-1.0f, 0.0f, 0.5f, 1.0f, 5.0f, kNaN})
  {
    EXPECT_EQ(nearest1.Evaluate(x), 7.0f);
    EXPECT_EQ(linear1.Evaluate(x), 7.0f);
    EXPECT_EQ(spline1.Evaluate(x), 7.0f);
    EXPECT_EQ(flat.Evaluate(x), 7.0f);
  }
  // An empty table reads 0 and never touches memory.
  EXPECT_EQ(CSplineLookupTable().Evaluate(1.0f), 0.0f);
  // Both hazards at once: there is no entry to read, and NaN cannot be converted to an index.
  EXPECT_EQ(CNearestLookupTable().Evaluate(kNaN), 0.0f);
}

TEST(LookupTable, ArgumentsAtOrBeyondMaxReadTheLastEntryExactly)
{
  const std::vector<float> v = {0.3f, -2.0f, 5.5f, 1.25f, 0.7f};
  const auto nearest = MakeTable<CNearestLookupTable>(v, 0.0f, 4.0f);
  const auto linear = MakeTable<CLinearLookupTable>(v, 0.0f, 4.0f);
  const auto spline = MakeTable<CSplineLookupTable>(v, 0.0f, 4.0f);
  // At max the position is the last entry with nothing left over, yet linear and spline still
  // refer to entries after it; the guards supply those. Huge and infinite arguments have to be
  // clamped before they become an integer index.
  for (float x : {4.0f, 4.5f, 1e9f, std::numeric_limits<float>::infinity()})
  {
    EXPECT_EQ(nearest.Evaluate(x), 0.7f);
    EXPECT_EQ(linear.Evaluate(x), 0.7f);
    EXPECT_EQ(spline.Evaluate(x), 0.7f);
  }
}

TEST(LookupTable, SetValuesWritesTheGuardCopies)
{
  const float v[] = {1.0f, 2.0f, 3.0f};
  // The spline needs one neighbour before and two after, so 1, 2, 3 is stored as 1 | 1 2 3 | 3 3.
  // Linear needs one after, and nearest needs none.
  EXPECT_EQ(Storage(MakeTable<CSplineLookupTable>({1, 2, 3}, 0, 2)), (std::vector<float>{1, 1, 2, 3, 3, 3}));
  EXPECT_EQ(Storage(MakeTable<CLinearLookupTable>({1, 2, 3}, 0, 2)), (std::vector<float>{1, 2, 3, 3}));
  EXPECT_EQ(Storage(MakeTable<CNearestLookupTable>({1, 2, 3}, 0, 2)), (std::vector<float>{1, 2, 3}));
  CSplineLookupTable table;
  table.SetValues(v, 3);
  EXPECT_EQ(table.GetCount(), 3);
  // Growing keeps the stored values (guards included) and zeroes the positions added.
  table.SetCount(5);
  // SetCount only resizes the storage from 6 to 8 floats. The former end guards become entries 3
  // and 4, and the new guards are 0 until the table is given values again.
  EXPECT_EQ(Storage(table), (std::vector<float>{1, 1, 2, 3, 3, 3, 0, 0}));
}

TEST(LookupTable, TablesFilledFromAFunction)
{
  // Five points over [0, 2] are 0.5 apart, so the entries are the squares of 0, 0.5, 1, 1.5 and 2,
  // and the scale is 4 / 2 = 2.
  const CLinearLookupTable table(5, &FunctionsLibrary::Square, 0.0f, 2.0f);
  EXPECT_EQ(table.GetCount(), 5);
  EXPECT_EQ(table.GetScale(), 2.0f);
  EXPECT_EQ(Storage(table), (std::vector<float>{0.0f, 0.25f, 1.0f, 2.25f, 4.0f, 4.0f}));
  // Position 0.75 * 2 = 1.5 lies midway between 0.25 and 1. The result is the chord, 0.625, not
  // the true square 0.5625.
  EXPECT_EQ(table.Evaluate(0.75f), 0.625f);
  EXPECT_EQ(table.Evaluate(2.0f), 4.0f);

  // A null function must not be called; the table is still sized and ranged, with zero entries.
  const CLinearLookupTable zeros(3, nullptr, -1.0f, 1.0f);
  EXPECT_EQ(Storage(zeros), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(zeros.GetScale(), 1.0f);

  // One point: no step to take, the entry is the value at min.
  const CLinearLookupTable one(1, &FunctionsLibrary::Square, 3.0f, 4.0f);
  EXPECT_EQ(one.Evaluate(3.5f), 9.0f);

  // The spline table's guards copy the end entries.
  CSplineLookupTable spline;
  spline.SetCount(3);
  spline.Fill(0.0f, 2.0f, &FunctionsLibrary::Square);
  EXPECT_EQ(Storage(spline), (std::vector<float>{0, 0, 1, 4, 4, 4}));
}

TEST(LUTFunction, CloneCopiesTheWholeTable)
{
  CSplineLUTFunction f;
  const float v[] = {1.0f, 2.0f, 3.0f};
  f.GetTable().SetMin(0.0f);
  f.GetTable().SetMax(2.0f);
  f.GetTable().SetValues(v, 3);
  std::unique_ptr<IFunction> clone(f.Clone());
  // Indexing counts entries, not storage positions, so this changes the 2. The clone must still
  // read 2, which shows it has storage of its own.
  f.GetTable()[1] = 10.0f;
  EXPECT_EQ(clone->Evaluate(1.0f), 2.0f);
  EXPECT_STREQ(clone->GetTypeId(), ClassIds::kSplineLUTFunction);
  EXPECT_EQ(Storage(dynamic_cast<CSplineLUTFunction&>(*clone).GetTable()), (std::vector<float>{1, 1, 2, 3, 3, 3}));
}

// Reads the raw entries of a saved table level.
class CTableLevelReader : public IDeSerialize
{
public:
  bool DeSerialize(const IReadDataStream& in) override
  {
    // The results of these reads are not checked; the tests look at the fields, whose defaults
    // reveal an entry that did not arrive.
    in.ReadInt("valuesCount", count);
    in.ReadFloat("min", min);
    in.ReadFloat("max", max);
    void* data = nullptr;
    int size = 0;
    // ReadData hands over a newly allocated block. The caller owns it, so the bytes are copied out
    // and the block is released with delete[].
    if (in.ReadData("values", data, size))
    {
      bytes.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
      delete[] static_cast<unsigned char*>(data);
    }
    return true;
  }
  int count = -1;
  float min = 0.0f;
  float max = 0.0f;
  std::vector<unsigned char> bytes;
};

TEST(LUTFunction, SavedFormIsTheTableWithLittleEndianEntries)
{
  CSplineLUTFunction f;
  f.GetTable().SetMin(-1.0f);
  f.GetTable().SetMax(1.0f);
  const float v[] = {1.0f, 2.0f, 3.0f};
  f.GetTable().SetValues(v, 3);

  CXmlDataObject xml("root");
  ASSERT_TRUE(f.Serialize(xml));
  CTableLevelReader level;
  ASSERT_TRUE(xml.ReadObject("table", level));
  EXPECT_EQ(level.count, 3);
  EXPECT_EQ(level.min, -1.0f);
  EXPECT_EQ(level.max, 1.0f);
  // 1.0f = 0x3F800000, 2.0f = 0x40000000, 3.0f = 0x40400000, low byte first.
  EXPECT_EQ(level.bytes, (std::vector<unsigned char>{0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40}));

  CSplineLUTFunction back;
  ASSERT_TRUE(back.DeSerialize(xml));
  // The guards are back after reading, rebuilt from the end entries.
  EXPECT_EQ(Storage(back.GetTable()), (std::vector<float>{1, 1, 2, 3, 3, 3}));
  EXPECT_EQ(back.GetTable().GetScale(), 1.0f);
  EXPECT_EQ(back.Evaluate(0.5f), f.Evaluate(0.5f));
}

// Writes a hand-made "table" level, each entry optional.
struct SavedTable : public ISerialize
{
  // By default this writes a valid table of two entries over [0, 4]; a case turns off or alters
  // what it wants to damage.
  bool withMin = true;
  bool withMax = true;
  bool withCount = true;
  bool withValues = true;
  // Kept apart from the size of values so that the two can disagree.
  int count = 2;
  std::vector<float> values = {5.0f, 6.0f};

  bool Serialize(IWriteDataStream& out) const override
  {
    if (withMin)
      out.WriteFloat("min", 0.0f);
    if (withMax)
      out.WriteFloat("max", 4.0f);
    if (withCount)
      out.WriteInt("valuesCount", count);
    if (withValues)
      out.WriteData("values", values.data(), static_cast<int>(values.size() * 4));
    return true;
  }
};

struct BadTableCase
{
  const char* name;
  SavedTable saved;
  bool result;
  std::vector<float> storage; // after the read
  // Tells whether the bounds were taken: 1 is the old max, 4 the saved one.
  float max;                  // after the read
};

// Starts from the valid table and applies one edit, so a case states only its damage. A lambda
// without captures converts to the function pointer.
SavedTable Saved(void (*edit)(SavedTable&))
{
  SavedTable s;
  edit(s);
  return s;
}

TEST(LUTFunction, ReadingBadSavedTables)
{
  // The table before each read: entries 1, 2, 3 over [-1, 1].
  const std::vector<float> before = {1, 1, 2, 3, 3, 3};
  // Two kinds of failure are told apart. A count that is missing, zero or negative, or missing
  // values, leaves entries and bounds untouched. A missing min also returns false, yet the values
  // and max are still read. A block too short for its count, 8 bytes where 3 entries need 12,
  // returns true: the old entries stay and the bounds are taken.
  const BadTableCase cases[] = {
      {"Valid", SavedTable(), true, {5, 5, 6, 6, 6}, 4.0f},
      {"ZeroCountFailsUnchanged", Saved([](SavedTable& s) {
         s.count = 0;
         s.values.clear();
       }),
       false, before, 1.0f},
      {"NegativeCountFailsUnchanged", Saved([](SavedTable& s) { s.count = -3; }), false, before, 1.0f},
      {"NoValuesFailsUnchanged", Saved([](SavedTable& s) { s.withValues = false; }), false, before, 1.0f},
      {"NoCountFailsUnchanged", Saved([](SavedTable& s) { s.withCount = false; }), false, before, 1.0f},
      {"ShortBlockKeepsEntriesTakesBounds", Saved([](SavedTable& s) {
         s.count = 3;
         s.values = {5.0f, 6.0f};
       }),
       true, before, 4.0f},
      {"MissingMinFailsButReadsTheRest", Saved([](SavedTable& s) { s.withMin = false; }), false, {5, 5, 6, 6, 6}, 4.0f},
  };
  for (const BadTableCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CXmlDataObject xml("root");
    ASSERT_TRUE(xml.WriteObject("table", c.saved));
    CSplineLUTFunction f;
    f.GetTable().SetMin(-1.0f);
    f.GetTable().SetMax(1.0f);
    const float v[] = {1.0f, 2.0f, 3.0f};
    f.GetTable().SetValues(v, 3);
    EXPECT_EQ(f.DeSerialize(xml), c.result);
    EXPECT_EQ(Storage(f.GetTable()), c.storage);
    EXPECT_EQ(f.GetTable().GetMax(), c.max);
    // One guard before and two after make the 3. This catches a read that changes the count
    // without resizing the storage, or the reverse.
    EXPECT_EQ(f.GetTable().GetCount() + 3, static_cast<int>(c.storage.size()));
  }
}

TEST(LUTFunction, NonFiniteSavedBoundsStillGiveADefinedIndex)
{
  for (float bound : {kNaN, std::numeric_limits<float>::infinity()})
  {
    CNearestLUTFunction f;
    const float v[] = {1.0f, 2.0f, 3.0f};
    f.GetTable().SetValues(v, 3);
    f.GetTable().SetMin(0.0f);
    // The range is set after the values, so the scale is derived from a bound that is NaN or
    // infinite.
    f.GetTable().SetMax(bound);
    for (float x : {-1.0f, 0.5f, 2.0f, kNaN})
    {
      const float y = f.Evaluate(x);
      // Which entry is read does not matter, only that the index stays inside the table.
      EXPECT_TRUE(y == 1.0f || y == 2.0f || y == 3.0f) << y;
    }
  }
}

TEST(LUTFunction, CreatedByClassIdAndRoundTrippedAsAPolymorphicMember)
{
  const char* ids[] = {ClassIds::kNearestLUTFunction, ClassIds::kLinearLUTFunction, ClassIds::kSplineLUTFunction,
                       ClassIds::kCircularLUTFunction, ClassIds::kDeprecatedCircularLUTFunction};
  auto& registry = Runtime::CObjectsFactory::GetInstance();
  for (const char* id : ids)
  {
    SCOPED_TRACE(id);
    // Asking for the object as IFunction gives a pointer to that base, which is what makes this
    // cast from void* valid.
    std::unique_ptr<IFunction> f(static_cast<IFunction*>(registry.Create(id, ClassIds::kIFunction)));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetTypeId(), id);
    EXPECT_EQ(f->Evaluate(0.5f), 0.0f); // default: an empty table

    // Without an interface id, the pointer is to the concrete object. Its address may differ from
    // that of the IFunction part, so it must be cast back to exactly the created class, hence the
    // chain below.
    void* itself = registry.Create(id);
    ASSERT_NE(itself, nullptr);
    // Seen as itself, the object is its concrete class; delete it as that.
    if (std::strcmp(id, ClassIds::kNearestLUTFunction) == 0)
      delete static_cast<CNearestLUTFunction*>(itself);
    else if (std::strcmp(id, ClassIds::kLinearLUTFunction) == 0)
      delete static_cast<CLinearLUTFunction*>(itself);
    else if (std::strcmp(id, ClassIds::kSplineLUTFunction) == 0)
      delete static_cast<CSplineLUTFunction*>(itself);
    else if (std::strcmp(id, ClassIds::kCircularLUTFunction) == 0)
      delete static_cast<CCircularLUTFunction*>(itself);
    else
      delete static_cast<CDeprecatedCircularLUTFunction*>(itself);
  }
  // Letter case matters.
  std::string lower = ClassIds::kLinearLUTFunction;
  lower[1] = 'a';
  EXPECT_EQ(registry.Create(lower.c_str(), ClassIds::kIFunction), nullptr);

  CLinearLUTFunction linear;
  const float v[] = {0.0f, 10.0f};
  linear.GetTable().SetMin(0.0f);
  linear.GetTable().SetMax(1.0f);
  linear.GetTable().SetValues(v, 2);
  CXmlDataObject xml("root");
  ASSERT_TRUE(Serialization::SerializeTypedPointer(xml, "curve", &linear));
  IFunction* read = nullptr;
  // The saved type id decides which class is created, so read may start as null and only needs the
  // interface type.
  ASSERT_TRUE(Serialization::DeSerializeTypedPointer(xml, "curve", read));
  // The caller owns the object that was read, so it is handed to a unique_ptr.
  std::unique_ptr<IFunction> owned(read);
  EXPECT_STREQ(read->GetTypeId(), ClassIds::kLinearLUTFunction);
  // A quarter of the way from 0 to 10 gives 2.5, so range and entries both survived the round
  // trip.
  EXPECT_EQ(read->Evaluate(0.25f), 2.5f);
}

} // namespace
} // namespace Zentu::Math
