/*
 * Writes the host's outputs by two routes. CPendingFile picks at Create between a replacement
 * file, renamed over the target at Commit, and direct writing to a target that is not a regular
 * file, with a FIFO behind a CFifoOutput; its calls go Create, Open, the writer's work on
 * GetWritePath, Finish, Commit. COutputStream buffers in CBuffer, whose Drain hands its bytes to
 * the descriptor, and the first failure stays in m_error. IsSameTarget tells whether two paths
 * would end in one file.
 */
#include "OutputFile.h"

#include "InputText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace WavelornHost {

namespace {

constexpr std::size_t kStreamBufferBytes = 64 * 1024;

int OpenForWriting(const std::string& path)
{
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

using Zentu::System::WriteAll;

} // namespace

COutputStream::CBuffer::CBuffer() : m_bytes(new char[kStreamBufferBytes]) {}

bool COutputStream::CBuffer::Open(const std::string& path)
{
  m_error.clear();
  m_fd = OpenForWriting(path);
  if (m_fd < 0)
  {
    m_error = std::strerror(errno);
    return false;
  }
  setp(m_bytes.get(), m_bytes.get() + kStreamBufferBytes);
  return true;
}

void COutputStream::CBuffer::Attach(int fd, int unusable)
{
  m_error.clear();
  m_fd = fd;
  m_unusable = unusable;
  setp(m_bytes.get(), m_bytes.get() + kStreamBufferBytes);
}

void COutputStream::CBuffer::Fail(int error)
{
  if (m_error.empty())
    m_error = std::strerror(error);
}

bool COutputStream::CBuffer::Drain()
{
  // The buffer is emptied before the write is tried, so the bytes of a failed write are dropped
  // and not sent again. Once m_error is set, later drains fail without touching the descriptor.
  const auto size = static_cast<std::size_t>(pptr() - pbase());
  setp(m_bytes.get(), m_bytes.get() + kStreamBufferBytes);
  if (m_fd < 0 || !m_error.empty())
    return false;
  if (size > 0 && m_unusable != 0)
    Fail(m_unusable);
  else if (const int error = WriteAll(m_fd, m_bytes.get(), size))
    Fail(error);
  return m_error.empty();
}

COutputStream::CBuffer::int_type COutputStream::CBuffer::overflow(int_type c)
{
  // A successful drain leaves the whole buffer free, so c, the character that did not fit, has
  // room; a c of eof asks for the drain alone.
  if (!Drain())
    return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof()))
  {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int COutputStream::CBuffer::sync()
{
  return Drain() ? 0 : -1;
}

bool COutputStream::CBuffer::Close()
{
  if (m_fd < 0)
    return m_error.empty();
  // Drain's result is not needed: a failure is kept in m_error, and a later error of close cannot
  // replace it, as Fail keeps the first.
  Drain();
  if (::close(m_fd) != 0)
    Fail(errno);
  m_fd = -1;
  return m_error.empty();
}

void COutputStream::CBuffer::Discard()
{
  setp(m_bytes.get(), m_bytes.get() + kStreamBufferBytes);
  if (m_fd >= 0)
    ::close(m_fd);
  m_fd = -1;
}

COutputStream::COutputStream() : std::ostream(nullptr)
{
  // The base is built before m_buffer, so it starts with no buffer, which sets badbit; rdbuf
  // installs the buffer and clears that state.
  rdbuf(&m_buffer);
}

COutputStream::~COutputStream()
{
  m_buffer.Close();
}

bool COutputStream::Open(const std::string& path)
{
  clear();
  const bool opened = m_buffer.Open(path);
  if (!opened)
    setstate(std::ios::failbit);
  return opened;
}

void COutputStream::Attach(int fd, int unusable)
{
  clear();
  m_buffer.Attach(fd, unusable);
}

bool COutputStream::Close()
{
  const bool closed = m_buffer.Close();
  return closed && !fail();
}

void COutputStream::Discard()
{
  m_buffer.Discard();
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& reason)
{
  const int fd = OpenForWriting(path);
  if (fd < 0)
  {
    reason = std::strerror(errno);
    return false;
  }
  int error = WriteAll(fd, static_cast<const char*>(data), size);
  // Closed whether or not the write worked; an error of close counts only when the write had none.
  if (::close(fd) != 0 && error == 0)
    error = errno;
  if (error != 0)
    reason = std::strerror(error);
  return error == 0;
}

bool IsSameTarget(const std::string& a, const std::string& b)
{
  if (a.empty() || b.empty())
    return false;
  // Each name as the file its links end in, so that a link to a file not made yet is that file.
  // A loop is no file: writing it is refused on its own.
  std::string firstTarget;
  std::string secondTarget;
  int reason = 0;
  if (!Zentu::System::FinalTarget(a, firstTarget, reason) || !Zentu::System::FinalTarget(b, secondTarget, reason))
    return false;
  struct stat first
  {
  };
  struct stat second
  {
  };
  const bool firstExists = ::stat(firstTarget.c_str(), &first) == 0;
  const bool secondExists = ::stat(secondTarget.c_str(), &second) == 0;
  if (firstExists != secondExists)
    return false;
  // Device and inode match for hard links and for different spellings of one path; S_ISREG lets
  // two outputs share /dev/null.
  if (firstExists)
    return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  // Neither exists yet: one name in one folder.
  using Zentu::System::FolderOf;
  using Zentu::System::NameOf;
  // The folders are compared by inode, so one folder reached under two names still matches; a
  // folder that does not exist makes the answer false.
  return NameOf(firstTarget) == NameOf(secondTarget) && ::stat(FolderOf(firstTarget).c_str(), &first) == 0 &&
         ::stat(FolderOf(secondTarget).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

namespace {

// A file the person may write in a folder they may not: the new file is made beside it, which
// the refusal's reason alone does not tell.
std::string FolderNote(const std::string& target)
{
  std::string path;
  int reason = 0;
  if (!Zentu::System::FinalTarget(target, path, reason) || ::access(path.c_str(), W_OK) != 0 ||
      ::access(Zentu::System::FolderOf(path).c_str(), W_OK) == 0)
    return "";
  return "; its folder must be writable, as the new file is made beside it";
}

} // namespace

bool CPendingFile::Create(const std::string& target, std::string& error)
{
  m_replacement.Discard();
  m_fifo.reset();
  m_fifoFailure.clear();
  struct stat status
  {
  };
  // stat follows links, so a link to a FIFO counts as one. When stat fails, as for a target not
  // made yet, the replacement route is taken.
  m_direct = ::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
  m_isFifo = m_direct && S_ISFIFO(status.st_mode);
  m_target = m_direct ? target : std::string();
  m_name = target;
  if (m_direct || m_replacement.Begin(target.c_str(), error))
    return true;
  Fail(error);
  // Added after Fail, which overwrites error.
  error += FolderNote(target);
  return false;
}

bool CPendingFile::Fail(std::string& error) const
{
  // The name as every message of the host quotes it.
  error = CannotWrite(m_name, m_replacement.GetFailure());
  return false;
}

bool CPendingFile::Open(std::string& error, bool held)
{
  if (!m_isFifo || m_fifo != nullptr)
    return true;
  m_fifo = std::make_unique<CFifoOutput>();
  return m_fifo->Open(m_target, error, held);
}

void CPendingFile::Release()
{
  if (m_fifo != nullptr)
    m_fifo->Release();
}

const std::string& CPendingFile::GetWritePath() const
{
  // Ask only after Open: until then a FIFO has no CFifoOutput, and the path returned is the FIFO's
  // own, not the pipe's.
  if (m_fifo != nullptr)
    return m_fifo->GetWritePath();
  return m_direct ? m_target : m_replacement.GetWritePath();
}

bool CPendingFile::Finish(std::string& error)
{
  if (!m_direct)
    return m_replacement.Finish(error) || Fail(error);
  // Said once: a second call has no pump left to ask.
  if (m_fifo != nullptr)
    m_fifo->Finish(m_fifoFailure);
  // m_fifoFailure outlives the pump, so the Finish inside Commit gives the same answer as an
  // earlier one; a terminal or device leaves it empty and succeeds at once.
  m_fifo.reset();
  if (!m_fifoFailure.empty())
    error = m_fifoFailure;
  return m_fifoFailure.empty();
}

bool CPendingFile::Commit(std::string& error)
{
  if (!m_direct)
    return m_replacement.Commit(error) || Fail(error);
  const bool complete = Finish(error);
  m_direct = false;
  m_isFifo = false;
  m_target.clear();
  return complete;
}

} // namespace WavelornHost
