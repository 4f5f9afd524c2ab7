/*
 * Runs a callback on a std::thread and lets the owner poll for its end or wait with a time-out,
 * which std::thread itself does not offer. Start gives the thread copies of the argument and
 * callback and a share of a CState. The thread leaves its exit code there and then sets the ended
 * event, on which Wait, Terminate and the destructor rely.
 */
#include "Zentu/System/Thread.h"

#include "Zentu/System/Event.h"

#include <atomic>
#include <system_error>

namespace Zentu {
namespace System {

namespace {

std::atomic<std::uint32_t> g_nextThreadId{1};
thread_local std::uint32_t t_currentThreadId = 0;

std::uint32_t NewThreadId()
{
  std::uint32_t id = g_nextThreadId.fetch_add(1);
  if (id == 0) // wrapped around: 0 means "no thread"
    id = g_nextThreadId.fetch_add(1);
  return id;
}

} // namespace

// What a started thread shares with its CThread; outlives either side.
struct CThread::CState
{
  CEvent ended;
  std::atomic<int> exitCode{0};
};

CThread::CThread(void* argument, Callback callback) : m_argument(argument), m_callback(callback) {}

CThread::~CThread()
{
  if (m_thread.joinable())
  {
    // Destroying a joinable std::thread ends the program, so it is joined or detached first. With
    // the event set, join waits only for the lambda's last steps.
    if (m_state->ended.WaitFor(0))
      m_thread.join();
    else
      m_thread.detach();
  }
}

bool CThread::Start()
{
  if (m_thread.joinable())
  {
    if (m_state->ended.WaitFor(0))
      m_thread.join();
    else
      m_thread.detach();
  }
  // A fresh state for each start: an earlier thread that was let go sets its own event, not the
  // new thread's.
  auto state = std::make_shared<CState>();
  std::uint32_t const id = NewThreadId();
  void* const argument = m_argument;
  Callback const callback = m_callback;
  // The id is published before the thread exists, so the thread sees itself as current.
  std::uint32_t const previousId = m_threadId.exchange(id);
  try
  {
    m_thread = std::thread([state, id, argument, callback] {
      t_currentThreadId = id;
      bool const result = callback != nullptr && callback(argument);
      // Stored before the event is set, so whoever sees the thread ended reads its final code.
      state->exitCode = result ? 1 : 0;
      state->ended.Set();
    });
  }
  catch (std::system_error const&)
  {
    // Id and state both go on describing the earlier thread, if there was one.
    m_threadId = previousId;
    return false;
  }
  m_state = std::move(state);
  return true;
}

bool CThread::Terminate()
{
  return m_state != nullptr && m_state->ended.WaitFor(0);
}

std::uint32_t CThread::Wait(int timeoutMs)
{
  if (m_state == nullptr)
    return WaitFailed;
  return m_state->ended.WaitFor(timeoutMs) ? WaitEnded : WaitTimeout;
}

std::uint32_t CThread::GetThreadId() const
{
  return m_threadId;
}

bool CThread::IsCurrentThread() const
{
  std::uint32_t const id = m_threadId;
  return id != 0 && id == GetCurrentThreadId();
}

int CThread::GetExitCode() const
{
  return m_state ? m_state->exitCode.load() : 0;
}

std::uint32_t CThread::GetCurrentThreadId()
{
  // Threads not started by a CThread, such as the main one, get their id on their first call.
  if (t_currentThreadId == 0)
    t_currentThreadId = NewThreadId();
  return t_currentThreadId;
}

CCommandThread::CCommandThread(Core::ICommand* command)
  : CThread(this, &CCommandThread::RunCommand), m_command(command, true)
{
}

CCommandThread::~CCommandThread() = default;

bool CCommandThread::RunCommand(void* self)
{
  static_cast<CCommandThread*>(self)->m_command->Execute();
  return false;
}

} // namespace System
} // namespace Zentu
