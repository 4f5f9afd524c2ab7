// Preloaded into a program (LD_PRELOAD) to make its allocations fail from a chosen one on, as they
// do when memory runs out, whatever the fonts, the heap's arenas or the address space hold.
//
// Every form of the global operator new is replaced. The calls made on the program's first thread
// from the start of main on are counted (nothing can answer a failure in the static constructors
// before it); from the Nth on (ZENTU_FAIL_ALLOCATION_FROM=N, counted from 1) that call and every
// later one on any thread fails: the throwing forms throw std::bad_alloc, the nothrow forms give
// null, each after the new handler had its say as with a real failure. Other threads run as timing has them, so only the first thread's calls are counted: for a
// given N the failure comes at the same place in every run. Until then each call goes on to the
// allocator that comes next (the C++ library's, or a sanitizer's); a form that the next allocator
// builds on another (new[] on new) is one call, counted once.
//
// With ZENTU_FAIL_ALLOCATION_AFTER_RENAME=R as well, N counts the calls made after the program's
// Rth rename of a file (N=1 is the first after it): where a program puts its outputs in place, the
// same calls whatever number of calls timers and idle work made before.
//
// ZENTU_FAIL_RENAME=K makes the program's Kth call to rename a file fail as it does when a folder
// took the target's place (EISDIR, the file left as it was): a commit that fails midway, at a
// rename the allocations' failure can be counted from.
//
// ZENTU_ALLOCATION_COUNT_FILE=PATH writes the number of counted calls to PATH when the program
// exits (through exit or a return from main), which places N over a run; on a second line how
// many were counted when the last file was renamed (0 for none), which may come well before the
// end (what the program tears down after), and on a third how many renames it made.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

using PlainNew = void* (*)(std::size_t);
using NothrowNew = void* (*)(std::size_t, const std::nothrow_t&);
using AlignedNew = void* (*)(std::size_t, std::align_val_t);
using AlignedNothrowNew = void* (*)(std::size_t, std::align_val_t, const std::nothrow_t&);
using RenameAt = int (*)(int, const char*, int, const char*);

// 0: nothing fails.
unsigned long long g_failFrom = 0;
std::atomic<unsigned long long> g_counted{0};
std::atomic<unsigned long long> g_countedAtRename{0};
// 0: N counts from the start.
unsigned long long g_failAfterRename = 0;
std::atomic<unsigned long long> g_renames{0};
// 0: every rename goes through.
unsigned long long g_failRename = 0;
std::atomic<unsigned long long> g_renameCalls{0};
// The calls counted at the rename N counts from.
std::atomic<unsigned long long> g_countedAtAnchor{0};
std::atomic<bool> g_failing{false};
const char* g_countFile = nullptr;
std::atomic<pid_t> g_firstThread{0};

// Preloaded libraries get their thread-local storage with the program's: no allocation reaches it.
#define ZENTU_THREAD_LOCAL static thread_local __attribute__((tls_model("initial-exec")))

// Whether this thread is inside one of the operators: the next allocator's own calls are not
// counted again.
ZENTU_THREAD_LOCAL bool t_inside = false;
// -1 until known; 1 on the first thread.
ZENTU_THREAD_LOCAL int t_counted = -1;

