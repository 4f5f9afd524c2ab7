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

// The new instance's library-facing interface. A failure to build it is thrown (bad_alloc, or
// what the instance's construction threw) after everything made for it was freed.
CProcess* CreateEffectProcess();

// An effect process over filter and editor (both owned from here on, also when this throws),
// with the filter set to 44.1 kHz. Null without a filter.
CProcess* NewEffectProcess(Zentu::Audio::Plugin::IPluginGUI* editor,
                           const Zentu::DataModel::Objects::IConstProductInfo& productInfo, double refreshRate,
                           Zentu::Audio::DSP::IFilter* filter);

} // namespace RTASPlugin
} // namespace ZentuExt
