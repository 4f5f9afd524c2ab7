// The product's instance with one allocation of its making failed, for each N in turn, and what
// was made undone: whatever observes the host's parameter objects (the plug-in model, the editor)
// must let go of them before they die, on every road out of the making. This program's factory
// data folder holds a plug-in model over those objects (see Tests/CMakeLists.txt), and it
// replaces operator new: while a case runs, freed blocks are kept, filled with a pattern that no
// address has, so that a call on an object whose memory was given back faults at once, in the
// plain build too. Each case runs in a child process of its own, forked by a process that never
// starts a thread (see CCaseForker).

#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Support/Eventually.h"
#include "Support/FailingAllocations/FailingAllocations.h"
#include "Support/ProcessEnd.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// The case's own thread counts its allocations and fails the Nth alone, so that the undoing
// finds memory again; another thread's never fail (the model's thread works while the case's
// waits for it), and the first of them marks where the plug-in model's making begins.
thread_local bool t_inCase = false;
std::atomic<unsigned long> g_caseAllocations{0};
// The allocation that fails; 0 when none does.
std::atomic<unsigned long> g_failing{0};
std::atomic<unsigned long> g_firstElsewhere{0};
std::atomic<bool> g_keepFreed{false};
constexpr unsigned char kFreedByte = 0xA5;
// The spread's step before the plug-in model's making.
constexpr unsigned long kSparseStep = 499;

// False for the allocation that is to fail.
bool Count()
{
  if (!t_inCase)
  {
    unsigned long none = 0;
    const unsigned long here = g_caseAllocations.load(std::memory_order_relaxed);
    if (here != 0)
      g_firstElsewhere.compare_exchange_strong(none, here);
    return true;
  }
  const unsigned long nth = g_caseAllocations.fetch_add(1, std::memory_order_relaxed) + 1;
  return nth != g_failing.load(std::memory_order_relaxed);
}

