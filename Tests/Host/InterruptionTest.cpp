#include "Interruption.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using WavelornHost::CInterruptionScope;

// Every signal's action as it was, put back when the test ends: the scope's last words end
// the program.
class CSavedActions
{
public:
  CSavedActions() : m_actions(NSIG)
  {
    for (int signal = 1; signal < NSIG; ++signal)
      sigaction(signal, nullptr, &m_actions[static_cast<std::size_t>(signal)]);
  }
  ~CSavedActions()
  {
    for (int signal = 1; signal < NSIG; ++signal)
      if (signal != SIGKILL && signal != SIGSTOP)
        sigaction(signal, &m_actions[static_cast<std::size_t>(signal)], nullptr);
  }
  CSavedActions(const CSavedActions&) = delete;
  CSavedActions& operator=(const CSavedActions&) = delete;

private:
  std::vector<struct sigaction> m_actions;
};

bool IsDefault(int signal)
{
  struct sigaction action
  {
  };
  sigaction(signal, nullptr, &action);
  return action.sa_handler == SIG_DFL;
}

void SetDefault(int signal)
{
  struct sigaction action
  {
  };
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

TEST(InterruptionTest, AScopeThatEndsSayingHandsItsSignalsOnWithoutTheDefaultBetween)
{
  const CSavedActions saved;
  // Odd while a scope ends: a sample counts only when the count is the same odd one on both
  // sides of it.
  std::atomic<unsigned> ending{0};
  std::atomic<bool> stop{false};
  std::atomic<long> defaultsSeen{0};
  std::atomic<long> samples{0};
  std::thread sampler([&] {
    while (!stop.load())
    {
      const unsigned before = ending.load();
      const bool found = IsDefault(SIGTERM);
      if ((before & 1u) != 0 && ending.load() == before)
      {
        samples.fetch_add(1);
        if (found)
          defaultsSeen.fetch_add(1);
      }
    }
  });
  for (int round = 0; round < 2000 && defaultsSeen.load() == 0; ++round)
  {
    SetDefault(SIGTERM);
    SetDefault(SIGHUP);
    {
      CInterruptionScope scope;
      scope.EndSaying("wavelorn-host: test\n");
      ending.fetch_add(1);
    }
    ending.fetch_add(1);
    ASSERT_FALSE(IsDefault(SIGTERM)) << "round " << round << ": the scope ended with SIGTERM's default in place";
    ASSERT_FALSE(IsDefault(SIGHUP)) << "round " << round;
  }
  stop.store(true);
  sampler.join();
  EXPECT_EQ(defaultsSeen.load(), 0) << "of " << samples.load() << " samples taken while scopes ended";
}

TEST(InterruptionTest, AScopeThatLeftNothingInPlaceGivesBackTheActionsItFound)
{
  const CSavedActions saved;
  SetDefault(SIGTERM);
  struct sigaction ignore
  {
  };
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, nullptr);
  {
    const CInterruptionScope scope;
    EXPECT_FALSE(IsDefault(SIGTERM));
  }
  EXPECT_TRUE(IsDefault(SIGTERM));
  struct sigaction hup
  {
  };
  sigaction(SIGHUP, nullptr, &hup);
  EXPECT_EQ(hup.sa_handler, SIG_IGN);
  // Ignored by the caller, it stays ignored when the scope ends saying what is in place.
  {
    CInterruptionScope scope;
    scope.EndSaying("wavelorn-host: test\n");
  }
  sigaction(SIGHUP, nullptr, &hup);
  EXPECT_EQ(hup.sa_handler, SIG_IGN);
  EXPECT_FALSE(IsDefault(SIGTERM));
}

} // namespace
