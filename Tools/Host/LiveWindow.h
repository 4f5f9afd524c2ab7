#pragma once

// The live window (--show): the plug-in's editor shown on the X display while the input plays
// through the instance in real time, in a loop, until the window is closed or the program is
// interrupted (SIGINT, SIGTERM, SIGHUP; the caller's CInterruptionScope notes them). Changes the plug-in makes to its
// controls are printed as "NAME = VALUE" lines, the message boxes it shows as "[CAPTION] TEXT" lines.

#include "AudioFiles.h"
#include "HostInstance.h"
#include "HostOptions.h"

#include <ostream>
#include <string>

namespace WavelornHost {

// kExitOK once the window closed, kExitInterrupted plus the signal's number when one ended the
// run; otherwise an exit code with a message in error.
int RunLiveWindow(CHostInstance& instance, IAudioSource& source, const SHostOptions& options, std::ostream& out,
                  std::string& error);

} // namespace WavelornHost
