#pragma once

// Reading a file the program did not write itself (settings, presets, skins, lists of choices)
// whole: only a regular file is read, never a folder, device or FIFO (opened without waiting for
// a writer, then refused), and never more than the limit its kind allows, checked before
// anything is read. Every failure comes back with its reason; nothing is thrown. Any thread.

#include <cstddef>
#include <cstdio>
#include <string>

namespace Zentu::System {

enum class EFileRead
{
  kRead,    // bytes hold the whole file
  kMissing, // nothing exists at the path (error still says so)
  kRefused  // error holds "cannot read '<path>': <reason>"
};

EFileRead ReadRegularFile(const char* path, std::size_t limit, std::string& bytes, std::string& error);

// The regular file at path opened for reading as a stream, for readers that decode as they read
// (the caller closes it); null, with the reason in error, for anything else.
std::FILE* OpenRegularFile(const char* path, std::string& error);

// "64 MB", "512 KB" or "100 bytes": limits as messages give them.
std::string DescribeSize(std::size_t bytes);

} // namespace Zentu::System
