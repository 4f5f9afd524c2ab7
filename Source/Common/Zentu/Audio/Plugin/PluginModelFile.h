#pragma once

// Loads a plug-in model file into a model: defines PLUGIN_NAME, PLUGIN_AUDIO_INPUTS_COUNT and
// PLUGIN_AUDIO_OUTPUTS_COUNT from the connections, pre-parses the file, publishes the plug-in
// objects the file can bind to (the MIDI objects of the instance), makes the shared model's
// objects reachable, then parses. Errors go to the log.

#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/MessageLog.h"

namespace Zentu::SkinEngine {
class ISkinModel;
}

namespace Zentu::Audio::Plugin {

// False, nothing published, when the pre-parse fails; else the parse's result.
bool LoadPluginModelFile(Core::IMessageLog* log, SkinEngine::ISkinModel& model, const char* path,
                         const IPluginGUIConnections& connections, Core::ICommand* persistentRelay,
                         Core::ICommand* notifyingRelay, SkinEngine::ISkinModel* sharedModel);

} // namespace Zentu::Audio::Plugin
