#include "Interruption.h"

#include "Zentu/System/Interruption.h"

#include <atomic>
#include <csignal>

namespace WavelornHost {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

struct sigaction g_oldInt{};
struct sigaction g_oldTerm{};

extern "C" void OnSignal(int signal)
{
  g_signal.store(signal);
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
  sigaction(SIGINT, &action, &g_oldInt);
  sigaction(SIGTERM, &action, &g_oldTerm);
}

CInterruptionScope::~CInterruptionScope()
{
  sigaction(SIGINT, &g_oldInt, nullptr);
  sigaction(SIGTERM, &g_oldTerm, nullptr);
  Zentu::System::CInterruption::Clear();
}

int CInterruptionScope::GetSignal()
{
  return g_signal.load();
}

} // namespace WavelornHost
