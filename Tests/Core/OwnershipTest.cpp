/*
 * Checks holders that pair a pointer with a flag saying whether to delete it. Counted objects
 * raise an outside counter in their destructor, so each test can tell how many deletions took
 * place and when. The plain holder can be moved, and the cloning one can also be copied.
 */
#include "Zentu/Core/Ownership.h"
#include "Zentu/CoreUtilities/DestroyAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Zentu::Core;

namespace {

// A clone shares the counter of its source, so deletions of originals and copies add up in one
// number.
class CCounted
{
public:
  explicit CCounted(int& destroyed) : m_destroyed(destroyed) {}
  virtual ~CCounted() { ++m_destroyed; }
  virtual CCounted* Clone() const { return new CCounted(m_destroyed); }

private:
  int& m_destroyed;
};

} // namespace

TEST(Ownership, DeletesOnlyWhatItOwnsExactlyOnce)
{
  int destroyed = 0;
  CCounted borrowed(destroyed);
  {
    TOwnership<CCounted> owner(new CCounted(destroyed));
    TOwnership<CCounted> borrower(&borrowed, false);
    EXPECT_TRUE(owner.IsOwned());
    EXPECT_FALSE(borrower.IsOwned());
    EXPECT_EQ(borrower.GetPointer(), &borrowed);
    // After the move the source holds null, so the object is deleted once, by the new holder. The
    // borrowed object is left alone, which makes the count 1.
    TOwnership<CCounted> moved(std::move(owner));
    EXPECT_EQ(owner.Get(), nullptr);
  }
  EXPECT_EQ(destroyed, 1);

  // An empty holder already counts as owning, so a pointer given to Set without a flag is deleted
  // later.
  TOwnership<CCounted> holder;
  EXPECT_TRUE(holder.IsOwned());
  EXPECT_EQ(holder.Get(), nullptr);
  holder.Set(new CCounted(destroyed));
  holder.Set(new CCounted(destroyed)); // replacing deletes the owned one
  EXPECT_EQ(destroyed, 2);
  holder.Reset();
  EXPECT_EQ(destroyed, 3);
}

// Deleting through the interface must reach the held object. The adapter around null adds nothing,
// so three holders give two deletions.
TEST(Ownership, ThroughIDestroy)
{
  int destroyed = 0;
  std::vector<std::unique_ptr<IDestroy>> owned;
  owned.emplace_back(new TOwnership<CCounted const>(new CCounted(destroyed)));
  owned.emplace_back(new Zentu::CoreUtilities::TDestroyAdapter<CCounted>(new CCounted(destroyed)));
  owned.emplace_back(new Zentu::CoreUtilities::TDestroyAdapter<CCounted>(nullptr));
  owned.clear();
  EXPECT_EQ(destroyed, 2);
}

TEST(OwnershipWithClone, CopyOwnsACloneWhateverTheSourceOwned)
{
  int destroyed = 0;
  CCounted original(destroyed);
  {
    TOwnershipWithClone<CCounted const> borrower(&original);
    EXPECT_FALSE(borrower.IsOwned());
    TOwnershipWithClone<CCounted const> copy(borrower);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_NE(copy.Get(), &original);
    TOwnershipWithClone<CCounted const> empty;
    TOwnershipWithClone<CCounted const> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Get(), nullptr);
    // The assignment deletes the first clone (count 1) and the end of the scope deletes the second
    // (count 2); the original is never touched.
    copy = borrower; // replaces (and deletes) the earlier clone
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2);
}
