// Feeds arbitrary bytes to the plug-in as the person's global settings file and as a presets
// file (the factory bank, or one preset file: both are instance states under one root). Nothing
// may crash, leak or hang; settings saved from what was read must read back to the same text, and
// a presets file is read through the limits and the reader every such file goes through.

#include "FuzzTempFolder.h"

#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/Plugin/AudioPluginConfig.h"
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/AudioPluginFilePaths.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/Audio/Plugin/AudioPluginPresets.h"
#include "Zentu/Audio/Plugin/PluginFileLimits.h"
#include "Zentu/Audio/Plugin/PluginNotes.h"
#include "Zentu/System/FileReplacement.h"
#include "Zentu/System/RegularFileReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Zentu::Audio::Plugin;

// A folder of this process's own, holding the data folder and the per-user folder.
const std::string& Folder()
{
  static const FuzzSupport::CFuzzTempFolder folder("zentu-fuzz-settings");
  return folder.Path();
}

class CFuzzPaths : public CAudioPluginFilePathsBase
{
public:
  CFuzzPaths() { FillPaths((Folder() + "/X data").c_str(), Folder().c_str()); }
};

using CFuzzConfig = TAudioPluginConfig<CFuzzPaths>;

CFuzzConfig& Config()
{
  static CFuzzConfig* config = new CFuzzConfig();
  return *config;
}

CAudioPluginInternalsBase& Instance()
{
  static CAudioPluginInternalsBase* internals =
      new CAudioPluginInternalsBase(Config(), CreatePluginFilter(), nullptr, nullptr, 50.0);
  return *internals;
}

// The settings file as the settings save it after reading path.
std::string SavedAfterLoading(CAudioPluginDefaultSettings& settings, const std::string& path)
{
  std::string error;
  std::string text;
  if (!Zentu::System::WriteFileReplacing(Config().GetDataPaths().GetGlobalSettingsFilePath(),
                                         Zentu::System::ReadRegularFile(path.c_str(), Limits::kMaxSettingsFileSize,
                                                                        text, error) == Zentu::System::EFileRead::kRead
                                             ? text
                                             : std::string(),
                                         error))
    std::abort();
  settings.Load();
  settings.Save(error);
  Zentu::System::ReadRegularFile(Config().GetDataPaths().GetGlobalSettingsFilePath(), Limits::kMaxSettingsFileSize,
                                 text, error);
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Most inputs are files the plug-in refuses, and says so: the notes are kept from the run's
  // output, where they would bury what the fuzzer reports.
  CPluginNotes refusals;
  CAudioPluginInternalsBase& instance = Instance();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string path = Folder() + "/input.xml";
  std::string error;
  if (!Zentu::System::WriteFileReplacing(path.c_str(), input, error))
    std::abort();

  // Global settings: what was read saves to a text that reads back to itself.
  CAudioPluginDefaultSettings& settings = Config().GetDefaultSettings();
  const std::string saved = SavedAfterLoading(settings, path);
  const std::string savedPath = Folder() + "/saved.xml";
  if (!Zentu::System::WriteFileReplacing(savedPath.c_str(), saved, error))
    std::abort();
  if (SavedAfterLoading(settings, savedPath) != saved)
    std::abort();

  // Presets: the factory bank over the file, each preset named and applied as the menu does.
  if (instance.GetPresetsFile().LoadFromFile(path.c_str(), Limits::kMaxPresetFileSize, error))
  {
    CAudioPluginXMLPresets bank(instance);
    for (int i = 0; i < std::min(bank.GetCount(), 8); ++i)
    {
      bank.Get(i)->GetName();
      bank.Get(i)->Apply();
    }
  }
  // A preset file: the whole document as one instance state.
  Zentu::Serialization::CXmlDataObject preset("Preset");
  if (preset.LoadFromFile(path.c_str(), Limits::kMaxPresetFileSize, error))
    instance.DeSerialize(preset);
  return 0;
}
