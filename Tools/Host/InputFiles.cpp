/*
 * Reads an input file whole through the shared reader, rewording two of its errors, and tells
 * whether two paths lead to one file.
 */
#include "InputFiles.h"

#include "Zentu/System/RegularFileReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace WavelornHost {

bool ReadInputFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& error)
{
  if (Zentu::System::ReadRegularFile(path.c_str(), limit, bytes, error) == Zentu::System::EFileRead::kRead)
    return true;
  // The host's messages predate the shared reader; scripts may match them.
  const std::string prefix = "cannot read '" + path + "': ";
  // Whole messages are compared, path included; one worded otherwise reaches the caller unchanged.
  if (error == prefix + "a folder, not a file")
    error = prefix + "not a regular file";
  else if (error == prefix + "no file name")
    error = prefix + std::strerror(ENOENT);
  return false;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
  struct stat first
  {
  };
  struct stat second
  {
  };
  // stat follows symbolic links, so links to one file match; a path that cannot be examined
  // matches nothing, not even itself.
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace WavelornHost
