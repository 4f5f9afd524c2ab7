/*
 * Pins the two functors that let a CCharString be a key of std::unordered_map. The hash starts at
 * 0 and takes h = 5 * h + byte for each byte, so "ab" gives 5 * 97 + 98 = 583; bytes are signed
 * and the result stays within 32 bits. Equality compares exact characters.
 */
#include "Zentu/CoreUtilities/CharStringHash.h"

#include <gtest/gtest.h>

#include <unordered_map>

using Zentu::Core::CCharString;
using Zentu::CoreUtilities::CCharEquals;
using Zentu::CoreUtilities::CCharStringEquals;
using Zentu::CoreUtilities::CCharStringHash;

namespace {

TEST(CharStringHash, FiveTimesPlusSignedBytes)
{
  const CCharStringHash hash;
  EXPECT_EQ(0u, hash(CCharString()));
  EXPECT_EQ(0u, hash(CCharString("")));
  EXPECT_EQ(97u, hash(CCharString("a")));
  EXPECT_EQ(583u, hash(CCharString("ab")));
  EXPECT_EQ(583u, hash("ab"));
  // Bytes above 127 count as negative values.
  EXPECT_EQ(static_cast<std::size_t>(0xFFFFFFFFu - 22u), hash(CCharString("\xE9")));
  // The byte E9 counts as 233 - 256 = -23, so the expected value is 485 - 23 = 462.
  EXPECT_EQ(static_cast<std::size_t>(5u * 97u + 0xFFFFFFFFu - 22u) & 0xFFFFFFFFu, hash(CCharString("a\xE9")));
  // Wraps in 32 bits.
  const std::size_t longHash = hash(CCharString("a fairly long key that overflows"));
  EXPECT_LE(longHash, 0xFFFFFFFFu);
}

TEST(CharStringHash, KeysAreCaseSensitive)
{
  std::unordered_map<CCharString, int, CCharStringHash, CCharStringEquals> map;
  map[CCharString("Name")] = 1;
  map[CCharString("name")] = 2;
  EXPECT_EQ(2u, map.size());
  EXPECT_EQ(1, map.at(CCharString("Name")));
  EXPECT_TRUE(CCharEquals()("a", "a"));
  EXPECT_FALSE(CCharEquals()("a", "A"));
}

} // namespace
