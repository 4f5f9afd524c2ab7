#include "Interruption.h"

#include "HostOptions.h"

#include "Platform/Win32/Screen.h"
#include "Zentu/System/Interruption.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace WavelornHost {

namespace {

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");
std::atomic<Win32StandIn::IScreen*> g_screenToWake{nullptr};
static_assert(std::atomic<Win32StandIn::IScreen*>::is_always_lock_free, "the signal handler reads the screen");
// The self-pipe a signal writes a byte into: a wait that polls its read end cannot miss a
// signal, however close to the wait it came.
int g_wake[2] = {-1, -1};
std::atomic<int> g_wakeWrite{-1};

// Every signal whose default ends the program, each of which would leave the new files behind;
// not those that say the program itself went wrong (SIGSEGV, SIGABRT...) nor those the host
// ignores (SIGPIPE, SIGXFSZ).
bool IsHandled(int signal)
{
  switch (signal)
  {
  case SIGINT:
  case SIGTERM:
  case SIGHUP:
  case SIGQUIT:
  case SIGUSR1:
  case SIGUSR2:
  case SIGALRM:
  case SIGVTALRM:
  case SIGPROF:
  case SIGXCPU:
  case SIGPOLL:
  case SIGPWR:
  case SIGSTKFLT:
    return true;
  default:
    return signal >= SIGRTMIN && signal <= SIGRTMAX;
  }
}

struct sigaction g_old[NSIG]
{
};
struct sigaction g_oldPipe
{
};

extern "C" void OnSignal(int signal)
{
  // The code the signal came into may be about to read errno.
  const int savedErrno = errno;
  g_signal.store(signal);
  const int wake = g_wakeWrite.load();
  if (wake >= 0)
  {
    const char byte = 1;
    // Non-blocking: a full pipe already wakes every wait.
    [[maybe_unused]] const ssize_t written = ::write(wake, &byte, 1);
  }
  if (Win32StandIn::IScreen* screen = g_screenToWake.load())
    screen->Wake();
  Zentu::System::CInterruption::Request();
  errno = savedErrno;
}

std::atomic<const char*> g_lateLine{nullptr};

// The start of a line whose word is the signal's.
constexpr char kInterruptedStart[] = "wavelorn-host: interrupted";
constexpr std::size_t kProgramLength = sizeof "wavelorn-host: " - 1;

void WriteAll(const char* text)
{
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

extern "C" void OnLateSignal(int signal)
{
  if (const char* line = g_lateLine.load())
  {
    if (std::strncmp(line, kInterruptedStart, sizeof kInterruptedStart - 1) == 0)
    {
      WriteAll("wavelorn-host: ");
      WriteAll(CInterruptionScope::SignalWord(signal));
      line += sizeof kInterruptedStart - 1;
    }
    WriteAll(line);
  }
  ::_exit(kExitInterrupted + signal);
}

struct sigaction LateAction()
{
  struct sigaction action
  {
  };
  action.sa_handler = OnLateSignal;
  sigfillset(&action.sa_mask);
  return action;
}

} // namespace

CInterruptionScope::CInterruptionScope()
{
  g_signal.store(0);
  Zentu::System::CInterruption::Clear();
  // Made once and kept: a handler on another thread may still write to it as a scope ends, and a
  // closed number could be another file's by then. What such a late handler wrote is drained.
  if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
    g_wake[0] = g_wake[1] = -1;
  Rearm();
  if (g_wake[1] >= 0)
    g_wakeWrite.store(g_wake[1]);
  struct sigaction action
  {
  };
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call returns at the signal rather than carry on. A signal the
  // caller ignores (nohup, a background job) stays ignored.
  for (int signal = 1; signal < NSIG; ++signal)
    if (IsHandled(signal) && sigaction(signal, nullptr, &g_old[signal]) == 0 && g_old[signal].sa_handler != SIG_IGN)
      sigaction(signal, &action, nullptr);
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
  // Each signal's handler is replaced in one call: a signal never finds the default in place.
  const struct sigaction late = LateAction();
  for (int signal = 1; signal < NSIG; ++signal)
    if (IsHandled(signal))
      sigaction(signal, m_lateLine != nullptr && g_old[signal].sa_handler != SIG_IGN ? &late : &g_old[signal], nullptr);
  sigaction(SIGPIPE, &g_oldPipe, nullptr);
  g_wakeWrite.store(-1);
  Zentu::System::CInterruption::Clear();
}

int CInterruptionScope::GetSignal()
{
  return g_signal.load();
}

const char* CInterruptionScope::SignalWord(int signal)
{
  switch (signal)
  {
  case SIGTERM:
    return "terminated";
  case SIGHUP:
    return "hung up";
  default:
    return "interrupted";
  }
}

std::string CInterruptionScope::WithSignalWord(const char* line, int signal)
{
  const std::string text = line;
  if (text.rfind(kInterruptedStart, 0) != 0)
    return text;
  return text.substr(0, kProgramLength) + SignalWord(signal) + text.substr(sizeof kInterruptedStart - 1);
}

int CInterruptionScope::GetWakeDescriptor()
{
  return g_wake[0];
}

void CInterruptionScope::Rearm()
{
  char bytes[64];
  while (g_wake[0] >= 0 && ::read(g_wake[0], bytes, sizeof bytes) > 0)
  {
  }
}

void CInterruptionScope::SetScreenToWake(Win32StandIn::IScreen* screen)
{
  g_screenToWake.store(screen);
}

void CInterruptionScope::EndSaying(const char* line)
{
  g_lateLine.store(line);
  m_lateLine = line;
}

void CInterruptionScope::ChangeLateLine(const char* line)
{
  if (g_lateLine.load() != nullptr && line != nullptr)
    g_lateLine.store(line);
}

} // namespace WavelornHost
