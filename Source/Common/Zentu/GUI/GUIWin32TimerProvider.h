#pragma once
// Timers of a native widget or window: Win32 window timers whose id is the command's address.
// The table of commands and periods outlives the window, so timers added before the window
// exists (or before it is made again) start with it (RearmTimers after WM_CREATE).

#include "Zentu/System/TimerProvider.h"

#include "Platform/Win32/User32.h"

#include <unordered_map>

namespace Zentu {
namespace GUI {

template <class TOwner>
class TGUIWin32TimerProvider : public virtual System::ITimerProvider
{
public:
  explicit TGUIWin32TimerProvider(TOwner& owner) : m_owner(owner) { m_timers.max_load_factor(1.0f); }

  TGUIWin32TimerProvider(TGUIWin32TimerProvider const&) = delete;
  TGUIWin32TimerProvider& operator=(TGUIWin32TimerProvider const&) = delete;

  // The running timer restarts with the new period; the table keeps the first one.
  void AddTimer(int periodMs, Core::ICommand* command) override
  {
    if (command == nullptr)
      return;
    UINT_PTR const id = IdOf(command);
    if (HWND const window = m_owner.GetHandle())
      SetTimer(window, id, UINT(periodMs), nullptr);
    m_timers.emplace(id, periodMs);
  }

  void RemoveTimer(Core::ICommand*& command, bool destroy) override
  {
    UINT_PTR const id = IdOf(command);
    if (HWND const window = m_owner.GetHandle())
      KillTimer(window, id);
    m_timers.erase(id);
    if (destroy && command != nullptr)
    {
      delete command;
      command = nullptr;
    }
  }

  // WM_TIMER: runs the command registered under the id; false for an unknown or zero id.
  bool RunTimer(UINT_PTR id)
  {
    if (id == 0 || m_timers.find(id) == m_timers.end())
      return false;
    reinterpret_cast<Core::ICommand*>(id)->Execute();
    return true;
  }

  void RearmTimers()
  {
    HWND const window = m_owner.GetHandle();
    if (window == nullptr)
      return;
    for (auto const& entry : m_timers)
      SetTimer(window, entry.first, UINT(entry.second), nullptr);
  }

  bool HasTimer(Core::ICommand const* command) const { return m_timers.count(IdOf(command)) != 0; }

private:
  // Pointer-sized: ids are addresses.
  static UINT_PTR IdOf(Core::ICommand const* command) { return reinterpret_cast<UINT_PTR>(command); }

  TOwner& m_owner;
  std::unordered_map<UINT_PTR, int> m_timers;
};

} // namespace GUI
} // namespace Zentu
