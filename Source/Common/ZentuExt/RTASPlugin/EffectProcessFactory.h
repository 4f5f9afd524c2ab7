#pragma once

// The instance callback: what the host calls to insert one more instance of the plug-in.

#include "Platform/RTAS/RTASTypes.h"
#include "Zentu/Audio/DSP/Filter.h"

namespace Zentu {
namespace Audio {
namespace Plugin {
class IPluginGUI;
} // namespace Plugin
} // namespace Audio
} // namespace Zentu

namespace ZentuExt {
namespace RTASPlugin {

// The new instance's library-facing interface, or null when none could be built.
CProcess* CreateEffectProcess();

// An effect process over filter and editor (both owned from here on, also on failure), with the
// filter set to 44.1 kHz. Null without a filter.
CProcess* NewEffectProcess(Zentu::Audio::Plugin::IPluginGUI* editor,
                           const Zentu::DataModel::Objects::IConstProductInfo& productInfo, double refreshRate,
                           Zentu::Audio::DSP::IFilter* filter);

} // namespace RTASPlugin
} // namespace ZentuExt
