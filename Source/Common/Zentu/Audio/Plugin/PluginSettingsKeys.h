#pragma once

// Every name the plug-in core's settings travel under: data folder and file names, and the
// keys of the global settings file and of the saved MIDI CC and automation settings.

namespace Zentu::Audio::Plugin::Keys {

// Data folders and files.
constexpr const char* kMakerFolder = "Ostrel Audio";
constexpr const char* kDataFolderSuffix = " data";
constexpr const char* kModelFolder = "Model";
constexpr const char* kModelFile = "model.model";
constexpr const char* kSharedModelFile = "shared.model";
constexpr const char* kManualFile = "manual.pdf";
constexpr const char* kGlobalSettingsFile = "global.pref";
constexpr const char* kSkinsFolder = "Skins";
constexpr const char* kDefaultSkinFile = "default.xml";
constexpr const char* kPresetsFolder = "Presets";
constexpr const char* kFactoryPresetsFile = "factory.presets";
constexpr const char* kLegalFolder = "Legal";

// Global settings file.
constexpr const char* kGlobalSettingsRoot = "GlobalSettings";
constexpr const char* kLoadRoot = "Root";
constexpr const char* kVersion = "version";
constexpr const char* kSkinFile = "skinFile";
constexpr const char* kInputCCSettings = "inputCCSettings";
constexpr const char* kOutputCCSettings = "outputCCSettings";
constexpr const char* kOutputAutomationSettings = "outputAutomationSettings";
constexpr const char* kOutputRefreshRate = "outputRefreshRate";
constexpr const char* kItem = "item";

// One MIDI CC setting ("version" as above).
constexpr const char* kChannel = "channel";
constexpr const char* kNumber = "number";
constexpr const char* kEnabled = "enabled";
constexpr const char* kCurve = "curve";
constexpr const char* kMin = "min";
constexpr const char* kMax = "max";

} // namespace Zentu::Audio::Plugin::Keys
