#pragma once
// Thread invokers over a window: other threads run work on the window's thread by sending or
// posting message 0x8001 with a call's number in wParam and the tag 1234567 in lParam. Numbers
// are never reused, so a message that outlives its call (dropped meanwhile) finds nothing.
// CWin32WindowThreadInvoker uses the widget's own window (set when the window is bound);
// CWin32ThreadInvoker owns a hidden window of its own, for windows of others.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/ThreadInvoker.h"

#include "Platform/Win32/Types.h"

#include <atomic>
#include <map>

namespace Zentu {
namespace GUI {

constexpr UINT kInvokeMessage = 0x8001;
constexpr int kInvokeTag = 1234567;

struct CCallRecord
{
  int tag = kInvokeTag;
  Core::TOwnership<Core::ICommand> command;
  // A synchronous call's record lives with the caller, who waits in InvokeSync: the window's
  // thread and a drop only take it out of the pending calls, and the caller frees it.
  bool callerOwned = false;
  // Set when the command ran; read by the caller after the message was handled.
  std::atomic<bool> ran{false};
};

class CWin32ThreadInvokerBase : public virtual System::IThreadInvoker
{
public:
  CWin32ThreadInvokerBase() = default;
  ~CWin32ThreadInvokerBase() override;

  CWin32ThreadInvokerBase(CWin32ThreadInvokerBase const&) = delete;
  CWin32ThreadInvokerBase& operator=(CWin32ThreadInvokerBase const&) = delete;

  // True only when the command really ran on the window's thread. A call whose message was
  // not handled (the window went away) is taken back, its command deleted when owned.
  bool InvokeSync(Core::ICommand* command, bool owned) override;
  // Whether the call was queued.
  bool InvokeAsync(Core::ICommand* command, bool owned) override;

  HWND GetWindow() const { return m_window.load(std::memory_order_acquire); }
  void SetWindow(HWND window) { m_window.store(window, std::memory_order_release); }

  // On the window's thread, for message 0x8001: runs the call when it is still pending. The
  // record leaves the pending set before its command runs, and no lock is held while it runs:
  // the command may take locks of its own (the editor's) that others hold while they wait here.
  friend bool RunQueuedCall(WPARAM call, CWin32ThreadInvokerBase& invoker);
  // Frees every call not yet run (their owned commands too).
  friend void DropPendingCalls(CWin32ThreadInvokerBase& invoker);

private:
  // Lists the record as pending; answers the number its message carries.
  WPARAM Publish(CCallRecord* record);
  // Removes the call when still pending and answers its record; null when it was not.
  CCallRecord* TakeBack(WPARAM call);

  std::atomic<HWND> m_window{nullptr};
  std::map<WPARAM, CCallRecord*> m_pending;
  System::CCriticalSection m_pendingLock;
};

bool RunQueuedCall(WPARAM call, CWin32ThreadInvokerBase& invoker);
void DropPendingCalls(CWin32ThreadInvokerBase& invoker);

class CWin32WindowThreadInvoker : public CWin32ThreadInvokerBase
{
};

class CWin32ThreadInvoker : public CWin32ThreadInvokerBase
{
public:
  // Makes the hidden window, owned by the given window, on the calling thread; none for a
  // null owner.
  explicit CWin32ThreadInvoker(HWND owner);
  ~CWin32ThreadInvoker() override;

  // Destroys the hidden window and drops the calls not yet run.
  void DestroyWindow();
};

} // namespace GUI
} // namespace Zentu
