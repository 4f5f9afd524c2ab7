#pragma once

// A run of the host with a file as its standard input read from its middle, which it copies whole
// first as it does a pipe: the road a stream takes, with no writer to wait for.

#include "ProgramRun.h"

#include "Support/TempFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace ZentuTest {

// text with each from in it as to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The run with bytes as its standard input: a file read from its second byte, which the host
// copies whole first as it does a pipe.
inline SProgramRun RunWithStreamedInput(const std::filesystem::path& folder, const std::string& bytes,
                                        const std::string& output)
{
  const std::filesystem::path path = folder / "streamed";
  WriteFile(path, "-" + bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  const bool given = fd >= 0 && ::lseek(fd, 1, SEEK_SET) == 1 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO;
  if (fd >= 0)
    ::close(fd);
  const SProgramRun run =
      given ? RunHostProgram({"-q", "-i", "-", "-o", output}) : SProgramRun{-1, "", "no standard input to give"};
  const int restored = saved >= 0 ? saved : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::dup2(restored, STDIN_FILENO);
  ::close(restored);
  return run;
}

} // namespace ZentuTest
