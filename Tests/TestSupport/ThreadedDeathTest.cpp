// A death test beside another thread of the program: its child must not copy a lock that thread
// holds. A child forked from the program (gtest's default) finds a sanitizer's allocator locked
// for good now and then, and waits at its exit forever; the test support has the child run the
// program afresh instead.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Allocates and frees blocks of many sizes, the large ones too, without pause while it lives:
// an allocator's locks are taken and given back all the time.
class CAllocatingThread
{
public:
  CAllocatingThread() : m_thread([this] { Run(); }) {}
  ~CAllocatingThread()
  {
    m_stop = true;
    m_thread.join();
  }
  CAllocatingThread(const CAllocatingThread&) = delete;
  CAllocatingThread& operator=(const CAllocatingThread&) = delete;

private:
  void Run()
  {
    std::vector<std::unique_ptr<char[]>> blocks(512);
    for (std::size_t round = 0; !m_stop; ++round)
    {
      const std::size_t size = std::size_t(16) << (round % 15);
      std::unique_ptr<char[]>& block = blocks[round % blocks.size()];
      block.reset(new char[size]);
      block[size - 1] = static_cast<char>(round);
    }
  }

  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Exits through the exit handlers, where a leak checker takes the allocator's locks, after an
// allocation of its own.
[[noreturn]] void AllocateAndExit()
{
  const std::unique_ptr<std::vector<int>> numbers(new std::vector<int>(1000, 1));
  std::exit(numbers->at(999) == 1 ? 0 : 1);
}

TEST(ThreadedDeath, DeathTestsBesideAThreadThatAllocatesWithoutPauseEnd)
{
  const CAllocatingThread allocating;
  // Each child forked beside the thread is caught with an allocator lock held only now and then.
  for (int run = 0; run < 20; ++run)
    EXPECT_EXIT(AllocateAndExit(), ::testing::ExitedWithCode(0), "") << "run " << run;
}

} // namespace
