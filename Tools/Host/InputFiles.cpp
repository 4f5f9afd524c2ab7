#include "InputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace WavelornHost {

namespace {

class CFileDescriptor
{
public:
  explicit CFileDescriptor(int fd) : m_fd(fd) {}
  ~CFileDescriptor()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  CFileDescriptor(const CFileDescriptor&) = delete;
  CFileDescriptor& operator=(const CFileDescriptor&) = delete;
  int Get() const { return m_fd; }

private:
  int m_fd;
};

std::string Megabytes(std::size_t bytes)
{
  return std::to_string(bytes / (1024u * 1024u)) + " MB";
}

} // namespace

bool ReadInputFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& error)
{
  const std::string prefix = "cannot read '" + path + "': ";
  // Non-blocking, so that opening a FIFO does not wait for a writer before it is refused.
  const CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0)
  {
    error = prefix + std::strerror(errno);
    return false;
  }
  struct stat status
  {
  };
  if (::fstat(file.Get(), &status) != 0)
  {
    error = prefix + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode))
  {
    error = prefix + "not a regular file";
    return false;
  }
  if (static_cast<std::size_t>(status.st_size) > limit)
  {
    error = prefix + "larger than the " + Megabytes(limit) + " such a file may have";
    return false;
  }
  bytes.assign(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size())
  {
    const ssize_t count = ::read(file.Get(), &bytes[done], bytes.size() - done);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
    {
      error = prefix + std::strerror(errno);
      return false;
    }
    if (count == 0)
      break;
    done += static_cast<std::size_t>(count);
  }
  // A file that shrank while it was read: what is there is all there is.
  bytes.resize(done);
  return true;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
  struct stat first
  {
  };
  struct stat second
  {
  };
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace WavelornHost
