#pragma once

// The host's calls that make or clean up an instance, kept apart from the process's exit: a host
// may call exit() while its other threads are inside them, and the exit handlers then take down
// what they use. From the moment this library loads, an exit handler waits for the calls inside (a
// few seconds at most) and refuses those that come later. A call that exits from inside (the
// host's map or log calling exit()) is not waited for: its thread never comes back to leave.
// Any thread may call; the gate itself is never destroyed.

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

  // What the process has set up, each time more: the handler is arranged again after each, once
  // per process, so that it runs before the exit handlers of all that (the module, what the first
  // instance's making set up, what the first editor's opening set up, the libraries they brought
  // in). The process registers the gate's one handler at most once per stage, and no other
  // exit-time work of this library's.
  enum class EStage
  {
    kLoaded,        // this library
    kFirstInstance, // the first instance made
    kFirstEditor,   // the first editor's opening ended
  };
  // The process's exit waits for the calls inside from now on.
  static void CloseBeforeExitTakesDown(EStage stage);
  // Keeps what a refused cleanup leaves for the process's end, reachable to a leak checker.
  static void Keep(void* left);
};

} // namespace WavelornLV2
