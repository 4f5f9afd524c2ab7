#include "FifoOutput.h"

#include "AudioSink.h"
#include "InputText.h"
#include "Interruption.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace WavelornHost {

namespace {

std::atomic<void (*)()> g_waitHook{nullptr};

void CallWaitHook()
{
  if (void (*hook)() = g_waitHook.load())
    hook();
}

// The host's own threads leave the signals to the main thread, whose blocking calls they end.
void BlockSignals()
{
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

void Close(int& fd)
{
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

std::string ProcPath(int fd)
{
  return "/proc/self/fd/" + std::to_string(fd);
}

// Polls fd for events together with the wake of a signal and, when given, a stop; true when fd
// is ready before either.
bool WaitReady(int fd, short events, int stop)
{
  pollfd fds[3] = {{fd, events, 0}, {CInterruptionScope::GetWakeDescriptor(), POLLIN, 0}, {stop, POLLIN, 0}};
  for (;;)
  {
    if (::poll(fds, 3, -1) < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (fds[1].revents != 0 || fds[2].revents != 0)
      return false;
    if (fds[0].revents != 0)
      return true;
  }
}

// A thread the system has no room for (its stack, under an address-space limit) is memory run
// short, and the run says so as it does for any other allocation.
template <class FBody>
std::thread StartThread(FBody&& body)
{
  try
  {
    return std::thread(std::forward<FBody>(body));
  }
  catch (const std::system_error&)
  {
    throw std::bad_alloc();
  }
}

// Opens the FIFO that path (a /proc/self/fd link to it) leads to, for writing, waiting for a
// reader. Another thread blocks in the open; a signal makes this thread open the FIFO for
// reading itself, which ends that open. -1 with errno EINTR when a signal came.
int OpenWhenRead(const std::string& path)
{
  const int done = ::eventfd(0, EFD_CLOEXEC);
  if (done < 0)
    return -1;
  int opened = -1;
  int openError = 0;
  std::thread opener;
  try
  {
    opener = StartThread([&] {
      BlockSignals();
      opened = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      openError = errno;
      ::eventfd_write(done, 1);
    });
  }
  catch (const std::bad_alloc&)
  {
    ::close(done);
    throw;
  }
  CallWaitHook();
  const bool readerCame = WaitReady(done, POLLIN, -1);
  int stand = -1;
  if (!readerCame)
    stand = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  opener.join();
  ::close(done);
  Close(stand);
  if (!readerCame)
  {
    Close(opened);
    errno = EINTR;
    return -1;
  }
  errno = openError;
  return opened;
}

// The FIFOs the run opened for writing or let go: their readers see the end of a stream of their
// own, and a second end would be a second, empty stream to one that reads again. A table of fixed
// size, as a run short of memory still ends through it; one that is full forgets its oldest.
class CFifosDone
{
public:
  void Add(const struct stat& fifo)
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_done[m_next % kSize] = {fifo.st_dev, fifo.st_ino};
    ++m_next;
  }
  bool Has(const struct stat& fifo)
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (std::size_t n = 0; n < std::min(m_next, kSize); ++n)
      if (m_done[n].device == fifo.st_dev && m_done[n].inode == fifo.st_ino)
        return true;
    return false;
  }

private:
  static constexpr std::size_t kSize = 16;
  struct SIdentity
  {
    dev_t device;
    ino_t inode;
  };
  std::mutex m_mutex;
  SIdentity m_done[kSize] = {};
  std::size_t m_next = 0;
};

CFifosDone g_fifosDone;

// The first FIFO of the run whose reader was sent bytes, and whether it was sent all of them. Set
// by a pump, which takes no memory: the path is kept in a buffer of its own.
class CFifoSent
{
public:
  void Forget()
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_count = 0;
  }
  void Sent(const std::string& path)
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (Find(path) == nullptr && m_count < kMostFifos)
    {
      SReader& reader = m_readers[m_count++];
      std::snprintf(reader.path, sizeof reader.path, "%s", path.c_str());
      reader.whole = false;
    }
  }
  void SentWhole(const std::string& path)
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (SReader* reader = Find(path); reader != nullptr)
      reader->whole = true;
  }
  // "" when no reader was sent anything; else what each reader got, in the order they got it.
  std::string Describe()
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::string words;
    for (std::size_t n = 0; n < m_count; ++n)
      words += (n == 0 ? "the reader of " : ", the reader of ") + Quote(m_readers[n].path) +
               (m_readers[n].whole ? " got the whole render" : " got part of the render");
    return words;
  }

