#pragma once

// One run of the host program: load the module, insert an instance, restore state, set
// parameters, render the input with its automation and MIDI, save what was asked for.

#include "HostOptions.h"

#include <iosfwd>
#include <string>

namespace WavelornHost {

// Runs the whole job; messages go to out (summary) and err (errors). Returns an exit code.
int RunHost(const SHostOptions& options, const std::string& defaultModule, std::ostream& out, std::ostream& err);

} // namespace WavelornHost
