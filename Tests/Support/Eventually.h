#pragma once

#include <chrono>
#include <thread>

namespace ZentuTest {

// How long a wait for what a test expects lasts before it fails: enough for a loaded machine
// under a sanitizer, module loading and the skin included.
constexpr std::chrono::seconds kPatience(30);

// Waits until the condition holds, polling; false only after the patience.
template <class Condition>
bool Eventually(Condition condition)
{
  auto const deadline = std::chrono::steady_clock::now() + kPatience;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace ZentuTest
