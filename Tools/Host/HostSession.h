#pragma once

// One run of the host program: load the module, insert an instance, restore state, set
// parameters, render the input with its automation and MIDI, save what was asked for.

#include "HostOptions.h"

#include <iosfwd>
#include <string>

namespace WavelornHost {

// What a run left in place, for what is said of it once it ended.
enum class EWritten
{
  kNothing,
  kOutputs, // a render's outputs, every one
  kState,   // the state --show saved when its window closed
};

// What a signal that ends the program says of what the run left in place, before or once the
// report was written; null for nothing.
const char* InterruptedLine(EWritten written, bool reported = false);

// Once the report reached standard output: a signal from then on that ends the program says
// no more than what the run left in place.
void ReportWritten(EWritten written);

// Runs the whole job; messages go to out (summary) and err (errors). Returns an exit code, and
// in written (when given) what the run left in place. From the moment it left something in
// place, a signal ends the program saying so (InterruptedLine), also after RunHost returned.
int RunHost(const SHostOptions& options, const std::string& defaultModule, std::ostream& out, std::ostream& err,
            EWritten* written = nullptr);

// Tests only: called once every output of a render is complete on the disk, just before the run
// asks for a signal and puts them in place; null for none.
void SetOutputsFinishedHook(void (*hook)());

} // namespace WavelornHost
