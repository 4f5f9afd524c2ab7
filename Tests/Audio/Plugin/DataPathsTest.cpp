/*
 * Checks how the plug-in's folders and file paths are derived from the module's path and from the
 * environment, and when the per-user folder is really created. The folder functions return
 * character arrays that the caller owns, which Take turns into strings. Tests that touch the user
 * folder first point the environment at a temporary folder, since the paths are worked out from it
 * when the path object is built or the function is called.
 */
#include "PluginTestSupport.h"
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/AudioPluginFilePaths.h"
#include "Zentu/Audio/Plugin/DataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Zentu::Audio::Plugin;
using PluginTest::CEnvironmentGuard;
using PluginTest::CTempFolder;

// Takes ownership of an array made with new[] and returns a copy of its text; the copy is made
// before the array is freed. The pointer must not be null, as a string cannot be built from null.
std::string Take(char* text)
{
  std::unique_ptr<char[]> owned(text);
  return owned.get();
}

TEST(DataFolders, FactoryFolderSitsBesideTheModule)
{
  EXPECT_EQ("/opt/plugins/X data", Take(GetDllDataFolder("/opt/plugins/X.dpm")));
  // Just the last extension is removed: "A.b.dpm" becomes "A.b data", not "A data".
  EXPECT_EQ("/opt/plugins/A.b data", Take(GetDllDataFolder("/opt/plugins/A.b.dpm")));
  // A bare file name gives a relative folder.
  EXPECT_EQ("X data", Take(GetDllDataFolder("X.dpm")));
}

TEST(DataFolders, ThisModuleIsTheTestProgram)
{
  const std::string folder = Take(GetDllDataFolder());
  // The leading slash makes the match start at the beginning of the folder's name.
  EXPECT_NE(std::string::npos, folder.find("/test_audio_plugin data")) << folder;
}

TEST(DataFolders, UserFolderLiesUnderTheConfigFolderAndIsNotCreated)
{
  CTempFolder temp;
  CEnvironmentGuard home("XDG_CONFIG_HOME", temp.Path().c_str());
  const std::string expected = (temp.Path() / "Ostrel Audio" / "Wave").string();
  EXPECT_EQ(expected, Take(GetUserDataFolder("Wave")));
  // Asking for the path must leave the disk alone, down to the first folder below the config
  // folder.
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / "Ostrel Audio"));
}

// An instance that reads its settings makes no folder; saving them makes the per-user folder,
// below the home folder but never the home folder itself.
TEST(DataFolders, TheUserFolderIsMadeWhenTheSettingsAreSavedAndAMissingHomeIsNeverMade)
{
  CTempFolder temp;
  // Without this variable the config folder is ".config" below HOME, which the cases below set.
  CEnvironmentGuard noConfigHome("XDG_CONFIG_HOME", nullptr);
  std::filesystem::create_directory(temp.Path() / "home");
  struct
  {
    const char* name;
    std::filesystem::path home;
    // The missing home lies two levels deep, "gone/home", so the check after the loop also catches
    // a parent folder made on the way.
    bool saved;
  } const cases[] = {{"a home", temp.Path() / "home", true}, {"a missing home", temp.Path() / "gone" / "home", false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    CEnvironmentGuard home("HOME", c.home.c_str());
    const CAudioPluginDllFilePaths paths("/opt/plugins/X.dpm");
    CAudioPluginDefaultSettings settings(&paths, "/opt/plugins/X data");
    settings.Load();
    // Loading with no settings file present must not create even the config folder.
    EXPECT_FALSE(std::filesystem::exists(c.home / ".config"));
    std::string error;
    EXPECT_EQ(c.saved, settings.Save(error)) << error;
    EXPECT_EQ(c.saved, std::filesystem::is_regular_file(c.home / ".config" / "Ostrel Audio" / "X" / "global.pref"));
  }
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / "gone"));
}

TEST(DataFolders, NoConfigFolderGivesNoUserFolder)
{
  CTempFolder temp;
  PluginTest::WriteFile(temp.Path() / "file", "x");
  // A file stands where the config folder should be created.
  CEnvironmentGuard home("XDG_CONFIG_HOME", (temp.Path() / "file" / "config").c_str());
  // The failure is reported as an empty string, not as null, so Take can read it.
  EXPECT_EQ("", Take(GetUserDataFolder("Wave")));
}

TEST(DataFilePaths, EveryPathFromTheModuleFile)
{
  CTempFolder temp;
  CEnvironmentGuard home("XDG_CONFIG_HOME", temp.Path().c_str());
  const CAudioPluginDllFilePaths paths("/opt/plugins/X.dpm");
  // The getters are called through the interface, as users of the paths see them.
  const IAudioPluginDataPath& data = paths;
  EXPECT_STREQ("/opt/plugins/X data/Model/model.model", data.GetModelFilePath());
  EXPECT_STREQ("/opt/plugins/X data/Model/shared.model", data.GetSharedModelFilePath());
  EXPECT_STREQ("/opt/plugins/X data/manual.pdf", data.GetManualFilePath());
  EXPECT_STREQ("/opt/plugins/X data/Skins/default.xml", data.GetDefaultSkinFilePath());
  EXPECT_STREQ("/opt/plugins/X data/Presets/factory.presets", data.GetFactoryPresetsFilePath());
  EXPECT_STREQ("/opt/plugins/X data/Legal", data.GetLegalFilePath());
  // The settings file is the one path here that lies in the user folder; the others lie beside the
  // module.
  EXPECT_EQ((temp.Path() / "Ostrel Audio" / "X" / "global.pref").string(), data.GetGlobalSettingsFilePath());

  // A second build gives the same strings.
  const CAudioPluginDllFilePaths again("/opt/plugins/X.dpm");
  EXPECT_STREQ(data.GetGlobalSettingsFilePath(), again.GetGlobalSettingsFilePath());
  EXPECT_STREQ(data.GetModelFilePath(), again.GetModelFilePath());
}

TEST(DataFilePaths, NoUserFolderLeavesTheSettingsPathEmpty)
{
  CTempFolder temp;
  PluginTest::WriteFile(temp.Path() / "file", "x");
  CEnvironmentGuard home("XDG_CONFIG_HOME", (temp.Path() / "file" / "config").c_str());
  const CAudioPluginDllFilePaths paths("/opt/plugins/X.dpm");
  EXPECT_STREQ("", paths.GetGlobalSettingsFilePath());
  // A missing user folder does not disturb the paths derived from the module.
  EXPECT_STREQ("/opt/plugins/X data/Model/model.model", paths.GetModelFilePath());
}

} // namespace
