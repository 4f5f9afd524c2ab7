/*
 * Carries messages between threads and windows by way of one queue per thread, all guarded by the
 * single user lock. A send to a window of the same thread calls its procedure directly, while a
 * send to another thread leaves a shared record in that thread's queue and waits for the answer.
 * Posted messages, the quit flag, paint requests and timers are gathered by PeekLocked, which
 * answers sent messages first. Procedures, timer callbacks and posted calls run with the lock
 * released, so window records must be looked up again afterwards. Code that waits loops and looks
 * at the queue again after each wake-up.
 */
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/WindowState.h"

#include <algorithm>
#include <functional>
#include <map>

namespace Win32StandIn {

namespace {

// The stand-in's own message that carries a posted call (wParam: its number). Dispatching runs
// the call and no window procedure sees the message.
constexpr UINT kPostedCallMessage = 0x03F0;

// Calls waiting for their message to be dispatched, by number; under the user lock.
struct CPostedCalls
{
  std::map<WPARAM, std::function<void()>> waiting;
  WPARAM next = 1;
};

// Never destroyed, as the windows' own state: a thread may still post while exit() runs the
// process's exit handlers.
CPostedCalls& PostedCalls()
{
  static CPostedCalls& calls = *new CPostedCalls;
  return calls;
}

// Lets go of the caller's lock while it lives and takes it again however its scope ends, a throw
// included: the caller's lock must be held as it believes.
class CUnlocked
{
public:
  explicit CUnlocked(TUserLock& lock) : m_lock(lock) { m_lock.unlock(); }
  ~CUnlocked() { m_lock.lock(); }
  CUnlocked(CUnlocked const&) = delete;
  CUnlocked& operator=(CUnlocked const&) = delete;

private:
  TUserLock& m_lock;
};

// Procedure and handle are copied while the lock is still held, because the record may be
// destroyed by the time the procedure runs. For the same reason a caller must not touch window
// after this returns.
LRESULT CallProcedure(TUserLock& lock, CWindow const& window, UINT message, WPARAM wParam, LPARAM lParam)
{
  WNDPROC const procedure = window.procedure;
  HWND const handle = window.handle;
  CUnlocked const unlocked(lock);
  return procedure != nullptr ? procedure(handle, message, wParam, lParam) : 0;
}

// The lock must be held: the sender tests done under it in SendLocked, and result has to be in
// place by then. The wake-up goes to the sender's own queue, as that is where it waits.
void Answer(CSentMessage& sent, LRESULT result)
{
  sent.result = result;
  sent.done = true;
  sent.sender->wake.notify_all();
}

bool PeekLocked(TUserLock& lock, CThreadQueue& queue, MSG* message, HWND filterWindow, UINT filterMin, UINT filterMax,
                bool remove)
{
  // Sent messages are answered on every look, whatever the filter says. Their procedures may post
  // messages or destroy windows, so this has to come before the search below.
  HandleSentMessages(lock, queue);
  // What is queued now counts as seen, even if the filter leaves it there, so WaitMessage does not
  // return again on its account.
  queue.newInput = false;
  auto const posted = std::find_if(queue.posted.begin(), queue.posted.end(), [&](MSG const& m) {
    return PassesFilter(m.hwnd, m.message, filterWindow, filterMin, filterMax);
  });
  if (posted != queue.posted.end())
  {
    *message = *posted;
    if (remove)
      queue.posted.erase(posted);
    return true;
  }
  // Quit is reported only when no posted message passes the filter, so messages already posted are
  // still handled first. A window filter, or a range without WM_QUIT, leaves the flag set for a
  // later look.
  if (queue.quit && filterWindow == nullptr && PassesFilter(nullptr, WM_QUIT, nullptr, filterMin, filterMax))
  {
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, TickCount(), {}};
    if (remove)
      queue.quit = false;
    return true;
  }
  // WM_PAINT stays until the window validates its update region.
  if (TakePaintMessage(queue, filterWindow, filterMin, filterMax, message))
    return true;
  // Timers come last, so a steady run of posted or paint messages holds them back.
  return TakeDueTimer(queue, filterWindow, filterMin, filterMax, remove, message);
}

void WaitForInput(TUserLock& lock, CThreadQueue& queue)
{
  std::chrono::steady_clock::time_point due;
  // With the manual clock a due time says nothing about real time, so the wait then gets no
  // deadline. due is read only when timed is true.
  bool const timed = NextTimerDue(queue, &due) && !IsTimerClockManual();
  if (IsScreenLiveHere())
  {
    // The screen shows what changed and hands in the person's input while the thread waits,
    // whichever loop waits (modal ones too). A message posted meanwhile wakes it (Notify).
    IScreen& screen = Screen();
    CUnlocked const unlocked(lock);
    screen.Update();
    screen.Wait(timed ? due : std::chrono::steady_clock::time_point::max());
    return;
  }
  // Either wait may end with nothing to fetch, so callers must check the queue again and not take
  // a return as a message.
  if (timed)
    queue.wake.wait_until(lock, due);
  else
    queue.wake.wait(lock);
}

} // namespace

