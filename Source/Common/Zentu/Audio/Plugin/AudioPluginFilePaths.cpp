/*
 * Builds the plug-in's data file paths from two folders: the data folder found from a module's
 * path, and a user folder found from that module's base name. The constructors resolve both and
 * hand them to FillPaths, which joins the paths.
 */
#include "Zentu/Audio/Plugin/AudioPluginFilePaths.h"

#include "Zentu/Audio/Plugin/DataFolders.h"
#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/System/ModuleFile.h"

#include <initializer_list>
#include <memory>

namespace Zentu::Audio::Plugin {

namespace {

Core::CCharString JoinPath(const char* base, std::initializer_list<const char*> parts)
{
  Core::CCharString path(base);
  for (const char* part : parts)
    CoreUtilities::AppendPath(path, part);
  return path;
}

} // namespace

void CAudioPluginFilePathsBase::FillPaths(const char* dataFolder, const char* userFolder)
{
  m_modelFile = JoinPath(dataFolder, {Keys::kModelFolder, Keys::kModelFile});
  m_sharedModelFile = JoinPath(dataFolder, {Keys::kModelFolder, Keys::kSharedModelFile});
  m_manualFile = JoinPath(dataFolder, {Keys::kManualFile});
  m_legalFile = JoinPath(dataFolder, {Keys::kLegalFolder});
  m_defaultSkinFile = JoinPath(dataFolder, {Keys::kSkinsFolder, Keys::kDefaultSkinFile});
  m_factoryPresetsFile = JoinPath(dataFolder, {Keys::kPresetsFolder, Keys::kFactoryPresetsFile});
  // Null is tested before the first character is read, and both null and "" take the other branch.
  if (userFolder != nullptr && userFolder[0] != '\0')
    m_globalSettingsFile = JoinPath(userFolder, {Keys::kGlobalSettingsFile});
  else
    m_globalSettingsFile.Empty();
}

// The temporary module object lives until the delegated constructor returns, so a path it holds
// can still be read there.
CAudioPluginDllFilePaths::CAudioPluginDllFilePaths()
  : CAudioPluginDllFilePaths(System::CModuleFile::FromThisModule().GetPath())
{
}

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const char* modulePath)
{
  // The helpers return arrays this constructor has to free; unique_ptr keeps them until FillPaths
  // is done.
  std::unique_ptr<char[]> dataFolder(GetDllDataFolder(modulePath));
  std::unique_ptr<char[]> title(CoreUtilities::GetBaseName(Core::CCharString(modulePath)));
  std::unique_ptr<char[]> userFolder(GetUserDataFolder(title.get()));
  FillPaths(dataFolder.get(), userFolder.get());
}

} // namespace Zentu::Audio::Plugin
