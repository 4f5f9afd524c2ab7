#pragma once

// Counts heap allocations made through the global operator new (every form, array, nothrow and
// aligned), and makes one of them fail on request. Linking the zentu_alloc_counter library
// replaces the global operator new and delete of that program: link it only into programs that
// count allocations or inject allocation failures.

#include <cstddef>
#include <string>

namespace ZentuTest {

// Allocations made by the calling thread since the program started.
std::size_t GetThreadAllocationCount();

// Allocations made by the calling thread while the scope lives.
class CAllocationScope
{
public:
  CAllocationScope() : m_start(GetThreadAllocationCount()) {}
  std::size_t GetCount() const { return GetThreadAllocationCount() - m_start; }

private:
  std::size_t m_start;
};

// While the calling thread watches (from true until false), the call stack of the first
// allocation it makes is kept, unless another watching thread's was kept before.
void WatchThreadAllocations(bool watch);
// Where the kept allocation was made, a frame a line, its function named where the program's
// symbols or addr2line can; "" while none was kept. Not on a watching thread.
std::string DescribeWatchedAllocation();

// Makes the calling thread's nth allocation from now on fail (1: the next one): operator new
// throws std::bad_alloc, its nothrow forms return null. Only that one fails; 0 cancels.
void FailNthAllocation(std::size_t n);
// Whether the failure asked for has happened since FailNthAllocation.
bool HasAllocationFailed();

// Fails the calling thread's nth allocation while the scope lives; the request ends with it.
class CAllocationFailure
{
public:
  explicit CAllocationFailure(std::size_t n) { FailNthAllocation(n); }
  ~CAllocationFailure() { FailNthAllocation(0); }
  CAllocationFailure(const CAllocationFailure&) = delete;
  CAllocationFailure& operator=(const CAllocationFailure&) = delete;

  bool HasFailed() const { return HasAllocationFailed(); }
};

} // namespace ZentuTest
