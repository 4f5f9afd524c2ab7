#pragma once

// Hash and equality of string keys for hash maps. Names used as keys are case-sensitive and
// compared byte for byte everywhere.

#include "Zentu/Core/CharString.h"

#include <cstddef>
#include <cstdint>

namespace Zentu {
namespace CoreUtilities {

// h = 5h + c over the bytes taken as signed chars, in unsigned 32-bit arithmetic; "" hashes to 0.
struct CCharStringHash
{
  static std::uint32_t Hash(const char* text)
  {
    std::uint32_t h = 0;
    if (text != nullptr)
    {
      for (; *text != '\0'; ++text)
        h = 5u * h + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*text)));
    }
    return h;
  }

  std::size_t operator()(const Core::CCharString& key) const { return Hash(key.GetString()); }
  std::size_t operator()(const char* key) const { return Hash(key); }
};

struct CCharStringEquals
{
  bool operator()(const Core::CCharString& a, const Core::CCharString& b) const { return a.EqualsString(b); }
};

// Equality of C-string keys (strcmp == 0); null keys are never stored.
struct CCharEquals
{
  bool operator()(const char* a, const char* b) const;
};

} // namespace CoreUtilities
} // namespace Zentu
