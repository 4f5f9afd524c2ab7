#pragma once

// Reading the host's small input files (event scripts, saved states) whole, with a size limit
// checked before anything is read, and telling whether two paths name the same file.

#include <cstddef>
#include <string>

namespace WavelornHost {

// The largest event file and state file the host reads.
constexpr std::size_t kMaxEventFileBytes = 64u * 1024u * 1024u;
constexpr std::size_t kMaxStateFileBytes = 16u * 1024u * 1024u;

// The whole regular file at path into bytes. False, with "cannot read '<path>': <reason>" in
// error, when it is missing, not a regular file, larger than limit or a read fails.
bool ReadInputFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& error);

// "cannot read '<path>': not enough memory", as ReadInputFile says when the bytes do not fit:
// also for what is made of them once read.
std::string NotEnoughMemory(const std::string& path);

// The whole text file at path, as ReadInputFile reads it, without the UTF-8 byte-order mark it
// may start with. A UTF-16 or UTF-32 text is refused with "<quoted path> is UTF-16 text; ...".
bool ReadTextFile(const std::string& path, std::size_t limit, std::string& text, std::string& error);

// True when both paths exist and name one file (device and inode, after symbolic links).
bool IsSameFile(const std::string& a, const std::string& b);

} // namespace WavelornHost