private:
  // The audio, the curves and the MIDI output.
  static constexpr std::size_t kMostFifos = 3;
  struct SReader
  {
    char path[4096];
    bool whole;
  };
  SReader* Find(const std::string& path)
  {
    for (std::size_t n = 0; n < m_count; ++n)
      if (path == m_readers[n].path)
        return &m_readers[n];
    return nullptr;
  }

  std::mutex m_mutex;
  SReader m_readers[kMostFifos] = {};
  std::size_t m_count = 0;
};

CFifoSent g_fifoSent;

void RememberDone(int fd)
{
  struct stat status
  {
  };
  if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode))
    g_fifosDone.Add(status);
}

// A reader already waiting on the FIFO at path sees an empty stream and ends: a writer that comes
// and goes at once. With no reader there is none to let go (ENXIO). Only a FIFO is opened, and
// only one not done with unless always is set; a path that leads to nothing makes nothing.
void LetReaderGo(const char* path, bool always)
{
  const int handle = ::open(path, O_PATH | O_CLOEXEC);
  if (handle < 0)
    return;
  struct stat status
  {
  };
  if (::fstat(handle, &status) == 0 && S_ISFIFO(status.st_mode) && (always || !g_fifosDone.Has(status)))
  {
    char fifo[32];
    std::snprintf(fifo, sizeof fifo, "/proc/self/fd/%d", handle);
    const int writer = ::open(fifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
      ::close(writer);
    g_fifosDone.Add(status);
  }
  ::close(handle);
}

} // namespace

std::string FifoRefusal(const std::string& path)
{
  struct stat status
  {
  };
  if (::stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode))
    return {};
  const int container = ContainerOf(path);
  const char* const type = container == SF_FORMAT_WAV    ? "a WAV"
                           : container == SF_FORMAT_AIFF ? "an AIFF"
                           : container == SF_FORMAT_CAF  ? "a CAF"
                                                         : nullptr;
  if (type == nullptr)
    return {};
  LetReaderGo(path.c_str(), true);
  return CannotWrite(path,
                     std::string("it is a FIFO, and ") + type +
                         " file goes back to its header once the audio is written; a FIFO takes .au, .flac or .ogg");
}

void LetUnwrittenReaderGo(const char* path)
{
  if (path != nullptr && *path != '\0')
    LetReaderGo(path, false);
}

std::string SentBeforeInterruption()
{
  const std::string sent = g_fifoSent.Describe();
  return sent.empty() ? "no output was written" : sent + "; no other output was written";
}

void ForgetFifosSent()
{
  g_fifoSent.Forget();
}

void CFifoOutput::SetWaitHook(void (*hook)())
{
  g_waitHook.store(hook);
}

CFifoOutput::~CFifoOutput()
{
  if (m_pump.joinable())
  {
    ::eventfd_write(m_stop, 1);
    m_pump.join();
  }
  Close(m_pipeRead);
  Close(m_pipeWrite);
  Close(m_stop);
  Close(m_release);
  Close(m_fifo);
}

