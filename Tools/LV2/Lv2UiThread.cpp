#include "Lv2UiThread.h"

#include "Lv2UiXmlReader.h"

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32Paint.h"
#include "Platform/Win32/WindowState.h"
#include "Zentu/System/ExitGate.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace WavelornLV2 {

namespace {

constexpr const char* kClassName = "WavelornUiThread";
// A pass of the loop handles at most this many messages before the screen and the editors are
// looked after: several editors under load refill the queue as fast as it drains.
constexpr int kMostMessagesPerPass = 64;

// The process's one editors' thread. Never destroyed: a host's threads may open and close editors
// while exit() runs the process's exit handlers.
struct SShared
{
  // Held while the thread starts or ends, so that an editor opened meanwhile finds the screen free.
  std::mutex lock;
  std::shared_ptr<CUiThread> thread; // while an editor holds it
  // The process is ending: no thread starts again.
  bool ending = false;
};

SShared& Shared()
{
  static SShared& shared = *new SShared;
  return shared;
}

// How long a process that ends with editors open waits for their thread to end.
constexpr std::chrono::seconds kExitPatience(2);

// A process that ends with editors open (a host that calls exit) ends their thread first: it would
// otherwise draw on while the process takes down what drawing uses. An editor opened from then on
// is refused.
void EndAtExit()
{
  // A skin being read on the thread would otherwise be read to its end, and the editor built from
  // it, while the exit waits: the reading stops now, and the opening after it, quietly.
  CUiXmlReader::Close();
  SShared& shared = Shared();
  // Under the lock: the last editor's cleanup on a host's thread, which ends and joins the same
  // thread, waits until it has ended here (two joins of one thread hang).
  const std::lock_guard<std::mutex> guard(shared.lock);
  // Arranged twice: the second run finds the thread ended, or given up on.
  if (shared.ending)
    return;
  shared.ending = true;
  if (shared.thread)
    shared.thread->EndWithin(kExitPatience);
}

const char* WindowClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kClassName;
    // A copy of this code loaded again finds the class an earlier copy registered.
    WNDCLASSA known{};
    return RegisterClassA(&windowClass) != 0 ||
           (GetClassInfoA(nullptr, kClassName, &known) != FALSE && known.lpfnWndProc == DefWindowProcA);
  }();
  return registered ? kClassName : nullptr;
}

} // namespace

std::shared_ptr<CUiThread> CUiThread::Acquire(std::string& error)
{
  SShared& shared = Shared();
  const std::lock_guard<std::mutex> guard(shared.lock);
  if (shared.ending)
  {
    error = "the host is ending its process";
    return nullptr;
  }
  if (!shared.thread)
  {
    std::shared_ptr<CUiThread> thread(new CUiThread());
    if (!thread->Start(error))
      return nullptr;
    shared.thread = std::move(thread);
  }
  ++shared.thread->m_editors;
  return shared.thread;
}

void CUiThread::EndFromLoad()
{
  static std::once_flag atLoad;
  Zentu::System::RunAtExitOnce(atLoad, EndAtExit);
}

void CUiThread::EndBeforeExitTakesDown()
{
  // What runs at exit runs in the reverse order it was set up: this comes before whatever was set
  // up until now goes, what the thread set up first and the first editor's opening among it.
  // Once: each time would add to what the process keeps until its end, an editor's open and close
  // after another.
  static std::once_flag afterFirstEditor;
  Zentu::System::RunAtExitOnce(afterFirstEditor, EndAtExit);
}

void CUiThread::Release(std::shared_ptr<CUiThread>& thread)
{
  if (!thread)
    return;
  {
    SShared& shared = Shared();
    const std::lock_guard<std::mutex> guard(shared.lock);
    if (--thread->m_editors == 0)
    {
      if (shared.thread == thread)
        shared.thread.reset();
      thread->Stop();
    }
  }
  thread.reset();
}

CUiThread::~CUiThread()
{
  Stop();
}

bool CUiThread::Start(std::string& error)
{
  std::string failure;
  std::unique_lock<std::mutex> lock(m_lock);
  m_thread = std::thread([this, &failure] { Main(failure); });
  m_id = m_thread.get_id();
  m_changed.wait(lock, [this, &failure] { return m_running || !failure.empty(); });
  if (m_running)
    return true;
  lock.unlock();
  m_thread.join();
  error = failure;
  return false;
}

void CUiThread::Ask()
{
  HWND window = nullptr;
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
    window = m_running ? m_window : nullptr;
  }
  if (window != nullptr)
    PostMessageA(window, WM_QUIT, 0, 0);
}

void CUiThread::Stop()
{
  Ask();
  if (!m_thread.joinable())
    return;
  if (IsHere())
    m_thread.detach();
  else
    m_thread.join();
}

