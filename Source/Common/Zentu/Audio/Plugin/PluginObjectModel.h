#pragma once

// The plug-in as a skin or a model file sees it: the preprocessor defines that size a skin to
// the plug-in, and its parameters, outputs and MIDI settings registered under fixed dotted
// identifiers ("dsp.input0", "dsp.output_curve0", "midi.input0.cc", ...), each behind a proxy
// polled on the model's timer, so that the model's thread never touches the DSP objects.
// Only the identifiers the pre-pass found in use are registered.

#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/Command.h"

namespace Zentu::SkinEngine {
class ISkinModel;
class ISkinModelExposure;
} // namespace Zentu::SkinEngine

namespace Zentu::Audio::Plugin {

// PLUGIN_AUDIO_INPUTS_COUNT, PLUGIN_AUDIO_OUTPUTS_COUNT (with a process description) and
// PLUGIN_NAME (with a product info).
void SetPluginSkinDefines(Containers::CNamedAttributes& defines, const IPluginGUIConnections& connections);

// Change targets (each may be null): changed runs on every change of an input parameter or a
// MIDI setting; gestureChanged the same except for switches without texts; midiInput and
// midiOutput on changes of the MIDI input / output settings. Everything created is owned by
// the model. Without an exposure every object is registered.
struct CObjectModelTargets
{
  Core::ICommand* changed = nullptr;
  Core::ICommand* gestureChanged = nullptr;
  Core::ICommand* midiInputChanged = nullptr;
  Core::ICommand* midiOutputChanged = nullptr;
};

void BuildPluginObjectModel(const IPluginGUIConnections& connections, SkinEngine::ISkinModel& model,
                            const SkinEngine::ISkinModelExposure* exposure, const CObjectModelTargets& targets);

} // namespace Zentu::Audio::Plugin
