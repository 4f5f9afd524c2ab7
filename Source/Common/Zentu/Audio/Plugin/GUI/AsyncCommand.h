#pragma once

// A command that runs a member function later, on another thread, through its thread invoker.

#include "Zentu/Core/Command.h"
#include "Zentu/System/ThreadInvoker.h"

namespace Zentu::System {

template <class T>
class TAsyncCommand : public virtual Core::ICommand
{
public:
  // Neither the invoker nor the target is owned; both must outlive every queued call.
  TAsyncCommand(IThreadInvoker& invoker, T* target, void (T::*member)()) : m_invoker(invoker), m_command(target, member)
  {
  }
  TAsyncCommand(const TAsyncCommand&) = delete;
  TAsyncCommand& operator=(const TAsyncCommand&) = delete;

  // Queues the inner command, not owned, so that it can be queued again; nothing runs here.
  void Execute() override { m_invoker.InvokeAsync(&m_command, false); }

private:
  IThreadInvoker& m_invoker;
  Core::TCommand<T> m_command;
};

} // namespace Zentu::System