void* Allocate(std::size_t size, std::size_t alignment)
{
  if (!Count())
    return nullptr;
  if (size == 0)
    size = 1;
  if (alignment <= alignof(std::max_align_t))
    return std::malloc(size);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
  void* const block = Allocate(size, alignment);
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

void Free(void* block)
{
  if (block == nullptr)
    return;
  if (g_keepFreed.load(std::memory_order_relaxed))
  {
    std::memset(block, kFreedByte, malloc_usable_size(block));
    return;
  }
  std::free(block);
}

// What the counting case saw: its allocations, and how many it had made when another thread
// first allocated (0: none did).
struct SCounted
{
  unsigned long made = 0; // by the instance's making, before its destruction
  unsigned long elsewhere = 0;
  bool model = false; // the instance has its plug-in model
};

// One case, in a child process: the instance made with the nth allocation of the case failing
// (0: none), then destroyed. Exits 0 unless it crashed; what it counted goes to the pipe.
[[noreturn]] void RunCase(unsigned long nth, int counted)
{
  g_keepFreed = true;
  g_failing = nth;
  t_inCase = true;
  SCounted count;
  try
  {
    std::unique_ptr<CProcess> process(ZentuExt::RTASPlugin::CreateEffectProcess());
    count.made = g_caseAllocations.load();
    if (auto* made = dynamic_cast<ZentuExt::RTASPlugin::CRTASEffectProcess*>(process.get()))
      count.model = made->GetInternals().GetPluginModel().GetModel() != nullptr;
  }
  catch (...)
  {
    // What the instance's making throws reaches the host, which tells it: no fault here.
  }
  t_inCase = false;
  count.elsewhere = g_firstElsewhere.load();
  if (write(counted, &count, sizeof count) != static_cast<ssize_t>(sizeof count))
    _exit(3);
  // No exit handlers: what they would free is not this case's.
  _exit(0);
}

// How a case's child ended: its wait status (-1 when it did not end within the patience, -2
// when it was not run), and what it counted when it exited 0.
struct SCaseEnd
{
  int status = -2;
  SCounted counted;
};

// Moves size bytes through a pipe end with read or write, however many calls it takes.
template <class Bytes, class Move>
bool MoveWhole(int fd, Bytes* bytes, std::size_t size, Move move)
{
  for (std::size_t done = 0; done < size;)
  {
    const ssize_t count = move(fd, bytes + done, size - done);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

bool ReadWhole(int fd, void* data, std::size_t size)
{
  return MoveWhole(fd, static_cast<char*>(data), size, ::read);
}

bool WriteWhole(int fd, const void* data, std::size_t size)
{
  return MoveWhole(fd, static_cast<const char*>(data), size, ::write);
}

// The case's child, forked and awaited; closed goes shut in it.
SCaseEnd RunCaseInChild(unsigned long nth, std::initializer_list<int> closed)
{
  SCaseEnd end;
  int pipeEnds[2] = {-1, -1};
  if (pipe(pipeEnds) != 0)
    return end;
  const pid_t pid = fork();
  if (pid == 0)
  {
    for (const int fd : closed)
      close(fd);
    close(pipeEnds[0]);
    RunCase(nth, pipeEnds[1]);
  }
  close(pipeEnds[1]);
  if (pid > 0)
  {
    ZentuTest::NoteChild(pid);
    const ZentuTest::CPatience patience(ZentuTest::kPatience);
    while (!ZentuTest::Reap(pid, end.status))
    {
      if (patience.IsOver())
      {
        ZentuTest::EndProcess(pid, ZentuTest::EEnding::kKillAtOnce, "the case of allocation " + std::to_string(nth));
        end.status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (end.status == 0 && !ReadWhole(pipeEnds[0], &end.counted, sizeof end.counted))
      end.status = -1;
  }
  close(pipeEnds[0]);
  return end;
}

// Whether this process runs a thread besides the calling one.
bool RunsOtherThreads()
{
  DIR* const tasks = opendir("/proc/self/task");
  if (tasks == nullptr)
    return true;
  int count = 0;
  while (const dirent* const task = readdir(tasks))
    count += task->d_name[0] != '.';
  closedir(tasks);
  return count != 1;
}

// Forks each case's child for the test. A child forked by the test program would be forked beside
// the watchdog's thread, and could find a lock that thread held taken for good (a sanitizer's
// allocator's): the forker is forked before any thread starts, and starts none itself.
class CCaseForker
{
public:
  // False when another thread runs already.
  bool Start()
  {
    int requests[2] = {-1, -1};
    int replies[2] = {-1, -1};
    if (RunsOtherThreads() || pipe2(requests, O_CLOEXEC) != 0)
      return false;
    if (pipe2(replies, O_CLOEXEC) != 0)
    {
      close(requests[0]);
      close(requests[1]);
      return false;
    }
    const pid_t pid = fork();
    if (pid == 0)
    {
      close(requests[1]);
      close(replies[0]);
      Serve(requests[0], replies[1]);
    }
    close(requests[0]);
    close(replies[1]);
    m_requests = requests[1];
    m_replies = replies[0];
    if (pid < 0)
    {
      Stop();
      return false;
    }
    m_pid = pid;
    ZentuTest::NoteChild(pid);
    return true;
  }

  // Once its requests end, the forker ends.
  void Stop()
  {
    if (m_requests >= 0)
      close(m_requests);
    if (m_replies >= 0)
      close(m_replies);
    m_requests = m_replies = -1;
    int status = 0;
    if (m_pid > 0 && !ZentuTest::AwaitEnd(m_pid, 0, ZentuTest::kEndPatience, status))
      ZentuTest::EndProcess(m_pid, ZentuTest::EEnding::kKillAtOnce, "the case forker");
    m_pid = -1;
  }

  bool Started() const { return m_pid > 0; }

  SCaseEnd Run(unsigned long nth)
  {
    SCaseEnd end;
    if (!Started() || !WriteWhole(m_requests, &nth, sizeof nth))
      return end;
    // The forker's own patience for the case, and the case's end after it.
    const ZentuTest::CPatience patience(ZentuTest::kPatience + 2 * ZentuTest::kEndPatience);
    for (pollfd ready{m_replies, POLLIN, 0}; poll(&ready, 1, 100) <= 0;)
      if (patience.IsOver())
        return end;
    if (!ReadWhole(m_replies, &end, sizeof end))
      end.status = -2;
    return end;
  }

private:
  [[noreturn]] static void Serve(int requests, int replies)
  {
    unsigned long nth = 0;
    while (ReadWhole(requests, &nth, sizeof nth))
    {
      const SCaseEnd end = RunCaseInChild(nth, {requests, replies});
      if (!WriteWhole(replies, &end, sizeof end))
        break;
    }
    _exit(0);
  }

  pid_t m_pid = -1;
  int m_requests = -1;
  int m_replies = -1;
};

CCaseForker g_forker;

// Once the global environment is set (the settings folder), before the first test starts the
// watchdog's thread.
class CForkerStart : public ::testing::EmptyTestEventListener
{
  void OnEnvironmentsSetUpEnd(const ::testing::UnitTest&) override { g_forker.Start(); }
  void OnEnvironmentsTearDownStart(const ::testing::UnitTest&) override { g_forker.Stop(); }
};

[[maybe_unused]] const bool g_forkerListened = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CForkerStart);
  return true;
}();

std::string Ending(int status)
{
  if (status == -2)
    return "the case forker did not run it";
  if (status == -1)
    return "it did not end within the patience";
  if (WIFSIGNALED(status))
    return std::string("it ended by signal ") + strsignal(WTERMSIG(status));
  return "it exited " + std::to_string(WEXITSTATUS(status));
}

// Each allocation of the instance's making from the plug-in model's on (the editor's connections,
// its view), a coarse spread before, failed in turn: the making throws or copes, and what it made
// is undone (or destroyed) with the case ending normally.
TEST(TeardownAllocationTest, AnInstanceWhoseMakingFailsAnywhereIsUndoneCleanly)
{
  ASSERT_TRUE(g_forker.Started()) << "another thread ran before the tests, or the case forker could not start";
  const SCaseEnd whole = g_forker.Run(0);
  ASSERT_EQ(whole.status, 0) << "without a failure, " << Ending(whole.status);
  const SCounted& counted = whole.counted;
  ASSERT_TRUE(counted.model) << "the plug-in model's file beside this program is missing or was refused";
  ASSERT_GT(counted.elsewhere, 0UL);
  ASSERT_GT(counted.made, counted.elsewhere);
  std::vector<unsigned long> spread;
  for (const ZentuTest::SFailurePoint& point : ZentuTest::SpreadOfN({counted.made}, counted.elsewhere, 1, kSparseStep))
    spread.push_back(point.n);
  // Past the making: the destruction, which this row leaves to others.
  spread.pop_back();
  int failed = 0;
  for (const unsigned long nth : spread)
  {
    const int status = g_forker.Run(nth).status;
    if (status != 0)
    {
      ADD_FAILURE() << "allocation " << nth << " of " << counted.made << " failed: " << Ending(status);
      if (++failed == 3)
        break;
    }
  }
}

} // namespace

void* operator new(std::size_t size)
{
  return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size)
{
  return AllocateOrThrow(size, 0);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  return Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept
{
  Free(block);
}
void operator delete[](void* block) noexcept
{
  Free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  Free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
  Free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
  Free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
  Free(block);
}
