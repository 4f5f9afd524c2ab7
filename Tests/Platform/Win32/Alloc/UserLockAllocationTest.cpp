#include "Platform/Win32/WindowState.h"

#include "Support/AllocationCounter/AllocationCounter.h"

#include <gtest/gtest.h>

#include <mutex>

// A window class is unregistered at exit, the user lock's first use there when nothing locked it
// before: memory short by then must not make the lock throw out of a destructor.
TEST(UserLockAllocation, TheLockIsHadWithoutAllocating)
{
  const ZentuTest::CAllocationFailure failure(1);
  std::mutex* lock = nullptr;
  EXPECT_NO_THROW(lock = &Win32StandIn::UserLock());
  EXPECT_FALSE(failure.HasFailed());
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock, &Win32StandIn::UserLock());
}
