#pragma once

// What a test does should a wait on a program it does not control last beyond the patience (a
// run that missed its signal, a stopped program that holds the display): the wait then ends
// instead of hanging the test, and the test learns that the action was needed.

#include "Support/Eventually.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ZentuTest {

class CLastResort
{
public:
  explicit CLastResort(std::function<void()> action)
    : m_thread([this, action = std::move(action)] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // In short turns: the patience's end is in fair time.
        const CPatience patience(kPatience);
        while (!m_ended.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_cancelled; }))
          if (patience.IsOver())
            break;
        if (m_cancelled)
          return;
        m_steppedIn = true;
        lock.unlock();
        action();
      })
  {
  }
  ~CLastResort() { Cancel(); }
  CLastResort(const CLastResort&) = delete;
  CLastResort& operator=(const CLastResort&) = delete;

  // Once the wait ended: whether the action had to be taken.
  bool Cancel()
  {
    {
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_cancelled = true;
    }
    m_ended.notify_one();
    if (m_thread.joinable())
      m_thread.join();
    return m_steppedIn;
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_cancelled = false;
  bool m_steppedIn = false;
  std::thread m_thread;
};

} // namespace ZentuTest
