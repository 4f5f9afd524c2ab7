#include "Zentu/System/ModuleFile.h"
#include "Zentu/System/Shell.h"

#include "Support/Eventually.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using Zentu::System::CModuleFile;
using Zentu::System::TModuleHandle;
namespace fs = std::filesystem;

namespace {

const void* BaseOf(const void* address)
{
  Dl_info info{};
  return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

std::string ExecutablePath()
{
  return fs::read_symlink("/proc/self/exe").string();
}

// A fresh folder beside the test program, where modules may be loaded from.
class CTempFolder : public ZentuTest::CTempFolder
{
public:
  CTempFolder() : ZentuTest::CTempFolder(ProgramFolder(), "module-") {}
};

// The probe module's exported entry points, resolved from one dlopen of it.
struct CProbe
{
  explicit CProbe(const std::string& file) : handle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
  {
    if (handle == nullptr)
      return;
    moduleHandle = reinterpret_cast<const void* (*)()>(dlsym(handle, "ZentuProbeModuleHandle"));
    modulePath = reinterpret_cast<const char* (*)()>(dlsym(handle, "ZentuProbeModulePath"));
    fileName = reinterpret_cast<const char* (*)()>(dlsym(handle, "ZentuProbeModuleFileName"));
    openDocument = reinterpret_cast<bool (*)(const char*)>(dlsym(handle, "ZentuProbeOpenDocument"));
    setLauncher = reinterpret_cast<void (*)(const char*)>(dlsym(handle, "ZentuProbeSetDocumentLauncher"));
  }
  ~CProbe()
  {
    if (handle != nullptr)
      dlclose(handle);
  }
  bool Loaded() const
  {
    return handle != nullptr && moduleHandle && modulePath && fileName && openDocument && setLauncher;
  }

  void* handle;
  const void* (*moduleHandle)() = nullptr;
  const char* (*modulePath)() = nullptr;
  const char* (*fileName)() = nullptr;
  bool (*openDocument)(const char*) = nullptr;
  void (*setLauncher)(const char*) = nullptr;
};

// Restores the working folder at the end of a test that changes it.
class CWorkingFolderGuard
{
public:
  CWorkingFolderGuard() : m_saved(fs::current_path()) {}
  ~CWorkingFolderGuard() { fs::current_path(m_saved); }

private:
  fs::path m_saved;
};

TEST(ModuleFile, ThisModuleOfTheExecutableIsTheExecutable)
{
  const CModuleFile module = CModuleFile::FromThisModule();
  EXPECT_EQ(ExecutablePath(), module.GetPath());
  EXPECT_STREQ("test_system_module", module.GetFileName());
  EXPECT_EQ(BaseOf(reinterpret_cast<const void*>(&ExecutablePath)), module.GetHandle());

  // A null module stands for the executable as well.
  const CModuleFile executable(nullptr);
  EXPECT_EQ(module.GetHandle(), executable.GetHandle());
  EXPECT_STREQ(module.GetPath(), executable.GetPath());
}

TEST(ModuleFile, CodeInASharedObjectFindsTheSharedObject)
{
  const fs::path probeFile = fs::canonical(ZENTU_PROBE_MODULE);
  CTempFolder elsewhere;
  ASSERT_FALSE(elsewhere.Path().empty());
  CWorkingFolderGuard guard;

  // Loaded under a relative name, then the working folder moves away: the path stays right.
  fs::current_path(probeFile.parent_path());
  CProbe probe("./" + probeFile.filename().string());
  ASSERT_TRUE(probe.Loaded()) << dlerror();
  fs::current_path(elsewhere.Path());

  EXPECT_EQ(probeFile.string(), probe.modulePath());
  EXPECT_STREQ("Probe.dpm", probe.fileName());
  const TModuleHandle handle = probe.moduleHandle();
  EXPECT_EQ(BaseOf(reinterpret_cast<const void*>(probe.modulePath)), handle);
  EXPECT_NE(CModuleFile(nullptr).GetHandle(), handle);

  // Asked from outside with the same handle, the answer is the same file.
  const CModuleFile fromOutside(handle);
  EXPECT_EQ(handle, fromOutside.GetHandle());
  EXPECT_EQ(probeFile.string(), fromOutside.GetPath());
}

TEST(ModuleFile, AnAddressOutsideEveryModuleHasNoPath)
{
  int onTheStack = 0;
  const CModuleFile module(&onTheStack);
  EXPECT_EQ(static_cast<const void*>(&onTheStack), module.GetHandle());
  EXPECT_STREQ("", module.GetPath());
  EXPECT_STREQ("", module.GetFileName());
}

TEST(ModuleFile, LongInstallPathsAreKeptWhole)
{
  CTempFolder root;
  ASSERT_FALSE(root.Path().empty());
  fs::path folder = root.Path();
  const std::string segment(200, 'd');
  while (folder.string().size() < 2500)
    folder /= segment;
  fs::create_directories(folder);
  const fs::path copy = folder / "Probe.dpm";
  fs::copy_file(fs::canonical(ZENTU_PROBE_MODULE), copy);

  CProbe probe(copy.string());
  ASSERT_TRUE(probe.Loaded()) << dlerror();
  EXPECT_EQ(copy.string(), probe.modulePath());
  EXPECT_STREQ("Probe.dpm", probe.fileName());
}

// The lines the stand-in launcher logged, once there are count of them (or after the patience).
std::set<std::string> WaitForLines(const std::string& log, std::size_t count)
{
  std::set<std::string> lines;
  ZentuTest::Eventually([&] {
    std::ifstream in(log);
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);)
      read.push_back(line);
    lines = std::set<std::string>(read.begin(), read.end());
    return read.size() >= count;
  });
  return lines;
}

// The data folder beside the module is where OpenDocument takes documents from by default.
TEST(ModuleFile, ModuleOpensDocumentsOfItsOwnDataFolder)
{
  CTempFolder root;
  ASSERT_FALSE(root.Path().empty());
  const fs::path module = root.Path() / "Probe.dpm";
  fs::copy_file(fs::canonical(ZENTU_PROBE_MODULE), module);
  const fs::path dataFolder = root.Path() / "Probe data";
  fs::create_directories(dataFolder / "Legal");
  std::ofstream(dataFolder / "manual.pdf") << "manual";
  std::ofstream(root.Path() / "beside.pdf") << "not a data file";

  const fs::path launcher = root.Path() / "launcher";
  std::ofstream(launcher) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n";
  fs::permissions(launcher, fs::perms::owner_all);

  CProbe probe(module.string());
  ASSERT_TRUE(probe.Loaded()) << dlerror();
  // The module keeps its document opener to the process's end, as it keeps all it makes once: it
  // stays loaded, so that what the opener holds is still held when the leak check looks.
  ASSERT_NE(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE), nullptr) << dlerror();
  probe.setLauncher(launcher.c_str());

  EXPECT_FALSE(probe.openDocument((root.Path() / "beside.pdf").c_str()));
  EXPECT_FALSE(probe.openDocument(module.c_str()));
  EXPECT_TRUE(probe.openDocument((dataFolder / "Legal").c_str()));
  EXPECT_TRUE(probe.openDocument((dataFolder / "manual.pdf").c_str()));
  EXPECT_EQ(std::set<std::string>({(dataFolder / "Legal").string(), (dataFolder / "manual.pdf").string()}),
            WaitForLines(launcher.string() + ".log", 2));
}

} // namespace