bool CFifoOutput::Open(const std::string& path, std::string& error, bool held)
{
  m_path = path;
  // The FIFO itself, whatever its name leads to later.
  int handle = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (handle >= 0)
  {
    const std::string fifo = ProcPath(handle);
    m_fifo = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fifo < 0 && errno == ENXIO)
      m_fifo = OpenWhenRead(fifo);
    const int openError = errno;
    Close(handle);
    errno = openError;
  }
  if (m_fifo < 0)
  {
    error = errno == EINTR ? "interrupted while waiting for a reader of " + Quote(path)
                           : CannotWrite(path, std::strerror(errno));
    return false;
  }
  // Its reader sees the end of this run's stream, whatever comes after.
  RememberDone(m_fifo);
  int pipe[2] = {-1, -1};
  if (::fcntl(m_fifo, F_SETFL, ::fcntl(m_fifo, F_GETFL) | O_NONBLOCK) < 0 || ::pipe2(pipe, O_CLOEXEC) != 0 ||
      (m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0 ||
      (m_release = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0)
  {
    error = CannotWrite(path, std::strerror(errno));
    Close(pipe[0]);
    Close(pipe[1]);
    return false;
  }
  m_pipeRead = pipe[0];
  m_pipeWrite = pipe[1];
  m_writePath = ProcPath(m_pipeWrite);
  if (!held)
    Release();
  m_pump = StartThread([this] { Pump(); });
  return true;
}

void CFifoOutput::Release()
{
  if (m_release >= 0)
    ::eventfd_write(m_release, 1);
}

bool CFifoOutput::Finish(std::string& error)
{
  // The writer's end is the last one open: the pump reads to the end of what it wrote.
  Close(m_pipeWrite);
  Release();
  if (m_pump.joinable())
    m_pump.join();
  // The reader sees the end.
  Close(m_fifo);
  switch (m_pumped)
  {
  case EPumped::kAll:
    g_fifoSent.SentWhole(m_path);
    return true;
  case EPumped::kInterrupted:
    error = "interrupted while writing " + Quote(m_path);
    return false;
  default:
    error = CannotWrite(m_path, m_error != 0 ? std::strerror(m_error) : "not all of it was written");
    return false;
  }
}

bool CFifoOutput::WaitFor(int fd, short events)
{
  if (WaitReady(fd, events, m_stop))
    return true;
  m_pumped = CInterruptionScope::GetSignal() != 0 ? EPumped::kInterrupted : EPumped::kStopped;
  return false;
}

bool CFifoOutput::MoveOn(const char* data, std::size_t size)
{
  while (size > 0)
  {
    const ssize_t written = ::write(m_fifo, data, size);
    if (written > 0)
    {
      g_fifoSent.Sent(m_path);
      data += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EAGAIN)
    {
      CallWaitHook();
      if (!WaitFor(m_fifo, POLLOUT))
        return false;
    }
    else if (written < 0 && errno != EINTR)
    {
      m_error = errno;
      m_pumped = EPumped::kReaderLeft;
      return false;
    }
  }
  return true;
}

void CFifoOutput::Pump()
{
  BlockSignals();
  char buffer[1 << 16];
  // The writer may fill the pipe meanwhile, and waits: nothing goes on before the render starts.
  if (!WaitFor(m_release, POLLIN))
  {
    Close(m_pipeRead);
    return;
  }
  // A reader of a pipe may take its first read for the whole header (sox looks for the type in
  // it and goes back over it): the first write holds a whole buffer, or all the writer wrote
  // when that is less, so that the header and the first audio reach the reader at once.
  std::size_t held = 0;
  bool first = true;
  for (;;)
  {
    if (!WaitFor(m_pipeRead, POLLIN))
      break;
    const ssize_t count = ::read(m_pipeRead, buffer + held, sizeof buffer - held);
    if (count == 0)
    {
      if (held == 0 || MoveOn(buffer, held))
        m_pumped = EPumped::kAll;
      break;
    }
    if (count < 0 && errno != EINTR && errno != EAGAIN)
    {
      m_error = errno;
      m_pumped = EPumped::kReaderLeft;
      break;
    }
    held += count > 0 ? static_cast<std::size_t>(count) : 0;
    if (held == 0 || (first && held < sizeof buffer))
      continue;
    first = false;
    if (!MoveOn(buffer, held))
      break;
    held = 0;
  }
  // A writer still writing fails now rather than wait for a pump that is gone.
  Close(m_pipeRead);
}

} // namespace WavelornHost
