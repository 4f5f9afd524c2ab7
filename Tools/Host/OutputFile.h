#pragma once

// An output file that replaces its target only once it is complete, through the framework's
// one way of replacing a person's file: until Commit the target keeps what it held (or stays
// absent), and an output that is not committed is removed with this object.
// A target that exists and is not a regular file (a terminal, /dev/null, a FIFO) has nothing to
// lose and is written directly.

#include "Zentu/System/FileReplacement.h"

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
  // Where the writer writes; it must have closed the file, checking every step, before Commit.
  const std::string& GetWritePath() const { return m_direct ? m_target : m_replacement.GetWritePath(); }
  // Flushes the written file to the disk and renames it over the target; false with a message.
  bool Commit(std::string& error);

private:
  Zentu::System::CFileReplacement m_replacement;
  std::string m_target; // set only for a target written directly
  bool m_direct = false;
};

// Whether two output paths end in one file: the same existing regular file (through links too),
// or the same new file in the same folder. Devices such as /dev/null may take several outputs.
bool IsSameTarget(const std::string& a, const std::string& b);

} // namespace WavelornHost
