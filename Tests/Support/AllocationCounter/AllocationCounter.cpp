#include "Support/AllocationCounter/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Plain thread-local words: counting must not allocate or lock.
thread_local std::size_t t_allocations = 0;
// Allocations left before the one that fails; 0 when none is to fail.
thread_local std::size_t t_untilFailure = 0;
thread_local bool t_failed = false;

// Counts the allocation; true when it is the one to fail.
bool CountAndCheck()
{
  ++t_allocations;
  if (t_untilFailure == 0 || --t_untilFailure != 0)
    return false;
  t_failed = true;
  return true;
}

void* Allocate(std::size_t size)
{
  if (CountAndCheck())
    return nullptr;
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
  if (CountAndCheck())
    return nullptr;
  const std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = ((size != 0 ? size : 1) + align - 1) / align * align;
  return std::aligned_alloc(align, rounded);
}

void* AllocateOrThrow(std::size_t size)
{
  void* block = Allocate(size);
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment)
{
  void* block = AllocateAligned(size, alignment);
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

} // namespace

namespace ZentuTest {

std::size_t GetThreadAllocationCount()
{
  return t_allocations;
}

void FailNthAllocation(std::size_t n)
{
  t_untilFailure = n;
  t_failed = false;
}

bool HasAllocationFailed()
{
  return t_failed;
}

} // namespace ZentuTest

void* operator new(std::size_t size)
{
  return AllocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
  return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept
{
  std::free(block);
}
void operator delete[](void* block) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
  std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
  std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
  std::free(block);
}
