#include "HostWindow.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"

namespace WavelornHost {

namespace {

constexpr const char* kClassName = "WavelornHostWindow";
constexpr DWORD kFramedStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kBareStyle = WS_POPUP | WS_CLIPCHILDREN;
// More than one pass of the editors' timers and calls posts. Several editors under load refill
// the queue as fast as it drains: the rest waits for the next pump instead of holding the caller.
constexpr int kMostMessagesPerPump = 64;

const char* WindowClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kClassName;
    // Shown where no editor covers the window, e.g. while one is being replaced.
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    // A copy of this code loaded again (a plug-in's UI opened anew) finds the class an earlier
    // copy registered in the process's one window library.
    WNDCLASSA registered{};
    return RegisterClassA(&windowClass) != 0 || (GetClassInfoA(nullptr, kClassName, &registered) != FALSE &&
                                                 registered.lpfnWndProc == DefWindowProcA);
  }();
  return registered ? kClassName : nullptr;
}

} // namespace

CHostWindow::CHostWindow(const std::string& title, EFrame frame)
  : m_style(frame == EFrame::kFramed ? kFramedStyle : kBareStyle)
{
  if (WindowClass() != nullptr)
    m_window = CreateWindowExA(0, kClassName, title.c_str(), m_style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  m_port.window = m_window;
}

CHostWindow::~CHostWindow()
{
  Detach();
  if (m_window != nullptr)
    DestroyWindow(m_window);
}

bool CHostWindow::Attach(CEffectProcess& process)
{
  if (m_window == nullptr || !IsWindow(m_window))
    return false;
  Detach();
  m_process = &process;
  if (process.GetCurrentView() == nullptr)
    process.OpenView();
  SRect16 rect;
  process.GetViewRect(&rect);
  FitToView(rect);
  process.SetViewPort(&m_port);
  const CCustomView* view = process.GetCurrentView();
  m_viewChanges = view != nullptr ? view->GetRectChangeCount() : 0;
  ShowWindow(m_window, SW_SHOWNORMAL);
  return true;
}

void CHostWindow::Detach()
{
  if (m_process == nullptr)
    return;
  // No port, so no window: the process closes its editor and keeps no pointer to our port.
  m_process->SetViewPort(nullptr);
  m_process = nullptr;
}

bool CHostWindow::Pump()
{
  MSG message{};
  for (int handled = 0; handled < kMostMessagesPerPump && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++handled)
  {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return Follow();
}

bool CHostWindow::Follow()
{
  if (m_window == nullptr || !IsWindow(m_window))
  {
    m_process = nullptr; // the window went with the editor in it
    return false;
  }
  const CCustomView* view = m_process != nullptr ? m_process->GetCurrentView() : nullptr;
  if (view != nullptr && view->GetRectChangeCount() != m_viewChanges)
  {
    m_viewChanges = view->GetRectChangeCount();
    FitToView(view->GetViewRect());
  }
  return true;
}

void CHostWindow::FitToView(const SRect16& rect)
{
  RECT frame{rect.left, rect.top, rect.right, rect.bottom};
  if (frame.right <= frame.left || frame.bottom <= frame.top)
    return;
  AdjustWindowRectEx(&frame, m_style, FALSE, 0);
  SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace WavelornHost
