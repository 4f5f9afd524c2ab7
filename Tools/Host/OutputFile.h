#pragma once

// An output file that replaces its target only once it is complete, through the framework's
// one way of replacing a person's file: until Commit the target keeps what it held (or stays
// absent), and an output that is not committed is removed with this object.
// A target that exists and is not a regular file (a terminal, /dev/null, a FIFO) has nothing to
// lose and is written directly; a FIFO through a CFifoOutput, whose waits a signal ends.

#include "FifoOutput.h"

#include "Zentu/System/FileReplacement.h"

#include <memory>
#include <string>

namespace WavelornHost {

class CPendingFile
{
public:
  CPendingFile() = default;
  CPendingFile(const CPendingFile&) = delete;
  CPendingFile& operator=(const CPendingFile&) = delete;

  // Makes the file to write for target; false with a message when it cannot be created.
  bool Create(const std::string& target, std::string& error);
  // Readies the file for its writer, just before it writes: a FIFO waits here for its reader.
  // False with a message when it cannot be had or a signal ended the wait.
  bool Open(std::string& error);
  // Where the writer writes, once open; it must have closed the file, checking every step,
  // before Commit.
  const std::string& GetWritePath() const;
  // Flushes the written file to the disk and renames it over the target (or waits until a FIFO's
  // reader has all of it); false with a message.
  bool Commit(std::string& error);

private:
  Zentu::System::CFileReplacement m_replacement;
  std::string m_target; // set only for a target written directly
  bool m_direct = false;
  bool m_isFifo = false;
  std::unique_ptr<CFifoOutput> m_fifo;
};

// Whether two output paths end in one file once every link is followed: the same existing
// regular file, or the same new file in the same folder (a link to a missing file names that
// file). Devices such as /dev/null may take several outputs.
bool IsSameTarget(const std::string& a, const std::string& b);

} // namespace WavelornHost
