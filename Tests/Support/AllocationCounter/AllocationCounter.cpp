/*
 * Replaces the program's global operator new and delete with versions built on malloc and free
 * that can count, fail or trace allocations. Every form of new goes through CountAndCheck before
 * it touches the heap: the thread's count grows, a watching thread may leave its call stack, and
 * the countdown to a requested failure moves on. Counts and requests belong to one thread, while
 * the kept stack is shared by the process and written once. Only raw addresses are stored during
 * an allocation; they are turned into names later, on demand, because that builds strings and may
 * start addr2line.
 */
#include "Support/AllocationCounter/AllocationCounter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Plain thread-local words: counting must not allocate or lock.
thread_local std::size_t t_allocations = 0;
// Allocations left before the one that fails; 0 when none is to fail.
thread_local std::size_t t_untilFailure = 0;
// Stays true until the next FailNthAllocation, even one that cancels. CAllocationFailure cancels
// in its destructor, so the answer must be read while that scope lives.
thread_local bool t_failed = false;

thread_local bool t_watched = false;
// The stack of the first allocation a watching thread made: claimed once, then written, then told.
constexpr int kMostFrames = 48;
// Two flags, because claiming and finishing are separate moments: the first lets a single thread
// write, the second tells readers that the frames are complete. Neither is ever reset, so one
// stack is kept per program run.
std::atomic<bool> g_stackClaimed{false};
std::atomic<bool> g_stackKept{false};
void* g_stack[kMostFrames];
int g_stackFrames = 0;

// Only the first claim writes the stack (backtrace allocates with malloc, which is not counted).
void KeepStack()
{
  bool unclaimed = false;
  // The claim is taken before backtrace runs, so an operator new reached from inside it would
  // return here instead of recursing.
  if (!g_stackClaimed.compare_exchange_strong(unclaimed, true))
    return;
  g_stackFrames = backtrace(g_stack, kMostFrames);
  g_stackKept.store(true, std::memory_order_release);
}

// Counts the allocation; true when it is the one to fail.
bool CountAndCheck()
{
  // Counted before the failure check, so an allocation made to fail is counted and can be traced
  // too.
  ++t_allocations;
  if (t_watched)
    KeepStack();
  // With 2 requested, the first allocation takes the counter to 1 and succeeds, the second takes
  // it to 0 and fails. After that the test for 0 stops the decrement, which would otherwise wrap
  // around.
  if (t_untilFailure == 0 || --t_untilFailure != 0)
    return false;
  t_failed = true;
  return true;
}

void* Allocate(std::size_t size)
{
  if (CountAndCheck())
    return nullptr;
  // malloc(0) may return null, which the throwing forms would take for a failure, so an empty
  // request asks for one byte.
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
  if (CountAndCheck())
    return nullptr;
  // With alignment 64, a size of 100 gives (100 + 63) / 64 * 64 = 128, and a size of 0 counts as 1
  // and gives 64.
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

// Frees are not subtracted, so the difference between two readings is the number of allocations
// made in between.
std::size_t GetThreadAllocationCount()
{
  return t_allocations;
}

// Replaces a countdown still running and clears the result of the last one.
void FailNthAllocation(std::size_t n)
{
  t_untilFailure = n;
  t_failed = false;
}

bool HasAllocationFailed()
{
  return t_failed;
}

void WatchThreadAllocations(bool watch)
{
  t_watched = watch;
}

namespace {

// "function" from the program's dynamic symbols, or from addr2line and the debug information.
std::string FunctionAt(void* address, const Dl_info& info)
{
  if (info.dli_sname != nullptr)
  {
    int status = 0;
    // The demangler returns a malloc block, so it is released with free. It fails on plain C names
    // such as main, which are then returned as they are.
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : info.dli_sname;
  }
  if (info.dli_fname == nullptr)
    return "?";
  // A return address: the call is the instruction before it.
  char command[1024];
  // addr2line gets an offset into the module: address 0x5235 in a module loaded at 0x4000 gives
  // 0x1235, less 1 is 0x1234.
  std::snprintf(command, sizeof command, "addr2line -C -f -e '%s' 0x%zx 2>/dev/null", info.dli_fname,
                static_cast<std::size_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)) - 1);
  std::string function;
  if (FILE* pipe = ::popen(command, "r"))
  {
    char line[1024];
    // With -f the function name comes first and the source position after it, so one line is
    // enough.
    if (std::fgets(line, sizeof line, pipe) != nullptr)
      function = line;
    ::pclose(pipe);
  }
  while (!function.empty() && (function.back() == '\n' || function.back() == '\r'))
    function.pop_back();
  return function.empty() ? "?" : function;
}

} // namespace

std::string DescribeWatchedAllocation()
{
  // Pairs with the release store in KeepStack: once true is seen, the plain frame array and its
  // count can be read.
  if (!g_stackKept.load(std::memory_order_acquire))
    return "";
  std::string text;
  for (int n = 0; n < g_stackFrames; ++n)
  {
    Dl_info info{};
    const bool found = ::dladdr(g_stack[n], &info) != 0;
    const std::string function = found ? FunctionAt(g_stack[n], info) : "?";
    const char* file = found && info.dli_fname != nullptr ? std::strrchr(info.dli_fname, '/') : nullptr;
    text += "  " + function + " (" + (file != nullptr ? file + 1 : "?") + ")\n";
  }
  return text;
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
// The nothrow forms skip the throwing helpers, as an exception leaving a noexcept function would
// end the program.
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

// All forms of delete end in free, which takes blocks from malloc and aligned_alloc alike and
// ignores null. Size and alignment are therefore not needed.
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
