/*
 * Gives window tests real window classes whose procedure records what it receives, so a test can
 * create windows, pump the queue and compare the recorded order. The log is one process-wide
 * object that outlives each test, so entries left untaken show up in the next reading.
 */
#include "WindowTestSupport.h"

#include "Platform/Win32/Kernel32.h"

#include <gtest/gtest.h>

namespace WindowTest {

void CMessageLog::Add(CLoggedMessage const& entry)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_entries.push_back(entry);
}

std::vector<CLoggedMessage> CMessageLog::Take()
{
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<CLoggedMessage> taken;
  // Swapping under the lock empties the log in the same step, so a concurrent Add lands in this
  // batch or the next.
  taken.swap(m_entries);
  return taken;
}

std::vector<std::pair<HWND, UINT>> CMessageLog::Sequence(std::vector<UINT> const& kinds)
{
  std::vector<std::pair<HWND, UINT>> sequence;
  // Take drains the log, so messages of unlisted kinds are discarded too, and a second call sees
  // only later arrivals.
  for (CLoggedMessage const& entry : Take())
    for (UINT kind : kinds)
      if (entry.message == kind)
        sequence.emplace_back(entry.window, entry.message);
  return sequence;
}

CMessageLog& Log()
{
  static CMessageLog log;
  return log;
}

void Pump()
{
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void* RefuseTag()
{
  // Only the address matters: it is unique in the process.
  static int tag;
  return &tag;
}

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  Log().Add(CLoggedMessage{window, message, wParam, lParam, GetCurrentThreadId()});
  // lParam points to a CREATESTRUCTA only for WM_CREATE, so the message is tested first; -1 makes
  // the creation fail.
  if (message == WM_CREATE && reinterpret_cast<CREATESTRUCTA const*>(lParam)->lpCreateParams == RefuseTag())
    return -1;
  return DefWindowProcA(window, message, wParam, lParam);
}

CTestClass::CTestClass(WNDPROC procedure)
{
  static std::atomic<int> counter{0};
  m_name = "WindowTestClass" + std::to_string(counter++);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = m_name.c_str();
  EXPECT_NE(RegisterClassA(&windowClass), 0);
}

CTestClass::~CTestClass()
{
  UnregisterClassA(m_name.c_str(), nullptr);
}

HWND CreateTopLevel(CTestClass const& windowClass, DWORD style, HWND owner, DWORD exStyle)
{
  // The creation parameter is null, so LoggingProc never refuses windows made here.
  return CreateWindowExA(exStyle, windowClass.Name(), "", style, 100, 50, 300, 200, owner, nullptr, nullptr, nullptr);
}

HWND CreateChild(CTestClass const& windowClass, HWND parent, int x, int y, int width, int height, DWORD style)
{
  return CreateWindowExA(0, windowClass.Name(), "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
}

} // namespace WindowTest
