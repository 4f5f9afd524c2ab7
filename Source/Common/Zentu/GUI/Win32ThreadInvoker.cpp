#include "Zentu/GUI/Win32ThreadInvoker.h"

#include "Zentu/Core/Lock.h"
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
      RunQueuedCall(reinterpret_cast<CCallRecord*>(wParam), *invoker);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string const& InvokerClassName()
{
  static std::string const name = ModuleClassName("::_Zentu_GUI_ThreadInvokerWindow64_");
  return name;
}

} // namespace

CWin32ThreadInvokerBase::~CWin32ThreadInvokerBase()
{
  DropPendingCalls(*this);
}

CCallRecord* CWin32ThreadInvokerBase::NewRecord(Core::ICommand* command, bool owned, std::atomic<bool>* ran)
{
  // Filled in before it is published: once pending, the window's thread may drop it any time.
  auto* const record = new CCallRecord;
  record->command.Set(command, owned);
  record->ran = ran;
  Core::CAutoLock guard(m_pendingLock);
  m_pending.insert(record);
  return record;
}

bool CWin32ThreadInvokerBase::TakeBack(CCallRecord* record)
{
  Core::CAutoLock guard(m_pendingLock);
  return m_pending.erase(record) != 0;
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
  std::atomic<bool> ran{false};
  CCallRecord* const record = NewRecord(command, owned, &ran);
  SendMessageA(window, kInvokeMessage, reinterpret_cast<WPARAM>(record), kInvokeTag);
  // A call still pending was never run: the window went before it handled the message.
  if (TakeBack(record))
  {
    delete record;
    return false;
  }
  return ran.load(std::memory_order_acquire);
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
  CCallRecord* const record = NewRecord(command, owned);
  if (PostMessageA(window, kInvokeMessage, reinterpret_cast<WPARAM>(record), kInvokeTag))
    return true;
  if (TakeBack(record))
    delete record;
  return false;
}

bool RunQueuedCall(CCallRecord* record, CWin32ThreadInvokerBase& invoker)
{
  if (record == nullptr)
    return false;
  // Only a record still pending is touched: one already run or dropped is gone. Once taken it
  // belongs to this call alone, so dropping the pending calls meanwhile cannot free it.
  if (!invoker.TakeBack(record) || record->tag != kInvokeTag)
    return false;
  record->command->Execute();
  if (record->ran != nullptr)
    record->ran->store(true, std::memory_order_release);
  delete record;
  return true;
}

void DropPendingCalls(CWin32ThreadInvokerBase& invoker)
{
  Core::CAutoLock pending(invoker.m_pendingLock);
  for (CCallRecord* record : invoker.m_pending)
    delete record;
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
