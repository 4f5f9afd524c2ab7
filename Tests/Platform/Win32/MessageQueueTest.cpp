#include "WindowTestSupport.h"
#include "Support/Eventually.h"
#include "Support/ThreadState.h"

#include "Platform/Win32/Kernel32.h"
#include "Platform/Win32/StandIn.h"
#include "Platform/Win32/WindowState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

using namespace WindowTest;

namespace {

constexpr UINT kTimes6 = WM_USER;    // answers wParam * 6
// The send happens inside the procedure, so the thread that handles kRelay is itself waiting for
// another window before it can answer.
constexpr UINT kRelay = WM_USER + 1; // sends kTimes6 (5) to the window in wParam, answers + 1
constexpr UINT kMark = WM_USER + 2;  // answers nothing

// Logs before answering, so a message is on record even when its answer comes from a nested send.
// Everything unknown goes to DefWindowProcA, which turns WM_CLOSE into DestroyWindow; the tests
// use that to end a thread's message loop from outside.
LRESULT CALLBACK EchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  LoggingProc(window, message, wParam, lParam);
  if (message == kTimes6)
    return static_cast<LRESULT>(wParam * 6);
  if (message == kRelay)
    return SendMessageA(reinterpret_cast<HWND>(wParam), kTimes6, 5, 0) + 1;
  // WM_CREATE must not answer -1, which would make CreateWindowExA fail.
  return message == WM_CREATE ? 0 : DefWindowProcA(window, message, wParam, lParam);
}

// Spins without touching the message queue, so sends to a window of the waiting thread stay
// unanswered meanwhile. That is what the tests need from an owner that does not pump.
void WaitFor(std::atomic<bool> const& flag)
{
  while (!flag.load())
    std::this_thread::yield();
}

// Pumps the calling thread until the window is gone.
void PumpUntilDestroyed(HWND window)
{
  MSG message{};
  // IsWindow is asked first: once a dispatched WM_CLOSE has destroyed the window, another
  // GetMessageA could block for good. The comparison with 0 also ends the loop on WM_QUIT (0) and
  // on an error (-1).
  while (IsWindow(window) && GetMessageA(&message, nullptr, 0, 0) > 0)
    DispatchMessageA(&message);
}

// Keeps the order of the log and drops entries of other windows, so a whole sequence can be
// compared even when several windows wrote to the log.
std::vector<UINT> MessagesOf(std::vector<CLoggedMessage> const& log, HWND window)
{
  std::vector<UINT> messages;
  for (CLoggedMessage const& entry : log)
    if (entry.window == window)
      messages.push_back(entry.message);
  return messages;
}

class MessageQueueTest : public ::testing::Test
{
protected:
  // Empties what earlier tests left in the log, such as the messages of their windows being
  // destroyed.
  void SetUp() override { Log().Take(); }
  CTestClass m_class{EchoProc};
};

// The owner holds back from pumping until the sender is seen blocked, and only then enters
// WaitMessage. An answer before that point would mean the procedure ran on the wrong thread or
// without the owner's consent.
TEST_F(MessageQueueTest, CrossThreadSendIsAnsweredOnlyWhileTheOwnerPumps)
{
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> sending{false};
  std::atomic<bool> answered{false};
  std::atomic<bool> answeredBeforePump{false};
  std::atomic<bool> sendQueued{false};
  std::atomic<DWORD> ownerThread{0};
  // Taken here on the main thread, which is the sender; inside the lambda the same call would name
  // the owner.
  pid_t const senderThread = ZentuTest::OwnThreadId();
  std::thread owner([&] {
    ownerThread = GetCurrentThreadId();
    HWND const own = CreateTopLevel(m_class);
    window = own;
    WaitFor(sending);
    // The sender blocks once its message waits in this thread's queue (or it is wrongly answered).
    sendQueued = ZentuTest::Eventually([&] { return answered.load() || ZentuTest::IsThreadBlocked(senderThread); });
    // Read before WaitMessage, the first call here meant to let the send in; read later it could
    // no longer tell an early answer from a proper one.
    answeredBeforePump = answered.load();
    // If the answer came early there may be nothing left to wake WaitMessage, so it is skipped and
    // the test fails instead of hanging.
    if (!answeredBeforePump)
      WaitMessage(); // answers the send
    // The window lives until SendMessageA has returned, so the answer of 42 cannot be mistaken for
    // a send ended by destruction.
    WaitFor(answered);
    DestroyWindow(own);
  });
  while (window.load() == nullptr)
    std::this_thread::yield();
  // Drops the creation messages, so the first entry in the log is the sent one. The owner is still
  // held at its first wait and adds nothing in between.
  Log().Take();
  sending = true;
  EXPECT_EQ(SendMessageA(window, kTimes6, 7, 0), 42);
  answered = true;
  // The owner's results and the log are read only after the join, when it can no longer write to
  // them.
  owner.join();

  EXPECT_TRUE(sendQueued);
  EXPECT_FALSE(answeredBeforePump);
  std::vector<CLoggedMessage> const log = Log().Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().message, kTimes6);
  EXPECT_EQ(log.front().thread, ownerThread.load()) << "the owner thread runs the procedure";
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), 0u);
}

