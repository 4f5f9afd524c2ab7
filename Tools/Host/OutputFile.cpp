#include "OutputFile.h"

#include <sys/stat.h>

namespace WavelornHost {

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
  if (firstExists)
    return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  // Neither exists yet: one name in one folder.
  using Zentu::System::FolderOf;
  using Zentu::System::NameOf;
  return NameOf(firstTarget) == NameOf(secondTarget) && ::stat(FolderOf(firstTarget).c_str(), &first) == 0 &&
         ::stat(FolderOf(secondTarget).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool CPendingFile::Create(const std::string& target, std::string& error)
{
  m_replacement.Discard();
  m_fifo.reset();
  struct stat status
  {
  };
  m_direct = ::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
  m_isFifo = m_direct && S_ISFIFO(status.st_mode);
  m_target = m_direct ? target : std::string();
  return m_direct || m_replacement.Begin(target.c_str(), error);
}

bool CPendingFile::Open(std::string& error)
{
  if (!m_isFifo || m_fifo != nullptr)
    return true;
  m_fifo = std::make_unique<CFifoOutput>();
  return m_fifo->Open(m_target, error);
}

const std::string& CPendingFile::GetWritePath() const
{
  if (m_fifo != nullptr)
    return m_fifo->GetWritePath();
  return m_direct ? m_target : m_replacement.GetWritePath();
}

bool CPendingFile::Commit(std::string& error)
{
  if (m_direct)
  {
    const bool complete = m_fifo == nullptr || m_fifo->Finish(error);
    m_fifo.reset();
    m_direct = false;
    m_isFifo = false;
    m_target.clear();
    return complete;
  }
  return m_replacement.Commit(error);
}

} // namespace WavelornHost
