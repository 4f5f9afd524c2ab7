#pragma once

// Building the process group: the factory the library's NewPlugIn calls (CreateProcessGroup,
// declared with the entry points) and its parts.

#include "Platform/RTAS/PlugInEntry.h"
#include "ZentuExt/RTASPlugin/RTASProcessGroup.h"

namespace ZentuExt {
namespace RTASPlugin {

// The channels of the product's filter, probed once per process at 44.1 kHz. Throws when the
// probe filter cannot be built; the next call tries again.
const Zentu::Audio::DSP::CProcessInfo& CacheProcessDescription();

// A new group (owned by the caller) with the cached process description.
CRTASProcessGroup* NewProcessGroup(OSType plugInId, const Zentu::DataModel::Objects::IConstProductInfo& productInfo,
                                   bool secondType);

} // namespace RTASPlugin
} // namespace ZentuExt
