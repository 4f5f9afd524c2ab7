#include "Interruption.h"
#include "HostOptions.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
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
  // Collected, not asserted, while the sampler runs: a failure must not leave the thread behind.
  int termRound = -1;
  int hupRound = -1;
  for (int round = 0; round < 2000 && defaultsSeen.load() == 0 && termRound < 0 && hupRound < 0; ++round)
  {
    SetDefault(SIGTERM);
    SetDefault(SIGHUP);
    {
      CInterruptionScope scope;
      scope.EndSaying("wavelorn-host: test\n");
      ending.fetch_add(1);
    }
    ending.fetch_add(1);
    if (IsDefault(SIGTERM))
      termRound = round;
    if (IsDefault(SIGHUP))
      hupRound = round;
  }
  stop.store(true);
  sampler.join();
  EXPECT_EQ(termRound, -1) << "the scope ended with SIGTERM's default in place";
  EXPECT_EQ(hupRound, -1) << "the scope ended with SIGHUP's default in place";
  EXPECT_EQ(defaultsSeen.load(), 0) << "of " << samples.load() << " samples taken while scopes ended";
}

// Two signals at once after the run: the one that came first has the last words, and the other
// waits rather than cut them short with its own code.
TEST(InterruptionTest, TheLastWordsAreThoseOfTheFirstSignalWhenTwoComeAtOnce)
{
  EXPECT_EXIT(
      {
        SetDefault(SIGTERM);
        SetDefault(SIGHUP);
        {
          CInterruptionScope scope;
          scope.EndSaying("wavelorn-host: last words\n");
        }
        // Both pending, then let through together: the kernel hands over SIGHUP, the lower,
        // first, and SIGTERM as soon as it may.
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, SIGHUP);
        sigaddset(&both, SIGTERM);
        sigprocmask(SIG_BLOCK, &both, nullptr);
        raise(SIGHUP);
        raise(SIGTERM);
        sigprocmask(SIG_UNBLOCK, &both, nullptr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(WavelornHost::kExitInterrupted + SIGHUP), "wavelorn-host: last words");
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
