#pragma once
// Window classes, a message log and a message pump shared by the window tests.

#include "Platform/Win32/User32.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace WindowTest {

struct CLoggedMessage
{
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD thread;

  bool operator==(CLoggedMessage const& other) const { return window == other.window && message == other.message; }
};

// Every message reaching LoggingProc, from any thread.
class CMessageLog
{
public:
  void Add(CLoggedMessage const& entry);
  std::vector<CLoggedMessage> Take();
  // The messages, filtered to the listed kinds, as (window, message) pairs.
  std::vector<std::pair<HWND, UINT>> Sequence(std::vector<UINT> const& kinds);

private:
  std::mutex m_lock;
  std::vector<CLoggedMessage> m_entries;
};

CMessageLog& Log();

// Dispatches every message queued for the thread, translated as a message loop does.
void Pump();

// Logs the message, then answers: -1 to WM_CREATE when the creation parameter is RefuseTag(),
// else DefWindowProcA.
LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void* RefuseTag();

// Registers a class with LoggingProc under a name unique to the process; unregisters it at
// the end of the scope.
class CTestClass
{
public:
  explicit CTestClass(WNDPROC procedure = LoggingProc);
  ~CTestClass();
  char const* Name() const { return m_name.c_str(); }

private:
  std::string m_name;
};

HWND CreateTopLevel(CTestClass const& windowClass, DWORD style = 0x02CF0000, HWND owner = nullptr, DWORD exStyle = 0);
HWND CreateChild(CTestClass const& windowClass, HWND parent, int x = 0, int y = 0, int width = 10, int height = 10,
                 DWORD style = WS_CHILD | WS_VISIBLE);

} // namespace WindowTest
