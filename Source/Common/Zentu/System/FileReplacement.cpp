#include "Zentu/System/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Zentu::System {

namespace {

// Links the kernel follows in one path before it gives up with ELOOP.
constexpr int kMostLinks = 40;

// The destination of the link at path, as written in it.
bool ReadLink(const std::string& path, std::string& destination)
{
  std::vector<char> text(4096);
  for (;;)
  {
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0)
      return false;
    if (static_cast<std::size_t>(length) < text.size())
    {
      destination.assign(text.data(), static_cast<std::size_t>(length));
      return true;
    }
    text.resize(text.size() * 2);
  }
}

mode_t NewFileMode()
{
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

std::string FolderOf(const std::string& path)
{
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
  const std::string::size_type slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FinalTarget(const std::string& path, std::string& target, int& reason)
{
  target = path;
  for (int links = 0; links <= kMostLinks; ++links)
  {
    struct stat status
    {
    };
    if (::lstat(target.c_str(), &status) != 0)
    {
      // A missing file (or folder on the way) is where the chain ends; a loop in a folder on the
      // way is no target at all.
      if (errno != ELOOP)
        return true;
      reason = ELOOP;
      return false;
    }
    if (!S_ISLNK(status.st_mode))
      return true;
    std::string destination;
    if (!ReadLink(target, destination))
    {
      reason = errno;
      return false;
    }
    // A relative destination starts from the link's own folder.
    target = destination.empty() || destination[0] == '/' ? destination : FolderOf(target) + "/" + destination;
  }
  reason = ELOOP;
  return false;
}

CFileReplacement::~CFileReplacement()
{
  Discard();
}

void CFileReplacement::Discard()
{
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
  m_finished = false;
  if (!m_writePath.empty())
    ::unlink(m_writePath.c_str());
  m_writePath.clear();
}

bool CFileReplacement::Fail(const std::string& reason, std::string& error)
{
  m_failure = reason;
  error = "cannot write '" + m_name + "': " + reason;
  Discard();
  return false;
}

bool CFileReplacement::Begin(const char* target, std::string& error)
{
  Discard();
  m_name = target != nullptr ? target : "";
  if (m_name.empty())
    return Fail("no file name", error);
  int reason = 0;
  if (!FinalTarget(m_name, m_target, reason))
    return Fail(std::strerror(reason), error);
  struct stat status
  {
  };
  const bool exists = ::stat(m_target.c_str(), &status) == 0;
  // A name the folder cannot take (too long, a file on the way, no access) would only fail at the
  // rename, when other files may have been replaced already.
  if (!exists && errno != ENOENT)
    return Fail(std::strerror(errno), error);
  if (exists && !S_ISREG(status.st_mode))
    return Fail("not a regular file", error);
  // A file the person may not write is not replaced either.
  if (exists && ::access(m_target.c_str(), W_OK) != 0)
    return Fail(std::strerror(errno), error);
  // A short name of its own, so that it fits wherever the target's name fits.
  std::string pattern = FolderOf(m_target) + "/.wvl-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  m_fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (m_fd < 0)
    return Fail(std::strerror(errno), error);
  m_writePath = name.data();
  // The new file gets the permissions the target had, or those of a new file.
  if (::fchmod(m_fd, exists ? (status.st_mode & 07777) : NewFileMode()) != 0)
    return Fail(std::strerror(errno), error);
  return true;
}

bool CFileReplacement::Write(const void* data, std::size_t size, std::string& error)
{
  if (m_fd < 0)
    return Fail("the file was not begun", error);
  if (const int failure = WriteAll(m_fd, data, size))
    return Fail(std::strerror(failure), error);
  return true;
}

bool CFileReplacement::Finish(std::string& error)
{
  if (m_finished)
    return true;
  if (m_fd < 0)
    return Fail("the file was not begun", error);
  if (::fsync(m_fd) != 0)
    return Fail(std::strerror(errno), error);
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0)
    return Fail(std::strerror(errno), error);
  m_finished = true;
  return true;
}

bool CFileReplacement::Commit(std::string& error)
{
  if (!Finish(error))
    return false;
  if (std::rename(m_writePath.c_str(), m_target.c_str()) != 0)
    return Fail(std::strerror(errno), error);
  m_writePath.clear();
  m_finished = false;
  return true;
}

int WriteAll(int fd, const void* data, std::size_t size)
{
  const char* bytes = static_cast<const char*>(data);
  while (size > 0)
  {
    const ssize_t count = ::write(fd, bytes, size);
    if (count < 0 && errno == EINTR)
      continue;
    if (count < 0)
      return errno;
    if (count == 0)
      return EIO;
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return 0;
}

bool WriteFileReplacing(const char* target, const std::string& bytes, std::string& error)
{
  CFileReplacement file;
  return file.Begin(target, error) && file.Write(bytes.data(), bytes.size(), error) && file.Commit(error);
}

} // namespace Zentu::System
