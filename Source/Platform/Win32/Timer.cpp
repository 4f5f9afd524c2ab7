/*
 * Keeps the timers of windows and threads in the thread queues and turns those that are due into
 * WM_TIMER messages. SetTimer and KillTimer edit a queue's list, TakeDueTimer hands out the
 * earliest due entry and NextTimerDue tells how long a wait may last. Due times are measured with
 * TimerNow, which reads the steady clock or the manual clock that AdvanceTimerClock moves.
 * SetTimer, KillTimer and the two clock controls take UserLock themselves; the functions that are
 * given a queue leave the locking to their caller.
 */
#include "Platform/Win32/WindowState.h"

#include "Platform/Win32/StandIn.h"

#include <algorithm>

namespace Win32StandIn {

namespace {

using TClock = std::chrono::steady_clock;

struct CTimerClock
{
  bool manual = false;
  TClock::time_point now;
};

// Guarded by UserLock(). Never destroyed, as the windows' own state: a thread may still kill a
// window's timers while exit() runs the process's exit handlers.
CTimerClock& Clock()
{
  static CTimerClock& clock = *new CTimerClock;
  return clock;
}

std::vector<CTimer>::iterator FindTimer(CThreadQueue& queue, HWND window, UINT_PTR id)
{
  return std::find_if(queue.timers.begin(), queue.timers.end(),
                      [&](CTimer const& t) { return t.window == window && t.id == id; });
}

} // namespace

// With remove false the timer is only looked at: its due time stays, so the same tick is found
// again.
bool TakeDueTimer(CThreadQueue& queue, HWND filterWindow, UINT filterMin, UINT filterMax, bool remove, MSG* message)
{
  TClock::time_point const now = TimerNow();
  CTimer* earliest = nullptr;
  // Of the due timers that pass the filter, the one with the oldest due time wins; on a tie it is
  // the first in the list.
  for (CTimer& timer : queue.timers)
    if (timer.due <= now && (earliest == nullptr || timer.due < earliest->due) &&
        PassesFilter(timer.window, WM_TIMER, filterWindow, filterMin, filterMax))
      earliest = &timer;
  if (earliest == nullptr)
    return false;
  *message =
      MSG{earliest->window, WM_TIMER, earliest->id, reinterpret_cast<LPARAM>(earliest->procedure), TickCount(), {}};
  // The next tick stays on the timer's own beat, however late this one is taken: a display
  // refresh paced by it keeps its rate. Periods missed while nobody pumped give one message, as
  // for a slow reader.
  if (remove)
  {
    // With a period of 10, a tick due at 100 but taken at 137 first moves to 110, then by 10 * (27
    // / 10 + 1) = 30 to 140. SetTimer's lower limit keeps the period from being zero in the
    // division.
    earliest->due += earliest->period;
    if (earliest->due <= now)
      earliest->due += earliest->period * ((now - earliest->due) / earliest->period + 1);
  }
  return true;
}

bool NextTimerDue(CThreadQueue const& queue, TClock::time_point* due)
{
  if (queue.timers.empty())
    return false;
  *due = std::min_element(queue.timers.begin(), queue.timers.end(), [](CTimer const& a, CTimer const& b) {
           return a.due < b.due;
         })->due;
  return true;
}

TClock::time_point TimerNow()
{
  return Clock().manual ? Clock().now : TClock::now();
}

bool IsTimerClockManual()
{
  return Clock().manual;
}

// Stops being true once the timer is killed or set again with another procedure, even if a message
// with the old one is still about.
bool IsTimerProcedure(CThreadQueue const& queue, HWND window, UINT_PTR id, LPARAM procedure)
{
  return std::any_of(queue.timers.begin(), queue.timers.end(), [&](CTimer const& t) {
    return t.window == window && t.id == id && reinterpret_cast<LPARAM>(t.procedure) == procedure;
  });
}

void UseManualTimerClock(bool manual)
{
  TUserLock lock(UserLock());
  // The time is copied only on the change to manual, so a repeated call does not undo earlier
  // steps.
  if (manual && !Clock().manual)
    Clock().now = TClock::now();
  Clock().manual = manual;
}

void AdvanceTimerClock(std::chrono::milliseconds step)
{
  TUserLock lock(UserLock());
  Clock().now += step;
  for (auto const& entry : State().windows)
    entry.second->queue->wake.notify_all();
  // The calling thread may own no window, and the loop above would then miss its queue.
  CurrentQueue()->wake.notify_all();
}

} // namespace Win32StandIn

using namespace Win32StandIn;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure)
{
  TUserLock lock(UserLock());
  std::shared_ptr<CThreadQueue> const queue = CurrentQueue();
  if (window != nullptr)
  {
    // The timer goes into the calling thread's queue, so a window of another thread is refused.
    CWindow const* const record = FindRecord(window);
    if (record == nullptr || !IsOwnThread(*record))
      return 0;
  }
  else if (id == 0 || FindTimer(*queue, nullptr, id) == queue->timers.end())
  {
    // Without a window, an unknown id is replaced by a fresh number; a known one is kept and
    // restarts its timer.
    id = queue->nextThreadTimerId++;
  }
  UINT const period = std::clamp(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  // A timer with the same window and id is reused, so setting it again restarts the wait with the
  // new period.
  auto timer = FindTimer(*queue, window, id);
  if (timer == queue->timers.end())
    timer = queue->timers.insert(queue->timers.end(), CTimer{window, id, {}, {}, nullptr});
  timer->period = std::chrono::milliseconds(period);
  timer->due = TimerNow() + timer->period;
  timer->procedure = procedure;
  // Zero means failure, so a window timer with id 0 answers 1.
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
  TUserLock lock(UserLock());
  std::shared_ptr<CThreadQueue> queue = CurrentQueue();
  if (window != nullptr)
  {
    CWindow const* const record = FindRecord(window);
    if (record == nullptr)
      return FALSE;
    // The window's own queue is used here, so another thread can kill the timer as well.
    queue = record->queue;
  }
  auto const timer = FindTimer(*queue, window, id);
  if (timer == queue->timers.end())
    return FALSE;
  queue->timers.erase(timer);
  return TRUE;
}
