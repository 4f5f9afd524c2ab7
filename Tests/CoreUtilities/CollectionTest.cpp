/*
 * Exercises two containers that store CFlag elements and show them as IFlag pointers: one keeps
 * its elements by value in a vector, the other owns a separate heap object per slot. CFlag::alive
 * is the state the tests share: constructors raise it and the destructor lowers it. The fixture
 * zeroes it before each test and expects zero afterwards, so a leaked or doubly deleted element
 * fails the test.
 */
#include "Zentu/CoreUtilities/Collection.h"
#include "Zentu/Core/Holder.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"

#include <gtest/gtest.h>

using Zentu::Containers::IConstVector;
using Zentu::Containers::IVector;
using Zentu::Core::TNCDynamicVector;
using Zentu::CoreUtilities::TCollection;
using Zentu::CoreUtilities::TDynamicCollection;

namespace {

class IFlag
{
public:
  virtual bool IsSet() const = 0;
  virtual ~IFlag() = default;
};

// Counts live instances so that ownership mistakes show as a wrong count.
class CFlag : public virtual IFlag
{
public:
  static int alive;
  CFlag() { ++alive; }
  explicit CFlag(bool set) : m_set(set) { ++alive; }
  CFlag(const CFlag& other) : m_set(other.m_set) { ++alive; }
  // Copies through the interface alone, for sources such as an IConstVector of IFlag that do not
  // reveal their element class.
  CFlag(const IFlag& other) : m_set(other.IsSet()) { ++alive; }
  // Assignment leaves the counter alone, because it neither creates nor destroys an instance.
  CFlag& operator=(const CFlag&) = default;
  ~CFlag() override { --alive; }
  bool IsSet() const override { return m_set; }
  void Set(bool set) { m_set = set; }

private:
  bool m_set = false;
};
int CFlag::alive = 0;

class CollectionTest : public ::testing::Test
{
protected:
  void SetUp() override { CFlag::alive = 0; }
  void TearDown() override { EXPECT_EQ(0, CFlag::alive); }
};

TEST_F(CollectionTest, DynamicCollectionHoldsElementsByValue)
{
  {
    TDynamicCollection<CFlag, IFlag> flags(3);
    EXPECT_EQ(3, flags.GetCount());
    EXPECT_EQ(3, CFlag::alive);
    flags.GetElements()[1].Set(true);
    EXPECT_TRUE(flags.Get(1)->IsSet());
    EXPECT_EQ(&flags.GetElements()[2], flags.Get(2));

    // The copy is deep: the same flag state at a different address.
    const TDynamicCollection<CFlag, IFlag> copy(flags);
    EXPECT_TRUE(copy.Get(1)->IsSet());
    EXPECT_NE(copy.Get(1), flags.Get(1));

    // With true the old elements are carried over: flag 1 is still set, and the new flag 4 has the
    // default false.
    flags.SetCount(5, true);
    EXPECT_EQ(5, flags.GetCount());
    EXPECT_TRUE(flags.Get(1)->IsSet());
    EXPECT_FALSE(flags.Get(4)->IsSet());

    TDynamicCollection<CFlag, IFlag> assigned;
    // The cast picks the assignment from the interface instead of the ordinary copy assignment.
    assigned = static_cast<const IConstVector<IFlag>&>(copy);
    EXPECT_EQ(3, assigned.GetCount());
    EXPECT_TRUE(assigned.Get(1)->IsSet());
  }
  EXPECT_EQ(0, CFlag::alive);
}

TEST_F(CollectionTest, DynamicCollectionOverNonCopyingVector)
{
  TDynamicCollection<CFlag, IFlag, IVector<IFlag>, TNCDynamicVector<CFlag>> flags(2);
  flags.GetElements()[0].Set(true);
  flags.SetCount(4, true); // a non-copying vector starts over
  EXPECT_EQ(4, flags.GetCount());
  EXPECT_FALSE(flags.Get(0)->IsSet());
}

TEST_F(CollectionTest, CollectionOwnsHeapCopies)
{
  const CFlag sources[2] = {CFlag(true), CFlag(false)};
  {
    TCollection<CFlag, IFlag> defaults(3);
    EXPECT_EQ(3, defaults.GetCount());
    EXPECT_FALSE(defaults.Get(2)->IsSet());

    TCollection<CFlag, IFlag> copies(2, sources);
    EXPECT_TRUE(copies.Get(0)->IsSet());
    EXPECT_NE(static_cast<const IFlag*>(&sources[0]), copies.Get(0));
    // Two sources, three defaults and two copies make seven live flags.
    EXPECT_EQ(2 + 3 + 2, CFlag::alive);

    // The collection takes the new object and deletes the one it replaces, so the count stays at
    // seven.
    copies.Set(1, new CFlag(true));
    EXPECT_TRUE(copies.Get(1)->IsSet());
    EXPECT_EQ(2 + 3 + 2, CFlag::alive);
    // A slot may hold null; the flag that was there is still deleted.
    copies.Set(0, nullptr);
    EXPECT_EQ(nullptr, copies.Get(0));

    const TCollection<CFlag, IFlag> empty(0);
    EXPECT_EQ(0, empty.GetCount());
  }
  EXPECT_EQ(2, CFlag::alive);
}

// Bases are built in the order of this list, not of the initialiser list. THolder has to stand
// first, or CFlag would be initialised from a held flag that does not exist yet.
struct CHoldsFlagFirst : private Zentu::Core::THolder<CFlag>, public CFlag
{
  CHoldsFlagFirst() : THolder<CFlag>(true), CFlag(GetHeld().IsSet()) {}
};

TEST_F(CollectionTest, HolderIsBuiltBeforeLaterBases)
{
  const CHoldsFlagFirst object;
  EXPECT_TRUE(object.IsSet());
  // The held flag and the CFlag base are two separate instances.
  EXPECT_EQ(2, CFlag::alive);
}

} // namespace
