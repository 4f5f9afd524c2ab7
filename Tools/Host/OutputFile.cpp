#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace WavelornHost {

namespace {

// The folder part of path, "." when it has none.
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

// The file a symbolic link leads to, so that the link itself stays a link.
std::string FollowLinks(const std::string& path)
{
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return path;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

mode_t NewFileMode()
{
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

bool IsSameTarget(const std::string& a, const std::string& b)
{
  if (a.empty() || b.empty())
    return false;
  struct stat first
  {
  };
  struct stat second
  {
  };
  const bool firstExists = ::stat(a.c_str(), &first) == 0;
  const bool secondExists = ::stat(b.c_str(), &second) == 0;
  if (firstExists != secondExists)
    return false;
  if (firstExists)
    return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  // Neither exists yet: one name in one folder.
  return NameOf(a) == NameOf(b) && ::stat(FolderOf(a).c_str(), &first) == 0 &&
         ::stat(FolderOf(b).c_str(), &second) == 0 && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

CPendingFile::~CPendingFile()
{
  Discard();
}

void CPendingFile::Discard()
{
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
  if (!m_direct && !m_writePath.empty())
    ::unlink(m_writePath.c_str());
  m_writePath.clear();
}

bool CPendingFile::Create(const std::string& target, std::string& error)
{
  Discard();
  m_name = target;
  m_target = target;
  struct stat status
  {
  };
  const bool exists = ::stat(target.c_str(), &status) == 0;
  m_direct = exists && !S_ISREG(status.st_mode);
  if (m_direct)
  {
    m_writePath = target;
    return true;
  }
  // A file the user may not write is not replaced either.
  if (exists && ::access(target.c_str(), W_OK) != 0)
  {
    error = "cannot write '" + target + "': " + std::strerror(errno);
    return false;
  }
  const std::string real = exists ? FollowLinks(target) : target;
  std::string pattern = FolderOf(real) + "/." + NameOf(real) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  m_fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (m_fd < 0)
  {
    error = "cannot write '" + target + "': " + std::strerror(errno);
    return false;
  }
  m_target = real;
  m_writePath = name.data();
  // The finished file has the permissions the target had, or those of a new file.
  ::fchmod(m_fd, exists ? (status.st_mode & 07777) : NewFileMode());
  return true;
}

bool CPendingFile::Commit(std::string& error)
{
  if (m_direct)
  {
    m_writePath.clear();
    return true;
  }
  if (m_fd < 0)
  {
    error = "cannot write '" + m_name + "'";
    return false;
  }
  const bool synced = ::fsync(m_fd) == 0;
  const int closed = ::close(m_fd);
  m_fd = -1;
  if (!synced || closed != 0 || std::rename(m_writePath.c_str(), m_target.c_str()) != 0)
  {
    error = "cannot complete '" + m_name + "': " + std::strerror(errno);
    Discard();
    return false;
  }
  m_writePath.clear();
  return true;
}

} // namespace WavelornHost