// Called with the lock held and returns with it held, but lets go of it in between, so the
// caller's window records may be stale afterwards. The result is 0 when the window is unknown or
// its thread's queue is no longer alive, since nobody would answer there.
LRESULT SendLocked(TUserLock& lock, HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return 0;
  if (IsOwnThread(*window))
    return CallProcedure(lock, *window, message, wParam, lParam);
  std::shared_ptr<CThreadQueue> const target = window->queue;
  if (!target->alive)
    return 0;
  std::shared_ptr<CThreadQueue> const& own = CurrentQueue();
  // Shared by both sides: if a procedure run in the loop below throws, this function leaves while
  // the target may still hold the message, and answering it must still find a valid record and
  // sender queue.
  auto const sent = std::make_shared<CSentMessage>();
  sent->window = handle;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = own;
  target->sent.push_back(sent);
  target->Notify();
  // Keep answering what others send to this thread, or two threads sending to each other
  // would wait for ever.
  while (!sent->done)
  {
    if (!own->sent.empty())
      HandleSentMessages(lock, *own);
    else
      own->wake.wait(lock);
  }
  return sent->result;
}

void HandleSentMessages(TUserLock& lock, CThreadQueue& queue)
{
  while (!queue.sent.empty())
  {
    std::shared_ptr<CSentMessage> const sent = queue.sent.front();
    // Taken off before its procedure runs, because that procedure may itself send or peek and come
    // back into this loop, which would otherwise run the same message twice.
    queue.sent.pop_front();
    CWindow const* const window = FindRecord(sent->window);
    LRESULT result = 0;
    // The window may have been destroyed since the send. The sender then gets 0 and is not left
    // waiting.
    if (window != nullptr && window->queue.get() == &queue)
    {
      try
      {
        result = CallProcedure(lock, *window, sent->message, sent->wParam, sent->lParam);
      }
      catch (...)
      {
        // The sender would otherwise wait for an answer nobody is left to give.
        Answer(*sent, 0);
        // Messages behind this one stay in the queue for the next look.
        throw;
      }
    }
    Answer(*sent, result);
  }
}

// Clears a window's traces from its thread's queue, with the lock held. Waiting calls are dropped
// before the posted messages are erased, since only those messages hold the numbers that find
// them. Threads still waiting on a send to this window are answered 0.
void ForgetQueuedMessages(CWindow const& window)
{
  CThreadQueue& queue = *window.queue;
  HWND const handle = window.handle;
  for (MSG const& message : queue.posted)
    if (message.hwnd == handle && message.message == kPostedCallMessage)
      PostedCalls().waiting.erase(message.wParam);
  queue.posted.erase(
      std::remove_if(queue.posted.begin(), queue.posted.end(), [handle](MSG const& m) { return m.hwnd == handle; }),
      queue.posted.end());
  queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                    [handle](CTimer const& t) { return t.window == handle; }),
                     queue.timers.end());
  for (auto sent = queue.sent.begin(); sent != queue.sent.end();)
  {
    if ((*sent)->window != handle)
    {
      ++sent;
      continue;
    }
    Answer(**sent, 0);
    sent = queue.sent.erase(sent);
  }
}

