#pragma once

// Basic types and result codes of the host library.

#include <cstdint>

// A four-character code: the first character in the most significant byte.
using OSType = std::uint32_t;

constexpr OSType MakeOSType(char a, char b, char c, char d)
{
  return (static_cast<OSType>(static_cast<unsigned char>(a)) << 24) |
         (static_cast<OSType>(static_cast<unsigned char>(b)) << 16) |
         (static_cast<OSType>(static_cast<unsigned char>(c)) << 8) | static_cast<OSType>(static_cast<unsigned char>(d));
}

// Result codes of the entry points and of the library's own operations.
enum EPlugInResult : int
{
  kPI_NoError = 0,
  kPI_IncompleteGroup = -7002, // a group lacks its identity when it is initialised
  kPI_NoProcessGroup = -7003,  // the plug-in's group factory made no group
  kPI_NoEffectTypes = -7004,   // a group offers no effect type
  kPI_UnknownError = -7401     // any other failure inside the plug-in
};

class CProcess;

// Builds one plug-in instance for the host; null when none could be made.
using ProcessCreator = CProcess* (*)();
