#pragma once

#include "Support/FairClock.h"

#include <chrono>
#include <thread>

// How many times slower this build runs its tests (a sanitizer's): see cmake/ZentuTargets.cmake.
#ifndef ZENTU_TEST_SLOWDOWN
#define ZENTU_TEST_SLOWDOWN 1
#endif

namespace ZentuTest {

// How long a wait for what a test expects lasts before it fails, in fair time (see FairClock.h):
// enough for module loading and the skin, times the build's slowdown.
constexpr std::chrono::seconds kPatience(30 * ZENTU_TEST_SLOWDOWN);

// Waits until the condition holds, polling; false only after the patience.
template <class Condition>
bool Eventually(Condition condition)
{
  const CPatience patience(kPatience);
  while (!condition())
  {
    if (patience.IsOver())
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace ZentuTest
