#include "InputStream.h"

#include "InputText.h"
#include "Interruption.h"

#include "Zentu/System/FileReplacement.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace WavelornHost {

namespace {

// Until fd has bytes or its writer left; false with errno set when a signal came first (EINTR)
// or the wait failed. The wake descriptor lets no signal slip in between the check and the wait.
bool AwaitBytes(int fd)
{
  for (;;)
  {
    if (CInterruptionScope::GetSignal() != 0)
    {
      errno = EINTR;
      return false;
    }
    pollfd fds[2] = {{fd, POLLIN, 0}, {CInterruptionScope::GetWakeDescriptor(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR)
      return false;
    if (ready > 0 && fds[0].revents != 0 && CInterruptionScope::GetSignal() == 0)
      return true;
    // A byte a handler of an earlier scope wrote late wakes every wait: let go of it.
    if (ready > 0 && fds[1].revents != 0 && CInterruptionScope::GetSignal() == 0)
      CInterruptionScope::Rearm();
  }
}

bool IsLackOfRoom(int error)
{
  return error == ENOSPC || error == EFBIG || error == EDQUOT || error == ENOMEM;
}

} // namespace

int MakeUnnamedFile(std::string& where, std::string& reason)
{
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0')
    folder = "/tmp";
  where = Quote(folder);
  int fd = ::open(folder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
  {
    where = "memory";
    fd = ::memfd_create("wavelorn-host input", MFD_CLOEXEC);
  }
  if (fd < 0)
  {
    const int failed = errno;
    reason = "cannot make a copy of it in " + where + " (" + std::strerror(failed) + ")";
  }
  return fd;
}

std::string CopyWriteFailure(int failed, const std::string& where)
{
  return (IsLackOfRoom(failed) ? "no room for a copy of it in " : "cannot write a copy of it in ") + where + " (" +
         std::strerror(failed) + ")";
}

bool CopyStream(int fd, const FWorthCopying& worth, int& copy, std::string& reason)
{
  constexpr std::uint64_t kFirstBytes = 65536;
  std::string where;
  const int file = MakeUnnamedFile(where, reason);
  if (file < 0)
    return false;
  const auto fail = [&](std::string why) {
    ::close(file);
    reason = std::move(why);
    return false;
  };
  char buffer[65536];
  std::uint64_t held = 0;
  bool asked = false;
  for (;;)
  {
    if (!asked && held >= kFirstBytes)
    {
      asked = true;
      if (!worth(file, held))
        break;
    }
    if (!AwaitBytes(fd))
      return fail(std::strerror(errno));
    // A descriptor that does not block finds nothing yet as often as it is woken for nothing.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
      continue;
    if (got < 0)
      return fail(std::strerror(errno));
    if (got == 0)
      break;
    if (const int failed = Zentu::System::WriteAll(file, buffer, static_cast<std::size_t>(got)))
      return fail(CopyWriteFailure(failed, where));
    held += static_cast<std::uint64_t>(got);
  }
  copy = file;
  return true;
}

} // namespace WavelornHost