template <class F>
F Next(const char* name)
{
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void WriteCount()
{
  if (g_countFile == nullptr)
    return;
  const int fd = ::open(g_countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return;
  char text[64];
  const int length =
      std::snprintf(text, sizeof(text), "%llu\n%llu\n%llu\n", g_counted.load(), g_countedAtRename.load(),
                    g_renames.load());
  // A count that could not be written is no count: the reader finds none.
  if (length > 0 && ::write(fd, text, static_cast<std::size_t>(length)) != length)
    ::ftruncate(fd, 0);
  ::close(fd);
}

using Main = int (*)(int, char**, char**);
Main g_main = nullptr;

// The program's main, from where the counting starts.
int CountingMain(int argc, char** argv, char** environment)
{
  if (const char* from = std::getenv("ZENTU_FAIL_ALLOCATION_FROM"))
    g_failFrom = std::strtoull(from, nullptr, 10);
  if (const char* rename = std::getenv("ZENTU_FAIL_ALLOCATION_AFTER_RENAME"))
    g_failAfterRename = std::strtoull(rename, nullptr, 10);
  if (const char* rename = std::getenv("ZENTU_FAIL_RENAME"))
    g_failRename = std::strtoull(rename, nullptr, 10);
  g_countFile = std::getenv("ZENTU_ALLOCATION_COUNT_FILE");
  if (g_countFile != nullptr && g_countFile[0] == '\0')
    g_countFile = nullptr;
  std::atexit(&WriteCount);
  g_firstThread.store(static_cast<pid_t>(::syscall(SYS_gettid)));
  return g_main(argc, argv, environment);
}

// Whether this call fails; counts it on the first thread.
bool Fails()
{
  if (g_failing.load(std::memory_order_relaxed))
    return true;
  if (t_counted < 0)
  {
    const pid_t first = g_firstThread.load();
    // Before the start: nothing counts yet.
    if (first == 0)
      return false;
    t_counted = static_cast<pid_t>(::syscall(SYS_gettid)) == first ? 1 : 0;
  }
  if (t_counted == 0)
    return false;
  const unsigned long long number = g_counted.fetch_add(1, std::memory_order_relaxed) + 1;
  if (g_failFrom == 0 || (g_failAfterRename != 0 && g_renames.load() < g_failAfterRename) ||
      number - g_countedAtAnchor.load() < g_failFrom)
    return false;
  g_failing.store(true, std::memory_order_relaxed);
  return true;
}

// A failed allocation as the C++ library's allocator has it: the new handler, when one is set,
// is called (it may note the failure, then throw) until it throws; without one, std::bad_alloc.
// A handler that keeps returning would wait for memory that never comes: after a good many
// calls the failure stands.
[[noreturn]] void Fail()
{
  for (int call = 0; call < 1000; ++call)
  {
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      break;
    handler();
  }
  throw std::bad_alloc();
}

// The nothrow forms: null where the others throw.
bool FailQuietly()
{
  try
  {
    Fail();
  }
  catch (...)
  {
  }
  return true;
}

// Marks the thread as inside an operator for as long as it lives.
class CInside
{
public:
  CInside() : m_outer(t_inside) { t_inside = true; }
  ~CInside() { t_inside = m_outer; }
  CInside(const CInside&) = delete;
  CInside& operator=(const CInside&) = delete;
  bool IsOuter() const { return !m_outer; }

private:
  bool m_outer;
};

} // namespace

// The C library starts the program here: its main is wrapped.
extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*loaderFini)(), void* stackEnd)
{
  using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
  const auto next = Next<Start>("__libc_start_main");
  g_main = main;
  return next(&CountingMain, argc, argv, init, fini, loaderFini, stackEnd);
}

// Renames are noted, where the last one came among the counted calls; the chosen one fails.
extern "C" int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName)
{
  static const auto next = Next<RenameAt>("renameat");
  if (g_renameCalls.fetch_add(1) + 1 == g_failRename)
  {
    errno = EISDIR;
    return -1;
  }
  const int result = next(oldFolder, oldName, newFolder, newName);
  if (result != 0)
    return result;
  const unsigned long long counted = g_counted.load();
  g_countedAtRename.store(counted);
  // Where N counts from, before the failures may start.
  if (g_renames.load() + 1 == g_failAfterRename)
    g_countedAtAnchor.store(counted);
  g_renames.fetch_add(1);
  return result;
}

extern "C" int rename(const char* oldName, const char* newName)
{
  return renameat(AT_FDCWD, oldName, AT_FDCWD, newName);
}

void* operator new(std::size_t size)
{
  static const auto next = Next<PlainNew>("_Znwm");
  const CInside inside;
  if (inside.IsOuter() && Fails())
    Fail();
  return next(size);
}

void* operator new[](std::size_t size)
{
  static const auto next = Next<PlainNew>("_Znam");
  const CInside inside;
  if (inside.IsOuter() && Fails())
    Fail();
  return next(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept
{
  static const auto next = Next<NothrowNew>("_ZnwmRKSt9nothrow_t");
  const CInside inside;
  if (inside.IsOuter() && Fails() && FailQuietly())
    return nullptr;
  return next(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
  static const auto next = Next<NothrowNew>("_ZnamRKSt9nothrow_t");
  const CInside inside;
  if (inside.IsOuter() && Fails() && FailQuietly())
    return nullptr;
  return next(size, tag);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
  static const auto next = Next<AlignedNew>("_ZnwmSt11align_val_t");
  const CInside inside;
  if (inside.IsOuter() && Fails())
    Fail();
  return next(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
  static const auto next = Next<AlignedNew>("_ZnamSt11align_val_t");
  const CInside inside;
  if (inside.IsOuter() && Fails())
    Fail();
  return next(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
  static const auto next = Next<AlignedNothrowNew>("_ZnwmSt11align_val_tRKSt9nothrow_t");
  const CInside inside;
  if (inside.IsOuter() && Fails() && FailQuietly())
    return nullptr;
  return next(size, alignment, tag);
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
  static const auto next = Next<AlignedNothrowNew>("_ZnamSt11align_val_tRKSt9nothrow_t");
  const CInside inside;
  if (inside.IsOuter() && Fails() && FailQuietly())
    return nullptr;
  return next(size, alignment, tag);
}
