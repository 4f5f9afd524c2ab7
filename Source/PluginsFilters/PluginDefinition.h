#pragma once

// What makes the framework into this plug-in: its product info, plug-in id, default display
// refresh rate and the factory of its DSP. The host adapter registers the plug-in with these and
// creates each instance's top filter through CreatePluginFilter and its editor through
// CreatePluginGUI (defined with the editor).

#include "PluginsFilters/Oscilloscope.h"
#include "Zentu/Audio/DSP/MidSideFromStereoFilter.h"
#include "Zentu/Audio/DSP/StereoFromMonoFilter.h"

#include <cstdint>

namespace PluginsFilters {

// The product's top filter: "Stereo Mode" over two oscilloscopes, left and right (or mid and
// side); two inputs, no outputs.
using CStereoOscilloscope =
    Zentu::Audio::DSP::TMSLRFromStereoFilter<Zentu::Audio::DSP::TStereoFromMonoFilter<COscilloscope>>;

} // namespace PluginsFilters

namespace Zentu {
namespace Audio {
namespace Plugin {

class IPluginGUI;

// A new top filter owned by the caller; null when allocation fails.
DSP::IFilter* CreatePluginFilter();

// A new editor owned by the caller (deleted through its interface); null when allocation fails.
IPluginGUI* CreatePluginGUI();

// Shared by every instance in the process, from module load to unload.
const DataModel::Objects::IConstProductInfo& GetProductInfo();

// The four-character code "1237": the bytes from the most significant down are '1' '2' '3' '7'.
std::uint32_t GetPluginId();

// Display refreshes per second of the output data.
double GetDefaultOutputRefreshRate();

// The maker's home page, which the editor's web entries open; "" when the build names none (the
// WAVELORN_WEBSITE build option, empty by default).
const char* GetMakerWebsite();

} // namespace Plugin
} // namespace Audio
} // namespace Zentu
