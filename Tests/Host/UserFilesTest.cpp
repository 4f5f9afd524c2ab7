// The files the plug-in reads from the person's folder and from its factory data folder, each
// replaced by what a careless or hostile person may leave there, seen through the host program
// run as a batch job with the editor open (--snapshot): no crash, no hang, the reason on stderr,
// and not a byte changed in either folder.

#include "HostFixture.h"
#include "HostProcess.h"

#include "Support/FileSituations.h"
#include "Support/TempFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZentuTest::EFileSituation;

const char* const kGoodSkin = "<SKIN name=\"mine\"><MODEL><PARAM id=\"p\" min=\"0\" max=\"1\"/></MODEL></SKIN>";

// A module of its own beside a copy of the factory data folder, and a per-user folder of its
// own: each run starts from the same files.
class UserFiles : public ::testing::Test
{
protected:
  UserFiles()
  {
    const fs::path built = ZentuTest::ModulePath();
    std::error_code error;
    fs::create_hard_link(built, Module(), error);
    if (error)
      fs::copy_file(built, Module());
    RestoreData();
    fs::create_directories(User() / "Skins");
  }

  // The factory data folder as the build made it.
  void RestoreData() const
  {
    fs::remove_all(Data());
    fs::copy(fs::path(ZentuTest::ModulePath()).parent_path() / "Wavelorn data", Data(), fs::copy_options::recursive);
  }

  fs::path Module() const { return m_moduleFolder.Path() / "Wavelorn.dpm"; }
  fs::path Data() const { return m_moduleFolder.Path() / "Wavelorn data"; }
  fs::path Config() const { return m_user.Path() / "config"; }
  fs::path User() const { return Config() / "Ostrel Audio" / "Wavelorn"; }
  fs::path GlobalSettings() const { return User() / "global.pref"; }

  void WriteGlobalSkin(const fs::path& skin) const
  {
    ZentuTest::WriteFile(GlobalSettings(), "<GlobalSettings><version>3</version><skinFile>" + skin.string() +
                                               "</skinFile></GlobalSettings>\n");
  }

  struct SRun
  {
    int code;
    std::string err;
  };

  SRun Run() const
  {
    const std::string out = (m_user.Path() / "out.txt").string();
    const std::string err = (m_user.Path() / "err.txt").string();
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                    {"-m", Module().string(), "-q", "-o", (m_user.Path() / "x.wav").string(),
                                     "--snapshot", (m_user.Path() / "x.png").string(), "--snapshot-periods", "1"},
                                    {"XDG_CONFIG_HOME=" + Config().string()}, out, err);
    const int code = program.Wait();
    return {code, ZentuTest::ReadFile(err)};
  }

  ZentuTest::CTempFolder m_moduleFolder{ZentuTest::CTempFolder::ProgramFolder(), "wavelorn-files-"};
  ZentuTest::CTempFolder m_user{"wavelorn-user-"};
};

