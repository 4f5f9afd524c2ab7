/*
 * Posts a command's pointer to a hidden window owned by the calling thread, whose procedure
 * executes and deletes it when the message loop gets there. Ownership travels as a raw pointer in
 * lParam, so exactly one place may wrap it again: the window procedure after a successful post, or
 * the fallback in the posting function.
 */
#include "Zentu/GUI/DeferredCall.h"

#include "Zentu/GUI/WindowClassManager.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

namespace {

constexpr UINT kDeferredCallMessage = WM_APP + 0x0DC;

LRESULT CALLBACK DeferredCallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message != kDeferredCallMessage)
    return DefWindowProcA(window, message, wParam, lParam);
  std::unique_ptr<Core::ICommand> const command(reinterpret_cast<Core::ICommand*>(lParam));
  if (command != nullptr)
    command->Execute();
  return 0;
}

// The hidden window of the calling thread, made on first use.
HWND DeferredCallWindow()
{
  thread_local HWND window = nullptr;
  // A cached handle whose window has since been destroyed is replaced by a new window.
  if (window != nullptr && IsWindow(window))
    return window;
  std::string const name = ModuleClassName("::_Zentu_GUI_DeferredCallWindow64_");
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &DeferredCallProc;
  windowClass.hInstance = GetModuleInstance();
  windowClass.lpszClassName = name.c_str();
  CWin32WindowClassManager::GetInstance().Register(windowClass);
  window =
      CreateWindowExA(0, name.c_str(), nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleInstance(), nullptr);
  return window;
}

} // namespace

void PostDeferredCall(Core::ICommand* command)
{
  if (command == nullptr)
    return;
  HWND const window = DeferredCallWindow();
  // A failed post leaves nothing in the queue, so the command still belongs to this function.
  if (window == nullptr || !PostMessageA(window, kDeferredCallMessage, 0, reinterpret_cast<LPARAM>(command)))
  {
    std::unique_ptr<Core::ICommand> const now(command);
    now->Execute();
  }
}

} // namespace GUI
} // namespace Zentu
