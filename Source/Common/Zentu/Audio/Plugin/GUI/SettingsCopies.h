#pragma once

// What a settings dialog edits: copies of the global or the preset's settings, made afresh at
// each opening and applied by the editor only when the dialog ends with "Ok".

#include "Zentu/Audio/Plugin/AutomationSetting.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureText.h"

namespace Zentu::Audio::Plugin {

struct CSettingsCopies
{
  CMIDICCSettings midiInput;
  CMIDICCSettings midiOutput;
  CAutomationSettings automation;
  DataModel::CCaptureText skinFile;
  // Global settings only.
  Core::TValue<double> refreshRate;
  // Preset settings only.
  Core::TValue<bool> useGlobalSkin;
  Core::TValue<bool> midiInputUseGlobal;
  Core::TValue<bool> midiOutputUseGlobal;
  Core::TValue<bool> automationUseGlobal;
};

} // namespace Zentu::Audio::Plugin
