#pragma once

// A run as a JACK client (--jack): the server joined, the instance run in its periods until the
// program is interrupted, the window (--show) closed or the server went away; the curves of the
// display periods written as they come, and what the run did said at its end.

#include "CurveDump.h"
#include "HostInstance.h"
#include "HostOptions.h"
#include "JackClient.h"
#include "LiveWindow.h"

#include <memory>
#include <ostream>
#include <string>

namespace WavelornHost {

// The client joined as --jack-name names it, a name the server changed said on err; null with an
// exit code and a message when no server could be joined.
std::unique_ptr<CJackClient> JoinJackServer(const SHostOptions& options, std::ostream& err, int& code,
                                            std::string& error);

// Runs the instance as the client until the run ends: kExitInterrupted plus the signal's number,
// kExitOK once the window closed, kExitServerGone (its message in error), or a failure to set the
// client up (the state not kept). The server's thread has left the instance when it returns.
SLiveEnd RunJackClient(CJackClient& client, CHostInstance& instance, CCurveDump& curves, const SHostOptions& options,
                       std::ostream& out, std::ostream& err);

// The frames run, at what rate and period, and the late periods (xruns), once the run ended.
void ReportJackRun(const CJackClient& client, const CHostInstance& instance, const CCurveDump& curves,
                   const SHostOptions& options, std::ostream& out, std::ostream& err);

} // namespace WavelornHost
