#pragma once

// An output file that replaces its target only once it is complete: it is written to a new file
// in the target's folder and renamed over the target by Commit. Until then the target keeps what
// it held (or stays absent); an output that is not committed is removed with this object.
// A target that exists and is not a regular file (a terminal, /dev/null) is written directly.

#include <string>

namespace WavelornHost {

class CPendingFile
{
public:
  CPendingFile() = default;
  // Removes the written file unless it was committed.
  ~CPendingFile();
  CPendingFile(const CPendingFile&) = delete;
  CPendingFile& operator=(const CPendingFile&) = delete;

  // Makes the file to write for target; false with a message when it cannot be created.
  bool Create(const std::string& target, std::string& error);
  // Where the writer writes; it must have closed the file, checking every step, before Commit.
  const std::string& GetWritePath() const { return m_writePath; }
  // Flushes the written file to the disk and renames it over the target; false with a message.
  bool Commit(std::string& error);

private:
  void Discard();

  std::string m_name;
  std::string m_target;
  std::string m_writePath;
  int m_fd = -1;
  bool m_direct = false;
};

// Whether two output paths end in one file: the same existing regular file (through links too),
// or the same new file in the same folder. Devices such as /dev/null may take several outputs.
bool IsSameTarget(const std::string& a, const std::string& b);

} // namespace WavelornHost
