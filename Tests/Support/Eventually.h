#pragma once

#include <chrono>
#include <thread>

namespace ZentuTest {

// Waits until the condition holds, polling; false only after a deadline generous enough for a
// loaded machine under a sanitizer.
template <class Condition>
bool Eventually(Condition condition)
{
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace ZentuTest
