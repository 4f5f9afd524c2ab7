// The bundle copied alone to another place, with the build folder gone from sight, as a person
// copies it to ~/.lv2: lv2ls lists both plug-ins and lv2apply renders a file through each exactly
// as wavelorn-host renders it. What make install puts in place runs there alike.

#include "Host/HostProcess.h"
#include "Host/ProgramRun.h"

#include "Support/FileSituations.h"
#include "Support/PrivateMounts.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The program's path as the shell finds it; "" when none is on the PATH.
std::string OnPath(const std::string& name)
{
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin";
  for (std::size_t start = 0; start <= folders.size();)
  {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate.string();
    start = end + 1;
  }
  return "";
}

// Under the address sanitizer the plug-in needs its runtime, which the tools do not load: the
// libraries of the sanitizers this program loaded, preloaded into them ("" for none).
std::string SanitizerPreload()
{
  std::string preload;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.find("/libasan.so") != std::string::npos || name.find("/libubsan.so") != std::string::npos)
        {
          auto& list = *static_cast<std::string*>(data);
          list += (list.empty() ? "" : ":") + name;
        }
        return 0;
      },
      &preload);
  return preload;
}

// The LV2 tools' environment with the plug-ins of folder: under the address sanitizer with its
// runtime preloaded, the tools' own memory theirs to keep (the plug-in's is checked in this program).
std::vector<std::string> ToolEnvironment(const fs::path& folder)
{
  std::vector<std::string> environment = {"LV2_PATH=" + folder.string()};
  const std::string preload = SanitizerPreload();
  if (!preload.empty())
  {
    environment.push_back("LD_PRELOAD=" + preload);
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  }
  return environment;
}

// The bytes of the regular files under folder.
std::uintmax_t BytesUnder(const fs::path& folder)
{
  std::uintmax_t bytes = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    if (entry->is_regular_file(error) && !entry->is_symlink(error))
      bytes += entry->file_size(error);
  return bytes;
}

// Whether the ELF file at path has a section of that name (false for any other file).
bool HasSection(const fs::path& path, const std::string& name)
{
  const std::string bytes = ZentuTest::ReadFile(path);
  Elf64_Ehdr header{};
  if (bytes.size() < sizeof header || bytes.compare(0, SELFMAG, ELFMAG) != 0 || bytes[EI_CLASS] != ELFCLASS64)
    return false;
  std::memcpy(&header, bytes.data(), sizeof header);
  const auto sectionAt = [&](std::size_t index, Elf64_Shdr& section) {
    const std::size_t at = header.e_shoff + index * sizeof section;
    if (header.e_shentsize != sizeof section || at + sizeof section > bytes.size())
      return false;
    std::memcpy(&section, bytes.data() + at, sizeof section);
    return true;
  };
  Elf64_Shdr names{};
  if (!sectionAt(header.e_shstrndx, names))
    return false;
  for (std::size_t index = 0; index < header.e_shnum; ++index)
  {
    Elf64_Shdr section{};
    if (sectionAt(index, section) && names.sh_offset + section.sh_name < bytes.size() &&
        std::strcmp(bytes.c_str() + names.sh_offset + section.sh_name, name.c_str()) == 0)
      return true;
  }
  return false;
}

// A disk that holds a few copies of the bundle as this build made it (a sanitizer's build is three
// times the size of a plain one).
std::size_t DiskForBundles()
{
  const auto bytes = static_cast<std::size_t>(BytesUnder(WAVELORN_LV2_BUNDLE));
  return std::max<std::size_t>(512u << 20, 4 * bytes + (64u << 20));
}

// Every sample of a file, interleaved; empty when it cannot be read.
std::vector<float> Samples(const fs::path& path, int& channels)
{
  SF_INFO info{};
  std::vector<float> samples = ZentuTest::ReadInterleaved(path.string(), info);
  channels = info.channels;
  return samples;
}