// Two threads wait on each other: the second sends kRelay to the first, whose procedure sends
// kTimes6 with 5 back to the second. The second answers 5 * 6 = 30 while still inside its own
// SendMessageA, and the first adds 1, giving 31. Without handling sends during that wait, both
// would block forever.
TEST_F(MessageQueueTest, AThreadWaitingForAnAnswerStillAnswersSendsToItself)
{
  std::atomic<HWND> first{nullptr};
  std::thread firstOwner([&] {
    HWND const own = CreateTopLevel(m_class);
    first = own;
    PumpUntilDestroyed(own);
  });
  while (first.load() == nullptr)
    std::this_thread::yield();

  // A plain variable is enough: the thread writes it before it ends and it is read after the join.
  LRESULT relayed = 0;
  std::thread secondOwner([&] {
    HWND const own = CreateTopLevel(m_class);
    // The first window's procedure sends back to this thread while it waits here.
    relayed = SendMessageA(first, kRelay, reinterpret_cast<WPARAM>(own), 0);
    DestroyWindow(own);
  });
  secondOwner.join();
  EXPECT_EQ(relayed, 31);
  // The first owner still sits in its loop. WM_CLOSE reaches DefWindowProcA there, the window
  // goes, and the loop and thread end.
  PostMessageA(first, WM_CLOSE, 0, 0);
  firstOwner.join();
  EXPECT_FALSE(IsWindow(first));
}

TEST_F(MessageQueueTest, SendsEndWithZeroWhenTheWindowOrItsThreadGoes)
{
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> sending{false};
  std::thread owner([&] {
    HWND const own = CreateTopLevel(m_class);
    window = own;
    WaitFor(sending);
    // Gives the sender time to start waiting. If it comes late it finds no window and still gets
    // 0, so the expected result does not hang on the timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DestroyWindow(own); // without pumping
  });
  while (window.load() == nullptr)
    std::this_thread::yield();
  sending = true;
  // An answer of 42 would mean that the procedure had run; 0 is the result of a send whose window
  // went away.
  EXPECT_EQ(SendMessageA(window, kTimes6, 7, 0), 0);
  owner.join();
  std::vector<UINT> const handled = MessagesOf(Log().Take(), window);
  EXPECT_EQ(std::count(handled.begin(), handled.end(), kTimes6), 0);

  HWND left = nullptr;
  // This thread ends without destroying its window, so the cleanup has to come from the end of the
  // thread itself.
  std::thread leaving([&] { left = CreateTopLevel(m_class); });
  leaving.join();
  EXPECT_FALSE(IsWindow(left)) << "the windows of an ended thread are gone";
  EXPECT_EQ(SendMessageA(left, kTimes6, 7, 0), 0);
  EXPECT_FALSE(PostMessageA(left, kMark, 0, 0));
}

