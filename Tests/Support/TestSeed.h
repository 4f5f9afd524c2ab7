#pragma once

// The seed of a randomised test: --gtest_random_seed=N when given, so that a failure replays;
// otherwise a fresh one, printed with every failure of the scope that traces it.

#include <gtest/gtest.h>

#include <random>

namespace ZentuTest {

inline unsigned TestSeed()
{
  const int flag = GTEST_FLAG_GET(random_seed);
  if (flag > 0)
    return static_cast<unsigned>(flag);
  return std::random_device{}() % 99999u + 1u; // GoogleTest's own seed range
}

} // namespace ZentuTest

// Printed with every failure of the calling scope, with how to replay it.
#define ZENTU_TRACE_SEED(seed) SCOPED_TRACE(::testing::Message() << "replay with --gtest_random_seed=" << (seed))
