#include "Zentu/System/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Zentu::System {

namespace {

// The file a chain of symbolic links leads to; path itself when it is no link. A link whose
// file is missing leads to that missing file.
std::string FollowLinks(const std::string& path)
{
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (resolved != nullptr)
    return resolved.get();
  struct stat status
  {
  };
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
    return path;
  std::vector<char> link(4096);
  const ssize_t length = ::readlink(path.c_str(), link.data(), link.size() - 1);
  if (length <= 0)
    return path;
  const std::string destination(link.data(), static_cast<std::size_t>(length));
  return destination[0] == '/' ? destination : FolderOf(path) + "/" + destination;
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

CFileReplacement::~CFileReplacement()
{
  Discard();
}

void CFileReplacement::Discard()
{
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
  if (!m_writePath.empty())
    ::unlink(m_writePath.c_str());
  m_writePath.clear();
}

bool CFileReplacement::Fail(const std::string& reason, std::string& error)
{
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
  m_target = FollowLinks(m_name);
  struct stat status
  {
  };
  const bool exists = ::stat(m_target.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode))
    return Fail("not a regular file", error);
  // A file the person may not write is not replaced either.
  if (exists && ::access(m_target.c_str(), W_OK) != 0)
    return Fail(std::strerror(errno), error);
  std::string pattern = FolderOf(m_target) + "/." + NameOf(m_target) + ".XXXXXX";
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
  const char* bytes = static_cast<const char*>(data);
  while (size > 0)
  {
    const ssize_t count = ::write(m_fd, bytes, size);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return Fail(count < 0 ? std::strerror(errno) : "nothing written", error);
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

bool CFileReplacement::Commit(std::string& error)
{
  if (m_fd < 0)
    return Fail("the file was not begun", error);
  if (::fsync(m_fd) != 0)
    return Fail(std::strerror(errno), error);
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0)
    return Fail(std::strerror(errno), error);
  if (std::rename(m_writePath.c_str(), m_target.c_str()) != 0)
    return Fail(std::strerror(errno), error);
  m_writePath.clear();
  return true;
}

bool WriteFileReplacing(const char* target, const std::string& bytes, std::string& error)
{
  CFileReplacement file;
  return file.Begin(target, error) && file.Write(bytes.data(), bytes.size(), error) && file.Commit(error);
}

} // namespace Zentu::System
