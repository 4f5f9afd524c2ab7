#pragma once

// The plug-in's own UI thread in an LV2 host: every editor's windows, of every instance, live on
// it, and it runs their message loop and the X connection (CUiScreen). It starts with the first
// editor and is ended, and joined, by the cleanup of the last one, before the host can unload the
// UI's shared object. The host's threads never touch a window: they hand calls over and wait for
// them, which is short, because this thread never waits for the host.
//
// A call handed over at the top (an editor opened or closed, an instance's view let go, a state
// restored) runs with nothing of the editors' under it on the thread's stack: a menu, message box
// or dialog open then is ended first, as if cancelled, and its caller unwinds; one opened before
// the call has run ends at once. A call handed over where it pumps (a state saved) runs wherever
// the thread next handles its messages, inside a menu's loop too, so that it closes nothing.

#include "Lv2UiScreen.h"

#include "Platform/Win32/User32.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace WavelornLV2 {

class CUiThread
{
public:
  // What the thread looks after once per pass of its loop: an editor follows its window there.
  class IFollower
  {
  public:
    // The screen is there (false once its connection is lost).
    virtual void Follow(bool screenAlive) = 0;

  protected:
    ~IFollower() = default;
  };

  // The module's UI thread, started with its screen when none runs. Every editor acquires it once
  // and releases it with Release. Null, with a message, when the display does not open.
  static std::shared_ptr<CUiThread> Acquire(std::string& error);
  // The editor lets go: the last one ends the thread and waits for it. Never on the thread itself.
  static void Release(std::shared_ptr<CUiThread>& thread);

  ~CUiThread();
  CUiThread(const CUiThread&) = delete;
  CUiThread& operator=(const CUiThread&) = delete;

  // Runs the call on the thread at the top of its loop and waits for it; on the thread itself, at
  // once. What the call throws is thrown here. False, the call not run, once the thread has ended.
  bool Run(const std::function<void()>& call);
  // Runs the call on the thread wherever it next handles its messages, and waits for it.
  bool RunWhereItPumps(const std::function<void()>& call);
  bool IsHere() const { return std::this_thread::get_id() == m_id; }
  // The process ends: the thread is asked to end, and waited for no longer than the patience.
  void EndWithin(std::chrono::milliseconds patience);
  // A process that ends with editors open ends the thread first, before what has been set up so
  // far goes (it would otherwise draw on with it), and starts none from then on. Arranged as the
  // UI's shared object loads, so that an exit during the first editor's opening ends the thread
  // too, and once more once an editor opened, so that it also comes before what that opening set
  // up: the process registers its one handler exactly twice.
  static void EndFromLoad();
  static void EndBeforeExitTakesDown();

  // On the thread.
  CUiScreen& GetScreen() { return *m_screen; }
  void AddFollower(IFollower& follower);
  void RemoveFollower(IFollower& follower);

private:
  struct SCall
  {
    std::function<void()> call;
    bool atTop = true;
    bool done = false;
    bool ran = false;
    std::exception_ptr thrown;
  };

  CUiThread() = default;
  bool Start(std::string& error);
  // Asks the thread to end after the calls waiting at the top.
  void Ask();
  // Asks it and waits for it to end.
  void Stop();
  void Main(std::string& error);
  void Loop();
  // One pass: a slice of the messages, the screen, the followers. Whether any message came.
  bool Pass();
  // Hands the call over (or runs it here, on the thread) and waits for it.
  bool RunThere(const std::function<void()>& call, bool atTop);
  bool Hand(const std::shared_ptr<SCall>& call);
  // Runs the calls waiting, only those that may run where it pumps unless atTop.
  void RunWaiting(bool atTop);
  static void RunOne(SCall& call);

  std::thread m_thread;
  std::thread::id m_id;
  int m_editors = 0; // under the module's lock (Acquire, Release)
  std::shared_ptr<CUiScreen> m_screen;
  HWND m_window = nullptr; // hidden: what the other threads post to
  std::vector<IFollower*> m_followers;

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<std::shared_ptr<SCall>> m_waiting;
  bool m_running = false;
  bool m_stopping = false;
  bool m_ended = false;
};

} // namespace WavelornLV2
