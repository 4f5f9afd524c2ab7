#pragma once

// What the window platform found this machine lacks to draw the editor (fonts with the letters of
// its words): said as the host's notes, which --quiet leaves out as it does the others on how the
// output is made.

#include "Platform/Win32/Notices.h"

#include <ostream>
#include <string>

namespace WavelornHost {

// Tells on err, unless quiet, what the platform noticed since the last call.
inline void ReportMachineNotes(std::ostream& err, bool quiet)
{
  for (const std::string& note : Win32StandIn::TakeNotices())
    if (!quiet)
      err << "wavelorn-host: note: " << note << "\n";
}

} // namespace WavelornHost
