#pragma once

// The live window (--show): the plug-in's editor shown on the X display while the input plays
// through the instance in real time, in a loop, until the window is closed or the program is
// interrupted (SIGINT, SIGTERM, SIGHUP or another signal that ends a program; the caller's
// CInterruptionScope notes them). Changes the plug-in makes to its controls, and those of the
// editor's time span, are printed as "NAME = VALUE" lines, the message boxes it shows as
// "[CAPTION] TEXT" lines.

#include "Input/AudioFiles.h"
#include "EventScripts.h"
#include "HostInstance.h"
#include "HostOptions.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace WavelornHost {

// The block --show plays in when -b is not given. A display period ends with the block that
// reaches it (the count starts again from 0 there), so the block is chosen from 64 to 256
// samples to end the periods as close as it can to every 20 ms, a whole number of blocks when
// one fits: 147 at 44.1 kHz (50 pictures a second), 240 at 48 kHz. With -b 512 at 44.1 kHz
// the editor would see 43.
int ChooseLiveBlock(int rate);

// How a live window's run ended.
struct SLiveEnd
{
  // kExitOK once the window closed, kExitInterrupted plus the signal's number when one ended the
  // run; otherwise an exit code with a message in error.
  int code = kExitOK;
  std::string error;
  // Whether the instance is as the person left it, its state theirs to save: so after the window
  // closed, a signal, a lost display, and an editor that could load no skin (kExitModule, ended as
  // soon as it opened: a blank window is no editor), not after a failure of the input or the
  // window's making.
  bool stateKept = true;
};

// What plays through the instance while the window shows, asked by the window's loop whenever
// it wakes.
class ILiveAudio
{
public:
  virtual ~ILiveAudio() = default;
  // Once the window's reports listen, before the window opens; false with how the run ends in end.
  virtual bool Start(SLiveEnd& end)
  {
    (void)end;
    return true;
  }
  // As the window's run ends, before its reports stop listening.
  virtual void Stop() {}
  // Plays what is due; false once the audio cannot go on, with how the run ends in end.
  virtual bool Play(SLiveEnd& end) = 0;
  // The editor ticked: it has taken the display periods made so far.
  virtual void PeriodsTaken() {}
  // When Play has work to do next.
  virtual std::chrono::steady_clock::time_point NextDue() const = 0;
};

// The window over audio that plays by itself or by the loop's asking.
SLiveEnd RunLiveWindow(CHostInstance& instance, ILiveAudio& audio, const SHostOptions& options, std::ostream& out,
                       std::ostream& err);

// The events go with every lap of the input, at their times in it, as a render sends them; those
// that the first lap could not apply are named on err, after firstLap (where given) was called
// with the frames of that lap: what reading the input found is said as a render says it.
// 3-D views the editor's skin cannot draw are told on err as they come; without the memory for
// them the run ends as any run short of memory (std::bad_alloc).
SLiveEnd RunLiveWindow(CHostInstance& instance, IAudioSource& source, CEventPlayer& events, const SHostOptions& options,
                       std::ostream& out, std::ostream& err,
                       const std::function<void(std::int64_t)>& firstLap = nullptr);

} // namespace WavelornHost
