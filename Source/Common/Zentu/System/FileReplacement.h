#pragma once

// Writing a file the person keeps (settings, presets, lists of choices) so that it is never lost
// half-way: the new content goes to a new file beside the target, every write, the flush to the
// disk and the close are checked, and only a complete file is renamed over the target. On any
// failure the target keeps what it held (or stays absent) and the new file is removed.
// A symbolic link stays a link: the file its chain of links ends in is replaced, or made when it
// is missing. A link loop, or a target that exists and is not a regular file (a folder, a device,
// a FIFO), is refused, never written into.
// The target's folder is held from Begin on: the new file is made, renamed and removed in that
// folder even when it is moved or renamed meanwhile. The new file gets the target's permissions,
// and its owner and group as far as the writer may give them.
// Any thread; one object per write.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace Zentu::System {

class CFileReplacement
{
public:
  CFileReplacement() = default;
  // Removes the new file unless it was committed.
  ~CFileReplacement();
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;

  // Creates the new file beside target. False, with "cannot write '<target>': <reason>" in
  // error, when target cannot be replaced or the new file cannot be made.
  bool Begin(const char* target, std::string& error);
  // The reason of the last failure alone, for callers that name the file their own way.
  const std::string& GetFailure() const { return m_failure; }
  // Appends bytes to the new file; false with the reason (the new file is then dropped).
  bool Write(const void* data, std::size_t size, std::string& error);
  // The new file's descriptor and a path that leads to it whatever its folder is called by then,
  // for writers that write it themselves until Finish (-1 and "" when no file is begun). Such a
  // writer leaves the descriptor open and must check its own writes.
  int GetDescriptor() const { return m_fd; }
  const std::string& GetWritePath() const { return m_writePath; }
  // Syncs and closes the new file, leaving only the rename to Commit: a caller that replaces
  // several files finishes them all first, so that a full disk stops it before any is replaced.
  // False with the reason (the new file is then dropped).
  bool Finish(std::string& error);
  // Finishes the new file unless that was done, and renames it over the target; false with the
  // reason.
  bool Commit(std::string& error);
  // Drops the new file; the target is left as it was.
  void Discard();

private:
  bool Fail(const std::string& reason, std::string& error);

  bool MakeNewFile(std::string& error);

  std::string m_name;       // the target as given, for messages
  std::string m_targetName; // the name in m_folder the rename replaces (links followed)
  std::string m_newName;    // the new file's name in m_folder
  std::string m_writePath;
  std::string m_failure;
  int m_folder = -1;
  int m_fd = -1;
  mode_t m_mode = 0; // the new file's permissions
  bool m_finished = false;
};

// Writes all of data to the descriptor, again after an interruption; the errno value of the
// failure, or 0.
int WriteAll(int fd, const void* data, std::size_t size);

// The folder part of path ("." when it has none, "/" at the root) and the name after it.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// The file path ends in once every symbolic link on the way is followed, its own and those its
// links lead to, also when that file is missing; a relative destination is taken from its link's
// folder. A missing folder on the way ends the chain there. False with the errno value in reason
// for a loop (ELOOP) or a link that cannot be read.
bool FinalTarget(const std::string& path, std::string& target, int& reason);

// The whole of bytes as the new content of target, through a CFileReplacement.
bool WriteFileReplacing(const char* target, const std::string& bytes, std::string& error);

} // namespace Zentu::System
