#include "Interruption.h"

#include "Platform/Win32/Screen.h"
#include "Zentu/System/Interruption.h"

#include <atomic>
#include <csignal>

namespace WavelornHost {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
std::atomic<Win32StandIn::IScreen*> g_screenToWake{nullptr};
static_assert(std::atomic<Win32StandIn::IScreen*>::is_always_lock_free, "the signal handler reads the screen");

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_old[3]{};
struct sigaction g_oldPipe
{
};

extern "C" void OnSignal(int signal)
{
  g_signal.store(signal);
  if (Win32StandIn::IScreen* screen = g_screenToWake.load())
    screen->Wake();
  Zentu::System::CInterruption::Request();
}

} // namespace

CInterruptionScope::CInterruptionScope()
{
  g_signal.store(0);
  Zentu::System::CInterruption::Clear();
  struct sigaction action
  {
  };
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a write blocked on a FIFO without a reader returns, and the run ends. A
  // signal the caller ignores (nohup, a background job) stays ignored.
  for (int n = 0; n < 3; ++n)
    if (sigaction(kSignals[n], nullptr, &g_old[n]) == 0 && g_old[n].sa_handler != SIG_IGN)
      sigaction(kSignals[n], &action, nullptr);
  // A FIFO whose reader went away fails its write, and the run ends cleaning up, not killed.
  struct sigaction ignore
  {
  };
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &g_oldPipe);
}

CInterruptionScope::~CInterruptionScope()
{
  g_screenToWake.store(nullptr);
  for (int n = 0; n < 3; ++n)
    sigaction(kSignals[n], &g_old[n], nullptr);
  sigaction(SIGPIPE, &g_oldPipe, nullptr);
  Zentu::System::CInterruption::Clear();
}

int CInterruptionScope::GetSignal()
{
  return g_signal.load();
}

void CInterruptionScope::SetScreenToWake(Win32StandIn::IScreen* screen)
{
  g_screenToWake.store(screen);
}

} // namespace WavelornHost
