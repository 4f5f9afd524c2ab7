#include "Zentu/GUI/Win32ThreadInvoker.h"

#include "Zentu/Core/Lock.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/GUI/WindowClassManager.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

namespace {

LRESULT CALLBACK InvokerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_CREATE)
  {
    auto const* create = reinterpret_cast<CREATESTRUCTA const*>(lParam);
    SetWindowLongA(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  else if (message == kInvokeMessage && lParam == kInvokeTag)
  {
    auto* const invoker = reinterpret_cast<CWin32ThreadInvokerBase*>(GetWindowLongA(window, GWL_USERDATA));
    if (invoker != nullptr)
      RunQueuedCall(wParam, *invoker);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string const& InvokerClassName()
{
  static Core::TNeverDestroyed<std::string> const name(ModuleClassName("::_Zentu_GUI_ThreadInvokerWindow64_"));
  return name.Get();
}

} // namespace

CWin32ThreadInvokerBase::~CWin32ThreadInvokerBase()
{
  DropPendingCalls(*this);
}

WPARAM CWin32ThreadInvokerBase::Publish(CCallRecord* record)
{
  // Process-wide, so that no invoker ever meets a number it gave out before.
  static std::atomic<WPARAM> lastCall{0};
  WPARAM const call = lastCall.fetch_add(1, std::memory_order_relaxed) + 1;
  Core::CAutoLock guard(m_pendingLock);
  m_pending.emplace(call, record);
  return call;
}

CCallRecord* CWin32ThreadInvokerBase::TakeBack(WPARAM call)
{
  Core::CAutoLock guard(m_pendingLock);
  auto const found = m_pending.find(call);
  if (found == m_pending.end())
    return nullptr;
  CCallRecord* const record = found->second;
  m_pending.erase(found);
  return record;
}

bool CWin32ThreadInvokerBase::InvokeSync(Core::ICommand* command, bool owned)
{
  HWND const window = GetWindow();
  if (!IsWindow(window))
  {
    if (owned)
      delete command;
    return false;
  }
  // Filled in before it is published: once pending, the window's thread may drop it any time.
  CCallRecord record;
  record.command.Set(command, owned);
  record.callerOwned = true;
  WPARAM const call = Publish(&record);
  SendMessageA(window, kInvokeMessage, call, kInvokeTag);
  // A call still pending was never run: the window went before it handled the message.
  TakeBack(call);
  return record.ran.load(std::memory_order_acquire);
}

bool CWin32ThreadInvokerBase::InvokeAsync(Core::ICommand* command, bool owned)
{
  HWND const window = GetWindow();
  if (!IsWindow(window))
  {
    if (owned)
      delete command;
    return false;
  }
  auto* const record = new CCallRecord;
  record->command.Set(command, owned);
  WPARAM const call = Publish(record);
  if (PostMessageA(window, kInvokeMessage, call, kInvokeTag))
    return true;
  delete TakeBack(call);
  return false;
}

bool RunQueuedCall(WPARAM call, CWin32ThreadInvokerBase& invoker)
{
  // Only a call still pending is touched: one already run or dropped is gone. Once taken it
  // belongs to this call alone, so dropping the pending calls meanwhile cannot free it.
  CCallRecord* const record = invoker.TakeBack(call);
  if (record == nullptr)
    return false;
  record->command->Execute();
  if (!record->callerOwned)
  {
    delete record;
    return true;
  }
  record->command.Reset();
  record->ran.store(true, std::memory_order_release);
  return true;
}

void DropPendingCalls(CWin32ThreadInvokerBase& invoker)
{
  Core::CAutoLock pending(invoker.m_pendingLock);
  for (auto const& entry : invoker.m_pending)
  {
    if (!entry.second->callerOwned)
      delete entry.second;
  }
  invoker.m_pending.clear();
}

CWin32ThreadInvoker::CWin32ThreadInvoker(HWND owner)
{
  if (owner == nullptr)
    return;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = InvokerWindowProc;
  windowClass.hInstance = GetModuleInstance();
  windowClass.lpszClassName = InvokerClassName().c_str();
  CWin32WindowClassManager::GetInstance().Register(windowClass);
  SetWindow(CreateWindowExA(0, InvokerClassName().c_str(), "", WS_DISABLED, 0, 0, 0, 0, owner, nullptr,
                            GetModuleInstance(), static_cast<CWin32ThreadInvokerBase*>(this)));
}

CWin32ThreadInvoker::~CWin32ThreadInvoker()
{
  DestroyWindow();
}

void CWin32ThreadInvoker::DestroyWindow()
{
  HWND const window = GetWindow();
  SetWindow(nullptr);
  if (window != nullptr)
    ::DestroyWindow(window);
  DropPendingCalls(*this);
}

} // namespace GUI
} // namespace Zentu
