#pragma once

// Ctrl-C, SIGTERM, SIGHUP (the terminal closed) and every other signal whose default ends a
// program (SIGQUIT, SIGUSR1, SIGALRM and the like) while the host runs: the handlers only note
// the signal and wake the screen's wait and the waits on outputs; the run asks for it between
// blocks (or its loops) and ends without completing any output.

#include <string>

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
  // What the run says of how the signal ended it, in the words of --help: "terminated" for
  // SIGTERM, "hung up" for SIGHUP, "interrupted" for Ctrl-C and any other. Async-signal-safe.
  static const char* SignalWord(int signal);
  // A line that begins "wavelorn-host: interrupted", with the signal's own word there.
  static std::string WithSignalWord(const char* line, int signal);
  // A descriptor that turns readable (POLLIN) once a signal arrived in the scope, -1 outside
  // one: a wait that polls it along with what it waits for cannot miss the signal.
  static int GetWakeDescriptor();
  // The waits on outputs no longer end for the signal that came, only for a next one (a run that
  // goes on to save what the person set after Ctrl-C); GetSignal still names it.
  static void Rearm();
  // The screen whose wait a signal ends (null: none); its Wake must be async-signal-safe.
  static void SetScreenToWake(Win32StandIn::IScreen* screen);
  // Once the run has put something in place: from the scope's end on, a signal that would end
  // the program writes line to standard error and exits with 128+N. The scope's handlers give
  // way to those directly, so no signal meets its default action in between, which would end
  // the program without a word; a line that begins "wavelorn-host: interrupted" says the
  // signal's own word there. line must outlive the program.
  void EndSaying(const char* line);
  // After a scope that ended saying a line: the line a signal says from now on, once what it told
  // of changed (the report went out). line must outlive the program.
  static void ChangeLateLine(const char* line);

private:
  const char* m_lateLine = nullptr;
};

} // namespace WavelornHost
