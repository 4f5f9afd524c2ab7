// What the host program maps for a run that draws no GL view: never the offscreen renderer, nor
// the compiler library beneath it, whose loading costs more than the whole run; and for a run that
// parses no skin, never the XML reader, nor the network, TLS and Unicode libraries beneath it. The
// JACK library (and the database library beneath it) only for --jack: a run starts without it,
// and --jack then says which library and package it needs.

#include "HostFixture.h"
#include "HostProcess.h"
#include "HostSession.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The file names of the libraries the dynamic loader opened for a run, from its LD_DEBUG=files
// logs (one per process) in the folder.
std::set<std::string> OpenedLibraries(const std::filesystem::path& folder)
{
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
  {
    if (entry.path().filename().string().rfind("ld.", 0) != 0)
      continue;
    std::istringstream log(ZentuTest::ReadFile(entry.path()));
    for (std::string line; std::getline(log, line);)
    {
      const std::size_t start = line.find("file=");
      if (start == std::string::npos)
        continue;
      const std::string file = line.substr(start + 5, line.find_first_of(" \t", start) - start - 5);
      if (!file.empty())
        names.insert(std::filesystem::path(file).filename().string());
    }
  }
  return names;
}

std::string Listed(const std::set<std::string>& names)
{
  std::string text;
  for (const std::string& name : names)
    text += name + " ";
  return text;
}

struct SStart
{
  const char* name;
  std::vector<std::string> arguments; // "IN" and "OUT" stand for files of the test's folder
  bool usesModule;                    // the log must then show the module and what it needs
  bool succeeds;
};

void PrintTo(const SStart& start, std::ostream* out)
{
  *out << start.name;
}

const SStart kStarts[] = {
    {"Help", {"--help"}, false, true},
    {"List", {"--list"}, true, true},
    {"OneFrameRender", {"-q", "-i", "IN", "-o", "OUT"}, true, true},
    {"MissingInput", {"-i", "missing.wav", "-o", "OUT"}, false, false},
    {"UnknownOption", {"--no-such-option"}, false, false},
};

class StartupLibrariesTest : public ::testing::TestWithParam<SStart>
{
protected:
  std::string File(const char* name) const { return (folder.Path() / name).string(); }

  ZentuTest::CTempFolder folder{"wavelorn-startup-"};
};

// Prefixes of the file names of libraries such a run must not map: the renderer and the compiler
// beneath it, then the XML reader and what Xerces-C needs (Unicode, network, TLS, Kerberos, LDAP),
// then the JACK library and what it needs.
const char* const kUnwanted[] = {"libOSMesa", "libLLVM", "libGLU",    "libglapi", "libzentu_xmlreader", "libxerces",
                                 "libicu",    "libcurl", "libgnutls", "libssl",   "libcrypto",          "libkrb5",
                                 "libldap",   "libssh",  "libjack",   "libdb"};

TEST_P(StartupLibrariesTest, ARunThatDrawsAndParsesNothingMapsNoRendererNorXmlReader)
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* const input = sf_open(File("in.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(input, nullptr);
  const short frame[2] = {1000, -1000};
  sf_writef_short(input, frame, 1);
  sf_close(input);

  std::vector<std::string> arguments = {"-m", ZentuTest::ModulePath()};
  for (const std::string& argument : GetParam().arguments)
    arguments.push_back(argument == "IN" ? File("in.wav") : argument == "OUT" ? File("out.wav") : argument);
  const std::filesystem::path logs = folder.Path() / "logs";
  std::filesystem::create_directory(logs);
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments,
                                  {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + (logs / "ld").string()}, File("out.txt"),
                                  File("err.txt"), folder.Path().string());
  ASSERT_TRUE(program.IsStarted());
  const int code = program.Wait();
  ASSERT_NE(code, -1) << program.Activity();
  EXPECT_EQ(code == WavelornHost::kExitOK, GetParam().succeeds) << code << ": " << program.Err();

  const std::set<std::string> opened = OpenedLibraries(logs);
  // The log holds what the run did load: the audio library always, the module when it is used.
  ASSERT_EQ(opened.count("libsndfile.so.1"), 1u) << Listed(opened);
  if (GetParam().usesModule)
  {
    EXPECT_EQ(opened.count(std::filesystem::path(ZentuTest::ModulePath()).filename().string()), 1u) << Listed(opened);
  }
  for (const std::string& name : opened)
    for (const char* unwanted : kUnwanted)
      EXPECT_EQ(name.rfind(unwanted, 0), std::string::npos) << name << " was loaded: " << Listed(opened);
}

INSTANTIATE_TEST_SUITE_P(Runs, StartupLibrariesTest, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<SStart>& info) { return std::string(info.param.name); });

// A JACK library the loader finds first on the library path that is none (a file of text) or one
// without JACK's functions (an empty library): a render and --list run; --jack is refused with its
// own exit code and a line that names the library and the packages that bring it.
TEST_F(StartupLibrariesTest, WithoutAWholeJackLibraryOnlyJackIsRefused)
{
  const struct
  {
    const char* name;
    const char* standIn; // copied as libjack.so.0; null: a file of text
    const char* said;
  } kStandIns[] = {{"text", nullptr, "cannot be loaded"}, {"empty library", WAVELORN_EMPTY_LIBRARY, "lacks jack_"}};
  ASSERT_EQ(ZentuTest::CHostProgram(WAVELORN_HOST_PROGRAM, {"-q", "-o", File("in.wav")}, {}, File("out.txt"),
                                    File("err.txt"), folder.Path().string())
                .Wait(),
            WavelornHost::kExitOK);
  for (const auto& standIn : kStandIns)
  {
    SCOPED_TRACE(standIn.name);
    const std::filesystem::path libraries = folder.Path() / "libraries";
    std::filesystem::remove_all(libraries);
    std::filesystem::create_directory(libraries);
    const std::filesystem::path jack = libraries / "libjack.so.0";
    if (standIn.standIn != nullptr)
      std::filesystem::copy_file(standIn.standIn, jack);
    else
      ZentuTest::WriteFile(jack, "not a library\n");
    const std::vector<std::string> environment = {"LD_LIBRARY_PATH=" + libraries.string()};
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{"-q", "-i", File("in.wav"), "-o", File("out.wav")}, {"--list"}})
    {
      ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, run, environment, File("out.txt"), File("err.txt"),
                                      folder.Path().string());
      EXPECT_EQ(program.Wait(), WavelornHost::kExitOK) << run[0] << ": " << program.Err();
    }
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, {"--jack"}, environment, File("out.txt"), File("err.txt"),
                                    folder.Path().string());
    EXPECT_EQ(program.Wait(), WavelornHost::kExitNoJackLib);
    const std::string said = program.Err();
    for (const char* words :
         {"--jack needs the JACK library libjack.so.0", standIn.said, "libjack-jackd2-0", "pipewire-jack"})
      EXPECT_NE(said.find(words), std::string::npos) << words << " is not in: " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

} // namespace