void CUiThread::EndWithin(std::chrono::milliseconds patience)
{
  Ask();
  std::unique_lock<std::mutex> lock(m_lock);
  const bool ended = m_changed.wait_for(lock, patience, [this] { return m_ended; });
  lock.unlock();
  if (!m_thread.joinable() || IsHere())
    return;
  // A thread stuck past the patience (waiting on the ending thread) is left to the process's end.
  if (ended)
    m_thread.join();
  else
    m_thread.detach();
}

void CUiThread::Main(std::string& error)
{
  std::string failure;
  m_screen = CUiScreen::Acquire(failure);
  if (m_screen && WindowClass() != nullptr)
    m_window = CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (m_window == nullptr)
  {
    m_screen.reset();
    const std::lock_guard<std::mutex> guard(m_lock);
    error = failure.empty() ? "the editors' thread could not make its window" : failure;
    m_changed.notify_all();
    return;
  }
  // The fonts the editors draw with are set up before the thread's end is arranged for the
  // process's exit (with the first editor), so that they outlast it.
  if (const HDC dc = GetDC(nullptr))
  {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, "W", 1, &size);
    ReleaseDC(nullptr, dc);
  }
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_running = true;
  }
  m_changed.notify_all();
  Loop();
  {
    // Whoever still waits is told its call did not run.
    const std::lock_guard<std::mutex> guard(m_lock);
    m_running = false;
    for (const std::shared_ptr<SCall>& call : m_waiting)
      call->done = true;
    m_waiting.clear();
  }
  m_changed.notify_all();
  DestroyWindow(m_window);
  m_window = nullptr;
  // The X connection closes on the thread that used it.
  m_screen.reset();
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_ended = true;
  }
  m_changed.notify_all();
}

void CUiThread::Loop()
{
  for (;;)
  {
    RunWaiting(true);
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      if (m_stopping)
        return;
    }
    bool any = false;
    // What a window procedure throws ends its message, not the host's process.
    try
    {
      any = Pass();
    }
    catch (...)
    {
      any = true;
    }
    if (!any)
      WaitMessage();
  }
}

bool CUiThread::Pass()
{
  bool any = false;
  MSG message{};
  for (int handled = 0; handled < kMostMessagesPerPass && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++handled)
  {
    any = true;
    // Asked of the loops above this one (a menu's, a dialog's), which ended on it: the calls at
    // the top run now.
    if (message.message == WM_QUIT)
      break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  const bool screenAlive = m_screen->Get().Update();
  const std::vector<IFollower*> followers = m_followers;
  for (IFollower* follower : followers)
    if (std::find(m_followers.begin(), m_followers.end(), follower) != m_followers.end())
      follower->Follow(screenAlive);
  return any;
}

bool CUiThread::Hand(const std::shared_ptr<SCall>& call)
{
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!m_running || m_stopping)
      return false;
    m_waiting.push_back(call);
  }
  // A quit ends every modal loop on the way down (each posts it again for the one below), and a
  // loop started before the call ran ends at once; the thread's own loop takes it as the sign to
  // run the calls at the top.
  if (call->atTop)
    return PostMessageA(m_window, WM_QUIT, 0, 0) != FALSE;
  return Win32StandIn::PostCall(m_window, [this] { RunWaiting(false); });
}

bool CUiThread::Run(const std::function<void()>& call)
{
  return RunThere(call, true);
}

bool CUiThread::RunWhereItPumps(const std::function<void()>& call)
{
  return RunThere(call, false);
}

bool CUiThread::RunThere(const std::function<void()>& call, bool atTop)
{
  auto handed = std::make_shared<SCall>();
  handed->call = call;
  handed->atTop = atTop;
  if (IsHere())
    RunOne(*handed);
  else if (Hand(handed))
  {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&handed] { return handed->done; });
  }
  if (handed->thrown)
    std::rethrow_exception(handed->thrown);
  return handed->ran;
}

void CUiThread::RunWaiting(bool atTop)
{
  for (;;)
  {
    std::shared_ptr<SCall> next;
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      const auto found = std::find_if(m_waiting.begin(), m_waiting.end(),
                                      [atTop](const std::shared_ptr<SCall>& call) { return atTop || !call->atTop; });
      if (found == m_waiting.end())
        return;
      next = *found;
      m_waiting.erase(found);
    }
    RunOne(*next);
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      next->done = true;
    }
    m_changed.notify_all();
  }
}

void CUiThread::RunOne(SCall& call)
{
  try
  {
    call.call();
  }
  catch (...)
  {
    call.thrown = std::current_exception();
  }
  call.ran = true;
}

void CUiThread::AddFollower(IFollower& follower)
{
  m_followers.push_back(&follower);
}

void CUiThread::RemoveFollower(IFollower& follower)
{
  m_followers.erase(std::remove(m_followers.begin(), m_followers.end(), &follower), m_followers.end());
}

} // namespace WavelornLV2
