#include "Zentu/System/FileReplacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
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

// Names tried for the new file before giving up, each taken by another file.
constexpr int kNameAttempts = 100;

// A short hidden name of its own, so that it fits wherever the target's name fits.
std::string NewFileName()
{
  static std::atomic<std::uint64_t> s_count{0};
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
    bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(::getpid()) << 32);
  bits += s_count.fetch_add(0x9E3779B97F4A7C15u);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".wvl-";
  for (int n = 0; n < 6; ++n, bits /= 62)
    name += kLetters[bits % 62];
  return name;
}

// The new file belongs to whom the target belonged, as far as the writer may give it: root
// gives both, another writer a group of theirs; else it stays the writer's.
void KeepOwner(int fd, const struct stat& target)
{
  if (::fchown(fd, target.st_uid, target.st_gid) == 0)
    return;
  [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), target.st_gid);
}

void Close(int& fd)
{
  if (fd >= 0)
    ::close(fd);
  fd = -1;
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
  Close(m_fd);
  m_finished = false;
  if (!m_newName.empty())
    ::unlinkat(m_folder, m_newName.c_str(), 0);
  m_newName.clear();
  m_writePath.clear();
  Close(m_folder);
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
  std::string path;
  int reason = 0;
  if (!FinalTarget(m_name, path, reason))
    return Fail(std::strerror(reason), error);
  m_folder = ::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (m_folder < 0)
    return Fail(std::strerror(errno), error);
  // "folder/" names the folder itself.
  m_targetName = NameOf(path).empty() ? "." : NameOf(path);
  struct stat status
  {
  };
  const bool exists = ::fstatat(m_folder, m_targetName.c_str(), &status, 0) == 0;
  // A name the folder cannot take (too long, a file on the way, no access) would only fail at the
  // rename, when other files may have been replaced already.
  if (!exists && errno != ENOENT)
    return Fail(std::strerror(errno), error);
  if (exists && !S_ISREG(status.st_mode))
    return Fail("not a regular file", error);
  // A file the person may not write is not replaced either.
  if (exists && ::faccessat(m_folder, m_targetName.c_str(), W_OK, 0) != 0)
    return Fail(std::strerror(errno), error);
  if (!MakeNewFile(error))
    return false;
  // Owner first: a change of owner clears the set-ID bits of the mode.
  if (exists)
    KeepOwner(m_fd, status);
  // The new file gets the permissions the target had, or those of a new file.
  m_mode = exists ? (status.st_mode & 07777) : NewFileMode();
  if (::fchmod(m_fd, m_mode) != 0)
    return Fail(std::strerror(errno), error);
  return true;
}

bool CFileReplacement::MakeNewFile(std::string& error)
{
  for (int attempt = 0; attempt < kNameAttempts && m_fd < 0; ++attempt)
  {
    const std::string name = NewFileName();
    m_fd = ::openat(m_folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd >= 0)
      m_newName = name;
    else if (errno != EEXIST)
      return Fail(std::strerror(errno), error);
  }
  if (m_fd < 0)
    return Fail(std::strerror(EEXIST), error);
  // The open file's own link: it leads to the file wherever its folder goes.
  m_writePath = "/proc/self/fd/" + std::to_string(m_fd);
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
  // A write by anyone but root clears the set-ID bits: given again for the content written.
  if ((m_mode & (S_ISUID | S_ISGID)) != 0 && ::fchmod(m_fd, m_mode) != 0)
    return Fail(std::strerror(errno), error);
  if (::fsync(m_fd) != 0)
    return Fail(std::strerror(errno), error);
  const int fd = m_fd;
  m_fd = -1;
  // Its link is gone with the descriptor.
  m_writePath.clear();
  if (::close(fd) != 0)
    return Fail(std::strerror(errno), error);
  m_finished = true;
  return true;
}

bool CFileReplacement::Commit(std::string& error)
{
  if (!Finish(error))
    return false;
  if (::renameat(m_folder, m_newName.c_str(), m_folder, m_targetName.c_str()) != 0)
    return Fail(std::strerror(errno), error);
  m_newName.clear();
  Discard();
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
