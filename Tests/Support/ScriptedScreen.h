#pragma once
// A live screen for headless tests: it reports a person at the screen and, at each Update, acts
// as that person by running the next scripted step (mouse and key injections) on the test's
// thread. Set for its lifetime.

#include "Platform/Win32/Kernel32.h"
#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32Input.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace TestSupport {

class CScriptedScreen final : public Win32StandIn::IScreen
{
public:
  using TStep = std::function<void()>;

  CScriptedScreen() : m_thread(GetCurrentThreadId()) { Win32StandIn::SetScreen(this); }
  ~CScriptedScreen() override { Win32StandIn::SetScreen(nullptr); }
  CScriptedScreen(CScriptedScreen const&) = delete;
  CScriptedScreen& operator=(CScriptedScreen const&) = delete;

  void Add(TStep step) { m_steps.push_back(std::move(step)); }
  // A press and release of the key, one step.
  void AddKey(int key)
  {
    Add([key] {
      Win32StandIn::InjectKey(key, true);
      Win32StandIn::InjectKey(key, false);
    });
  }
  // Lower-case letters, digits and "." typed, a key a step.
  void AddTyping(std::string const& text)
  {
    for (char c : text)
      AddKey(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c == '.' ? VK_OEM_PERIOD : c);
  }
  // Any text typed as a keyboard with its own layout types it, a character a step.
  void AddText(std::string const& text)
  {
    for (char c : text)
      Add([c] {
        std::string const typed(1, c);
        Win32StandIn::InjectKey(VK_PACKET, true, typed.c_str());
        Win32StandIn::InjectKey(VK_PACKET, false);
      });
  }
  // After the last step the screen is closed from outside (Update answers false).
  void CloseAfterSteps() { m_closeAtEnd = true; }
  bool StepsDone() const { return m_steps.empty(); }

  void SetSize(SIZE size) { m_size = size; }

  bool IsLive() const override { return true; }
  SIZE GetSize() const override { return m_size; }
  DWORD GetThreadId() const override { return m_thread; }
  bool Update() override
  {
    if (!m_steps.empty())
    {
      TStep const step = std::move(m_steps.front());
      m_steps.pop_front();
      step();
      return true;
    }
    // A script that ran out while a modal loop still waits would hang the test: the screen
    // goes away instead.
    return !m_closeAtEnd && ++m_idleUpdates < kIdleLimit;
  }
  void Wait(std::chrono::steady_clock::time_point) override {}
  void Wake() override {}

private:
  static constexpr int kIdleLimit = 2000;
  SIZE m_size{1920, 1080};
  DWORD m_thread;
  std::deque<TStep> m_steps;
  bool m_closeAtEnd = false;
  int m_idleUpdates = 0;
};

} // namespace TestSupport
