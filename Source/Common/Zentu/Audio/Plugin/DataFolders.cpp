/*
 * Builds the plug-in's data folder paths from the module's file path. The overloads without
 * arguments look up this module and call the others, which join the parts and hand back a string
 * the caller owns. Only CreateFolderOfUserFile touches the disk to make folders.
 */
#include "Zentu/Audio/Plugin/DataFolders.h"

#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/System/ModuleFile.h"
#include "Zentu/System/Shell.h"

#include <memory>

namespace Zentu::Audio::Plugin {

namespace {

using CoreUtilities::AppendPath;

std::unique_ptr<char[]> ModuleTitle(const char* modulePath)
{
  return std::unique_ptr<char[]>(CoreUtilities::GetBaseName(Core::CCharString(modulePath)));
}

} // namespace

char* GetDllDataFolder()
{
  return GetDllDataFolder(System::CModuleFile::FromThisModule().GetPath());
}

char* GetDllDataFolder(const char* modulePath)
{
  const Core::CCharString path(modulePath);
  std::unique_ptr<char[]> folderPart(CoreUtilities::GetFolderPart(path));
  Core::CCharString folder(folderPart.get());
  Core::CCharString title(ModuleTitle(modulePath).get());
  title.Append(Keys::kDataFolderSuffix);
  AppendPath(folder, title.GetString());
  return folder.Duplicate();
}

char* GetUserDataFolder()
{
  // The temporary title lives until the end of the full expression, so its pointer stays valid
  // throughout the call.
  return GetUserDataFolder(ModuleTitle(System::CModuleFile::FromThisModule().GetPath()).get());
}

char* GetUserDataFolder(const char* name)
{
  char* appData = nullptr;
  const System::TShellResult result = System::GetAppDataFolder(appData);
  // Takes ownership before the checks so that each return path frees the buffer. Failure yields an
  // empty string, not null, so callers can release it as usual.
  std::unique_ptr<char[]> base(appData);
  if (result < 0 || base == nullptr || base[0] == '\0')
    return Core::CCharString().Duplicate();
  return MakeMakerDataFolder(base.get(), name);
}

char* MakeMakerDataFolder(const char* base, const char* name)
{
  Core::CCharString path(base);
  AppendPath(path, Keys::kMakerFolder);
  AppendPath(path, name);
  return path.Duplicate();
}

bool CreateFolderOfUserFile(const char* file)
{
  if (file == nullptr)
    return false;
  std::unique_ptr<char[]> folder(CoreUtilities::GetFolderPart(Core::CCharString(file)));
  return System::CreateFolderInAppData(folder.get());
}

} // namespace Zentu::Audio::Plugin
