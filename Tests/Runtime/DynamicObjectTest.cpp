/*
 * Checks a container that finds child objects by exact name and may own them. Each child goes in
 * through a Holder, which AddObject takes over even when it refuses the name; the Holder's owned
 * flag then decides whether the child dies with the container or outlives it.
 */
#include "Zentu/Runtime/DynamicObject.h"

#include <gtest/gtest.h>

namespace {

using Zentu::Runtime::CDynamicObject;
using Zentu::Runtime::IDynamicObject;
using Holder = CDynamicObject::Holder;

// A child that reports its destruction.
class CTrackedChild : public CDynamicObject
{
public:
  // The counter is held by reference and must outlive the child, so the tests declare it first.
  explicit CTrackedChild(int& destroyed) : m_destroyed(destroyed) {}
  ~CTrackedChild() override { ++m_destroyed; }

private:
  int& m_destroyed;
};

TEST(DynamicObject, FindsChildrenByExactName)
{
  CDynamicObject root;
  EXPECT_EQ(root.GetObject("a"), nullptr);
  auto* child = new CDynamicObject();
  EXPECT_TRUE(root.AddObject("a", new Holder(child)));
  EXPECT_EQ(root.GetObject("a"), child);
  EXPECT_EQ(static_cast<const CDynamicObject&>(root).GetObject("a"), child);
  EXPECT_EQ(root.GetObject("A"), nullptr);
  EXPECT_EQ(root.GetObject(nullptr), nullptr);
}

TEST(DynamicObject, DuplicateNameDestroysTheNewHolderAndItsOwnedChild)
{
  int destroyed = 0;
  {
    CDynamicObject root;
    auto* first = new CTrackedChild(destroyed);
    EXPECT_TRUE(root.AddObject("x", new Holder(first)));
    // Nobody here deletes the refused holder: AddObject already has, and its child with it, so the
    // count is 1 while the container still lives.
    EXPECT_FALSE(root.AddObject("x", new Holder(new CTrackedChild(destroyed))));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(root.GetObject("x"), first);
    EXPECT_FALSE(root.AddObject("y", nullptr));
  }
  EXPECT_EQ(destroyed, 2); // the first child went with the container
}

TEST(DynamicObject, BorrowedChildrenSurviveTheContainer)
{
  int destroyed = 0;
  CTrackedChild borrowed(destroyed);
  {
    CDynamicObject root;
    EXPECT_TRUE(root.AddObject("b", new Holder(&borrowed, /*owned*/ false)));
  }
  EXPECT_EQ(destroyed, 0);
}

TEST(DynamicObject, SharesOneTypeInfo)
{
  CDynamicObject a;
  CDynamicObject b;
  EXPECT_EQ(&a.GetTypeInfo(), &b.GetTypeInfo());
  EXPECT_STREQ(a.GetTypeInfo().GetName(), "CDynamicObject");
  EXPECT_STREQ(a.GetTypeInfo().GetId(), "{333790A5-1B99-4191-9302-B44A3503D4E4}");
}

} // namespace
