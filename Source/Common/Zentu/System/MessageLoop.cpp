#include "Zentu/System/MessageLoop.h"

#include <algorithm>
#include <utility>

namespace Zentu {
namespace System {

using Core::CAutoLock;
using Core::ICommand;

CMessageLoop::CMessageLoop()
  : m_loopThread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run)),
    m_timerSerializer(this),
    m_frequency(CPreciseCPUWatch::CounterFrequency())
{
}

CMessageLoop::~CMessageLoop()
{
  StopThread();
  Clear();
}

bool CMessageLoop::StartThread()
{
  if (m_threadAlive)
  {
    if (m_running)
      return true;
    // A stop is under way: let that thread finish first.
    if (m_loopThread.IsCurrentThread())
      return false;
    m_loopThread.Wait(-1);
  }
  {
    CAutoLock guard(m_queueLock);
    m_running = true;
  }
  // The first wait of the new thread returns at once: a stop may have left commands and due
  // timers behind whose wake-up the previous thread consumed.
  m_wakeEvent.Set();
  if (!m_loopThread.Start())
  {
    {
      CAutoLock guard(m_queueLock);
      m_running = false;
    }
    ReleaseWaiters(); // blocking callers that queued meanwhile would wait for ever
    return false;
  }
  m_startedEvent.Wait();
  return true;
}

void CMessageLoop::StopThread()
{
  if (!m_threadAlive)
    return;
  {
    // Under the queue lock, so no synchronous caller queues behind the stop unseen.
    CAutoLock guard(m_queueLock);
    m_running = false;
  }
  m_wakeEvent.Set();
  if (!m_loopThread.IsCurrentThread())
    m_loopThread.Wait(-1);
}

bool CMessageLoop::InvokeSync(ICommand* command, bool owned)
{
  Core::TOwnership<ICommand> holder(command, owned);
  if (command == nullptr)
    return false;
  if (m_loopThread.IsCurrentThread())
  {
    command->Execute();
    return true;
  }
  CSyncWaiter waiter;
  {
    CAutoLock guard(m_queueLock);
    if (!m_running)
      return false; // nobody would ever run it
    m_commandQueue.push_back(CQueueRecord{std::move(holder), &waiter});
  }
  m_wakeEvent.Set();
  waiter.done.Wait();
  return waiter.ran;
}

bool CMessageLoop::InvokeAsync(ICommand* command, bool owned)
{
  if (command == nullptr)
    return false;
  {
    CAutoLock guard(m_queueLock);
    m_commandQueue.push_back(CQueueRecord{Core::TOwnership<ICommand>(command, owned), nullptr});
  }
  m_wakeEvent.Set();
  return true;
}

void CMessageLoop::AddTimer(int periodMs, ICommand* command)
{
  if (command == nullptr)
    return;
  auto record = std::make_shared<CTimerRecord>();
  record->watch.Start();
  record->period = m_frequency * static_cast<std::int64_t>(periodMs) / 1000;
  record->command = command;

  TimerRecordPtr previous;
  {
    CAutoLock guard(m_timerLock);
    TimerRecordPtr& slot = m_timers[command];
    previous = std::move(slot);
    slot = std::move(record);
    if (previous)
      EraseDue(previous); // a pending firing is cancelled
  }
  // The new record carries the new period and a restarted watch; the old one never fires
  // again. Taken outside the table lock, so a timer command may re-add itself.
  if (previous)
    MarkRemoved(previous);
  m_wakeEvent.Set();
}

void CMessageLoop::RemoveTimer(ICommand*& command, bool destroy)
{
  TimerRecordPtr record;
  {
    CAutoLock guard(m_timerLock);
    auto const found = m_timers.find(command);
    if (found != m_timers.end())
    {
      record = std::move(found->second);
      m_timers.erase(found);
      EraseDue(record);
    }
  }
  // Waits for a firing of this timer in progress; after this it never runs again.
  if (record)
    MarkRemoved(record);
  if (destroy)
  {
    delete command;
    command = nullptr;
  }
}

std::size_t CMessageLoop::GetQueuedCount()
{
  CAutoLock guard(m_queueLock);
  return m_commandQueue.size();
}

