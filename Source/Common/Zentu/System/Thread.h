#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Ownership.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace Zentu {
namespace System {

// The framework's only way to start a thread: runs callback(argument) on a new thread.
// Start and the queries are made by the owner; the new thread reads only the argument and the
// callback, which are copied when it starts.
class CThread
{
public:
  using Callback = bool (*)(void* argument);

  // Results of Wait.
  static constexpr std::uint32_t WaitEnded = 0;
  static constexpr std::uint32_t WaitTimeout = 0x102;
  static constexpr std::uint32_t WaitFailed = 0xFFFFFFFFu;

  CThread(void* argument, Callback callback);
  // Neither waits for the thread nor stops it: a running thread is let go.
  virtual ~CThread();

  CThread(CThread const&) = delete;
  CThread& operator=(CThread const&) = delete;

  // Starts a new thread (letting go of any earlier one); false when it could not be created.
  virtual bool Start();
  // Killing a thread cannot be done safely here (it may hold locks): nothing is killed.
  // True only when there is no running thread to end (it has already ended).
  virtual bool Terminate();
  // WaitEnded when the thread has ended, WaitTimeout when the time ran out, WaitFailed when
  // no thread was started. A negative timeoutMs waits without time-out.
  virtual std::uint32_t Wait(int timeoutMs);
  // 0 before the first Start; otherwise the id of the last started thread.
  virtual std::uint32_t GetThreadId() const;
  virtual bool IsCurrentThread() const;

  // The exit code of the last thread (0 or 1); 0 while it runs.
  int GetExitCode() const;

  // A nonzero id of the calling thread, unique in the process.
  static std::uint32_t GetCurrentThreadId();

private:
  struct CState;

  void* m_argument;
  Callback m_callback;
  std::shared_ptr<CState> m_state;
  std::thread m_thread;
  std::atomic<std::uint32_t> m_threadId{0};
};

// A thread whose body is one command, owned by the thread object. The owner must make the
// command return and wait for the thread before destroying the object.
class CCommandThread : public CThread
{
public:
  explicit CCommandThread(Core::ICommand* command);
  ~CCommandThread() override;

private:
  static bool RunCommand(void* self);

  Core::TOwnership<Core::ICommand> m_command;
};

} // namespace System
} // namespace Zentu