// Each posted message carries its number in wParam, 1 to 4 in posting order, so the checks can
// tell which one a filter picked.
TEST_F(MessageQueueTest, PostedMessagesKeepTheirOrderAndPassFilters)
{
  HWND const parent = CreateTopLevel(m_class);
  HWND const child = CreateChild(m_class, parent);
  HWND const other = CreateTopLevel(m_class);
  EXPECT_TRUE(PostMessageA(other, kMark, 1, 0));
  EXPECT_TRUE(PostMessageA(child, kTimes6, 2, 0));
  EXPECT_TRUE(PostMessageA(parent, kMark, 3, 0));
  EXPECT_TRUE(PostMessageA(nullptr, kMark, 4, 0));

  MSG message{};
  // PM_NOREMOVE leaves message 3 in the queue, where the unfiltered peek further down must find it
  // again.
  ASSERT_TRUE(PeekMessageA(&message, parent, kMark, kMark, PM_NOREMOVE));
  EXPECT_EQ(message.wParam, 3u) << "the range skips the child's message";
  // A range of 0 to 0 means no limit on the message. Messages 2 and 3 both pass the window filter,
  // and the child's 2 comes first because it was posted earlier.
  ASSERT_TRUE(PeekMessageA(&message, parent, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.hwnd, child) << "the window filter takes descendants";
  ASSERT_TRUE(PeekMessageA(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 4u) << "-1 takes thread messages only";
  EXPECT_EQ(message.hwnd, nullptr);

  // Message 1 is still queued for this window. Destroying the window must drop it, or the next
  // unfiltered peek would return 1 instead of 3.
  DestroyWindow(other);
  EXPECT_FALSE(PostMessageA(other, kMark, 5, 0));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u) << "the destroyed window's message was dropped";
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(parent);
}

TEST_F(MessageQueueTest, GetMessageDispatchesUntilQuit)
{
  HWND const window = CreateTopLevel(m_class);
  PostMessageA(window, kMark, 1, 0);
  PostMessageA(window, kTimes6, 2, 0);
  // The quit request is not queued in line with the posts: it is handed out only when no posted
  // message is left. So 4, posted afterwards, is still dispatched, and the loop sees 1, 2, 4 and
  // then WM_QUIT with exit code 3.
  PostQuitMessage(3);
  PostMessageA(window, kMark, 4, 0); // still ahead of the quit
  Log().Take();
  MSG message{};
  std::vector<WPARAM> dispatched;
  // GetMessageA returns 0 for WM_QUIT but still fills in the message, which is why its code can be
  // checked after the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0)
  {
    dispatched.push_back(message.wParam);
    DispatchMessageA(&message);
  }
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_EQ(dispatched, (std::vector<WPARAM>{1, 2, 4}));
  // An invalid window filter gives -1, which counts as true in a bare condition; hence the loops
  // here compare with 0.
  EXPECT_EQ(GetMessageA(&message, reinterpret_cast<HWND>(0x4711), 0, 0), -1) << "no such window";
  EXPECT_EQ(MessagesOf(Log().Take(), window), (std::vector<UINT>{kMark, kTimes6, kMark}));
  DestroyWindow(window);
}

TEST_F(MessageQueueTest, WaitMessageWakesForAPostFromAnotherThread)
{
  HWND const window = CreateTopLevel(m_class);
  MSG message{};
  // Empties the queue first, so that WaitMessage can return only for the message posted below.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
  }
  std::thread poster([window] {
    // The pause makes it likely that the main thread is already waiting when the post arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    PostMessageA(window, kMark, 9, 0);
  });
  EXPECT_TRUE(WaitMessage());
  poster.join();
  // WaitMessage only reports that something arrived; the message is still in the queue to be
  // taken.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 9u);
  DestroyWindow(window);
}

