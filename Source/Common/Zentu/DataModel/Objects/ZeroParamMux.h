#pragma once

// A mux function for links that must never move their targets off 0, whatever their sources
// say (the MIDI settings panes keep one such link).

#include "Zentu/DataModel/Objects/ParamMuxFunctions.h"

namespace Zentu {
namespace DataModel {
namespace Objects {
namespace ParamMux {

// Ignores the values (does not even walk them) and gives 0.
inline float Zero(IConstFloatValueIterator&)
{
  return 0.0f;
}

} // namespace ParamMux
} // namespace Objects
} // namespace DataModel
} // namespace Zentu
