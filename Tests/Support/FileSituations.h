#pragma once

// What a careless or hostile person may put where a program expects one of its files (a folder,
// a link to an endless device, a FIFO nobody writes, a huge sparse file), a full disk to write
// on, and a snapshot of a folder to tell that nothing in it changed.

#include "Support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace ZentuTest {

enum class EFileSituation
{
  kFolder,
  kDevZeroLink,
  kFifo,
  kHugeSparseFile // larger than any limit: 1 GB of holes
};

inline const char* NameOf(EFileSituation situation)
{
  switch (situation)
  {
  case EFileSituation::kFolder:
    return "a folder";
  case EFileSituation::kDevZeroLink:
    return "a link to /dev/zero";
  case EFileSituation::kFifo:
    return "a FIFO";
  case EFileSituation::kHugeSparseFile:
    return "a 1 GB sparse file";
  }
  return "?";
}

// Puts the situation at path (whose folder exists), replacing what was there.
inline void MakeSituation(EFileSituation situation, const std::filesystem::path& path)
{
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
  switch (situation)
  {
  case EFileSituation::kFolder:
    std::filesystem::create_directory(path);
    std::ofstream(path / "inside.txt") << "a file in the folder\n";
    break;
  case EFileSituation::kDevZeroLink:
    std::filesystem::create_symlink("/dev/zero", path);
    break;
  case EFileSituation::kFifo:
    ::mkfifo(path.c_str(), 0644);
    break;
  case EFileSituation::kHugeSparseFile: {
    std::ofstream file(path, std::ios::binary);
    file << "<a>";
    file.close();
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
    break;
  }
  }
}

// Every entry below a folder: its kind, and the bytes of regular files (sparse files by size
// only). Two equal snapshots mean nothing was added, removed or changed.
inline std::map<std::string, std::string> SnapshotFolder(const std::filesystem::path& folder)
{
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
  {
    const std::filesystem::path& path = it->path();
    const std::string name = path.lexically_relative(folder).string();
    const std::filesystem::file_status status = std::filesystem::symlink_status(path);
    if (std::filesystem::is_symlink(status))
      entries[name] = "link to " + std::filesystem::read_symlink(path).string();
    else if (std::filesystem::is_directory(status))
      entries[name] = "folder";
    else if (std::filesystem::is_fifo(status))
      entries[name] = "fifo";
    else if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path) > (1u << 24))
      entries[name] = "large file of " + std::to_string(std::filesystem::file_size(path)) + " bytes";
    else if (std::filesystem::is_regular_file(status))
    {
      std::ifstream file(path, std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      const std::string content = bytes.str();
      // Long contents by size and hash, so that a differing snapshot stays readable.
      entries[name] = content.size() <= 512 ? "file: " + content
                                            : "file of " + std::to_string(content.size()) + " bytes, hash " +
                                                  std::to_string(std::hash<std::string>()(content));
    }
    else
      entries[name] = "other";
    if (std::filesystem::is_symlink(status) || std::filesystem::is_fifo(status))
      it.disable_recursion_pending();
  }
  return entries;
}

// The entries of two snapshots that came ("+name"), went or changed; "" when none did.
inline std::string ChangedEntries(const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& after)
{
  std::string names;
  for (const auto& entry : before)
    if (after.count(entry.first) == 0 || after.at(entry.first) != entry.second)
      names += " " + entry.first;
  for (const auto& entry : after)
    if (before.count(entry.first) == 0)
      names += " +" + entry.first;
  return names;
}

// A small file system of its own (tmpfs) mounted at a folder, filled up on request: writes on
// it fail for want of space. Needs root and a test run in a mount namespace of its own (see
// PrivateMounts.h); Reason() says why there is none otherwise.
class CSmallDisk
{
public:
  CSmallDisk(const std::filesystem::path& folder, std::size_t bytes) : m_folder(folder)
  {
    std::filesystem::create_directories(folder);
    // Mounted in the machine's namespace, a disk outlives a run stopped before its unmount.
    if (!InPrivateMounts())
    {
      m_reason = "a small disk is mounted only in a mount namespace of its own: the test runs through "
                 "RunInPrivateMounts";
      ADD_FAILURE() << m_reason;
      return;
    }
    if (::geteuid() != 0)
    {
      m_reason = "mounting a small disk needs root (CI runs as root)";
      return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("zentu-small-disk", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    {
      m_reason = std::string("mounting a small disk failed: ") + std::strerror(errno);
      return;
    }
    m_mounted = true;
  }
  ~CSmallDisk()
  {
    if (m_mounted)
      ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  CSmallDisk(const CSmallDisk&) = delete;
  CSmallDisk& operator=(const CSmallDisk&) = delete;

  bool IsMounted() const { return m_mounted; }
  const std::string& Reason() const { return m_reason; }

  // Takes every free byte with a filler file.
  void Fill() const
  {
    std::ofstream filler(m_folder / ".filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
      filler.flush();
    filler.clear();
    // What fits of a last partial block.
    for (int i = 0; i < 4096 && filler.put('f'); ++i)
      filler.flush();
  }

private:
  std::filesystem::path m_folder;
  std::string m_reason;
  bool m_mounted = false;
};

} // namespace ZentuTest