TEST_F(MessageQueueTest, PlacementFromAnotherThreadReachesTheOwner)
{
  std::atomic<HWND> window{nullptr};
  std::atomic<DWORD> ownerThread{0};
  std::thread owner([&] {
    ownerThread = GetCurrentThreadId();
    HWND const own = CreateTopLevel(m_class);
    window = own;
    PumpUntilDestroyed(own);
  });
  while (window.load() == nullptr)
    std::this_thread::yield();
  Log().Take();
  // The first call changes only the size, through the owner's queue without waiting. The second
  // asks for the same 120 by 80, so just the position changes. Together they must give one WM_SIZE
  // and one WM_MOVE.
  EXPECT_TRUE(
      SetWindowPos(window, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS));
  EXPECT_TRUE(MoveWindow(window, 1, 2, 120, 80, TRUE)); // synchronous
  EXPECT_FALSE(DestroyWindow(window)) << "only the owner thread destroys";
  PostMessageA(window, WM_CLOSE, 0, 0);
  owner.join();
  std::map<UINT, CLoggedMessage> placed;
  for (CLoggedMessage const& entry : Log().Take())
    if (entry.window == window && (entry.message == WM_SIZE || entry.message == WM_MOVE))
    {
      // Checked before the entry is stored, since the map would silently replace a duplicate.
      EXPECT_EQ(placed.count(entry.message), 0u);
      placed[entry.message] = entry;
      EXPECT_EQ(entry.thread, ownerThread.load());
    }
  ASSERT_EQ(placed.size(), 2u);
  // WM_MOVE gives the origin of the client area, not of the window: 1 + 3 = 4 and 2 + 22 = 24 with
  // the frame added.
  EXPECT_EQ(placed[WM_MOVE].lParam, MAKELPARAM(1 + 3, 2 + 22));
  // WM_SIZE gives the client size: 120 - 6 = 114 wide and 80 - 25 = 55 high, as the frame takes
  // space on both sides.
  EXPECT_EQ(placed[WM_SIZE].lParam, MAKELPARAM(120 - 6, 80 - 25));
}

// Timer ids carry pointers (command addresses), so they must survive whole.
UINT_PTR const kWideId = static_cast<UINT_PTR>(0x7F0012345678ULL);

// The id does not fit in 32 bits: cut to its low half it would come back as 0x12345678, so the
// comparisons catch any narrowing on the way through SetTimer, the queue and KillTimer.
TEST_F(MessageQueueTest, TimersFireThroughTheQueueWithPointerSizedIds)
{
  HWND const window = CreateTopLevel(m_class);
  EXPECT_EQ(SetTimer(window, kWideId, 10, nullptr), kWideId);
  MSG message{};
  for (int ticks = 0; ticks < 2; ++ticks)
  {
    ASSERT_GT(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, kWideId);
    Log().Take();
    DispatchMessageA(&message);
    // The timer was set without a procedure, so dispatching it must reach the window procedure,
    // exactly once.
    EXPECT_EQ(MessagesOf(Log().Take(), window), (std::vector<UINT>{WM_TIMER}));
  }
  // Setting it again restarts the same timer with the new period.
  EXPECT_EQ(SetTimer(window, kWideId, 15, nullptr), kWideId);
  EXPECT_TRUE(KillTimer(window, kWideId));
  // A second kill finds nothing, which also shows that setting the same id again did not add a
  // second timer.
  EXPECT_FALSE(KillTimer(window, kWideId));
  DestroyWindow(window);
}

TEST_F(MessageQueueTest, KilledTimersAndTimersOfDestroyedWindowsNeverFire)
{
  using std::chrono::milliseconds;
  // With the manual clock no timer comes due until the clock is advanced, so a missing message is
  // proof and not a matter of waiting long enough.
  Win32StandIn::UseManualTimerClock(true);
  HWND const window = CreateTopLevel(m_class);
  HWND const witness = CreateTopLevel(m_class);
  MSG message{};
  SetTimer(window, kWideId, 15, nullptr);
  EXPECT_TRUE(KillTimer(window, kWideId));
  // Runs on another thread, and get() waits for it, so the refused timer is settled before the
  // test goes on.
  std::async(std::launch::async, [window] {
    EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 0u) << "not the owner thread";
  }).get();
  SetTimer(window, 2, 10, nullptr);
  DestroyWindow(window);
  // The witness's timer is due as the others would be: it alone comes.
  SetTimer(witness, 3, 10, nullptr);
  // 100 ms is past the 10 and 15 ms periods used above, so any timer that wrongly survived would
  // be due by now.
  Win32StandIn::AdvanceTimerClock(milliseconds(100));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.hwnd, witness);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "killed timers and timers of destroyed windows";
  DestroyWindow(witness);
  Win32StandIn::UseManualTimerClock(false);
}

