#pragma once

// The plug-in core: one instance seen apart from any host format, and the process-wide
// configuration it shares with the other instances.
// Depends on: the foundation (strings, events, locks, serialization, shell, module file), the
// data model (parameter infos, response curves), the DSP framework and the skin engine.

#include "Zentu/Audio/Plugin/AudioPluginConfig.h"
#include "Zentu/Audio/Plugin/AudioPluginDataPath.h"
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/AudioPluginFilePaths.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/Audio/Plugin/AudioPluginModel.h"
#include "Zentu/Audio/Plugin/AudioPluginPresets.h"
#include "Zentu/Audio/Plugin/AutomationSetting.h"
#include "Zentu/Audio/Plugin/DataFolders.h"
#include "Zentu/Audio/Plugin/MIDICCMapping.h"
#include "Zentu/Audio/Plugin/MIDICCMessage.h"
#include "Zentu/Audio/Plugin/MIDICCMessageTimerProxy.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/Audio/Plugin/OutputObjects.h"
#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Audio/Plugin/PluginModelFile.h"
#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
