// The queue that carries the live window's control changes to the thread that prints them: it
// goes on taking and giving changes in order long after its cells have all been used once.

#include "Live/ControlChanges.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

using WavelornHost::CControlChanges;

TEST(ControlChangesTest, KeepsWorkingAfterManyChangesTakenOneAtATime)
{
  for (const std::size_t capacity : {std::size_t{2}, std::size_t{8}, std::size_t{4096}})
  {
    CControlChanges changes(capacity);
    for (std::int32_t n = 0; n < 10000; ++n)
    {
      ASSERT_TRUE(changes.Push({n, -n})) << "change " << n << " at a capacity of " << capacity;
      CControlChanges::SChange taken{};
      ASSERT_TRUE(changes.Pop(taken)) << "change " << n << " at a capacity of " << capacity;
      EXPECT_EQ(taken.index, n);
      EXPECT_EQ(taken.value, -n);
      ASSERT_FALSE(changes.Pop(taken)) << "change " << n << " was taken twice";
    }
    // Still full at its capacity, in order, and what it could not take counted.
    for (std::int32_t n = 0; n < static_cast<std::int32_t>(capacity); ++n)
      ASSERT_TRUE(changes.Push({n, n})) << n << " of " << capacity;
    EXPECT_FALSE(changes.Push({-1, -1}));
    EXPECT_EQ(changes.TakeDropped(), 1);
    CControlChanges::SChange taken{};
    for (std::int32_t n = 0; n < static_cast<std::int32_t>(capacity); ++n)
    {
      ASSERT_TRUE(changes.Pop(taken));
      EXPECT_EQ(taken.index, n);
    }
    EXPECT_FALSE(changes.Pop(taken));
    EXPECT_EQ(changes.TakeDropped(), 0);
  }
}

} // namespace
