#pragma once
// shell32 of the stand-in: opening a document, a folder or a web page with the desktop's
// handler (xdg-open, started directly with an argument vector, never through a shell).

#include "Platform/Win32/User32.h"

#include <string>
#include <vector>

constexpr int SE_ERR_NOASSOC = 31;
constexpr int SE_ERR_FNF = 2;

// Only the verb "open" without parameters is served, and only for an https address or an
// existing absolute path; anything else answers an error code (32 or below) and starts nothing.
// Success answers a value above 32, as Win32 does. With an owner window, a failure is told to
// the person in a message box over it that names the target: a missing target or handler at
// once, a handler that ends with an error soon after it started later, on the owner's thread.
HINSTANCE ShellExecuteA(HWND owner, char const* verb, char const* file, char const* parameters, char const* directory,
                        int showCommand);

namespace Win32StandIn {

struct CShellExecuteRecord
{
  std::string verb;
  std::string file;
  int showCommand;
};
// The calls since the last call, refused ones included.
std::vector<CShellExecuteRecord> TakeShellExecutes();
// Off: calls are recorded and checked but nothing is started (tests).
void SetShellLaunching(bool launch);

} // namespace Win32StandIn