// A range of 0 to 0 lets every message through; otherwise both ends count, so 0x100 to 0x109
// passes 0x100 and 0x109 but not 0x10A. A window filter of -1 takes only messages without a
// window.
bool PassesFilter(HWND messageWindow, UINT message, HWND filterWindow, UINT filterMin, UINT filterMax)
{
  if ((filterMin != 0 || filterMax != 0) && (message < filterMin || message > filterMax))
    return false;
  if (filterWindow == nullptr)
    return true;
  if (filterWindow == reinterpret_cast<HWND>(-1))
    return messageWindow == nullptr;
  // Climbing the parents lets a message for a child pass the filter of a window above it. A
  // message without a window never enters the loop and fails.
  for (HWND walk = messageWindow; walk != nullptr;)
  {
    if (walk == filterWindow)
      return true;
    CWindow const* const window = FindRecord(walk);
    walk = window != nullptr ? window->parent : nullptr;
  }
  return false;
}

DWORD TickCount()
{
  auto const now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps the low 32 bits, so the count starts again from 0 after 4294967296 ms, about
  // 49.7 days. Compare two times by unsigned subtraction, not by which is larger.
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace Win32StandIn

using namespace Win32StandIn;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  TUserLock lock(UserLock());
  return SendLocked(lock, window, message, wParam, lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  TUserLock lock(UserLock());
  std::shared_ptr<CThreadQueue> queue;
  if (window == nullptr)
  {
    // Without a window the message goes to the calling thread's own queue.
    queue = CurrentQueue();
  }
  else
  {
    CWindow const* const record = FindRecord(window);
    if (record == nullptr)
      return FALSE;
    queue = record->queue;
  }
  if (!queue->alive)
    return FALSE;
  queue->posted.push_back(MSG{window, message, wParam, lParam, TickCount(), {}});
  queue->Notify();
  return TRUE;
}

namespace Win32StandIn {

// Looks only at the calling thread's posted messages and removes nothing.
bool HasQueuedInput()
{
  TUserLock lock(UserLock());
  std::shared_ptr<CThreadQueue> const queue = CurrentQueue();
  return std::any_of(queue->posted.begin(), queue->posted.end(), [](MSG const& m) {
    return (m.message >= WM_KEYDOWN && m.message <= WM_KEYLAST) ||
           (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSELAST) || m.message == WM_MOUSEHOVER ||
           m.message == WM_MOUSELEAVE;
  });
}

bool PostAhead(HWND window, std::vector<MSG> const& messages)
{
  TUserLock lock(UserLock());
  CWindow const* const record = FindRecord(window);
  if (record == nullptr || !record->queue->alive)
    return false;
  CThreadQueue& queue = *record->queue;
  DWORD const time = TickCount();
  // Walking backwards while pushing to the front keeps the given order: A, B put ahead of a queued
  // C gives B, C and then A, B, C. All of them get the same time.
  for (auto message = messages.rbegin(); message != messages.rend(); ++message)
  {
    queue.posted.push_front(*message);
    queue.posted.front().time = time;
  }
  queue.Notify();
  return true;
}

// False means the call will not run. True means only that it is queued: it is dropped if the
// window is destroyed before the message is dispatched.
bool PostCall(HWND window, std::function<void()> call)
{
  TUserLock lock(UserLock());
  CWindow const* const record = FindRecord(window);
  if (record == nullptr || !record->queue->alive || !call)
    return false;
  CPostedCalls& calls = PostedCalls();
  // The number travels as wParam and is the only link between the message and the stored call.
  WPARAM const number = calls.next++;
  calls.waiting.emplace(number, std::move(call));
  record->queue->posted.push_back(MSG{window, kPostedCallMessage, number, 0, TickCount(), {}});
  record->queue->Notify();
  return true;
}

} // namespace Win32StandIn

void PostQuitMessage(int exitCode)
{
  TUserLock lock(UserLock());
  CThreadQueue& queue = *CurrentQueue();
  // Quit is a flag and not a queued message, so a second request before it is fetched just
  // replaces the exit code.
  queue.quit = true;
  queue.quitCode = exitCode;
  queue.Notify();
}

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
  if (message == nullptr)
    return FALSE;
  TUserLock lock(UserLock());
  std::shared_ptr<CThreadQueue> const queue = CurrentQueue();
  return PeekLocked(lock, *queue, message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
  if (message == nullptr)
    return -1;
  TUserLock lock(UserLock());
  std::shared_ptr<CThreadQueue> const queue = CurrentQueue();
  // Waiting for a window that does not exist would never end.
  if (window != nullptr && window != reinterpret_cast<HWND>(-1) && FindRecord(window) == nullptr)
    return -1;
  while (!PeekLocked(lock, *queue, message, window, filterMin, filterMax, true))
    WaitForInput(lock, *queue);
  return message->message != WM_QUIT ? TRUE : FALSE;
}

// Returns once there is something to look at, and takes no posted message or timer out of the
// queue. Having answered sent messages counts as a reason to return too.
BOOL WaitMessage()
{
  TUserLock lock(UserLock());
  std::shared_ptr<CThreadQueue> const queue = CurrentQueue();
  for (;;)
  {
    if (!queue->sent.empty())
    {
      HandleSentMessages(lock, *queue);
      return TRUE;
    }
    std::chrono::steady_clock::time_point due;
    if (queue->newInput || (NextTimerDue(*queue, &due) && due <= TimerNow()))
    {
      queue->newInput = false;
      return TRUE;
    }
    WaitForInput(lock, *queue);
  }
}

LRESULT DispatchMessageA(MSG const* message)
{
  if (message == nullptr)
    return 0;
  TUserLock lock(UserLock());
  CWindow const* const window = message->hwnd != nullptr ? FindRecord(message->hwnd) : nullptr;
  if (window != nullptr && !IsOwnThread(*window))
    return 0;
  if (message->message == WM_TIMER && message->lParam != 0)
  {
    // Only a procedure given to SetTimer is called: a posted WM_TIMER could name any address.
    CThreadQueue const& queue = window != nullptr ? *window->queue : *CurrentQueue();
    if (!IsTimerProcedure(queue, message->hwnd, message->wParam, message->lParam))
      return 0;
    auto const procedure = reinterpret_cast<TIMERPROC>(message->lParam);
    // Released before the callback, which may well call functions here that take the lock
    // themselves.
    lock.unlock();
    procedure(message->hwnd, WM_TIMER, message->wParam, TickCount());
    return 0;
  }
  if (message->message == kPostedCallMessage)
  {
    // Only a call posted here runs; a window gone meanwhile takes its calls with it.
    auto const found = PostedCalls().waiting.find(message->wParam);
    if (found == PostedCalls().waiting.end())
      return 0;
    // Moved out and erased before it runs, so a message dispatched twice, say after a peek without
    // removal, runs its call once, and the call may post further ones.
    std::function<void()> const call = std::move(found->second);
    PostedCalls().waiting.erase(found);
    if (window == nullptr)
      return 0;
    lock.unlock();
    call();
    return 0;
  }
  if (window == nullptr)
    return 0;
  // Copied under the lock, as the record may go once it is released.
  WNDPROC const procedure = window->procedure;
  lock.unlock();
  return procedure != nullptr ? procedure(message->hwnd, message->message, message->wParam, message->lParam) : 0;
}
