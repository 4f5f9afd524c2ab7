// A module that cannot be loaded is said to lack memory when the address space has no room for
// it, and only then: a missing or damaged module is told as what it is.

#include "PluginModule.h"
#include "HostFixture.h"

#include "Support/EnvironmentGuard.h"
#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using WavelornHost::CPluginModule;
using ZentuTest::CTempFolder;

// The address space the process has mapped.
std::uint64_t MappedBytes()
{
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// A copy of the module: the loader takes it for another file than the module that other tests of
// this program may have loaded.
std::filesystem::path CopyOfModule(const CTempFolder& folder)
{
  const std::filesystem::path copy = folder.Path() / "copy.dpm";
  std::filesystem::copy_file(ZentuTest::ModulePath(), copy);
  return copy;
}

// Loads the module with room for the host's own work left in the address space, not for the
// module's segments; ends the process, 0 when the load failed, with the error on stderr.
[[noreturn]] void LoadWithLittleRoom(const std::string& path)
{
  const rlim_t limit = MappedBytes() + (1 << 20);
  const rlimit bound{limit, limit};
  ::setrlimit(RLIMIT_AS, &bound);
  CPluginModule module;
  const bool loaded = module.Load(path);
  std::fprintf(stderr, "%s\n", module.GetError().c_str());
  std::_Exit(loaded ? 1 : 0);
}

TEST(PluginModuleTest, AModuleTheAddressSpaceHasNoRoomForIsSaidToLackMemory)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes reserve more address space than a limit can leave";
  CTempFolder folder("wavelorn-module-");
  const std::filesystem::path copy = CopyOfModule(folder);
  // The load short of memory writes no font cache of the machine's.
  const ZentuTest::CPrivateFontConfig fonts;
  const ZentuTest::CEnvironmentGuard ownFonts("FONTCONFIG_FILE", fonts.File().c_str());
  EXPECT_EXIT(LoadWithLittleRoom(copy.string()), ::testing::ExitedWithCode(0),
              "cannot load module '.*': not enough memory \\(.+\\)");
}

// A copy of the module whose last loadable segment claims more memory than any process has.
void WriteWithSegmentBeyondAnyAddressSpace(const std::filesystem::path& path)
{
  std::filesystem::copy_file(ZentuTest::ModulePath(), path);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  Elf64_Ehdr header{};
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  std::streamoff last = 0;
  Elf64_Phdr segment{};
  for (std::size_t i = 0; i < header.e_phnum; ++i)
  {
    const auto at = static_cast<std::streamoff>(header.e_phoff + i * sizeof(Elf64_Phdr));
    file.seekg(at);
    file.read(reinterpret_cast<char*>(&segment), sizeof segment);
    if (segment.p_type == PT_LOAD)
      last = at;
  }
  ASSERT_NE(last, 0) << "no loadable segment";
  file.seekg(last);
  file.read(reinterpret_cast<char*>(&segment), sizeof segment);
  segment.p_memsz = std::uint64_t(1) << 50;
  file.seekp(last);
  file.write(reinterpret_cast<const char*>(&segment), sizeof segment);
  ASSERT_TRUE(file.good());
}

TEST(PluginModuleTest, AMissingOrDamagedModuleIsNotSaidToLackMemory)
{
  CTempFolder folder("wavelorn-module-");
  const std::filesystem::path huge = folder.Path() / "huge.dpm";
  ASSERT_NO_FATAL_FAILURE(WriteWithSegmentBeyondAnyAddressSpace(huge));
  ZentuTest::WriteFile(folder.Path() / "text.dpm", std::string(4096, 'x'));
  const struct
  {
    const char* what;
    std::filesystem::path path;
  } cases[] = {
      {"missing", folder.Path() / "missing.dpm"},
      {"no ELF file", folder.Path() / "text.dpm"},
      {"a segment beyond any address space", huge},
  };
  for (const auto& c : cases)
  {
    CPluginModule module;
    EXPECT_FALSE(module.Load(c.path.string())) << c.what;
    EXPECT_NE(module.GetError().find("cannot load module"), std::string::npos) << c.what << ": " << module.GetError();
    EXPECT_EQ(module.GetError().find("memory"), std::string::npos) << c.what << ": " << module.GetError();
  }
}

} // namespace