// The first channel of a file, written as a mono one.
bool WriteMono(const fs::path& from, const fs::path& to)
{
  int channels = 0;
  const std::vector<float> samples = Samples(from, channels);
  if (samples.empty())
    return false;
  std::vector<float> mono;
  for (std::size_t n = 0; n < samples.size(); n += static_cast<std::size_t>(channels))
    mono.push_back(samples[n]);
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(to.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  const bool written = sf_writef_float(file, mono.data(), static_cast<sf_count_t>(mono.size())) ==
                       static_cast<sf_count_t>(mono.size());
  return sf_close(file) == 0 && written;
}

class Lv2ProgramsTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (m_folder.Path() / name).string(); }
  // The program run to its end; its exit code.
  int Run(const std::string& program, const std::vector<std::string>& arguments,
          const std::vector<std::string>& environment = {})
  {
    ZentuTest::CHostProgram run(program, arguments, environment, File("out"), File("err"));
    EXPECT_TRUE(run.IsStarted()) << program;
    return run.Wait();
  }
  std::string Said() const { return ZentuTest::ReadFile(File("out")) + ZentuTest::ReadFile(File("err")); }

  ZentuTest::CTempFolder m_folder{"wavelorn-lv2-programs-"};
};

TEST_F(Lv2ProgramsTest, ACopiedBundleIsListedAndRendersAsTheHostProgram)
{
  if (ZentuTest::kUnderThreadSanitizer)
    GTEST_SKIP() << "a plug-in built with the thread sanitizer loads only into programs built with it";
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  const std::string lv2ls = OnPath("lv2ls");
  const std::string lv2apply = OnPath("lv2apply");
  ASSERT_FALSE(lv2ls.empty() || lv2apply.empty()) << "lilv-utils is missing (scripts/install-deps installs it)";

  // The inputs and the host program's renders, while the build is there.
  ASSERT_EQ(Run(WAVELORN_HOST_PROGRAM, {"-q", "-o", File("stereo.wav")}), 0) << Said();
  ASSERT_TRUE(WriteMono(File("stereo.wav"), File("mono.wav")));
  for (const char* name : {"stereo", "mono"})
    ASSERT_EQ(Run(WAVELORN_HOST_PROGRAM,
                  {"-q", "-i", File(std::string(name) + ".wav"), "-o", File(std::string(name) + "-host.wav")}),
              0)
        << Said();

  // The bundle alone on a disk of its own, the build folder hidden under an empty one.
  ZentuTest::CSmallDisk disk(m_folder.Path() / "disk", DiskForBundles());
  if (!disk.IsMounted())
    GTEST_SKIP() << disk.Reason();
  const fs::path lv2 = m_folder.Path() / "disk" / "lv2";
  fs::create_directories(lv2);
  fs::copy(WAVELORN_LV2_BUNDLE, lv2 / "wavelorn.lv2", fs::copy_options::recursive);
  const fs::path build = fs::path(WAVELORN_TEST_MODULE).parent_path();
  ZentuTest::CSmallDisk hidden(build, 64u << 10);
  ASSERT_TRUE(hidden.IsMounted()) << hidden.Reason();
  ASSERT_TRUE(fs::is_empty(build));

  const std::vector<std::string> environment = ToolEnvironment(lv2);
  ASSERT_EQ(Run(lv2ls, {}, environment), 0) << Said();
  const std::string listed = ZentuTest::ReadFile(File("out"));
  EXPECT_NE(listed.find("urn:ostrel:wavelorn#stereo\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("urn:ostrel:wavelorn#mono\n"), std::string::npos) << listed;

  for (const char* name : {"stereo", "mono"})
  {
    SCOPED_TRACE(name);
    const std::string rendered = File(std::string(name) + "-lv2.wav");
    ASSERT_EQ(Run(lv2apply,
                  {"-i", File(std::string(name) + ".wav"), "-o", rendered, std::string("urn:ostrel:wavelorn#") + name},
                  environment),
              0)
        << Said();
    int hostChannels = 0;
    int lv2Channels = 0;
    const std::vector<float> host = Samples(File(std::string(name) + "-host.wav"), hostChannels);
    const std::vector<float> plugin = Samples(rendered, lv2Channels);
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(lv2Channels, hostChannels);
    ASSERT_EQ(plugin.size(), host.size());
    EXPECT_EQ(std::memcmp(plugin.data(), host.data(), host.size() * sizeof(float)), 0);
  }
}

// make install into a staging folder (DESTDIR), stripped as a package is, the build folder then
// hidden: the installed host program renders as the built one did, the installed bundle is where
// LV2 hosts look and renders there as the host program does, and neither carries debug information.
TEST_F(Lv2ProgramsTest, TheInstalledHostAndBundleRunWithoutTheBuild)
{
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  const std::string lv2ls = OnPath("lv2ls");
  const std::string lv2apply = OnPath("lv2apply");
  ASSERT_FALSE(lv2ls.empty() || lv2apply.empty()) << "lilv-utils is missing (scripts/install-deps installs it)";
  ASSERT_EQ(Run(WAVELORN_HOST_PROGRAM, {"-q", "-o", File("built.wav"), "-p", "View Mode=Loop"}), 0) << Said();
  ASSERT_EQ(Run(WAVELORN_HOST_PROGRAM, {"-q", "-i", File("built.wav"), "-o", File("built-again.wav")}), 0) << Said();

  ZentuTest::CSmallDisk disk(m_folder.Path() / "disk", DiskForBundles());
  if (!disk.IsMounted())
    GTEST_SKIP() << disk.Reason();
  const fs::path stage = m_folder.Path() / "disk" / "stage";
  ASSERT_EQ(Run(WAVELORN_CMAKE, {"--install", WAVELORN_BUILD_FOLDER, "--prefix", "/usr", "--strip"},
                {"DESTDIR=" + stage.string()}),
            0)
      << Said();
  const fs::path build = fs::path(WAVELORN_TEST_MODULE).parent_path();
  ZentuTest::CSmallDisk hidden(build, 64u << 10);
  ASSERT_TRUE(hidden.IsMounted()) << hidden.Reason();

  const fs::path bundle = stage / "usr" / "lib" / "lv2" / "wavelorn.lv2";
  int programs = 0;
  for (const fs::path& folder : {stage / "usr" / "lib" / "wavelorn", bundle})
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file() && !entry.is_symlink() && HasSection(entry.path(), ".dynamic"))
      {
        ++programs;
        EXPECT_FALSE(HasSection(entry.path(), ".debug_info")) << entry.path();
        EXPECT_FALSE(HasSection(entry.path(), ".symtab")) << entry.path();
      }
  EXPECT_GE(programs, 9);
#if defined(NDEBUG)
  // What a package of an optimised build weighs; a sanitizer's code is several times larger.
  if (!ZentuTest::kUnderSanitizer)
  {
    EXPECT_LE(BytesUnder(bundle), 15u << 20);
    EXPECT_LE(BytesUnder(stage), 30u << 20);
  }
#endif

  const fs::path host = stage / "usr" / "bin" / "wavelorn-host";
  ASSERT_TRUE(fs::is_symlink(host));
  ASSERT_EQ(Run(host.string(), {"-q", "-o", File("installed.wav"), "-p", "View Mode=Loop"}), 0) << Said();
  int builtChannels = 0;
  int installedChannels = 0;
  const std::vector<float> built = Samples(File("built.wav"), builtChannels);
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(Samples(File("installed.wav"), installedChannels), built);

  const std::vector<std::string> environment = ToolEnvironment(stage / "usr" / "lib" / "lv2");
  ASSERT_EQ(Run(lv2ls, {}, environment), 0) << Said();
  const std::string listed = ZentuTest::ReadFile(File("out"));
  EXPECT_NE(listed.find("urn:ostrel:wavelorn#stereo\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("urn:ostrel:wavelorn#mono\n"), std::string::npos) << listed;
  if (ZentuTest::kUnderThreadSanitizer)
    return; // a plug-in built with the thread sanitizer loads only into programs built with it
  ASSERT_EQ(Run(lv2apply, {"-i", File("built.wav"), "-o", File("lv2.wav"), "urn:ostrel:wavelorn#stereo"}, environment),
            0)
      << Said();
  int lv2Channels = 0;
  EXPECT_EQ(Samples(File("lv2.wav"), lv2Channels), Samples(File("built-again.wav"), builtChannels));
}

} // namespace