void CMessageLoop::Clear()
{
  std::list<CQueueRecord> queue;
  {
    CAutoLock guard(m_queueLock);
    queue.swap(m_commandQueue);
  }
  for (CQueueRecord& record : queue)
  {
    record.command.Reset();
    if (record.waiter != nullptr)
      record.waiter->done.Set(); // released with false: the command did not run
  }

  std::unordered_map<ICommand*, TimerRecordPtr> timers;
  {
    CAutoLock guard(m_timerLock);
    timers.swap(m_timers);
    m_dueTimers.clear();
  }
  for (auto& entry : timers)
    MarkRemoved(entry.second);
}

void CMessageLoop::Run()
{
  m_threadAlive = true;
  m_startedEvent.Set();
  while (m_running)
  {
    m_wakeEvent.Wait(m_nextWaitMs);
    bool found = true;
    while (found && m_running)
    {
      bool const ranCommand = PopCommand();
      bool const firedTimer = PopDueTimer();
      found = ranCommand || firedTimer;
    }
    if (!m_running)
      break;
    ScanTimers();
  }
  m_startedEvent.Reset();
  ReleaseWaiters();
  m_threadAlive = false;
}

bool CMessageLoop::PopCommand()
{
  CQueueRecord record{Core::TOwnership<ICommand>(), nullptr};
  {
    CAutoLock guard(m_queueLock);
    if (m_commandQueue.empty())
      return false;
    record = std::move(m_commandQueue.front());
    m_commandQueue.pop_front();
  }
  if (record.command.Get() != nullptr)
    record.command->Execute();
  // An owned command is deleted before its caller is released: the caller may destroy what
  // the command's destructor still touches.
  record.command.Reset();
  if (record.waiter != nullptr)
  {
    record.waiter->ran = true;
    record.waiter->done.Set();
  }
  return true;
}

bool CMessageLoop::PopDueTimer()
{
  TimerRecordPtr record;
  {
    CAutoLock guard(m_timerLock);
    if (m_dueTimers.empty())
      return false;
    record = std::move(m_dueTimers.front());
    m_dueTimers.pop_front();
  }
  // The shared pointer keeps the record alive across the gap between the two locks; the
  // removed flag keeps a timer removed meanwhile from running.
  CAutoLock guard(record->lock);
  if (!record->removed)
  {
    record->watch.Start();
    record->command->Execute();
  }
  return true;
}

void CMessageLoop::ScanTimers()
{
  CPreciseCPUWatch scanWatch;
  scanWatch.Start();
  bool hasEarliest = false;
  std::int64_t earliest = 0;
  {
    CAutoLock guard(m_timerLock);
    for (auto& entry : m_timers)
    {
      CTimerRecord& record = *entry.second;
      std::int64_t remaining = record.period - record.watch.GetElapsedTicks();
      if (remaining <= 0)
      {
        record.watch.Hold();
        m_dueTimers.push_back(entry.second);
        remaining = 0;
      }
      std::int64_t const candidate = scanWatch.GetElapsedTicks() + remaining;
      earliest = hasEarliest ? std::min(earliest, candidate) : candidate;
      hasEarliest = true;
      if (earliest < 0)
        earliest = 0;
    }
    if (!m_dueTimers.empty())
    {
      earliest = 0;
      hasEarliest = true;
    }
  }
  if (!hasEarliest)
  {
    m_nextWaitMs = -1;
    return;
  }
  std::int64_t left = earliest - scanWatch.GetElapsedTicks();
  if (left < 0)
    left = 0;
  int const waitMs = static_cast<int>(static_cast<double>(left * 1000) / static_cast<double>(m_frequency) + 0.5);
  m_nextWaitMs = waitMs <= 0 ? 0 : waitMs;
}

void CMessageLoop::ReleaseWaiters()
{
  std::list<CQueueRecord> waiting;
  {
    CAutoLock guard(m_queueLock);
    for (auto it = m_commandQueue.begin(); it != m_commandQueue.end();)
    {
      auto const next = std::next(it);
      if (it->waiter != nullptr)
        waiting.splice(waiting.end(), m_commandQueue, it);
      it = next;
    }
  }
  for (CQueueRecord& record : waiting)
  {
    record.command.Reset();
    record.waiter->done.Set();
  }
}

void CMessageLoop::EraseDue(TimerRecordPtr const& record)
{
  auto const found = std::find(m_dueTimers.begin(), m_dueTimers.end(), record);
  if (found != m_dueTimers.end())
    m_dueTimers.erase(found);
}

void CMessageLoop::MarkRemoved(TimerRecordPtr const& record)
{
  CAutoLock guard(record->lock);
  record->removed = true;
}

} // namespace System
} // namespace Zentu