TEST_F(MessageQueueTest, AManualClockDecidesWhenTimersAreDue)
{
  using std::chrono::milliseconds;
  Win32StandIn::UseManualTimerClock(true);
  HWND const window = CreateTopLevel(m_class);
  SetTimer(window, 7, 1000, nullptr);
  MSG message{};
  // Tests both sides of the limit: nothing at 999 ms, then the message at exactly 1000 ms.
  Win32StandIn::AdvanceTimerClock(milliseconds(999));
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  Win32StandIn::AdvanceTimerClock(milliseconds(1));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "the next period starts now";

  // Periods nobody pumped through give one message; a waiting thread wakes for it.
  std::thread advancing([] {
    std::this_thread::sleep_for(milliseconds(5));
    Win32StandIn::AdvanceTimerClock(milliseconds(2500));
  });
  // The clock goes from 1000 to 3500 ms, past the beats at 2000 and 3000, yet one message is
  // expected. The advance itself must wake this thread, as no real timer runs.
  ASSERT_GT(GetMessageA(&message, nullptr, 0, 0), 0);
  advancing.join();
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(window);
  Win32StandIn::UseManualTimerClock(false);
}

TEST_F(MessageQueueTest, TimersKeepTheirBeatWhenTakenLate)
{
  using std::chrono::milliseconds;
  Win32StandIn::UseManualTimerClock(true);
  HWND const window = CreateTopLevel(m_class);
  SetTimer(window, 3, 20, nullptr);
  MSG message{};
  // Taken 7 ms late, the next tick still comes at 40 ms, not 47 ms.
  Win32StandIn::AdvanceTimerClock(milliseconds(27));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  // 27 + 13 = 40 ms. Had the period been counted from the late take, the tick would be due only at
  // 47 ms.
  Win32StandIn::AdvanceTimerClock(milliseconds(13));
  EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "at 40 ms";
  // Three beats missed give one message, and the beat stays: next at 120 ms.
  Win32StandIn::AdvanceTimerClock(milliseconds(65));
  EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  // The clock stands at 40 + 65 = 105 ms, so the beats at 60, 80 and 100 ms were missed and merged
  // into the message just taken.
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  Win32StandIn::AdvanceTimerClock(milliseconds(14));
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "at 119 ms";
  Win32StandIn::AdvanceTimerClock(milliseconds(1));
  EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "at 120 ms";
  DestroyWindow(window);
  Win32StandIn::UseManualTimerClock(false);
}

// A timer procedure gets no caller's data, so the counts have to live outside the test.
std::atomic<int> g_timerCalls{0};
std::atomic<int> g_forgedCalls{0};
void CALLBACK CountingTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
  ++g_timerCalls;
}
void CALLBACK ForgedTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
  ++g_forgedCalls;
}

TEST_F(MessageQueueTest, OnlyRegisteredTimerProceduresAreCalled)
{
  g_timerCalls = 0;
  g_forgedCalls = 0;
  HWND const window = CreateTopLevel(m_class);
  // With a procedure given, dispatching WM_TIMER calls it instead of the window procedure.
  SetTimer(window, 5, 10, CountingTimerProc);
  MSG message{};
  ASSERT_GT(GetMessageA(&message, nullptr, 0, 0), 0);
  ASSERT_EQ(message.message, WM_TIMER);
  DispatchMessageA(&message);
  EXPECT_EQ(g_timerCalls.load(), 1);
  // Stops the real timer, so the next WM_TIMER taken is the posted one.
  KillTimer(window, 5);

  // Looks like a timer message, with a procedure address in lParam, but no timer was set with that
  // procedure. Dispatching must not call an address merely because a message carries it.
  PostMessageA(window, WM_TIMER, 5, reinterpret_cast<LPARAM>(ForgedTimerProc));
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&message);
  EXPECT_EQ(g_forgedCalls.load(), 0);
  DestroyWindow(window);
}

