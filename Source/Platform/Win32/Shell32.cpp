#include "Platform/Win32/Shell32.h"

#include <atomic>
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

struct CShellState
{
  std::mutex lock;
  std::vector<CShellExecuteRecord> records;
};

CShellState& Shell()
{
  static CShellState state;
  return state;
}

std::atomic<bool> launching{true};

std::string Text(char const* text)
{
  return text != nullptr ? text : "";
}

bool IsWebAddress(std::string const& target)
{
  return target.rfind("https://", 0) == 0 && target.find_first_of(" \t\r\n") == std::string::npos;
}

bool IsExistingPath(std::string const& target)
{
  std::error_code error;
  const std::filesystem::path path(target);
  return path.is_absolute() && std::filesystem::exists(path, error);
}

HINSTANCE Answer(intptr_t code)
{
  return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

std::vector<CShellExecuteRecord> TakeShellExecutes()
{
  std::lock_guard<std::mutex> guard(Shell().lock);
  std::vector<CShellExecuteRecord> records;
  records.swap(Shell().records);
  return records;
}

void SetShellLaunching(bool launch)
{
  launching = launch;
}

} // namespace Win32StandIn

HINSTANCE ShellExecuteA(HWND /*owner*/, char const* verb, char const* file, char const* parameters,
                        char const* /*directory*/, int showCommand)
{
  using namespace Win32StandIn;
  const std::string target = Text(file);
  {
    std::lock_guard<std::mutex> guard(Shell().lock);
    Shell().records.push_back(CShellExecuteRecord{Text(verb), target, showCommand});
  }
  if (Text(verb) != "open" || (parameters != nullptr && parameters[0] != '\0'))
    return Answer(SE_ERR_NOASSOC);
  if (!IsWebAddress(target) && !IsExistingPath(target))
    return Answer(SE_ERR_FNF);
  if (!launching)
    return Answer(33);
  std::string program = "xdg-open";
  std::string argument = target;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    return Answer(SE_ERR_NOASSOC);
  // The handler may outlive the call by far: reap it without waiting here.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return Answer(33);
}
