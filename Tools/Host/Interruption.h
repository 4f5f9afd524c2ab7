#pragma once

// Ctrl-C, SIGTERM and SIGHUP (the terminal closed) while the host runs: the handlers only note
// the signal and wake the screen's wait; the run asks for it between blocks (or its loops) and
// ends without completing any output.

namespace Win32StandIn {
class IScreen;
}

namespace WavelornHost {

// Installs the handlers for its lifetime and restores the previous ones afterwards.
class CInterruptionScope
{
public:
  CInterruptionScope();
  ~CInterruptionScope();
  CInterruptionScope(const CInterruptionScope&) = delete;
  CInterruptionScope& operator=(const CInterruptionScope&) = delete;

  // The signal that arrived since the scope began, 0 for none.
  static int GetSignal();
  // The screen whose wait a signal ends (null: none); its Wake must be async-signal-safe.
  static void SetScreenToWake(Win32StandIn::IScreen* screen);
};

} // namespace WavelornHost
