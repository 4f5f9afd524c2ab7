/*
 * Checks vector classes that present elements through a common interface. The muxes and the mapper
 * own no elements: they forward each index to their source vectors, so the sources must outlive
 * them and later changes to a source show through. The value vectors differ in ownership, since
 * the string vector keeps copies while the pointer vector keeps bare pointers that it does not
 * delete.
 */
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/Containers/StoredValueVector.h"
#include "Zentu/Containers/VectorMapper.h"
#include "Zentu/Containers/VectorMux.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Zentu::Containers;
using Zentu::Core::CCharString;
using Zentu::CoreUtilities::TDynamicCollection;

namespace {

class IItem
{
public:
  virtual int GetId() const = 0;
  virtual ~IItem() = default;
};

// With a virtual base, an IItem pointer need not equal the address of its CItem, so the views have
// to convert each element properly and cannot treat an array of items as an array of interfaces.
class CItem : public virtual IItem
{
public:
  CItem() = default;
  explicit CItem(int id) : m_id(id) {}
  int GetId() const override { return m_id; }
  void SetId(int id) { m_id = id; }

private:
  int m_id = 0;
};

using CItems = TDynamicCollection<CItem, IItem>;

// Gives the items consecutive ids, so an id tells both the source vector and the position: 21 is
// index 1 of the vector that starts at 20.
CItems MakeItems(int count, int firstId)
{
  CItems items(count);
  for (int i = 0; i < count; ++i)
    items.GetElements()[i].SetId(firstId + i);
  return items;
}

TEST(VectorMux, ConcatenatesAndSwaps)
{
  CItems first = MakeItems(2, 10);
  CItems second = MakeItems(3, 20);
  TVectorMux<IItem> mux(&first, &second);
  ASSERT_EQ(5, mux.GetCount());
  const int expected[] = {10, 11, 20, 21, 22};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(expected[i], mux.Get(i)->GetId()) << i;
  // Comparing addresses shows that the mux returns the source's own element and not a copy. Index
  // 4 lies past the two elements of the first source and becomes index 2 in the second.
  EXPECT_EQ(second.Get(2), mux.Get(4));

  mux.Swap();
  EXPECT_EQ(5, mux.GetCount());
  // After the swap the order is 20, 21, 22, 10, 11.
  EXPECT_EQ(20, mux.Get(0)->GetId());
  EXPECT_EQ(11, static_cast<const TVectorMux<IItem>&>(mux).Get(4)->GetId());
  EXPECT_EQ(first.Get(1), mux.Get(4));

  // The view follows its sources.
  second.SetCount(1, true);
  // The second source now has one element and still comes first, so the total is 1 + 2 and index 1
  // is already the other source's first item.
  EXPECT_EQ(3, mux.GetCount());
  EXPECT_EQ(10, mux.Get(1)->GetId());

  CItems none1, none2;
  const TConstVectorMux<IItem> empty(&none1, &none2);
  EXPECT_EQ(0, empty.GetCount());
}

TEST(VectorMux, ValueMuxOverStrings)
{
  TValueVector<const char*, CCharString> first(1), second(2);
  first.SetValue(0, "a");
  second.SetValue(0, "b");
  second.SetValue(1, "c");
  TConstValueVectorMux<const char*> mux(&first, &second);
  ASSERT_EQ(3, mux.GetCount());
  EXPECT_STREQ("a", mux.GetValue(0));
  EXPECT_STREQ("c", mux.GetValue(2));
  // With the sources exchanged the order is b, c, a.
  mux.SetSources(&second, &first);
  EXPECT_STREQ("a", mux.GetValue(2));
}

TEST(VectorMapper, PicksElementsFromSources)
{
  CItems left = MakeItems(2, 1);
  CItems right = MakeItems(2, 100);
  TVectorMapper<IItem> mapper;
  mapper.GetItems().Resize(3, true);
  // Each entry names a source and an index in it, so elements can appear in whatever order the
  // entries give. Entry 0 takes the right vector's index 1, whose id is 101.
  mapper.GetItems()[0] = {&right, 1};
  mapper.GetItems()[1] = {&left, 0};
  mapper.GetItems()[2] = {&right, 0};
  ASSERT_EQ(3, mapper.GetCount());
  EXPECT_EQ(101, mapper.Get(0)->GetId());
  EXPECT_EQ(1, static_cast<const IConstVector<IItem>&>(mapper).Get(1)->GetId());
  EXPECT_EQ(right.Get(0), mapper.Get(2));

  const TVectorMapper<IItem> copy(mapper);
  EXPECT_EQ(3, copy.GetCount());
  EXPECT_EQ(101, copy.Get(0)->GetId());

  TVectorMapper<IItem>::CDataMapItem blank;
  EXPECT_EQ(nullptr, blank.source);
  EXPECT_EQ(0, blank.index);
}

TEST(ValueVector, StringsAreOwnedCopies)
{
  TValueVector<const char*, CCharString> values(2);
  EXPECT_EQ(2, values.GetCount());
  EXPECT_STREQ("", values.GetValue(1));
  {
    // The text is on the heap and freed at the end of the block, so the value read afterwards must
    // come from the vector's own copy.
    std::unique_ptr<char[]> text(new char[6]);
    std::strcpy(text.get(), "hello");
    values.SetValue(0, text.get());
  }
  EXPECT_STREQ("hello", values.GetValue(0));
  // A null pointer is stored as empty text.
  values.SetValue(0, nullptr);
  EXPECT_STREQ("", values.GetValue(0));

  values.SetValue(1, "kept");
  TValueVector<const char*, CCharString> copy(values);
  values.SetValue(1, "changed");
  EXPECT_STREQ("kept", copy.GetValue(1));

  TValueVector<float, float> floats(1);
  floats.SetValue(0, 2.5f);
  EXPECT_EQ(2.5f, floats.GetValue(0));
}

// Clone returns a new object that the caller has to delete.
class IShape
{
public:
  virtual IShape* Clone() const = 0;
  virtual int Sides() const = 0;
  virtual ~IShape() = default;
};

class CShape : public IShape
{
public:
  explicit CShape(int sides) : m_sides(sides) {}
  IShape* Clone() const override { return new CShape(m_sides); }
  int Sides() const override { return m_sides; }

private:
  int m_sides;
};

TEST(PointersValueVector, ReadsWhatTheOwnerPointsTo)
{
  // These live on the stack, so a vector that deleted its pointers would break here.
  CShape triangle(3), square(4), pentagon(5);
  {
    TPointersValueVector<const IShape> shapes(3);
    EXPECT_EQ(3, shapes.GetCount());
    // The pointers start as null, and GetValue returns a reference, so each slot must be filled
    // before it is read.
    EXPECT_EQ(nullptr, shapes.GetPointers()[0]);
    shapes.GetPointers()[0] = &triangle;
    shapes.GetPointers()[1] = &square;
    shapes.GetPointers()[2] = &pentagon;
    EXPECT_EQ(&square, &shapes.GetValue(1));
    EXPECT_EQ(5, shapes.GetValue(2).Sides());

    // SetValue stores a clone; the vector releases nothing, so this test does.
    shapes.SetValue(0, square);
    // The clone is destroyed before the vector, which leaves a stale pointer in slot 0. That has
    // no effect because the vector's destructor does not follow its pointers.
    std::unique_ptr<const IShape> clone(shapes.GetPointers()[0]);
    EXPECT_NE(&square, clone.get());
    EXPECT_EQ(4, shapes.GetValue(0).Sides());
  }
  EXPECT_EQ(3, triangle.Sides()); // still alive after the vector is gone

  const TPointersValueVector<IShape> none(0);
  EXPECT_EQ(0, none.GetCount());
  // A count of zero allocates no pointer array.
  EXPECT_EQ(nullptr, none.GetPointers().GetData());
}

} // namespace
