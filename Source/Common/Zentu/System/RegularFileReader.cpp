/*
 * Opens a path without blocking, checks the open descriptor rather than the path, and then either
 * reads the content into a string or hands it over as a stream. Both routes report failure through
 * Refuse, which builds the message, while success in ReadRegularFile clears it. CDescriptor closes
 * the file on each return of ReadRegularFile; OpenRegularFile instead passes its descriptor to the
 * stream.
 */
#include "Zentu/System/RegularFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace Zentu::System {

namespace {

class CDescriptor
{
public:
  explicit CDescriptor(int fd) : m_fd(fd) {}
  ~CDescriptor()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  int Get() const { return m_fd; }

private:
  int m_fd;
};

EFileRead Refuse(const std::string& path, const std::string& reason, std::string& error)
{
  error = "cannot read '" + path + "': " + reason;
  return EFileRead::kRefused;
}

} // namespace

std::string DescribeSize(std::size_t bytes)
{
  // Only exact multiples use the larger unit, so nothing is rounded: 67108864 gives "64 MB", but
  // 1536 leaves 512 over 1 KB and gives "1536 bytes".
  constexpr std::size_t kKilo = 1024;
  if (bytes >= kKilo * kKilo && bytes % (kKilo * kKilo) == 0)
    return std::to_string(bytes / (kKilo * kKilo)) + " MB";
  if (bytes >= kKilo && bytes % kKilo == 0)
    return std::to_string(bytes / kKilo) + " KB";
  return std::to_string(bytes) + " bytes";
}

EFileRead ReadRegularFile(const char* path, std::size_t limit, std::string& bytes, std::string& error)
{
  bytes.clear();
  const std::string name = path != nullptr ? path : "";
  if (name.empty())
    return Refuse(name, "no file name", error);
  // Non-blocking, so that a FIFO is refused without waiting for a writer.
  const CDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.Get() < 0)
  {
    // Saved first, because building the message may change errno before the test for ENOENT.
    const int cause = errno;
    Refuse(name, std::strerror(cause), error);
    return cause == ENOENT ? EFileRead::kMissing : EFileRead::kRefused;
  }
  struct stat status
  {
  };
  if (::fstat(file.Get(), &status) != 0)
    return Refuse(name, std::strerror(errno), error);
  if (!S_ISREG(status.st_mode))
    return Refuse(name, S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file", error);
  if (static_cast<unsigned long long>(status.st_size) > limit)
    return Refuse(name, "larger than the " + DescribeSize(limit) + " such a file may have", error);
  try
  {
    // The size is fixed here, so bytes appended to the file after fstat are not read.
    bytes.resize(static_cast<std::size_t>(status.st_size));
  }
  catch (const std::bad_alloc&)
  {
    return Refuse(name, "not enough memory", error);
  }
  std::size_t done = 0;
  while (done < bytes.size())
  {
    const ssize_t count = ::read(file.Get(), &bytes[done], bytes.size() - done);
    // A signal that interrupts the read before any data arrived is no failure; the same position
    // is tried again.
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
    {
      const int cause = errno;
      bytes.clear();
      return Refuse(name, std::strerror(cause), error);
    }
    if (count == 0)
      break;
    done += static_cast<std::size_t>(count);
  }
  // A file that shrank while it was read: what was read is what there is.
  bytes.resize(done);
  error.clear();
  return EFileRead::kRead;
}

std::FILE* OpenRegularFile(const char* path, std::string& error)
{
  const std::string name = path != nullptr ? path : "";
  if (name.empty())
  {
    Refuse(name, "no file name", error);
    return nullptr;
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
  {
    Refuse(name, std::strerror(errno), error);
    return nullptr;
  }
  struct stat status
  {
  };
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  // On success the stream owns fd and fclose will close it; when fdopen fails, fd still belongs to
  // this function and is closed below.
  std::FILE* stream = regular ? ::fdopen(fd, "rb") : nullptr;
  if (stream == nullptr)
  {
    Refuse(name, regular ? std::strerror(errno) : "not a regular file", error);
    ::close(fd);
  }
  return stream;
}

} // namespace Zentu::System
