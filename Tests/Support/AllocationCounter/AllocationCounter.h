#pragma once

// Counts heap allocations made through the global operator new (every form, array, nothrow and
// aligned). Linking the zentu_alloc_counter library replaces the global operator new and delete
// of that program: link it only into programs that count allocations.

#include <cstddef>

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

} // namespace ZentuTest
