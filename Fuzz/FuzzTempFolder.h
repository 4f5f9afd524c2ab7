#pragma once

// A folder of the fuzzing process's own under /tmp, named <prefix>-<pid>-XXXXXX. It goes when the
// process ends as a run does (libFuzzer ends with exit()). A process that failed ends with _Exit and
// leaves its folder behind: the next process of the target removes those whose process is gone.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace FuzzSupport {

class CFuzzTempFolder
{
public:
  explicit CFuzzTempFolder(const std::string& prefix)
  {
    RemoveLeftovers(prefix);
    std::string pattern = "/tmp/" + prefix + "-" + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr)
      std::abort();
    m_path = pattern;
  }
  ~CFuzzTempFolder()
  {
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
  }
  CFuzzTempFolder(const CFuzzTempFolder&) = delete;
  CFuzzTempFolder& operator=(const CFuzzTempFolder&) = delete;

  const std::string& Path() const { return m_path; }

private:
  static void RemoveLeftovers(const std::string& prefix)
  {
    std::error_code error;
    const std::string start = prefix + "-";
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", error))
    {
      const std::string name = entry.path().filename().string();
      if (name.compare(0, start.size(), start) != 0)
        continue;
      char* end = nullptr;
      const long pid = std::strtol(name.c_str() + start.size(), &end, 10);
      if (pid <= 0 || end == nullptr || *end != '-' || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
        continue;
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  std::string m_path;
};

} // namespace FuzzSupport
