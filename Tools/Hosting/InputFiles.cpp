/*
 * Reads small files whole through the shared reader and rewords its failures for the host's
 * messages. ReadTextFile builds on ReadInputFile, then refuses wide encodings and strips a UTF-8
 * mark in place. A failed read comes back as false with the reason in error; IsSameFile gives no
 * reason and just answers false.
 */
#include "InputFiles.h"

#include "InputText.h"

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
  // An error without this exact prefix goes out as the reader worded it.
  if (error.rfind(prefix, 0) != 0)
    return false;
  std::string reason = error.substr(prefix.size());
  if (reason == "a folder, not a file")
    reason = "not a regular file";
  else if (reason == "no file name")
    reason = std::strerror(ENOENT);
  error = "cannot read " + Quote(path) + ": " + reason;
  return false;
}

std::string NotEnoughMemory(const std::string& path)
{
  return "cannot read " + Quote(path) + ": not enough memory";
}

bool ReadTextFile(const std::string& path, std::size_t limit, std::string& text, std::string& error)
{
  if (!ReadInputFile(path, limit, text, error))
    return false;
  const std::string_view encoding = WideEncoding(text);
  if (!encoding.empty())
  {
    error = Quote(path) + " is " + std::string(encoding) + " text; the host reads UTF-8 (ASCII) text files";
    return false;
  }
  const std::string_view content = WithoutUtf8Signature(text);
  // content is a view into text, so the size difference is the mark's length: 3 bytes with a mark,
  // and nothing to erase without one.
  if (content.size() != text.size())
    text.erase(0, text.size() - content.size());
  return true;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
  struct stat first
  {
  };
  struct stat second
  {
  };
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace WavelornHost
