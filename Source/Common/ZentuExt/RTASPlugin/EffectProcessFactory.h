#pragma once

// The instance callback: what the host calls to insert one more instance of the plug-in.

#include "Platform/RTAS/RTASTypes.h"

namespace ZentuExt {
namespace RTASPlugin {

// The new instance's library-facing interface, or null when none could be built.
CProcess* CreateEffectProcess();

} // namespace RTASPlugin
} // namespace ZentuExt