// A call posted from another thread runs on the window's thread, where its loop dispatches it,
// and never reaches the window procedure; a window gone first takes its calls with it.
TEST_F(MessageQueueTest, ACallPostedFromAnotherThreadRunsWhereTheWindowsLoopDispatches)
{
  HWND const window = CreateTopLevel(m_class);
  HWND const gone = CreateTopLevel(m_class);
  Log().Take();
  // 0 means not run yet, as no thread has the id 0.
  std::atomic<DWORD> ranOn{0};
  std::atomic<int> goneRuns{0};
  // The thread is joined at once, so both calls are queued, and neither has run, before anything
  // is dispatched here.
  std::thread([&] {
    EXPECT_TRUE(Win32StandIn::PostCall(window, [&] { ranOn = GetCurrentThreadId(); }));
    EXPECT_TRUE(Win32StandIn::PostCall(gone, [&] { ++goneRuns; }));
  }).join();
  EXPECT_EQ(ranOn.load(), 0u) << "ran before it was dispatched";
  // One call for this window is still queued and must be dropped with it; the next PostCall must
  // be refused outright.
  DestroyWindow(gone);
  EXPECT_FALSE(Win32StandIn::PostCall(gone, [&] { ++goneRuns; }));
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  EXPECT_EQ(ranOn.load(), GetCurrentThreadId());
  EXPECT_EQ(goneRuns.load(), 0);
  EXPECT_TRUE(MessagesOf(Log().Take(), window).empty());
  DestroyWindow(window);
}

// What ThrowingProc throws, naming the message it threw on.
struct SThrown
{
  UINT message;
};

constexpr UINT kThrows = WM_USER + 3;
// 0 is the idle value the tests put back when nothing should throw.
std::atomic<UINT> g_throwOn{0};
std::atomic<HWND> g_created{nullptr};

// Throws on the message g_throwOn names, else answers as EchoProc; notes the window it made last.
LRESULT CALLBACK ThrowingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Noted before the throw below, because a creation that throws never returns its handle to the
  // caller.
  if (message == WM_CREATE)
    g_created = window;
  if (message == g_throwOn.load())
    throw SThrown{message};
  return EchoProc(window, message, wParam, lParam);
}

