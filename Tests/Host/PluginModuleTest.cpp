// A module that cannot be loaded is said to lack memory when the address space has no room for
// it, and only then: a missing or damaged module is told as what it is.

#include "PluginModule.h"
#include "HostFixture.h"

#include "Support/EnvironmentGuard.h"
#include "Support/PrivateFontConfig.h"
#include "Support/MappedBytes.h"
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
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using WavelornHost::CPluginModule;
using ZentuTest::CTempFolder;
using ZentuTest::MappedBytes;

// A copy of the module: the loader takes it for another file than the module that other tests of
// this program may have loaded.
std::filesystem::path CopyOfModule(const CTempFolder& folder)
{
  const std::filesystem::path copy = folder.Path() / "copy.dpm";
  std::filesystem::copy_file(ZentuTest::ModulePath(), copy);
  return copy;
}

// Loads the module with room for the host's own work left in the address space, not for the
// module's segments: whether it loaded, with the error on stderr. The room is given back after.
bool LoadWithLittleRoom(const std::string& path)
{
  rlimit before{};
  ::getrlimit(RLIMIT_AS, &before);
  const rlim_t limit = MappedBytes() + (1 << 20);
  const rlimit bound{limit, before.rlim_max};
  ::setrlimit(RLIMIT_AS, &bound);
  CPluginModule module;
  const bool loaded = module.Load(path);
  std::fprintf(stderr, "%s\n", module.GetError().c_str());
  ::setrlimit(RLIMIT_AS, &before);
  return loaded;
}

// Ends the process, 0 when a copy of the module failed to load short of memory. The copy is made
// here: a death test's child is this program run afresh, and ends without the test's cleanup.
[[noreturn]] void LoadCopyWithLittleRoom()
{
  bool loaded = true;
  {
    CTempFolder folder("wavelorn-module-");
    const std::filesystem::path copy = CopyOfModule(folder);
    // The load short of memory writes no font cache of the machine's.
    const ZentuTest::CPrivateFontConfig fonts;
    const ZentuTest::CEnvironmentGuard ownFonts("FONTCONFIG_FILE", fonts.File().c_str());
    loaded = LoadWithLittleRoom(copy.string());
  }
  std::_Exit(loaded ? 1 : 0);
}

TEST(PluginModuleTest, AModuleTheAddressSpaceHasNoRoomForIsSaidToLackMemory)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes reserve more address space than a limit can leave";
  EXPECT_EXIT(LoadCopyWithLittleRoom(), ::testing::ExitedWithCode(0),
              "cannot load module '.*': not enough memory \\(.+\\)");
}

// A copy of the module with its program headers changed as edit says.
void WriteWithSegments(const std::filesystem::path& path, const std::function<void(std::vector<Elf64_Phdr>&)>& edit)
{
  std::filesystem::copy_file(ZentuTest::ModulePath(), path);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  Elf64_Ehdr header{};
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  file.read(reinterpret_cast<char*>(segments.data()),
            static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr)));
  ASSERT_TRUE(file.good());
  edit(segments);
  file.seekp(static_cast<std::streamoff>(header.e_phoff));
  file.write(reinterpret_cast<const char*>(segments.data()),
             static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr)));
  ASSERT_TRUE(file.good());
}

std::vector<Elf64_Phdr*> Loadable(std::vector<Elf64_Phdr>& segments)
{
  std::vector<Elf64_Phdr*> loadable;
  for (Elf64_Phdr& segment : segments)
    if (segment.p_type == PT_LOAD)
      loadable.push_back(&segment);
  return loadable;
}

TEST(PluginModuleTest, AMissingOrDamagedModuleIsNotSaidToLackMemory)
{
  CTempFolder folder("wavelorn-module-");
  // The last loadable segment claims more memory than any process has.
  const std::filesystem::path huge = folder.Path() / "huge.dpm";
  ASSERT_NO_FATAL_FAILURE(WriteWithSegments(huge, [](std::vector<Elf64_Phdr>& segments) {
    const std::vector<Elf64_Phdr*> loadable = Loadable(segments);
    ASSERT_FALSE(loadable.empty());
    loadable.back()->p_memsz = std::uint64_t(1) << 50;
  }));
  // The first and last loadable segments swapped: the loader, taking them in the file's order,
  // cannot map them, though the address space has room for all they span.
  const std::filesystem::path swapped = folder.Path() / "swapped.dpm";
  ASSERT_NO_FATAL_FAILURE(WriteWithSegments(swapped, [](std::vector<Elf64_Phdr>& segments) {
    const std::vector<Elf64_Phdr*> loadable = Loadable(segments);
    ASSERT_GE(loadable.size(), 2u);
    std::swap(*loadable.front(), *loadable.back());
  }));
  ZentuTest::WriteFile(folder.Path() / "text.dpm", std::string(4096, 'x'));
  const struct
  {
    const char* what;
    std::filesystem::path path;
    const char* said;
  } cases[] = {
      {"missing", folder.Path() / "missing.dpm", "No such file or directory"},
      {"no ELF file", folder.Path() / "text.dpm", "invalid ELF header"},
      {"a segment beyond any address space", huge, "more address space than a process has"},
      {"segments the loader cannot map", swapped, "failed to map segment"},
  };
  for (const auto& c : cases)
  {
    CPluginModule module;
    EXPECT_FALSE(module.Load(c.path.string())) << c.what;
    EXPECT_NE(module.GetError().find("cannot load module"), std::string::npos) << c.what << ": " << module.GetError();
    EXPECT_NE(module.GetError().find(c.said), std::string::npos) << c.what << ": " << module.GetError();
    EXPECT_EQ(module.GetError().find("memory"), std::string::npos) << c.what << ": " << module.GetError();
  }
}

} // namespace