TEST_F(UserFiles, EachReadFileReplacedByWhatIsNoFileIsRefusedWithItsReason)
{
  const fs::path elsewhere = m_user.Path() / "elsewhere";
  fs::create_directories(elsewhere);
  const std::string couldNotLoad = "[Error] Could not load skin. Please choose a valid skin file.";
  struct SFile
  {
    const char* name;
    std::function<fs::path()> prepare; // puts the files around in place; returns the file to replace
    std::function<std::string(EFileSituation)> message;
  };
  const auto reason = [](EFileSituation situation, const char* limit) -> std::string {
    switch (situation)
    {
    case EFileSituation::kFolder:
      return "a folder, not a file";
    case EFileSituation::kHugeSparseFile:
      return std::string("larger than the ") + limit + " such a file may have";
    default:
      return "not a regular file";
    }
  };
  const SFile files[] = {
      {"global.pref", [&] { return GlobalSettings(); },
       [&](EFileSituation s) {
         return "wavelorn-host: note: cannot read '" + GlobalSettings().string() + "': " + reason(s, "4 MB") +
                "; the global settings keep their defaults.";
       }},
      {"factory.presets", [&] { return Data() / "Presets" / "factory.presets"; },
       [&](EFileSituation s) {
         return "wavelorn-host: note: cannot read '" + (Data() / "Presets" / "factory.presets").string() +
                "': " + reason(s, "16 MB") + "; the built-in presets are offered instead.";
       }},
      {"the global skin",
       [&] {
         WriteGlobalSkin(User() / "Skins" / "mine.xml");
         return User() / "Skins" / "mine.xml";
       },
       [&](EFileSituation) { return couldNotLoad; }},
      // A skin outside the skin folders is trusted only through the list of chosen skins.
      {"chosen skins.txt",
       [&] {
         ZentuTest::WriteFile(elsewhere / "mine.xml", kGoodSkin);
         WriteGlobalSkin(elsewhere / "mine.xml");
         return User() / "chosen skins.txt";
       },
       [&](EFileSituation) { return couldNotLoad; }},
  };
  const EFileSituation situations[] = {EFileSituation::kFolder, EFileSituation::kDevZeroLink, EFileSituation::kFifo,
                                       EFileSituation::kHugeSparseFile};
  for (const SFile& file : files)
    for (const EFileSituation situation : situations)
    {
      SCOPED_TRACE(std::string(file.name) + " as " + ZentuTest::NameOf(situation));
      fs::remove_all(User());
      fs::create_directories(User() / "Skins");
      const fs::path target = file.prepare();
      ZentuTest::MakeSituation(situation, target);
      const auto user = ZentuTest::SnapshotFolder(Config());
      const auto data = ZentuTest::SnapshotFolder(Data());
      const SRun run = Run();
      EXPECT_EQ(run.code, 0) << run.err;
      EXPECT_NE(run.err.find(file.message(situation)), std::string::npos) << run.err;
      EXPECT_EQ(ZentuTest::SnapshotFolder(Config()), user);
      EXPECT_EQ(ZentuTest::SnapshotFolder(Data()), data);
      RestoreData();
    }
}

// A batch run opens the editor: the person's settings file is neither rewritten nor replaced,
// also when the global skin fails and the factory skin stands in for it.
TEST_F(UserFiles, ABatchRunWithTheEditorLeavesThePersonsSettingsAlone)
{
  struct
  {
    const char* name;
    const char* skin; // the global skin's text
    bool standsIn;    // the factory skin stands in
  } const cases[] = {
      {"a global skin that loads", kGoodSkin, false},
      {"a global skin that fails to parse", "<SKIN><MODEL>", true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZentuTest::WriteFile(User() / "Skins" / "mine.xml", c.skin);
    WriteGlobalSkin(User() / "Skins" / "mine.xml");
    struct stat before
    {
    };
    ::stat(GlobalSettings().c_str(), &before);
    const auto user = ZentuTest::SnapshotFolder(Config());
    const SRun run = Run();
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("Could not load skin") != std::string::npos, c.standsIn) << run.err;
    EXPECT_EQ(ZentuTest::SnapshotFolder(Config()), user);
    struct stat after
    {
    };
    ::stat(GlobalSettings().c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

// Runs that write no settings make no folder: with the editor open or not, failing or not, and
// a home folder that is missing is never made.
TEST_F(UserFiles, RunsMakeNoFolderAndNeverAMissingHome)
{
  const fs::path home = m_user.Path() / "home";
  fs::create_directory(home);
  const fs::path out = m_user.Path() / "out.txt";
  const fs::path err = m_user.Path() / "err.txt";
  const std::string wav = (m_user.Path() / "x.wav").string();
  const struct
  {
    std::vector<std::string> arguments;
    int code;
  } runs[] = {
      {{"-o", wav}, 0},
      {{"-o", wav, "--snapshot", (m_user.Path() / "x.png").string(), "--snapshot-periods", "1"}, 0},
      {{"-o", wav, "-p", "Colour=Blue"}, 1},
  };
  for (const fs::path& homeFolder : {home, m_user.Path() / "gone" / "home"})
    for (const auto& run : runs)
    {
      SCOPED_TRACE(homeFolder.string() + " " + run.arguments.back());
      std::vector<std::string> arguments = {"-m", Module().string(), "-q"};
      arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
      ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments,
                                      {"HOME=" + homeFolder.string(), "XDG_CONFIG_HOME="}, out.string(), err.string());
      EXPECT_EQ(program.Wait(), run.code) << ZentuTest::ReadFile(err);
      EXPECT_EQ(ZentuTest::SnapshotFolder(home), (std::map<std::string, std::string>{}));
      EXPECT_FALSE(fs::exists(m_user.Path() / "gone"));
    }
}

} // namespace
