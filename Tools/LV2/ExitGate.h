#pragma once

// The host's calls that make or clean up an instance, kept apart from the process's exit: a host
// may call exit() while its other threads are inside them, and the exit handlers then take down
// what they use. Once the first instance is made, an exit handler that runs before those of
// everything set up until then waits for the calls inside (a few seconds at most) and refuses
// those that come later. Any thread may call; the gate itself is never destroyed.

namespace WavelornLV2 {

class CExitGate
{
public:
  // One call through the gate, for the length of its scope. Refused (IsOpen false) once the
  // process is ending: the call is then to do nothing.
  class CPass
  {
  public:
    CPass();
    ~CPass();
    CPass(const CPass&) = delete;
    CPass& operator=(const CPass&) = delete;

    bool IsOpen() const { return m_open; }

  private:
    bool m_open;
  };

  // Arranges, once per process, for the exit to wait for the calls inside; called once an
  // instance has been made, so that what making it set up goes after.
  static void CloseBeforeExitTakesDown();
  // Keeps what a refused cleanup leaves for the process's end, reachable to a leak checker.
  static void Keep(void* left);
};

} // namespace WavelornLV2
