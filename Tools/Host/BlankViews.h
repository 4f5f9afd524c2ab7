#pragma once

// The editor's 3-D views that the offscreen renderer could not draw: they stay blank. Why is
// told once per run, in the loader's words when the renderer could not be loaded; when there
// was no room for it the run ends as any run short of memory.

#include "Platform/Win32/WglRenderer.h"

#include <new>
#include <ostream>
#include <string>

namespace WavelornHost {

// Tells on err why 3-D views were left blank since the last call; throws std::bad_alloc when it
// was for want of memory.
inline void ReportBlankViews(std::ostream& err)
{
  std::string reason;
  switch (Win32StandIn::TakeGlFault(reason))
  {
  case Win32StandIn::EGlFault::kNoMemory:
    throw std::bad_alloc();
  case Win32StandIn::EGlFault::kNoRenderer:
    err << "wavelorn-host: warning: the 3-D views are drawn blank: " << reason << "\n";
    break;
  case Win32StandIn::EGlFault::kNone:
    break;
  }
}

} // namespace WavelornHost
