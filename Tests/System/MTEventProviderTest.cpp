/*
 * Checks that a provider's listeners can be added, removed and notified from inside a running
 * notification and from several threads at once. One listener only counts its runs, the other
 * calls back into the provider.
 */
#include "Zentu/System/MTEventProvider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Zentu;

namespace {

class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  std::atomic<int> count{0};
};

class CReentrant : public Core::ICommand
{
public:
  explicit CReentrant(System::CMTEventProvider& provider) : m_provider(provider) {}
  void Execute() override
  {
    ++count;
    m_provider.AddListener(extra); // re-enters the recursive lock on the same thread
    m_provider.Notify();           // nested pass skips this busy listener
  }
  int count = 0;
  CCounter extra;

private:
  System::CMTEventProvider& m_provider;
};

} // namespace

TEST(MTEventProvider, ListenersMayReenterOnTheSameThread)
{
  System::CMTEventProvider provider;
  CReentrant reentrant(provider);
  provider.AddListener(reentrant);
  // The outer pass runs reentrant, whose nested pass runs extra once; the outer pass then reaches
  // the newly added extra, making two.
  provider.Notify();
  EXPECT_EQ(reentrant.count, 1);
  EXPECT_EQ(reentrant.extra.count.load(), 2); // nested pass and the rest of the outer pass
}

TEST(MTEventProvider, ConcurrentAddRemoveAndNotify)
{
  System::CMTEventProvider provider;
  CCounter steady;
  provider.AddListener(steady);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      CCounter local;
      for (int i = 0; i < 500; ++i)
      {
        provider.AddListener(local);
        provider.Notify();
        // Removed in the round that added it, so the provider holds no pointer to local once the
        // thread ends.
        provider.RemoveListener(&local);
      }
    });
  for (auto& thread : threads)
    thread.join();
  // 4 threads times 500 notifications, with steady registered throughout.
  EXPECT_EQ(steady.count.load(), 2000);
}
