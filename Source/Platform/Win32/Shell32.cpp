/*
 * Records each request to open a document, folder or https address, checks it, and starts xdg-open
 * for those that pass. ShellExecuteA returns as soon as the child is spawned; Watch then waits for
 * that child on a detached thread and posts an early failure back to the owner's thread. The
 * record list is shared behind a mutex and the launch switch is an atomic, so tests may read or
 * change them while other threads call in.
 */
#include "Platform/Win32/Shell32.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/WindowState.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace Win32StandIn {
namespace {

// The handler started a viewer that runs on (xdg-open waits for some): an end after this long
// is that viewer's, no failure to open.
constexpr std::chrono::seconds kFailureReportTime(10);

struct CShellState
{
  std::mutex lock;
  std::vector<CShellExecuteRecord> records;
};

constexpr char kHandler[] = "xdg-open";

CShellState& Shell()
{
  // Allocated once and never deleted, so a call made while static objects are being destroyed
  // still finds a live mutex and list.
  static CShellState& state = *new CShellState;
  return state;
}

std::atomic<bool> launching{true};

std::string Text(char const* text)
{
  return text != nullptr ? text : "";
}

bool IsWebAddress(std::string const& target)
{
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. It
  // is case-sensitive, and a blank anywhere in the address refuses it.
  return target.rfind("https://", 0) == 0 && target.find_first_of(" \t\r\n") == std::string::npos;
}

bool IsExistingPath(std::string const& target)
{
  std::error_code error;
  const std::filesystem::path path(target);
  // A relative path is refused before the disk is looked at. The error_code overload makes an
  // unreadable path count as missing instead of throwing.
  return path.is_absolute() && std::filesystem::exists(path, error);
}

HINSTANCE Answer(intptr_t code)
{
  return reinterpret_cast<HINSTANCE>(code);
}

// What the person is told: the target, so that they can open it themselves, and why it did not open.
std::string FailureText(std::string const& target, std::string const& reason)
{
  std::error_code error;
  std::string kind = "the file";
  std::string advice = "Open it with a program of your choice.";
  if (IsWebAddress(target))
  {
    kind = "the address";
    advice = "Open it in a web browser.";
  }
  else if (std::filesystem::is_directory(target, error))
  {
    kind = "the folder";
    advice = "Open it in a file manager.";
  }
  return "Could not open " + kind + ":\n" + target + "\n\n" + reason + "\n" + advice;
}

std::string HandlerReason(std::string const& handler, int status)
{
  // Status 127 is the shell convention for a command that was not found, so it is picked out
  // before the general exit-status wording.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return handler + ", which opens it on this desktop, found no program to run.";
  if (WIFEXITED(status))
    return handler + ", which opens it on this desktop, failed (exit status " + std::to_string(WEXITSTATUS(status)) +
           ").";
  return handler + ", which opens it on this desktop, was stopped by signal " + std::to_string(WTERMSIG(status)) + ".";
}

void Tell(HWND owner, std::string const& text)
{
  MessageBoxA(owner, text.c_str(), "Cannot Open", MB_OK | MB_ICONWARNING);
}

// The handler may outlive the call by far (some wait for the viewer): it is reaped on a thread
// of its own, which reports an early failure on the owner's thread.
void Watch(pid_t child, HWND owner, std::string target, std::string handler)
{
  // The strings move into the closure because the thread outlives the call that started it.
  std::thread([child, owner, target = std::move(target), handler = std::move(handler)] {
    auto const start = std::chrono::steady_clock::now();
    int status = 0;
    pid_t ended = 0;
    // A signal can interrupt the wait before the child has ended, so EINTR means waiting again.
    do
      ended = waitpid(child, &status, 0);
    while (ended < 0 && errno == EINTR);
    // If waitpid itself fails, ended is -1 and nothing is reported, because status then says
    // nothing about the child.
    bool const failed = ended == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!failed || owner == nullptr || std::chrono::steady_clock::now() - start > kFailureReportTime)
      return;
    std::string const text = FailureText(target, HandlerReason(handler, status));
    // The owner may be destroyed while the handler runs or the call is queued, so IsWindow is
    // asked on the owner's thread just before the box opens.
    PostCall(owner, [owner, text] {
      if (IsWindow(owner))
        Tell(owner, text);
    });
  }).detach();
}

} // namespace

std::vector<CShellExecuteRecord> TakeShellExecutes()
{
  std::lock_guard<std::mutex> guard(Shell().lock);
  std::vector<CShellExecuteRecord> records;
  // Swapping under the lock hands out the list and empties it in one step, so a record added
  // meanwhile goes to the next call.
  records.swap(Shell().records);
  return records;
}

void SetShellLaunching(bool launch)
{
  launching = launch;
}

} // namespace Win32StandIn

HINSTANCE ShellExecuteA(HWND owner, char const* verb, char const* file, char const* parameters,
                        char const* /*directory*/, int showCommand)
{
  using namespace Win32StandIn;
  const std::string target = Text(file);
  const std::string handler = kHandler;
  {
    // Recorded before the checks, so refused calls are kept too. The block ends the lock before a
    // message box can open.
    std::lock_guard<std::mutex> guard(Shell().lock);
    Shell().records.push_back(CShellExecuteRecord{Text(verb), target, showCommand});
  }
  if (Text(verb) != "open" || (parameters != nullptr && parameters[0] != '\0'))
    return Answer(SE_ERR_NOASSOC);
  if (!IsWebAddress(target) && !IsExistingPath(target))
  {
    // "/tmp/missing" begins with a slash and is called a missing file; "notes.txt" gets the other
    // reason.
    if (owner != nullptr)
      Tell(owner, FailureText(target, target.rfind('/', 0) == 0 ? "There is no such file or folder."
                                                                : "It is neither an https address nor a file."));
    return Answer(SE_ERR_FNF);
  }
  if (!launching)
    return Answer(33);
  // The argument vector needs writable strings and a null at its end. The target is one element,
  // so spaces or quotes in it are not split or interpreted.
  std::string program = handler;
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp returns an error number instead of setting errno, so any non-zero value is a
  // failure.
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
  {
    if (owner != nullptr)
      Tell(owner, FailureText(target, handler + ", which opens it on this desktop, is not installed."));
    return Answer(SE_ERR_NOASSOC);
  }
  Watch(child, owner, target, handler);
  return Answer(33);
}