// Whether another thread can still make a window and destroy it: the window system's lock is
// free. A thread stuck on it is left behind.
bool AnotherThreadMakesAWindow(CTestClass const& windowClass)
{
  // Held jointly with the thread, which may be detached and write to it after this function has
  // returned. The class name is copied into the lambda for the same reason.
  auto const made = std::make_shared<std::atomic<bool>>(false);
  std::thread other([made, name = std::string(windowClass.Name())] {
    HWND const window =
        CreateWindowExA(0, name.c_str(), "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    *made = window != nullptr && DestroyWindow(window);
  });
  // A bounded wait comes first, since joining a thread stuck on the lock would hang the whole run.
  if (!ZentuTest::Eventually([&] { return made->load(); }))
  {
    // A std::thread destroyed while still joinable ends the program, so it must be detached before
    // returning.
    other.detach();
    return false;
  }
  other.join();
  return true;
}

// The stand-in calls a procedure without its lock and takes it back for the caller however the
// procedure ends: a caller unwinding from a throw holds it, as its lock believes. A thread whose
// message was being handled is answered, not left waiting.
TEST_F(MessageQueueTest, AProcedureThatThrowsLeavesItsCallersLockHeldAndItsSenderAnswered)
{
  using Win32StandIn::TUserLock;
  CTestClass throwing(ThrowingProc);
  g_throwOn = kThrows;
  HWND const window = CreateTopLevel(throwing);
  ASSERT_NE(window, nullptr);
  {
    // The scope releases the lock before the sender thread starts, which needs it to queue its
    // message.
    TUserLock lock(Win32StandIn::UserLock());
    EXPECT_THROW(Win32StandIn::SendLocked(lock, window, kThrows, 0, 0), SThrown);
    EXPECT_TRUE(lock.owns_lock()) << "a message sent on the window's own thread";
  }

  // -1 marks no answer yet, as the expected answer is 0. It is shared because the sender may be
  // detached below and outlive the test.
  auto const answer = std::make_shared<std::atomic<LRESULT>>(-1);
  std::thread sender([window, answer] { *answer = SendMessageA(window, kThrows, 0, 0); });
  // The lock is taken afresh on each try and dropped in between, so the sender can get in to queue
  // its message.
  ASSERT_TRUE(ZentuTest::Eventually([] {
    TUserLock const lock(Win32StandIn::UserLock());
    return !Win32StandIn::CurrentQueue()->sent.empty();
  }));
  {
    TUserLock lock(Win32StandIn::UserLock());
    // Handles the waiting send directly, so the throw comes out here on the owner's thread while
    // the sender must still be released.
    EXPECT_THROW(Win32StandIn::HandleSentMessages(lock, *Win32StandIn::CurrentQueue()), SThrown);
    EXPECT_TRUE(lock.owns_lock()) << "a message sent from another thread";
  }
  if (ZentuTest::Eventually([&] { return answer->load() != -1; }))
  {
    sender.join();
    EXPECT_EQ(answer->load(), 0);
  }
  else
  {
    ADD_FAILURE() << "the sender still waits for its answer";
    sender.detach();
  }
  g_throwOn = 0;
  EXPECT_TRUE(DestroyWindow(window));
}

// However a procedure is reached, what it throws comes out where the caller called in, and the
// windows are as usable as before.
TEST_F(MessageQueueTest, WhatAProcedureThrowsReachesTheCallerAndLeavesTheWindowsUsable)
{
  using std::chrono::milliseconds;
  CTestClass throwing(ThrowingProc);
  Win32StandIn::UseManualTimerClock(true);
  struct SPath
  {
    // For each path: its name in failure traces, the message to throw on, and the calls that bring
    // that message to the procedure.
    char const* what;
    UINT message;
    void (*run)(HWND window, char const* className);
  };
  SPath const paths[] = {
      {"a message sent", kThrows, [](HWND window, char const*) { SendMessageA(window, kThrows, 0, 0); }},
      {"creation", WM_CREATE,
       [](HWND, char const* className) {
         CreateWindowExA(0, className, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
       }},
      {"a paint UpdateWindow asks for", WM_PAINT,
       [](HWND window, char const*) {
         // UpdateWindow sends no WM_PAINT when the update region is empty, so something has to be
         // invalidated first.
         InvalidateRect(window, nullptr, FALSE);
         UpdateWindow(window);
       }},
      {"a paint from the message loop", WM_PAINT,
       [](HWND window, char const*) {
         InvalidateRect(window, nullptr, FALSE);
         MSG message{};
         // The range takes WM_PAINT alone, so no other queued message is dispatched in its place.
         if (PeekMessageA(&message, window, WM_PAINT, WM_PAINT, PM_REMOVE))
           DispatchMessageA(&message);
       }},
      {"a timer from the message loop", WM_TIMER,
       [](HWND window, char const*) {
         SetTimer(window, 7, 10, nullptr);
         // Advancing by the full period makes the timer due at once, without real waiting.
         Win32StandIn::AdvanceTimerClock(milliseconds(10));
         MSG message{};
         if (PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE))
           DispatchMessageA(&message);
       }},
  };
  for (SPath const& path : paths)
  {
    SCOPED_TRACE(path.what);
    g_throwOn = 0;
    HWND const window = CreateTopLevel(throwing, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    // Uses up the first paint, so that a later WM_PAINT stems from the path's own invalidation.
    Pump();
    g_throwOn = path.message;
    // Stays 0 if nothing is thrown, which matches none of the paths' messages.
    UINT thrownOn = 0;
    try
    {
      path.run(window, throwing.Name());
    }
    catch (SThrown const& thrown)
    {
      thrownOn = thrown.message;
    }
    g_throwOn = 0;
    EXPECT_EQ(thrownOn, path.message);
    // Must hold before going on: with the lock stuck, the calls below on this thread could block.
    ASSERT_TRUE(AnotherThreadMakesAWindow(m_class));
    // Only the timer path sets this timer; after the other paths the call finds nothing and its
    // result is ignored.
    KillTimer(window, 7);
    EXPECT_TRUE(DestroyWindow(window));
    // A window whose making threw is gone with the failure: its caller never had its handle.
    if (path.message == WM_CREATE)
      EXPECT_FALSE(IsWindow(g_created.load()));
  }
  Win32StandIn::UseManualTimerClock(false);
}

} // namespace
