#pragma once

// Ctrl-C and SIGTERM while the host renders: the handlers only note the signal; the render loop
// asks for it between blocks and ends the run without completing any output.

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
};

} // namespace WavelornHost
