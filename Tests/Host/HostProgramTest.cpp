// The host program's runs as users start them: options, files, exit codes and what it writes.

#include "Input/AudioFiles.h"
#include "Output/AudioSink.h"
#include "EventScripts.h"
#include "FifoReader.h"
#include "Output/FifoOutput.h"
#include "HostFixture.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "InputText.h"
#include "Interruption.h"
#include "ProgramRun.h"

#include "HostProcess.h"
#include "MpegSweep.h"
#include "Support/FileSituations.h"
#include "Support/LastResort.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

using SRun = ZentuTest::SProgramRun;

SRun RunProgram(const std::vector<std::string>& arguments)
{
  return ZentuTest::RunHostProgram(arguments);
}

using ZentuTest::ReadInterleaved;

void WriteInterleaved(const std::string& path, const std::vector<float>& samples, int channels, int format)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = 48000;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
  sf_close(file);
}

class HostProgramTest : public ::testing::Test
{
protected:
  std::string File(const char* name) const { return (folder.Path() / name).string(); }
  CTempFolder folder{"wavelorn-host-"};
};

TEST_F(HostProgramTest, RendersTheDefaultSignalUnchanged)
{
  const SRun run = RunProgram({"-o", File("out.wav"), "--block", "300"});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_NE(run.out.find("Rendered 176400 frames (4.00 s) at 44100 Hz, block 300"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(File("out.wav")), std::string::npos);
  SF_INFO info;
  const std::vector<float> samples = ReadInterleaved(File("out.wav"), info);
  ASSERT_EQ(info.channels, 2);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  ASSERT_EQ(samples.size(), 2u * 176400u);
  for (std::size_t n = 0; n < 176400; n += 97)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(samples[2 * n + static_cast<std::size_t>(c)],
                CDefaultSignal::Sample(c, static_cast<std::int64_t>(n), 44100))
          << n;
  EXPECT_EQ(samples[2 * 176399], 0.0f); // the silent tail
}

TEST_F(HostProgramTest, FilesPassThroughInTheirOwnFormatAndChannels)
{
  struct Case
  {
    const char* name;
    int channels;
    int format;
  };
  const Case cases[] = {
      {"mono.wav", 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"stereo.wav", 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"stereo16.flac", 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"mono24.aiff", 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
  };
  for (const Case& c : cases)
  {
    std::vector<float> samples(static_cast<std::size_t>(c.channels) * 5000);
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = static_cast<float>(static_cast<int>((n * 7919) % 60001) - 30000) / 32768.0f;
    WriteInterleaved(File(c.name), samples, c.channels, c.format);
    SF_INFO written;
    const std::vector<float> input = ReadInterleaved(File(c.name), written);
    // The output has the input's container and sample format.
    const std::string output = File((std::string("out-") + c.name).c_str());
    const SRun run = RunProgram({"-i", File(c.name), "-o", output, "-q"});
    ASSERT_EQ(run.code, kExitOK) << c.name << ": " << run.err;
    EXPECT_TRUE(run.out.empty());
    SF_INFO info;
    EXPECT_EQ(ReadInterleaved(output, info), input) << c.name;
    EXPECT_EQ(info.format, c.format) << c.name;
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.samplerate, 48000);
  }
}

// An input of no audio gives an output of none that reads back, in every file type.
TEST_F(HostProgramTest, AnInputOfNoFramesIsWrittenAsEveryFileType)
{
  WriteInterleaved(File("none.wav"), {}, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  for (const char* type : {"wav", "flac", "aiff", "ogg", "au", "caf"})
  {
    const std::string output = File((std::string("none-out.") + type).c_str());
    ZentuTest::WriteFile(output, "earlier output");
    const SRun run = RunProgram({"-i", File("none.wav"), "-o", output});
    ASSERT_EQ(run.code, kExitOK) << type << ": " << run.err;
    EXPECT_NE(run.out.find("Rendered 0 frames"), std::string::npos) << type << ": " << run.out;
    SF_INFO info{};
    SNDFILE* file = sf_open(output.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << type << ": " << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 2) << type;
    EXPECT_EQ(info.samplerate, 48000) << type;
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, ContainerOf(output)) << type;
    // FLAC has no word for a length of none: its header declares the length unknown.
    float frame[2];
    EXPECT_EQ(sf_readf_float(file, frame, 1), 0) << type;
    EXPECT_EQ(sf_error(file), SF_ERR_NO_ERROR) << type;
    sf_close(file);
    // And it is an input of none in turn.
    const SRun again = RunProgram({"-i", output, "-o", File("none-again.wav")});
    EXPECT_EQ(again.code, kExitOK) << type << ": " << again.err;
    EXPECT_NE(again.out.find("Rendered 0 frames"), std::string::npos) << type << ": " << again.out;
  }
}

// A count of one in the summary is said in the singular, and the length of a frame is not 0.
TEST_F(HostProgramTest, TheSummarySaysOneInTheSingular)
{
  const struct
  {
    int frames;
    const char* summary;
  } cases[] = {
      // A length of less than two decimals shows in two significant digits.
      {1, "Rendered 1 frame (0.000021 s) at 48000 Hz"},
      // One display period at 50 a second.
      {960, "(1 display period of 20 ms)\n"},
  };
  for (const auto& c : cases)
  {
    WriteInterleaved(File("in.wav"), std::vector<float>(static_cast<std::size_t>(c.frames), 0.25f), 1,
                     SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const SRun run =
        RunProgram({"-i", File("in.wav"), "-o", File("out.wav"), "--curves", File("c.csv"), "--block", "960"});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_NE(run.out.find(c.summary), std::string::npos) << run.out;
  }
}

TEST_F(HostProgramTest, ErrorsHaveClearMessagesAndExitCodes)
{
  ZentuTest::WriteFile(File("bad.auto"), "0.5 View Mode = Loop\n1.0 Delay\n");
  ZentuTest::WriteFile(File("unknown.auto"), "# changes\n0.5 Colour = Blue\n");
  ZentuTest::WriteFile(File("bad.midi"), "0.0 17 7 100\n");
  ZentuTest::WriteFile(File("text.wav"), "not audio");
  // Modules cut short in their segments and in their headers, and one that never ends.
  const std::string module = ZentuTest::ReadFile(WAVELORN_TEST_MODULE);
  ZentuTest::WriteFile(File("cut.dpm"), module.substr(0, 1000000));
  ZentuTest::WriteFile(File("headers.dpm"), module.substr(0, 100));
  ASSERT_EQ(::mkfifo(File("fifo.dpm").c_str(), 0600), 0);
  // Audio that opens and then not a frame of which decodes: cut inside its first frame.
  ASSERT_EQ(RunProgram({"-q", "-o", File("whole.flac")}).code, 0);
  const std::string whole = ZentuTest::ReadFile(File("whole.flac"));
  ZentuTest::WriteFile(File("cut.flac"), whole.substr(0, whole.find("\xFF\xF8", 42) + 100));
  struct Case
  {
    std::vector<std::string> arguments;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {{"-i", File("missing.wav")}, kExitFile, "cannot read"},
      {{"-i", File("text.wav")}, kExitFile, "cannot read"},
      {{"-i", File("cut.flac")}, kExitFile,
       "cannot read '" + File("cut.flac") + "': it is cut short before the end of its first frame of audio"},
      {{"-m", File("missing.dpm")}, kExitModule, "cannot load module"},
      {{"-m", WAVELORN_TEST_PROBE_MODULE}, kExitModule, "is not a plug-in module"},
      {{"-m", File("cut.dpm")},
       kExitModule,
       "cut.dpm': the file is cut short (1000000 bytes; its headers name a segment"},
      {{"-m", File("headers.dpm")}, kExitModule, "the file is cut short (100 bytes; its headers name program headers"},
      {{"-m", File("fifo.dpm")}, kExitModule, "fifo.dpm': not a regular file"},
      {{"-p", "Colour=Blue"}, kExitUsage, "unknown parameter 'Colour'"},
      {{"-p", "View Mode=Sideways"}, kExitUsage, "'Sideways' is not a value of 'View Mode'"},
      {{"-p", "View Mode"}, kExitUsage, "--param takes"},
      {{"-a", File("bad.auto")}, kExitUsage, "bad.auto:2: expected"},
      {{"-a", File("unknown.auto")}, kExitUsage, "unknown.auto:2: unknown parameter 'Colour'"},
      {{"-a", File("none.auto")}, kExitFile, "cannot read"},
      {{"--midi", File("bad.midi")}, kExitUsage, "bad.midi:1: channel 17"},
      {{"--block", "0"}, kExitUsage, "--block takes"},
      {{"--block", "9000"}, kExitUsage, "--block takes"},
      {{"--type", "7"}, kExitUsage, "no effect type 7"},
      {{"--rate", "lots"}, kExitUsage, "--rate takes"},
      {{"--load-state", File("none.state")}, kExitFile, "none.state': No such file"},
      {{"-o", File("out.xyz")}, kExitUsage, "cannot tell the file type"},
      {{"-o", File("no/such/folder/out.wav")}, kExitFile, "cannot write"},
      {{"--frobnicate"}, kExitUsage, "unknown option '--frobnicate'"},
      {{"-o", File("x.wav"), "--output"}, kExitUsage, "--output needs a value"},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> arguments = c.arguments;
    if (std::find(arguments.begin(), arguments.end(), "-o") == arguments.end())
    {
      arguments.push_back("-o");
      arguments.push_back(File("out.wav"));
    }
    const SRun run = RunProgram(arguments);
    EXPECT_EQ(run.code, c.code) << arguments[0] << " " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << arguments[0] << ": " << run.err;
  }
}

TEST_F(HostProgramTest, StateAutomationAndParametersTravelThroughFiles)
{
  ZentuTest::WriteFile(File("moves.auto"), "# seconds  parameter = value\n0.5 View Mode = Trigger\n0.25  Delay=75 \n");
  SRun run = RunProgram({"-q", "-o", File("a.wav"), "-a", File("moves.auto"), "-p", "Stereo Mode=Mid-Side",
                         "--save-state", File("a.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  // The parameters change what the plug-in shows, never the audio it passes on.
  SF_INFO info;
  const std::vector<float> audio = ReadInterleaved(File("a.wav"), info);
  ASSERT_EQ(audio.size(), 2u * 176400u);
  for (std::size_t n = 0; n < 176400; ++n)
    for (int c = 0; c < 2; ++c)
      ASSERT_EQ(audio[2 * n + static_cast<std::size_t>(c)],
                CDefaultSignal::Sample(c, static_cast<std::int64_t>(n), 44100))
          << n;
  const std::string state = ZentuTest::ReadFile(File("a.state"));
  ASSERT_GT(state.size(), 57u);
  EXPECT_NE(state.find("<param0>1</param0><param1>2</param1><param2>0</param2><param3>75</param3>"), std::string::npos)
      << state.substr(56);

  // Restored, the state comes back byte for byte.
  run = RunProgram({"-q", "-o", File("b.wav"), "--load-state", File("a.state"), "--save-state", File("b.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(ZentuTest::ReadFile(File("b.state")), state);

  // Values the plug-in does not take are named; the rest is restored.
  std::string partly = state;
  partly.replace(partly.find("<param3>75</param3>"), 19, "<param3>xx</param3>");
  ZentuTest::WriteFile(File("partly.state"), partly);
  run = RunProgram({"-q", "-o", File("c.wav"), "--load-state", File("partly.state"), "--save-state", File("c.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_NE(run.err.find("did not take all of"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Preset/inputParams/param3 = xx"), std::string::npos) << run.err;
  EXPECT_NE(ZentuTest::ReadFile(File("c.state")).find("<param1>2</param1>"), std::string::npos);
}

using ZentuTest::StateChunk;

// A saved state whose MIDI input maps controller 7 on channel 3 to "Delay" (0 to 300 ms).
std::string StateWithDelayOnController7()
{
  return StateChunk("<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
                    "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
                    "<setting4><channel>3</channel><version>1</version><number>7</number><enabled>1</enabled>"
                    "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>");
}

TEST_F(HostProgramTest, MIDIControllersDriveMappedParameters)
{
  ZentuTest::WriteFile(File("midi.state"), StateWithDelayOnController7());
  ZentuTest::WriteFile(File("moves.midi"), "# seconds channel controller value\n1.0 3 7 127\n2.0 4 7 0\n");
  const SRun run = RunProgram({"-q", "-o", File("a.wav"), "--load-state", File("midi.state"), "--midi",
                               File("moves.midi"), "--save-state", File("after.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::string state = ZentuTest::ReadFile(File("after.state"));
  // Channel 4 is not mapped: the value from channel 3 stays.
  EXPECT_NE(state.find("<param3>300</param3>"), std::string::npos) << state.substr(56);
  EXPECT_NE(state.find("<MIDIInputDefault>0</MIDIInputDefault>"), std::string::npos);
}

TEST_F(HostProgramTest, CurvesOfEachDisplayPeriodGoToCSV)
{
  const SRun run =
      RunProgram({"-o", File("a.wav"), "--curves", File("c.csv"), "--curve-points", "3", "--block", "1024"});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::string csv = ZentuTest::ReadFile(File("c.csv"));
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "period,seconds,curve,x,y");
  std::vector<std::string> rows;
  while (std::getline(lines, line))
    rows.push_back(line);
  // At 50 display periods a second (882 frames) every full 1024-frame block publishes and the
  // last short one of 272 frames does not (a period starts again from 0 at each publication):
  // 172 in 4 s, each with 4 curves of 3 points.
  EXPECT_EQ(rows.size(), 172u * 4u * 3u);
  EXPECT_NE(run.out.find("(172 display periods of 23.2 ms: 20 ms rounded up to whole blocks of 1024)"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(rows[0].rfind("1,0.0232199546,Waveform", 0), 0u) << rows[0];
  EXPECT_NE(csv.find(",Histogram"), std::string::npos);

  // The person's global settings set another refresh rate: the summary counts and names its
  // periods. They are read once in a process, so a program of its own reads them.
  const CTempFolder config{"wavelorn-config-"};
  std::filesystem::create_directories(config.Path() / "Ostrel Audio" / "Wavelorn");
  ZentuTest::WriteFile(config.Path() / "Ostrel Audio" / "Wavelorn" / "global.pref",
                       "<GlobalSettings><version>3</version><outputRefreshRate>25</outputRefreshRate></GlobalSettings>\n");
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                  {"-m", ZentuTest::ModulePath(), "-o", File("a.wav"), "--curves", File("c.csv"),
                                   "--block", "1024"},
                                  {"XDG_CONFIG_HOME=" + config.Path().string()}, (config.Path() / "out").string(),
                                  (config.Path() / "err").string());
  ASSERT_TRUE(program.IsStarted());
  ASSERT_EQ(program.Wait(), kExitOK) << ZentuTest::ReadFile(config.Path() / "err");
  const std::string summary = ZentuTest::ReadFile(config.Path() / "out");
  EXPECT_NE(summary.find("(86 display periods of 46.4 ms: 40 ms rounded up to whole blocks of 1024)"),
            std::string::npos)
      << summary;
}

// A histogram's fullest bin, which reads 1, shows in the CSV at any number of points, though it be
// narrower than their spacing: silence's, the middle one, which no even number of points reaches
// at its x; a tone's, near its peak. Silence's stays at its own place.
TEST_F(HostProgramTest, TheCurvesCSVShowsAHistogramsFullestBinAtAnyNumberOfPoints)
{
  std::vector<float> tone(24000);
  for (std::size_t n = 0; n < tone.size(); ++n)
    tone[n] = 0.6f * static_cast<float>(std::sin(0.031 * static_cast<double>(n)));
  WriteInterleaved(File("silence.wav"), std::vector<float>(24000, 0.0f), 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  WriteInterleaved(File("tone.wav"), tone, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  for (const char* input : {"silence.wav", "tone.wav"})
    for (const int points : {2, 3, 128, 129, 1000, 2000})
    {
      const std::string what = std::string(input) + ", " + std::to_string(points) + " points";
      const SRun run = RunProgram({"-q", "-i", File(input), "-o", File("out.wav"), "--curves", File("c.csv"),
                                   "--curve-points", std::to_string(points)});
      ASSERT_EQ(run.code, kExitOK) << what << ": " << run.err;
      std::istringstream lines(ZentuTest::ReadFile(File("c.csv")));
      std::string line;
      std::getline(lines, line);
      // Each period's histogram: its fullest point, and for silence the fullest far from 0.
      std::map<std::string, std::pair<double, double>> fullest;
      const double far = 2.0 / (points - 1) + 0.02;
      while (std::getline(lines, line))
      {
        const std::size_t curve = line.find(",Histogram");
        if (curve == std::string::npos)
          continue;
        const std::size_t y = line.rfind(',');
        const std::size_t x = line.rfind(',', y - 1);
        const double atX = std::stod(line.substr(x + 1, y - x - 1));
        const double value = std::stod(line.substr(y + 1));
        auto& seen = fullest[line.substr(0, x)];
        seen.first = std::max(seen.first, value);
        if (std::fabs(atX) > far)
          seen.second = std::max(seen.second, value);
      }
      ASSERT_GE(fullest.size(), 20u) << what;
      for (const auto& period : fullest)
      {
        EXPECT_NEAR(period.second.first, 1.0, 1e-5) << what << ": " << period.first;
        if (std::string(input) == "silence.wav")
        {
          EXPECT_EQ(period.second.second, 0.0) << what << ": " << period.first;
        }
        // Enough to tell the fault.
        if (HasFailure())
          return;
      }
    }
}

TEST_F(HostProgramTest, ListShowsIdentityTypesAndParameters)
{
  const SRun run = RunProgram({"--list"});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  for (const char* line : {"Plug-in:       Ostrel's Wavelorn", "0: 2 in, 2 out", "1: 1 in, 1 out",
                           "2: Stereo Mode = Stereo (2 steps: Stereo, Mid-Side)\n",
                           "3: View Mode = Flow (3 steps: Flow, Loop, Trigger)\n", "5: Delay = 0.0 (continuous)\n",
                           "7: Trigger Direction = Up (continuous: Up, Down)\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  // Every value listed is one that -p takes.
  std::istringstream lines(run.out);
  int listed = 0;
  for (std::string line; std::getline(lines, line);)
  {
    const std::size_t name = line.find(": ");
    const std::size_t equals = line.find(" = ");
    const std::size_t values = line.find(": ", equals == std::string::npos ? line.size() : equals);
    if (name == std::string::npos || equals == std::string::npos || values == std::string::npos)
      continue;
    std::istringstream texts(line.substr(values + 2, line.size() - values - 3));
    for (std::string text; std::getline(texts >> std::ws, text, ',');)
    {
      const std::string setting = line.substr(name + 2, equals - name - 2) + "=" + text;
      const SRun set = RunProgram({"-q", "-p", setting, "-o", File("a.wav")});
      EXPECT_EQ(set.code, kExitOK) << setting << ": " << set.err;
      ++listed;
    }
  }
  EXPECT_EQ(listed, 11) << run.out;
}

// The number of files in the folder, hidden ones included.
std::size_t FileCount(const std::filesystem::path& folder)
{
  std::size_t count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    ++count;
  return count;
}

// ASCII text as UTF-16 (little-endian) with its byte-order mark.
std::string Utf16(const std::string& text)
{
  std::string wide = "\xFF\xFE";
  for (const char c : text)
    wide += std::string{c, '\0'};
  return wide;
}

// ASCII text as UTF-32: little-endian after its byte-order mark, or big-endian without one.
std::string Utf32(const std::string& text, bool marked = true)
{
  std::string wide = marked ? std::string("\xFF\xFE\0\0", 4) : std::string();
  for (const char c : text)
    wide += marked ? std::string{c, '\0', '\0', '\0'} : std::string{'\0', '\0', '\0', c};
  return wide;
}

// A float WAV (or RF64, whose format chunk comes later) whose header claims the sample rate.
void WriteWithRate(const std::string& path, std::uint32_t rate, int container = SF_FORMAT_WAV)
{
  WriteInterleaved(path, std::vector<float>(200, 0.25f), 1, container | SF_FORMAT_FLOAT);
  std::string bytes = ZentuTest::ReadFile(path);
  const std::string::size_type format = bytes.find("fmt ");
  ASSERT_NE(format, std::string::npos);
  const std::uint32_t byteRate = rate * 4;
  std::memcpy(&bytes[format + 12], &rate, 4);
  std::memcpy(&bytes[format + 16], &byteRate, 4);
  ZentuTest::WriteFile(path, bytes);
}

// An 80-bit extended float, as AIFF stores its rate.
std::string ExtendedFloat(double value)
{
  std::string bytes(10, '\0');
  std::uint64_t mantissa = 0;
  int exponent = 0;
  if (std::isnan(value) || std::isinf(value))
  {
    exponent = 0x7FFF;
    mantissa = std::isnan(value) ? 0xC000000000000000u : 0x8000000000000000u;
  }
  else if (value != 0.0)
  {
    int power = 0;
    mantissa = static_cast<std::uint64_t>(std::ldexp(std::frexp(std::fabs(value), &power), 64));
    exponent = power - 1 + 16383;
  }
  exponent |= std::signbit(value) ? 0x8000 : 0;
  bytes[0] = static_cast<char>(exponent >> 8);
  bytes[1] = static_cast<char>(exponent);
  for (int n = 0; n < 8; ++n)
    bytes[static_cast<std::size_t>(2 + n)] = static_cast<char>(mantissa >> (56 - 8 * n));
  return bytes;
}

// A CAF, AIFF or Wave64 file whose header names the rate, one the audio library writes no file of.
void WriteWithHeaderRate(const std::string& path, int container, double rate)
{
  WriteInterleaved(path, std::vector<float>(200, 0.25f), 1, container | SF_FORMAT_FLOAT);
  std::string bytes = ZentuTest::ReadFile(path);
  const char* chunk = container == SF_FORMAT_CAF ? "desc" : container == SF_FORMAT_AIFF ? "COMM" : "fmt ";
  const std::string::size_type at = bytes.find(chunk);
  ASSERT_NE(at, std::string::npos) << path;
  if (container == SF_FORMAT_CAF)
  {
    // A big-endian double after the chunk's type and 64-bit size.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &rate, 8);
    for (int n = 0; n < 8; ++n)
      bytes[at + 12 + static_cast<std::size_t>(n)] = static_cast<char>(bits >> (56 - 8 * n));
  }
  else if (container == SF_FORMAT_AIFF)
  {
    // After the channels, the frames and the sample size.
    bytes.replace(at + 16, 10, ExtendedFloat(rate));
  }
  else
  {
    // After the 16-byte GUID, the 64-bit size, the format tag and the channels.
    const auto whole = static_cast<std::uint32_t>(rate);
    std::memcpy(&bytes[at + 28], &whole, 4);
  }
  ZentuTest::WriteFile(path, bytes);
}

// The built module with another machine in its ELF header, and 32-bit words unless wide.
void WriteModuleFor(const std::string& path, std::uint16_t machine, bool wide = true)
{
  std::string module = ZentuTest::ReadFile(ZentuTest::ModulePath());
  ASSERT_GT(module.size(), 20u);
  std::memcpy(&module[18], &machine, 2);
  module[4] = wide ? '\2' : '\1'; // ELFCLASS64 or ELFCLASS32
  ZentuTest::WriteFile(path, module);
}

// A reader of the FIFO at path that takes nothing, of a FIFO already full, and leaves as soon as
// an output's pump waits for room in it: by then the writer of that output put all of it in the
// host's pipe, and only finishing the output can fail.
class CReaderThatLeavesLate
{
public:
  explicit CReaderThatLeavesLate(const std::string& path)
  {
    s_reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int filler = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string block(4096, 'x');
    while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0)
    {
    }
    if (filler >= 0)
      ::close(filler);
    CFifoOutput::SetWaitHook([] {
      if (const int reader = s_reader.exchange(-1); reader >= 0)
        ::close(reader);
    });
  }
  ~CReaderThatLeavesLate()
  {
    CFifoOutput::SetWaitHook(nullptr);
    if (const int reader = s_reader.exchange(-1); reader >= 0)
      ::close(reader);
  }
  CReaderThatLeavesLate(const CReaderThatLeavesLate&) = delete;
  CReaderThatLeavesLate& operator=(const CReaderThatLeavesLate&) = delete;

private:
  static inline std::atomic<int> s_reader{-1};
};

// Runs that fail leave every input and every earlier output as they were, and no file behind.
// An empty value (a script's variable that is not set) is refused, naming the option, and
// nothing changes: taken as no option, it would render the test tone in place of the input.
TEST_F(HostProgramTest, AnEmptyValueIsRefusedForEveryOption)
{
  for (const char* name : {"prev.wav", "prev.state"})
    ZentuTest::WriteFile(File(name), std::string("earlier ") + name);
  const std::pair<const char*, const char*> options[] = {
      {"-i", "--input"},
      {"-o", "--output"},
      {"-m", "--module"},
      {"-b", "--block"},
      {"-r", "--rate"},
      {"-t", "--type"},
      {"-p", "--param"},
      {"-a", "--automation"},
      {"--midi", "--midi"},
      {"--midi-out", "--midi-out"},
      {"--save-state", "--save-state"},
      {"--load-state", "--load-state"},
      {"--curves", "--curves"},
      {"--curve-points", "--curve-points"},
      {"--snapshot", "--snapshot"},
      {"--snapshot-periods", "--snapshot-periods"},
  };
  const auto before = ZentuTest::SnapshotFolder(folder.Path());
  for (const auto& option : options)
    for (const std::vector<std::string>& given :
         {std::vector<std::string>{option.first, ""}, std::vector<std::string>{std::string(option.second) + "="}})
    {
      std::vector<std::string> arguments = {"-o", File("prev.wav"), "--save-state", File("prev.state")};
      arguments.insert(arguments.end(), given.begin(), given.end());
      const SRun run = RunProgram(arguments);
      EXPECT_EQ(run.code, kExitUsage) << given[0] << ": " << run.err;
      EXPECT_NE(run.err.find(std::string(option.second) + " was given an empty value"), std::string::npos)
          << given[0] << ": " << run.err;
    }
  EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "");
}

// A word that is no option is taken for the input it most likely is; one that looks like an
// option is an unknown one.
TEST_F(HostProgramTest, AnArgumentThatIsNoOptionSaysHowInputsAreGiven)
{
  const std::pair<const char*, const char*> cases[] = {
      {"a.wav", "unexpected argument 'a.wav' (an input is given with -i)"},
      {"", "unexpected argument '' (an input is given with -i)"},
      {"-x", "unknown option '-x' (see --help)"},
      {"--input-file=a.wav", "unknown option '--input-file' (see --help)"},
  };
  for (const auto& c : cases)
  {
    const SRun run = RunProgram({"-o", File("out.wav"), c.first});
    EXPECT_EQ(run.code, kExitUsage) << c.first;
    EXPECT_EQ(run.err, c.second) << c.first;
  }
  EXPECT_FALSE(std::filesystem::exists(File("out.wav")));
}

TEST_F(HostProgramTest, FailedRunsChangeNoFile)
{
  // Were /dev/full a file, or missing, the runs below would take it for one of theirs.
  const auto fullIsADevice = [] {
    struct stat full
    {
    };
    return ::stat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode);
  };
  ASSERT_TRUE(fullIsADevice()) << "/dev/full is no device";
  std::vector<float> samples(2 * 12000);
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(n % 200) / 400.0f;
  WriteInterleaved(File("in.wav"), samples, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  std::filesystem::create_symlink(File("in.wav"), File("link.wav"));
  std::filesystem::create_directory(File("folder"));
  for (const char* name : {"prev.wav", "prev.csv", "prev.midi", "prev.state"})
    ZentuTest::WriteFile(File(name), std::string("earlier output ") + name);
  ZentuTest::WriteFile(File("in.state"), StateWithDelayOnController7());
  const std::string state = ZentuTest::ReadFile(File("in.state"));
  ZentuTest::WriteFile(File("cut.state"), state.substr(0, state.size() / 2));
  ZentuTest::WriteFile(File("crossed.state"), StateChunk("<Preset><version>2</progName></version></Preset>"));
  ZentuTest::WriteFile(File("refused.state"), StateChunk("<Other><version>2</version></Other>"));
  std::string attributes = "<Preset><e";
  for (int i = 0; i < 5000; ++i)
    attributes += " a" + std::to_string(i) + "=\"\"";
  ZentuTest::WriteFile(File("attributes.state"), StateChunk(attributes + "/></Preset>"));
  std::string nested;
  for (int i = 0; i < 64; ++i)
    nested = "<a>" + nested + "</a>";
  ZentuTest::WriteFile(File("deep.state"), StateChunk("<Preset>" + nested + "</Preset>"));
  // Sparse: as large as they claim without filling the disk.
  ZentuTest::WriteFile(File("huge.auto"), "0 Delay = 1\n");
  std::filesystem::resize_file(File("huge.auto"), 64u * 1024u * 1024u + 1u);
  ZentuTest::WriteFile(File("huge.state"), state);
  std::filesystem::resize_file(File("huge.state"), 16u * 1024u * 1024u + 1u);
  WriteWithRate(File("fast.wav"), 2147483647u);
  WriteWithRate(File("slow.wav"), 4000u);
  std::filesystem::create_symlink(File("prev.csv"), File("csv-link"));
  ZentuTest::WriteFile(File("nul.auto"), std::string("0 De\0lay = 1\n", 13));
  // Links to outputs not written yet: one step, a chain through another folder, a loop.
  std::filesystem::create_symlink("new.wav", File("dangling.wav"));
  std::filesystem::create_symlink("folder/chain.wav", File("chain.wav"));
  std::filesystem::create_symlink("../end.wav", File("folder/chain.wav"));
  std::filesystem::create_symlink("loop-b.wav", File("loop-a.wav"));
  std::filesystem::create_symlink("loop-a.wav", File("loop-b.wav"));
  // Text saved as UTF-16, a rate the FLAC encoder cannot name, a full disk.
  ZentuTest::WriteFile(File("utf16.state"), StateChunk(Utf16("<Preset><version>2</version></Preset>")));
  ZentuTest::WriteFile(File("utf16.auto"), Utf16("0 Delay = 1\n"));
  WriteWithRate(File("odd.wav"), 65536u);
  std::filesystem::create_symlink("/dev/full", File("full.wav"));
  std::filesystem::create_symlink("/dev/full", File("full.png"));
  // Text saved as UTF-32; a rate of 0, which the audio library calls an incomplete format;
  // modules for other machines; times that are not decimal numbers.
  ZentuTest::WriteFile(File("utf32.state"), StateChunk(Utf32("<Preset><version>2</version></Preset>")));
  ZentuTest::WriteFile(File("utf32.auto"), Utf32("0 Delay = 1\n"));
  ZentuTest::WriteFile(File("utf32.midi"), Utf32("0 3 7 100\n", false));
  WriteWithRate(File("zero.wav"), 0u);
  WriteWithRate(File("zero.rf64"), 0u, SF_FORMAT_RF64);
  WriteModuleFor(File("aarch64.dpm"), 183);
  WriteModuleFor(File("unknown.dpm"), 0x1234);
  ZentuTest::WriteFile(File("hextime.auto"), "0x1 Delay = 5\n");
  ZentuTest::WriteFile(File("comma.auto"), "# changes\n1,5 Delay = 5\n");
  // Half a second of silence, then a NaN, which FLAC cannot store; names the folder cannot take.
  std::vector<float> nan(48000, 0.0f);
  nan[24000] = std::numeric_limits<float>::quiet_NaN();
  WriteInterleaved(File("nan.wav"), nan, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  // An infinite sample on the right only; rates the audio library refuses to open.
  std::vector<float> right(2 * 48000, 0.25f);
  right[2 * 12000 + 1] = std::numeric_limits<float>::infinity();
  WriteInterleaved(File("right.wav"), right, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  WriteWithRate(File("max.wav"), 4294967295u);
  WriteInterleaved(File("zero.au"), std::vector<float>(200, 0.25f), 1, SF_FORMAT_AU | SF_FORMAT_FLOAT);
  std::string au = ZentuTest::ReadFile(File("zero.au"));
  std::fill(au.begin() + 16, au.begin() + 20, '\0');
  ZentuTest::WriteFile(File("zero.au"), au);
  WriteInterleaved(File("zero.snd"), std::vector<float>(200, 0.25f), 1,
                   SF_FORMAT_AU | SF_FORMAT_FLOAT | SF_ENDIAN_LITTLE);
  std::string snd = ZentuTest::ReadFile(File("zero.snd"));
  ASSERT_EQ(snd.rfind("dns.", 0), 0u) << "not little-endian";
  std::fill(snd.begin() + 16, snd.begin() + 20, '\0');
  ZentuTest::WriteFile(File("zero.snd"), snd);
  const std::string tooLong(252, 'n');
  // A state that fails only once every output is complete: none may be replaced before.
  ASSERT_EQ(mkfifo(File("late\xE9.state").c_str(), 0644), 0);
  const CReaderThatLeavesLate late(File("late\xE9.state"));
  // A state with bytes after its end; UTF-32 with its big-endian mark; a module for x32, the
  // machine of x86-64 with 32-bit words.
  ZentuTest::WriteFile(File("long.state"), state + "more");
  const std::string bigEndianMark("\0\0\xFE\xFF", 4);
  ZentuTest::WriteFile(File("utf32be.state"),
                       StateChunk(bigEndianMark + Utf32("<Preset><version>2</version></Preset>", false)));
  ZentuTest::WriteFile(File("utf32be.auto"), bigEndianMark + Utf32("0 Delay = 1\n", false));
  WriteModuleFor(File("x32.dpm"), 62, false);
  // Rates the audio library refuses, or reads as others (AIFF's 0 as 1 Hz, its NaN as 67108864
  // Hz), in the containers that store them as floats, and in Wave64.
  WriteWithHeaderRate(File("r0.caf"), SF_FORMAT_CAF, 0.0);
  WriteWithHeaderRate(File("nan.caf"), SF_FORMAT_CAF, std::numeric_limits<double>::quiet_NaN());
  WriteWithHeaderRate(File("inf.caf"), SF_FORMAT_CAF, std::numeric_limits<double>::infinity());
  WriteWithHeaderRate(File("minus-inf.caf"), SF_FORMAT_CAF, -std::numeric_limits<double>::infinity());
  WriteWithHeaderRate(File("negative.caf"), SF_FORMAT_CAF, -48000.0);
  WriteWithHeaderRate(File("half.caf"), SF_FORMAT_CAF, 0.5);
  WriteWithHeaderRate(File("r0.w64"), SF_FORMAT_W64, 0.0);
  WriteWithHeaderRate(File("r0.aiff"), SF_FORMAT_AIFF, 0.0);
  WriteWithHeaderRate(File("nan.aiff"), SF_FORMAT_AIFF, std::numeric_limits<double>::quiet_NaN());
  WriteWithHeaderRate(File("negative.aiff"), SF_FORMAT_AIFF, -44100.0);
  WriteWithHeaderRate(File("inf.aiff"), SF_FORMAT_AIFF, std::numeric_limits<double>::infinity());
  // A chunk of an odd size, and its pad byte, before COMM.
  std::string aiff = ZentuTest::ReadFile(File("r0.aiff"));
  aiff.insert(12, std::string("ANNO\0\0\0\3abc\0", 12));
  ZentuTest::WriteFile(File("anno.aiff"), aiff);
  // Headers that end before the audio starts, in the chunk that holds it or before; an AU whose
  // audio would start past its end.
  const auto cut = [this](const char* name, int format, const char* chunk, std::string::size_type keep) {
    WriteInterleaved(File(name), std::vector<float>(200, 0.25f), 1, format);
    const std::string bytes = ZentuTest::ReadFile(File(name));
    const std::string::size_type at = bytes.find(chunk);
    ASSERT_NE(at, std::string::npos) << name;
    ZentuTest::WriteFile(File(name), bytes.substr(0, at + keep));
  };
  cut("snd.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, ".snd", 4);
  cut("dns", SF_FORMAT_AU | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, "dns.", 12);
  cut("data.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "data", 6);
  cut("data.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, "data", 20);
  cut("ssnd.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "SSND", 12);
  cut("comm.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "COMM", 20);
  cut("data.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, "data", 10);
  WriteInterleaved(File("far.au"), std::vector<float>(200, 0.25f), 1, SF_FORMAT_AU | SF_FORMAT_PCM_16);
  std::string far = ZentuTest::ReadFile(File("far.au"));
  far[6] = '\x10';
  ZentuTest::WriteFile(File("far.au"), far);

  struct Case
  {
    std::vector<std::string> arguments;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {{"-o", "in.wav"}, kExitUsage, "--output '@in.wav' is the file --input reads"},
      {{"-o", "link.wav"}, kExitUsage, "--output '@link.wav' is the file --input reads"},
      {{"--curves", "link.wav"}, kExitUsage, "--curves '@link.wav' is the file --input reads"},
      {{"--midi-out", "in.wav"}, kExitUsage, "--midi-out '@in.wav' is the file --input reads"},
      {{"-a", "in.state", "--save-state", "in.state"}, kExitUsage, "is the file --automation reads"},
      {{"-o", "prev.xyz"}, kExitUsage, "cannot tell the file type of '@prev.xyz'"},
      {{"--save-state", "/dev/full"}, kExitFile, "cannot write '/dev/full': No space left on device"},
      {{"--midi-out", "/dev/full"}, kExitFile, "cannot write '/dev/full': No space left on device"},
      {{"--curves", "/dev/full"}, kExitFile, "cannot write '/dev/full': No space left on device"},
      {{"--snapshot", "full.png"}, kExitFile, "cannot write '@full.png': No space left on device"},
      {{"--snapshot", "editor.jpg"},
       kExitUsage,
       "--snapshot takes the name of a .png file (the editor's picture is PNG), not '@editor.jpg'"},
      {{"-o", "full.wav"}, kExitFile, "cannot write '@full.wav': No space left on device"},
      {{"-i", "odd.wav", "-o", "odd.flac"},
       kExitFile,
       "cannot write '@odd.flac': the file type cannot take 1 channel at 65536 Hz ("},
      {{"--load-state", "utf16.state"},
       kExitFile,
       "the state file '@utf16.state' is UTF-16 text; a state is stored as UTF-8"},
      {{"-a", "utf16.auto"}, kExitUsage, "'@utf16.auto' is UTF-16 text"},
      {{"-a", "/dev/zero"}, kExitFile, "cannot read '/dev/zero': not a regular file"},
      {{"-a", "folder"}, kExitFile, "cannot read '@folder': not a regular file"},
      {{"--midi", "folder"}, kExitFile, "cannot read '@folder': not a regular file"},
      {{"--load-state", "/dev/zero"}, kExitFile, "cannot read '/dev/zero': not a regular file"},
      {{"--load-state", "folder"}, kExitFile, "cannot read '@folder': not a regular file"},
      {{"-a", "huge.auto"}, kExitFile, "larger than the 64 MB"},
      {{"--load-state", "huge.state"}, kExitFile, "larger than the 16 MB"},
      {{"--load-state", "cut.state"}, kExitFile, "'@cut.state' is cut short"},
      {{"--load-state", "crossed.state"}, kExitFile, "is damaged: </progName> closes <version>"},
      {{"--load-state", "attributes.state"}, kExitFile, "more than 4096 attributes"},
      {{"--load-state", "deep.state"}, kExitFile, "is damaged: elements nested more than 64 levels deep"},
      {{"--load-state", "refused.state"}, kExitFile, "the plug-in refused the state in '@refused.state'"},
      {{"-i", "fast.wav"}, kExitUsage, "sample rate of 2147483647 Hz; the host takes 8000 to 384000 Hz"},
      {{"-i", "slow.wav"}, kExitUsage, "sample rate of 4000 Hz"},
      {{"--curves", "same.txt", "--midi-out", "same.txt"},
       kExitUsage,
       "--curves '@same.txt' and --midi-out '@same.txt' name one file"},
      {{"--curves", "new.txt", "--midi-out", File("folder/../new.txt")}, kExitUsage, "name one file"},
      {{"--curves", "csv-link", "--midi-out", "prev.csv"}, kExitUsage, "name one file"},
      {{"--snapshot", "same.png", "--save-state", "same.png"},
       kExitUsage,
       "--snapshot '@same.png' and --save-state '@same.png' name one file"},
      {{"-o", "dangling.wav", "--curves", "new.wav"},
       kExitUsage,
       "--output '@dangling.wav' and --curves '@new.wav' name one file"},
      {{"--midi-out", "end.wav", "-o", "chain.wav"}, kExitUsage, "name one file"},
      {{"-o", "loop-a.wav"}, kExitFile, "cannot write '@loop-a.wav': Too many levels of symbolic links"},
      {{"--curve-points", "65536"}, kExitUsage, "--curve-points takes a number of points from 2 to 4096"},
      {{"--snapshot-periods", "100000"}, kExitUsage, "--snapshot-periods takes a number of display periods from 1"},
      {{"-a", "nul.auto"}, kExitUsage, "unknown parameter 'De\\x00lay'"},
      {{"--load-state", "utf32.state"},
       kExitFile,
       "the state file '@utf32.state' is UTF-32 text; a state is stored as UTF-8"},
      {{"-a", "utf32.auto"}, kExitUsage, "'@utf32.auto' is UTF-32 text; the host reads UTF-8"},
      {{"--midi", "utf32.midi"}, kExitUsage, "'@utf32.midi' is UTF-32 text"},
      {{"-i", "zero.wav"}, kExitUsage, "'@zero.wav' has a sample rate of 0 Hz; the host takes 8000 to 384000 Hz"},
      {{"-i", "zero.rf64"}, kExitUsage, "'@zero.rf64' has a sample rate of 0 Hz"},
      {{"-m", "aarch64.dpm"}, kExitModule, "'@aarch64.dpm' is built for aarch64, not x86-64"},
      {{"-m", "unknown.dpm"}, kExitModule, "'@unknown.dpm' is built for machine 4660, not x86-64"},
      {{"-a", "hextime.auto"}, kExitUsage, "hextime.auto:1: '0x1' is not a time in seconds"},
      {{"-a", "comma.auto"}, kExitUsage, "comma.auto:2: '1,5' is not a time in seconds"},
      // The last output named is the one that cannot be written: none before it is replaced.
      {{"--midi-out", tooLong + ".txt"}, kExitFile, "nnnnnnnn.txt': File name too long"},
      {{"--snapshot", tooLong + ".png"}, kExitFile, "nnnnnnnn.png': File name too long"},
      {{"--save-state", tooLong + ".state"}, kExitFile, "nnnnnnnn.state': File name too long"},
      {{"--save-state", File("prev.csv/new.state")}, kExitFile, "cannot write '@prev.csv/new.state': Not a directory"},
      {{"--save-state", File("gone/new.state")},
       kExitFile,
       "cannot write '@gone/new.state': No such file or directory"},
      {{"-i", "nan.wav", "-o", "nan.flac"},
       kExitFile,
       "cannot write '@nan.flac': FLAC stores whole-number samples and the audio holds NaN or infinite ones (the "
       "first at 0.500 s)"},
      {{"--save-state", "late\xE9.state"}, kExitFile, "cannot write '@late\\xe9.state': Broken pipe"},
      {{"-i", "nan.wav", "-o", "nan.ogg"},
       kExitFile,
       "cannot write '@nan.ogg': Ogg Vorbis cannot encode NaN or infinite samples and the audio holds some (the "
       "first at 0.500 s); write it as .wav, .aiff, .au or .caf"},
      {{"-i", "right.wav", "-o", "right.flac"}, kExitFile, "holds NaN or infinite ones (the first at 0.250 s)"},
      {{"-i", "right.wav", "-o", "right.ogg"}, kExitFile, "holds some (the first at 0.250 s)"},
      {{"-i", "max.wav"}, kExitUsage, "'@max.wav' has a sample rate of 4294967295 Hz; the host takes 8000 to"},
      {{"-i", "zero.au"}, kExitUsage, "'@zero.au' has a sample rate of 0 Hz; the host takes 8000 to 384000 Hz"},
      {{"-i", "zero.snd"}, kExitUsage, "'@zero.snd' has a sample rate of 0 Hz; the host takes 8000 to 384000 Hz"},
      {{"--load-state", "long.state"},
       kExitFile,
       "the state file '@long.state' has 4 bytes after the end of the state its header announces"},
      {{"--load-state", "utf32be.state"}, kExitFile, "the state file '@utf32be.state' is UTF-32 text"},
      {{"-a", "utf32be.auto"}, kExitUsage, "'@utf32be.auto' is UTF-32 text"},
      {{"-m", "x32.dpm"}, kExitModule, "'@x32.dpm' is built for x32, not x86-64"},
      {{"-i", "r0.caf"}, kExitUsage, "'@r0.caf' has a sample rate of 0 Hz; the host takes 8000 to 384000 Hz"},
      {{"-i", "nan.caf"},
       kExitUsage,
       "'@nan.caf' has no valid sample rate (its header holds NaN, not a number); the host takes 8000 to 384000 Hz"},
      {{"-i", "inf.caf"}, kExitUsage, "'@inf.caf' has no valid sample rate (its header holds infinity); the host"},
      {{"-i", "minus-inf.caf"},
       kExitUsage,
       "'@minus-inf.caf' has no valid sample rate (its header holds minus infinity); the host"},
      {{"-i", "negative.caf"}, kExitUsage, "'@negative.caf' has a sample rate of -48000 Hz; the host takes 8000"},
      {{"-i", "half.caf"}, kExitUsage, "'@half.caf' has a sample rate of 0.5 Hz; the host takes 8000"},
      {{"-i", "r0.w64"}, kExitUsage, "'@r0.w64' has a sample rate of 0 Hz; the host takes 8000 to 384000 Hz"},
      {{"-i", "r0.aiff"}, kExitUsage, "'@r0.aiff' has a sample rate of 0 Hz; the host takes 8000 to 384000 Hz"},
      {{"-i", "nan.aiff"}, kExitUsage, "'@nan.aiff' has no valid sample rate (its header holds NaN, not a number)"},
      {{"-i", "negative.aiff"}, kExitUsage, "'@negative.aiff' has a sample rate of -44100 Hz; the host takes 8000"},
      {{"-i", "inf.aiff"}, kExitUsage, "'@inf.aiff' has no valid sample rate (its header holds infinity); the host"},
      {{"-i", "anno.aiff"}, kExitUsage, "'@anno.aiff' has a sample rate of 0 Hz; the host takes 8000 to 384000 Hz"},
      {{"-i", "folder"}, kExitFile, "cannot read '@folder': a folder, not a file"},
      {{"-o", "a.wav", "--output", "b.wav"},
       kExitUsage,
       "--output was given twice ('@a.wav' and '@b.wav'); give it once"},
      {{"-i", "snd.au"}, kExitFile, "cannot read '@snd.au': its header is cut short or damaged"},
      {{"-i", "dns"}, kExitFile, "cannot read '@dns': its header is cut short or damaged"},
      {{"-i", "data.wav"}, kExitFile, "cannot read '@data.wav': its header is cut short or damaged"},
      {{"-i", "data.w64"}, kExitFile, "cannot read '@data.w64': its header is cut short or damaged"},
      {{"-i", "ssnd.aiff"}, kExitFile, "cannot read '@ssnd.aiff': its header is cut short or damaged"},
      {{"-i", "comm.aiff"}, kExitFile, "cannot read '@comm.aiff': its header is cut short or damaged"},
      {{"-i", "data.caf"}, kExitFile, "cannot read '@data.caf': its header is cut short or damaged"},
      {{"-i", "far.au"}, kExitFile, "cannot read '@far.au': its header is cut short or damaged"},
  };
  const std::string root = folder.Path().string() + "/";
  const auto resolve = [&root](std::string text) {
    for (std::string::size_type at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, root);
    return text;
  };
  for (const Case& c : cases)
  {
    // Every output names an earlier one unless the case names its own; in.wav is the input
    // unless the case names its own.
    std::vector<std::string> arguments = {"-q"};
    if (std::find(c.arguments.begin(), c.arguments.end(), "-i") == c.arguments.end())
      arguments.insert(arguments.end(), {"-i", File("in.wav")});
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument.find('/') == std::string::npos && argument[0] != '-' &&
                                  std::isdigit(static_cast<unsigned char>(argument[0])) == 0
                              ? File(argument.c_str())
                              : argument);
    const std::pair<const char*, const char*> outputs[] = {
        {"-o", "prev.wav"}, {"--curves", "prev.csv"}, {"--midi-out", "prev.midi"}, {"--save-state", "prev.state"}};
    for (const auto& output : outputs)
      if (std::find(c.arguments.begin(), c.arguments.end(), output.first) == c.arguments.end())
        arguments.insert(arguments.end(), {output.first, File(output.second)});
    const auto before = ZentuTest::SnapshotFolder(folder.Path());
    const SRun run = RunProgram(arguments);
    const std::string command = c.arguments[0] + " " + c.arguments[1].substr(0, 40);
    EXPECT_EQ(run.code, c.code) << command << ": " << run.err;
    EXPECT_NE(run.err.find(resolve(c.message)), std::string::npos) << command << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << command << ": " << run.out;
    EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "") << command;
    ASSERT_TRUE(fullIsADevice()) << command << " took /dev/full away";
  }
}

// Any name the file system takes is written, and an output reached through a chain of links
// (one in another folder, the file not made yet) is written where the chain ends, the links kept.
TEST_F(HostProgramTest, TheLongestNamesAndChainsOfLinksAreWritten)
{
  std::filesystem::create_directory(File("folder"));
  std::filesystem::create_symlink("folder/chain.csv", File("chain.csv"));
  std::filesystem::create_symlink("../end.csv", File("folder/chain.csv"));
  const std::string longest = File((std::string(251, 'n') + ".wav").c_str());
  const SRun run = RunProgram({"-o", longest, "--curves", File("chain.csv")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  // The report names where the audio went in full, however long the name.
  EXPECT_NE(run.out.find("Audio:  " + longest + "\n"), std::string::npos) << run.out;
  SF_INFO info;
  EXPECT_EQ(ReadInterleaved(longest, info).size(), 2u * 176400u);
  EXPECT_EQ(ZentuTest::ReadFile(File("end.csv")).rfind("period,seconds,curve,x,y\n", 0), 0u);
  EXPECT_TRUE(std::filesystem::is_symlink(File("chain.csv")));
  EXPECT_TRUE(std::filesystem::is_symlink(File("folder/chain.csv")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 4);
}

// A replaced output is the same file to its owner as before: owner, group and mode are kept.
TEST_F(HostProgramTest, AReplacedOutputKeepsItsOwnerGroupAndMode)
{
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another owner";
  const uid_t nobody = 65534;
  const gid_t nogroup = 65534;
  // A change of owner clears the set-ID bits of an executable file: they are kept all the same.
  const std::pair<const char*, mode_t> outputs[] = {{"o.wav", 0640}, {"c.csv", 02750}, {"s.state", 04755}};
  for (const auto& [name, mode] : outputs)
  {
    ZentuTest::WriteFile(File(name), "earlier");
    ASSERT_EQ(::chown(File(name).c_str(), nobody, nogroup), 0);
    ASSERT_EQ(::chmod(File(name).c_str(), mode), 0);
  }
  const SRun run = RunProgram({"-q", "-o", File("o.wav"), "--curves", File("c.csv"), "--save-state", File("s.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  for (const auto& [name, mode] : outputs)
  {
    struct stat status
    {
    };
    ASSERT_EQ(::stat(File(name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_uid, nobody) << name;
    EXPECT_EQ(status.st_gid, nogroup) << name;
    EXPECT_EQ(status.st_mode & 07777, mode) << name;
    EXPECT_NE(ZentuTest::ReadFile(File(name)), "earlier") << name;
  }
}

// Numbers are read alike in options and event files; an event file may start with a UTF-8
// byte-order mark; a message quotes no more than a few hundred bytes of what a person wrote.
TEST_F(HostProgramTest, InputIsReadAlikeEverywhereAndQuotedBriefly)
{
  struct
  {
    const char* text;
    bool whole; // a whole number
    bool real;
  } const numbers[] = {{"16", true, true},      {"+16", true, true},   {"016", true, true},    {"0x10", false, false},
                       {"1e1", false, true},    {"16.0", false, true}, {"+-16", false, false}, {"16x", false, false},
                       {"0x1p4", false, false}, {"1e999", false, true}};
  for (const auto& number : numbers)
  {
    SCOPED_TRACE(number.text);
    const char* argv[] = {"host", "--block", number.text};
    SHostOptions options;
    std::string error;
    EXPECT_EQ(ParseOptions(3, argv, options, error), number.whole);
    std::vector<SControllerEvent> events;
    EXPECT_EQ(ParseMIDI(std::string("0 1 ") + number.text + " 100", "m", events, error), number.whole);
    double real = 0.0;
    EXPECT_EQ(ReadWholeNumber(number.text, real), number.real);
  }
  ZentuTest::WriteFile(File("hex.auto"), "0 Delay = 0x10\n");
  ZentuTest::WriteFile(File("bom.auto"), "\xEF\xBB\xBF"
                                         "0.5 View Mode = Loop\n");
  const std::string longName(100000, 'x');
  ZentuTest::WriteFile(File("long.auto"), "0 " + longName + " = 1\n");
  struct
  {
    std::vector<std::string> arguments;
    int code;
    const char* message;
  } const runs[] = {
      {{"-p", "Delay=0x10"}, kExitUsage, "'0x10' is not a value of 'Delay'"},
      {{"-a", File("hex.auto")}, kExitUsage, "hex.auto:1: '0x10' is not a value of 'Delay'"},
      {{"-a", File("bom.auto")}, kExitOK, ""},
      {{"-a", File("long.auto")}, kExitUsage, "unknown parameter 'xxxxxxxxxx"},
      {{"-p", longName + "=1"}, kExitUsage, "unknown parameter 'xxxxxxxxxx"},
      {{"-p", "Delay=1" + std::string(100000, '0')}, kExitOK, "note: Delay: 1000000000"},
      {{"-i", File(longName.substr(0, 250).c_str())}, kExitFile, "cannot read '"},
  };
  for (const auto& run : runs)
  {
    std::vector<std::string> arguments = {"-q", "-o", File("out.wav")};
    arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
    const SRun result = RunProgram(arguments);
    const std::string command = run.arguments[0] + " " + run.arguments[1].substr(0, 40);
    EXPECT_EQ(result.code, run.code) << command << ": " << result.err;
    EXPECT_NE(result.err.find(run.message), std::string::npos) << command << ": " << result.err;
    EXPECT_LT(result.err.size(), 600u) << command;
  }
}

TEST_F(HostProgramTest, HelpNamesEveryExitCode)
{
  const std::string help = UsageText("wavelorn-host", "m.dpm");
  for (const int code : {+kExitOK, +kExitUsage, +kExitFile, +kExitModule, +kExitDisplay, kExitInterrupted + SIGINT,
                         kExitInterrupted + SIGTERM, kExitInterrupted + SIGHUP, +kExitDisplayLost})
    EXPECT_TRUE(help.find(" " + std::to_string(code) + " ") != std::string::npos ||
                help.find("\n" + std::to_string(code) + " ") != std::string::npos)
        << code << "\n"
        << help;
}

// What the help promises about a word is found where that word is explained, whatever the line
// breaks.
TEST_F(HostProgramTest, HelpExplainsEachWordWhereItIsGiven)
{
  std::string help;
  for (const char c : UsageText("wavelorn-host", "m.dpm"))
    if (!std::isspace(static_cast<unsigned char>(c)) || (!help.empty() && help.back() != ' '))
      help += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
  const struct
  {
    const char* from; // where the explanation starts
    const char* to;   // and where the next one does
    const char* words;
  } promises[] = {
      {"-i, --input", "-o, --output", "or - to read standard input"},
      {"--snapshot FILE", "--snapshot-periods", "a PNG file, whose name ends in .png"},
      {"Each output needs", "Exit codes", "- is none (standard output is for the report; ./- names a file called -)"},
      {"; 3 ", "; 4 ", "not enough memory"},
      {"--curve-points", "--snapshot FILE", "evenly spaced points"},
      {"A display period is", "Exit codes", "the summary says the period in use"},
  };
  for (const auto& promise : promises)
  {
    const std::size_t from = help.find(promise.from);
    ASSERT_NE(from, std::string::npos) << promise.from << "\n" << help;
    const std::size_t to = help.find(promise.to, from + 1);
    ASSERT_NE(to, std::string::npos) << promise.to << "\n" << help;
    EXPECT_NE(help.substr(from, to - from).find(promise.words), std::string::npos)
        << promise.from << ": " << help.substr(from, to - from);
  }
}

// A name is shown as text a terminal prints as it is: bytes that are no UTF-8 character, and
// characters a terminal acts on, as \xNN; a long one is cut between characters.
TEST_F(HostProgramTest, NamesAreShownAsTextWhateverTheirBytes)
{
  const auto repeated = [](const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t n = 0; n < times; ++n)
      all += text;
    return all;
  };
  const std::pair<std::string, std::string> names[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xC2\xA0.wav",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xC2\xA0.wav"},
      {"caf\xE9.wav", "caf\\xe9.wav"},                         // Latin-1
      {"\xC0\xAF \xE0\x80\xAF", "\\xc0\\xaf \\xe0\\x80\\xaf"}, // overlong forms of '/'
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                     // a surrogate
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},            // past U+10FFFF
      {"a\xE2\x82", "a\\xe2\\x82"},                            // a character cut short
      {"\x80\xE2\x82\xAC", "\\x80\xE2\x82\xAC"},               // a stray continuation, then one
      {"\x1B[2J\x7F\xC2\x9Bm", "\\x1b[2J\\x7f\\xc2\\x9bm"},    // C0, DEL and C1's CSI
      {std::string(300, '\xFF'), repeated("\\xff", 180) + "..." + repeated("\\xff", 60)},
      {std::string(300, '\x80'), repeated("\\x80", 180) + "..." + repeated("\\x80", 60)},
      {"x" + repeated("\xE2\x82\xAC", 100), "x" + repeated("\xE2\x82\xAC", 59) + "..." + repeated("\xE2\x82\xAC", 20)},
  };
  for (const auto& name : names)
    EXPECT_EQ(Shown(name.first), name.second) << Quote(name.first);

  // The summary and the messages show names so: each line of the summary names one.
  SRun run =
      RunProgram({"-o", File("caf\xE9.wav"), "--curves", File("\x1B[2J.csv"), "--midi-out", File("m\xC2\x9B.txt"),
                  "--save-state", File("s\xFF.state"), "--snapshot", File("e\xE9.png"), "--snapshot-periods", "1"});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_NE(run.out.find("Audio:  " + File("caf\\xe9.wav") + "\n"), std::string::npos) << run.out;
  EXPECT_TRUE(std::all_of(run.out.begin(), run.out.end(), [](char c) { return c == '\n' || (c >= ' ' && c < '\x7F'); }))
      << run.out;
  // A line of an event file is named after its file.
  ZentuTest::WriteFile(File("bad\xE9.auto"), "0 Nothing = 1\n");
  ZentuTest::WriteFile(File("m\xE9.midi"), "0 17 1 1\n");
  const struct
  {
    std::vector<std::string> arguments;
    int code;
    std::string message;
  } failures[] = {
      {{"-i", File("gone\xFF.wav")}, kExitFile, "cannot read '" + File("gone\\xff.wav") + "'"},
      {{"-a", File("bad\xE9.auto")}, kExitUsage, File("bad\\xe9.auto") + ":1: unknown parameter 'Nothing'"},
      {{"--midi", File("m\xE9.midi")}, kExitUsage, File("m\\xe9.midi") + ":1: channel 17 is not between 1 and 16"},
  };
  for (const auto& failure : failures)
  {
    std::vector<std::string> arguments = {"-q", "-o", File("x.wav")};
    arguments.insert(arguments.end(), failure.arguments.begin(), failure.arguments.end());
    run = RunProgram(arguments);
    EXPECT_EQ(run.code, failure.code) << failure.arguments[0] << ": " << run.err;
    EXPECT_NE(run.err.find(failure.message), std::string::npos) << failure.arguments[0] << ": " << run.err;
  }
}

// An output is a file, and so is every input but the audio: "-" is refused for each (standard
// output carries the report), before anything is made, and the advice the refusal gives writes a
// file called "-".
TEST_F(HostProgramTest, NoOptionButTheInputTakesAStandardStream)
{
  const CTempFolder logs{"wavelorn-dash-log-"};
  const auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-m", ZentuTest::ModulePath(), "-q"});
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments, {}, (logs.Path() / "out").string(),
                                    (logs.Path() / "err").string(), folder.Path().string());
    EXPECT_TRUE(program.IsStarted());
    return SRun{program.Wait(), ZentuTest::ReadFile(logs.Path() / "out"), ZentuTest::ReadFile(logs.Path() / "err")};
  };
  const std::string advice = " cannot write to standard output; name a file (./- for one called -)\n";
  // A name that sets the file's type cannot be "./-".
  const std::string typed = " cannot write to standard output; name a file\n";
  // Only the audio comes through standard input.
  const std::string input = " cannot read standard input; name a file (./- for one called -)\n";
  const std::pair<std::vector<std::string>, std::string> refused[] = {{{"--curves", "-"}, "--curves" + advice},
                                                                      {{"--midi-out", "-"}, "--midi-out" + advice},
                                                                      {{"--save-state", "-"}, "--save-state" + advice},
                                                                      {{"-o", "-"}, "--output" + typed},
                                                                      {{"--output=-"}, "--output" + typed},
                                                                      {{"--snapshot", "-"}, "--snapshot" + typed},
                                                                      {{"-a", "-"}, "--automation" + input},
                                                                      {{"--midi", "-"}, "--midi" + input},
                                                                      {{"--load-state", "-"}, "--load-state" + input}};
  for (const auto& [arguments, message] : refused)
  {
    const SRun refusal = run(arguments);
    EXPECT_EQ(refusal.code, kExitUsage) << arguments[0] << ": " << refusal.err;
    EXPECT_EQ(refusal.err, "wavelorn-host: " + message);
    EXPECT_EQ(refusal.out, "") << arguments[0];
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << arguments[0];
  }
  const SRun written = run({"-o", "out.wav", "--curves", "./-"});
  EXPECT_EQ(written.code, kExitOK) << written.err;
  EXPECT_EQ(ZentuTest::ReadFile(File("-")).rfind("period,seconds,curve,x,y\n", 0), 0u);
}

TEST_F(HostProgramTest, InputsAreRenderedWithNotesOnWhatTheyHold)
{
  std::vector<float> samples(2 * 6000);
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(n % 300) / 600.0f - 0.25f;
  WriteInterleaved(File("double.wav"), samples, 2, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
  SRun run = RunProgram({"-i", File("double.wav"), "-o", File("double-out.wav")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_NE(run.err.find("holds 64-bit floats; the output is written as 32-bit float"), std::string::npos) << run.err;
  SF_INFO info;
  EXPECT_EQ(ReadInterleaved(File("double-out.wav"), info), samples);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

  // Half the audio is gone: what is left is rendered, with a warning.
  WriteInterleaved(File("whole.wav"), samples, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const std::string whole = ZentuTest::ReadFile(File("whole.wav"));
  ZentuTest::WriteFile(File("cut.wav"), whole.substr(0, whole.size() / 2));
  run = RunProgram({"-q", "-i", File("cut.wav"), "-o", File("cut-out.wav")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::vector<float> rendered = ReadInterleaved(File("cut-out.wav"), info);
  ASSERT_GT(rendered.size(), samples.size() / 3);
  const std::string held = std::to_string(rendered.size() / 2);
  EXPECT_NE(run.err.find("is cut short: its audio ends after " + held + " frames of the 6000 its header counts; the " +
                         held + " it holds are rendered"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(std::equal(rendered.begin(), rendered.end(), samples.begin()));

  run = RunProgram({"-q", "-i", File("whole.wav"), "-o", File("whole-out.wav")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;

  // Headers that announce more or other than the file holds: all of it is rendered, with the
  // warning only where audio they announce is missing. AU's size, in either byte order, beyond
  // what the audio library adds up, or left open as a stream's; a WAV's byte rate alone wrong.
  const std::vector<float> mono(samples.begin(), samples.begin() + 4410);
  const auto withField = [&](const char* name, int format, std::size_t at, std::uint32_t value, bool big) {
    WriteInterleaved(File(name), mono, 1, format);
    std::string bytes = ZentuTest::ReadFile(File(name));
    for (std::size_t n = 0; n < 4; ++n)
      bytes[at + n] = static_cast<char>(value >> (big ? 24 - 8 * n : 8 * n));
    ZentuTest::WriteFile(File(name), bytes);
  };
  struct
  {
    const char* name;
    int format;
    std::size_t at;
    std::uint32_t value;
    bool warned;
  } const announced[] = {
      {"max.au", SF_FORMAT_AU, 8, 0x7FFFFFFFu, true},
      {"negative.au", SF_FORMAT_AU, 8, 0xFFFFFFF0u, true},
      {"mega.au", SF_FORMAT_AU, 8, 0x00100000u, true},
      {"open.au", SF_FORMAT_AU, 8, 0xFFFFFFFFu, false},
      {"max-le.au", SF_FORMAT_AU | SF_ENDIAN_LITTLE, 8, 0x7FFFFFFFu, true},
      {"negative-le.au", SF_FORMAT_AU | SF_ENDIAN_LITTLE, 8, 0xFFFFFFF0u, true},
      {"open-le.au", SF_FORMAT_AU | SF_ENDIAN_LITTLE, 8, 0xFFFFFFFFu, false},
      {"byte-rate.wav", SF_FORMAT_WAV, 28, 12345u, false},
  };
  for (const auto& input : announced)
  {
    // AU is big-endian unless its format says otherwise; WAV little-endian.
    withField(input.name, input.format | SF_FORMAT_FLOAT, input.at, input.value, input.format == SF_FORMAT_AU);
    const std::string output = File((std::string("out-") + input.name).c_str());
    ZentuTest::WriteFile(output, "earlier output");
    run = RunProgram({"-q", "-i", File(input.name), "-o", output});
    ASSERT_EQ(run.code, kExitOK) << input.name << ": " << run.err;
    EXPECT_EQ(run.err.find("is cut short: its audio ends after ") != std::string::npos, input.warned)
        << input.name << ": " << run.err;
    EXPECT_EQ(ReadInterleaved(output, info), mono) << input.name;
  }
  // Nor is a stream whose length its header leaves open taken for one cut short.
  ASSERT_EQ(mkfifo(File("open.fifo").c_str(), 0644), 0);
  std::thread writer([&] { ZentuTest::WriteFile(File("open.fifo"), ZentuTest::ReadFile(File("open.au"))); });
  run = RunProgram({"-q", "-i", File("open.fifo"), "-o", File("out-fifo.wav")});
  // A run that never opened the FIFO would leave the writer waiting for a reader.
  const int release = ::open(File("open.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (release >= 0)
    ::close(release);
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadInterleaved(File("out-fifo.wav"), info), mono);

  // A mono effect type on a stereo file renders its left channel only, and says so.
  run = RunProgram({"-t", "1", "-i", File("whole.wav"), "-o", File("left-out.wav")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_NE(
      run.err.find("'" + File("whole.wav") + "' has 2 channels and the effect type takes 1; only the first rendered\n"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(ReadInterleaved(File("left-out.wav"), info).size(), samples.size() / 2);
}

TEST_F(HostProgramTest, EventsAreAppliedInOrderAndNeverBeyondTheAudio)
{
  // Far-off times never come round (nor wrap round to the start).
  ZentuTest::WriteFile(File("far.auto"), "1e300 Delay = 75\n3e14 View Mode = Trigger\n4.5 Delay = 20\n");
  SRun run = RunProgram({"-q", "-o", File("a.wav"), "-a", File("far.auto"), "--save-state", File("far.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::string far = ZentuTest::ReadFile(File("far.state"));
  EXPECT_NE(far.find("<param1>0</param1>"), std::string::npos) << far.substr(56);
  EXPECT_NE(far.find("<param3>0</param3>"), std::string::npos) << far.substr(56);

  // More controller messages at one time than a block's queue holds: all of them, in order.
  std::string events;
  for (int i = 0; i < 3000; ++i)
    events += "0.5 3 7 " + std::to_string(i % 100) + "\n";
  events += "0.5 3 7 127\n1e300 3 7 0\n";
  ZentuTest::WriteFile(File("many.midi"), events);
  ZentuTest::WriteFile(File("midi.state"), StateWithDelayOnController7());
  run = RunProgram({"-q", "-o", File("b.wav"), "--load-state", File("midi.state"), "--midi", File("many.midi"),
                    "--save-state", File("many.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::string many = ZentuTest::ReadFile(File("many.state"));
  EXPECT_NE(many.find("<param3>300</param3>"), std::string::npos) << many.substr(56);
  EXPECT_NE(run.err.find("1 MIDI event timed at or after the end of the audio (4.00 s) not applied"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("not sent"), std::string::npos) << run.err;
}

// More events than the plug-in can take before the audio ends: the run says how many never
// reached it rather than dropping them in silence.
TEST_F(HostProgramTest, EventsTheAudioEndsBeforeAreNamed)
{
  std::string events;
  for (int i = 0; i < 400000; ++i)
    events += "0 3 7 1\n";
  events += "0 3 7 127\n";
  ZentuTest::WriteFile(File("flood.midi"), events);
  ZentuTest::WriteFile(File("late.auto"), "4.5 Delay = 20\n9 Delay = 30\n");
  ZentuTest::WriteFile(File("midi.state"), StateWithDelayOnController7());
  const SRun run = RunProgram({"-q", "-o", File("a.wav"), "--load-state", File("midi.state"), "--midi",
                               File("flood.midi"), "-a", File("late.auto"), "--save-state", File("after.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::string::size_type notSent = run.err.find(
      " MIDI events not sent: the plug-in takes a limited number per block and the audio ended first (the first not "
      "sent is timed at 0 s)");
  ASSERT_NE(notSent, std::string::npos) << run.err;
  const long unsent = std::atol(run.err.c_str() + run.err.rfind(' ', notSent - 1) + 1);
  EXPECT_GT(unsent, 0) << run.err;
  EXPECT_LT(unsent, 400001) << run.err;
  EXPECT_NE(run.err.find("2 parameter changes timed at or after the end of the audio (4.00 s) not applied"),
            std::string::npos)
      << run.err;
  // The last event, which sets the delay to its top, is among those not sent.
  const std::string state = ZentuTest::ReadFile(File("after.state"));
  EXPECT_EQ(state.find("<param3>300</param3>"), std::string::npos) << state.substr(56);
}

// A 16-bit mono RF64 file of silence that claims hours of audio at 44.1 kHz without filling the
// disk: its data is a hole. A WAV file holds too little for a quick machine to take long.
void WriteLongSilence(const std::string& path, int hours)
{
  WriteInterleaved(path, std::vector<float>(1, 0.0f), 1, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
  std::string bytes = ZentuTest::ReadFile(path);
  const std::string::size_type sizes = bytes.find("ds64");
  const std::string::size_type data = bytes.rfind("data");
  ASSERT_NE(sizes, std::string::npos);
  ASSERT_NE(data, std::string::npos);
  const std::uint64_t frames = static_cast<std::uint64_t>(hours) * 3600u * 44100u;
  const std::uint64_t dataSize = frames * 2u;
  const std::uint64_t riffSize = data + 8 - 8 + dataSize;
  std::memcpy(&bytes[sizes + 8], &riffSize, 8);
  std::memcpy(&bytes[sizes + 16], &dataSize, 8);
  std::memcpy(&bytes[sizes + 24], &frames, 8);
  ZentuTest::WriteFile(path, bytes.substr(0, data + 8));
  std::filesystem::resize_file(path, data + 8 + dataSize);
}

// Ctrl-C, SIGTERM, a closed terminal (SIGHUP) or any other signal whose default ends a program
// during a long render, or while an output is a FIFO that nobody reads: the earlier outputs stay
// as they were, nothing is left behind and the exit code names the signal.
TEST_F(HostProgramTest, ASignalEndsARunWithItsOwnCodeAndChangesNoFile)
{
  // No machine renders it before the signal, however quick or idle.
  WriteLongSilence(File("long.wav"), 1000);
  ZentuTest::WriteFile(File("out.wav"), "earlier output");
  ZentuTest::WriteFile(File("out.csv"), "earlier curves");
  ASSERT_EQ(mkfifo(File("pipe").c_str(), 0644), 0);
  const CTempFolder logs("wavelorn-host-log-");
  struct Case
  {
    int signal;
    std::vector<std::string> arguments;
    bool blocks; // waits for a reader of the FIFO before it renders
  };
  const Case cases[] = {
      {SIGINT, {"--curves", File("out.csv")}, false},
      {SIGTERM, {"--curves", File("out.csv")}, false},
      {SIGHUP, {"--curves", File("out.csv"), "--save-state", File("new.state")}, false},
      {SIGINT, {"--midi-out", File("pipe")}, true},
      {SIGHUP, {"--curves", File("pipe")}, true},
      {SIGQUIT, {"--curves", File("out.csv")}, false},
      {SIGUSR1, {"--save-state", File("new.state")}, false},
      {SIGUSR2, {"--curves", File("out.csv")}, false},
      {SIGALRM, {"--midi-out", File("new.midi")}, false},
      {SIGVTALRM, {"--curves", File("out.csv")}, false},
      {SIGPROF, {"--curves", File("out.csv")}, false},
      {SIGXCPU, {"--curves", File("out.csv")}, false},
      {SIGRTMIN + 1, {"--save-state", File("new.state")}, false},
  };
  for (const Case& c : cases)
  {
    const auto before = ZentuTest::SnapshotFolder(folder.Path());
    std::vector<std::string> arguments = {"-m", ZentuTest::ModulePath(), "-i", File("long.wav"), "-o", File("out.wav")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments, {}, (logs.Path() / "out").string(),
                                    (logs.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted());
    // The new files come before any output is opened, and grow once rendering began.
    ASSERT_TRUE(program.WaitWhileRunning([&] {
      return ZentuTest::LargestPendingFile(folder.Path()) > (c.blocks ? -1 : 100000);
    })) << c.signal
        << " " << c.arguments[0] << ": " << program.Err();
    // One signal is enough, however close to the wait for the FIFO's reader it comes.
    program.Signal(c.signal);
    EXPECT_EQ(program.Wait(), kExitInterrupted + c.signal) << c.signal << ": " << program.Err();
    EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "")
        << c.signal << " " << c.arguments[0];
    const std::string err = ZentuTest::ReadFile(logs.Path() / "err");
    EXPECT_NE(err.find(ZentuTest::EndedBy(c.signal) + "; no output was written"), std::string::npos) << err;
  }

  // A run killed outright leaves its new files behind; a later run neither meets nor touches them.
  {
    ZentuTest::CHostProgram killed(
        WAVELORN_HOST_PROGRAM,
        {"-m", ZentuTest::ModulePath(), "-i", File("long.wav"), "-o", File("out.wav"), "--curves", File("out.csv")}, {},
        (logs.Path() / "out").string(), (logs.Path() / "err").string());
    ASSERT_TRUE(killed.WaitWhileRunning([&] { return FileCount(folder.Path()) > 5; })) << killed.Err();
    killed.Signal(SIGKILL);
    EXPECT_EQ(killed.Wait(), kExitInterrupted + SIGKILL);
  }
  const auto left = ZentuTest::SnapshotFolder(folder.Path());
  const SRun run = RunProgram({"-q", "-o", File("out.wav"), "--curves", File("out.csv")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(ZentuTest::ChangedEntries(left, ZentuTest::SnapshotFolder(folder.Path())), " out.csv out.wav");
}

// An input FIFO that no writer opens keeps the run waiting before it renders: a signal ends
// that wait as it ends the render, saying so.
TEST_F(HostProgramTest, ASignalEndsTheWaitForAnInputFIFOsWriter)
{
  ASSERT_EQ(mkfifo(File("in.fifo").c_str(), 0644), 0);
  ZentuTest::WriteFile(File("out.wav"), "earlier output");
  const CTempFolder logs("wavelorn-host-log-");
  for (const int signal : {SIGINT, SIGTERM})
  {
    const auto before = ZentuTest::SnapshotFolder(folder.Path());
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                    {"-m", ZentuTest::ModulePath(), "-i", File("in.fifo"), "-o", File("out.wav")}, {},
                                    (logs.Path() / "out").string(), (logs.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted());
    // The run waits in the kernel for the FIFO's writer.
    ASSERT_TRUE(program.WaitWhileRunning([&] { return program.Activity().find("poll") != std::string::npos; }))
        << signal << ": " << program.Err();
    program.Signal(signal);
    EXPECT_EQ(program.Wait(), kExitInterrupted + signal) << signal << ": " << program.Activity();
    EXPECT_EQ(program.Err(), "wavelorn-host: " + ZentuTest::EndedBy(signal) + "; no output was written\n") << signal;
    EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "") << signal;
  }
}

// The look through what follows an MP3's last frame hears a signal as every other read does: a
// run that meets a terabyte of zeros there ends for Ctrl-C while it looks, not once it looked
// through them all (a sparse file: it takes no disk).
TEST_F(HostProgramTest, ASignalEndsTheLookThroughZerosAfterAnMP3)
{
  ASSERT_TRUE(ZentuTest::WriteSweep(File("in.mp3"), 44100, 1.0));
  std::error_code error;
  std::filesystem::resize_file(File("in.mp3"), std::filesystem::file_size(File("in.mp3")) + (std::uint64_t{1} << 40),
                               error);
  ASSERT_FALSE(error) << error.message();
  const CTempFolder logs("wavelorn-host-log-");
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                  {"-m", ZentuTest::ModulePath(), "-i", File("in.mp3"), "-o", File("out.wav")}, {},
                                  (logs.Path() / "out").string(), (logs.Path() / "err").string());
  ASSERT_TRUE(program.IsStarted());
  // Well into the zeros: it has read more than the MP3's whole.
  ASSERT_TRUE(program.WaitWhileRunning([&] { return program.BytesRead() > (std::uint64_t{64} << 20); }))
      << program.Err();
  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(), kExitInterrupted + SIGINT) << program.Activity();
  EXPECT_NE(program.Err().find("interrupted; no output was written"), std::string::npos) << program.Err();
  EXPECT_FALSE(std::filesystem::exists(File("out.wav")));
}

// A signal the run's starter ignores stays ignored: SIGHUP under nohup, SIGINT that a shell
// ignores for a job it puts in the background. The run waits for the reader of a FIFO output
// when the signal comes, and goes on to put every output in place once the reader is there.
TEST_F(HostProgramTest, ASignalTheStarterIgnoresLeavesTheRunToComplete)
{
  WriteInterleaved(File("in.wav"), std::vector<float>(2 * 4800, 0.25f), 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  ASSERT_EQ(mkfifo(File("pipe").c_str(), 0644), 0);
  const CTempFolder logs("wavelorn-host-log-");
  struct Case
  {
    int signal;
    std::vector<std::string> starter; // the program that starts the host, and its words before the host's
  };
  const Case cases[] = {
      {SIGHUP, {"/usr/bin/nohup"}},
      {SIGINT, {"/bin/sh", "-c", "trap '' INT; exec \"$0\" \"$@\""}},
  };
  for (const Case& c : cases)
  {
    ZentuTest::WriteFile(File("out.wav"), "earlier output");
    ZentuTest::WriteFile(File("out.state"), "earlier state");
    const auto before = ZentuTest::SnapshotFolder(folder.Path());
    std::vector<std::string> arguments(c.starter.begin() + 1, c.starter.end());
    arguments.insert(arguments.end(), {WAVELORN_HOST_PROGRAM, "-m", ZentuTest::ModulePath(), "-i", File("in.wav"), "-o",
                                       File("out.wav"), "--curves", File("pipe"), "--save-state", File("out.state")});
    ZentuTest::CHostProgram program(c.starter[0], arguments, {}, (logs.Path() / "out").string(),
                                    (logs.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted());
    // The new files come once the host took its signals, before it opens the FIFO.
    ASSERT_TRUE(program.WaitWhileRunning([&] { return ZentuTest::LargestPendingFile(folder.Path()) > -1; }))
        << c.signal << ": " << program.Err();
    program.Signal(c.signal);
    const int reader = ::open(File("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string curves;
    const auto drain = [&] {
      char bytes[4096];
      ssize_t count = 0;
      while ((count = ::read(reader, bytes, sizeof bytes)) > 0)
        curves.append(bytes, static_cast<std::size_t>(count));
    };
    program.WaitWhileRunning([&] {
      drain();
      return false;
    });
    const int code = program.Wait();
    drain();
    ::close(reader);
    EXPECT_EQ(code, kExitOK) << c.signal << ": " << program.Err();
    EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), " out.state out.wav")
        << c.signal;
    EXPECT_EQ(curves.rfind("period,seconds,curve,x,y\n", 0), 0u) << c.signal;
  }
}

// Reads the FIFO at path to its end should the run under test not end within the patience: a
// run that missed its signal then ends, instead of hanging the test.
ZentuTest::CLastResort ReaderOfLastResort(const std::string& path)
{
  return ZentuTest::CLastResort([path] {
    const int reader = ::open(path.c_str(), O_RDONLY);
    char bytes[4096];
    while (reader >= 0 && ::read(reader, bytes, sizeof bytes) > 0)
    {
    }
    if (reader >= 0)
      ::close(reader);
  });
}

// SIGINT not ignored while it lives: runs keep a signal their starter ignores, and this test may
// itself have been started so (nohup, a background job).
class CSigintHeard
{
public:
  CSigintHeard()
  {
    struct sigaction heard
    {
    };
    heard.sa_handler = SIG_DFL;
    sigemptyset(&heard.sa_mask);
    sigaction(SIGINT, &heard, &m_old);
  }
  ~CSigintHeard() { sigaction(SIGINT, &m_old, nullptr); }
  CSigintHeard(const CSigintHeard&) = delete;
  CSigintHeard& operator=(const CSigintHeard&) = delete;

private:
  struct sigaction m_old
  {
  };
};

// Sends SIGINT to the process just before anything waits on a FIFO, while it lives.
struct SSignalBeforeFIFOWaits
{
  SSignalBeforeFIFOWaits()
  {
    CFifoOutput::SetWaitHook([] { ::kill(::getpid(), SIGINT); });
  }
  ~SSignalBeforeFIFOWaits() { CFifoOutput::SetWaitHook(nullptr); }
};

// A signal that comes just before the run begins to wait for the reader of a FIFO output ends
// the run at once, and no file changes.
TEST_F(HostProgramTest, ASignalJustBeforeAFIFOWaitEndsTheRunAtOnce)
{
  ZentuTest::WriteFile(File("out.wav"), "earlier output");
  ASSERT_EQ(mkfifo(File("pipe").c_str(), 0644), 0);
  const CSigintHeard heard;
  const std::vector<std::string> cases[] = {
      {"--curves", File("pipe")},
      {"--save-state", File("pipe")}, // opened once the audio is rendered
      {"--midi-out", File("pipe"), "--curves", File("out.csv")},
  };
  const SSignalBeforeFIFOWaits signal;
  for (const auto& outputs : cases)
  {
    const auto before = ZentuTest::SnapshotFolder(folder.Path());
    std::vector<std::string> arguments = {"-q", "-o", File("out.wav")};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    ZentuTest::CLastResort lastResort = ReaderOfLastResort(File("pipe"));
    const SRun run = RunProgram(arguments);
    EXPECT_FALSE(lastResort.Cancel()) << "the run waited for a reader " << outputs[0];
    EXPECT_EQ(run.code, kExitInterrupted + SIGINT) << outputs[0] << ": " << run.err;
    EXPECT_NE(run.err.find("interrupted; no output was written"), std::string::npos) << run.err;
    EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "") << outputs[0];
  }
}

// A signal once the reader of a FIFO output was sent part of the render (the FIFO full, its
// reader not reading) says so: that much of it was written.
TEST_F(HostProgramTest, ASignalOnceAFIFOsReaderGotPartOfTheRenderSaysSo)
{
  ASSERT_EQ(mkfifo(File("pipe.au").c_str(), 0644), 0);
  const int reader = ::open(File("pipe.au").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const CSigintHeard heard;
  const SSignalBeforeFIFOWaits signal;
  const SRun run = RunProgram({"-q", "-o", File("pipe.au"), "--curves", File("out.csv")});
  EXPECT_EQ(run.code, kExitInterrupted + SIGINT) << run.err;
  EXPECT_EQ(run.err, "wavelorn-host: interrupted; the reader of '" + File("pipe.au") +
                         "' got part of the render; no other output was written\n");
  char start[4] = {};
  EXPECT_EQ(::read(reader, start, sizeof start), 4);
  EXPECT_EQ(std::string(start, 4), ".snd");
  ::close(reader);
  EXPECT_FALSE(std::filesystem::exists(File("out.csv")));
}

// Sends SIGINT to the process once the outputs of a run are complete, while it lives.
struct SSignalOnceOutputsAreFinished
{
  SSignalOnceOutputsAreFinished()
  {
    SetOutputsFinishedHook([] { ::kill(::getpid(), SIGINT); });
  }
  ~SSignalOnceOutputsAreFinished() { SetOutputsFinishedHook(nullptr); }
};

// A signal that comes once every output is complete on the disk, before the first is put in
// place, still ends the run: none replaces its target, and none is left behind.
TEST_F(HostProgramTest, ASignalAfterTheOutputsAreCompleteReplacesNone)
{
  for (const char* name : {"out.wav", "out.csv", "out.state"})
    ZentuTest::WriteFile(File(name), std::string("earlier ") + name);
  const CSigintHeard heard;
  const SSignalOnceOutputsAreFinished signal;
  const auto before = ZentuTest::SnapshotFolder(folder.Path());
  const SRun run = RunProgram({"-q", "-o", File("out.wav"), "--curves", File("out.csv"), "--midi-out", File("new.midi"),
                               "--save-state", File("out.state")});
  EXPECT_EQ(run.code, kExitInterrupted + SIGINT) << run.err;
  EXPECT_NE(run.err.find("interrupted; no output was written"), std::string::npos) << run.err;
  EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "");
}

// A signal once the readers of two FIFO outputs got the whole render names each of them.
TEST_F(HostProgramTest, ASignalAfterTwoFIFOsWereWrittenNamesBothReaders)
{
  ZentuTest::CFifoReader audio(File("pipe.au"));
  ZentuTest::CFifoReader curves(File("pipe.csv"));
  ASSERT_TRUE(audio.IsMade() && curves.IsMade());
  const CSigintHeard heard;
  const SSignalOnceOutputsAreFinished signal;
  const SRun run = RunProgram({"-q", "-o", File("pipe.au"), "--curves", File("pipe.csv")});
  EXPECT_EQ(run.code, kExitInterrupted + SIGINT) << run.err;
  // In the order they got their first bytes.
  const auto said = [&](const char* first, const char* second) {
    return "wavelorn-host: interrupted; the reader of '" + File(first) + "' got the whole render, the reader of '" +
           File(second) + "' got the whole render; no other output was written\n";
  };
  EXPECT_TRUE(run.err == said("pipe.au", "pipe.csv") || run.err == said("pipe.csv", "pipe.au")) << run.err;
  EXPECT_GT(audio.Take().size(), 24u);
  EXPECT_FALSE(curves.Take().empty());
}

// The byte a signal left for the waits of a run it ended is not the next run's signal: that run
// waits for its FIFO's reader and completes.
TEST_F(HostProgramTest, ARunAfterOneASignalEndedCompletesIntoAFIFO)
{
  ASSERT_EQ(mkfifo(File("pipe").c_str(), 0644), 0);
  const CSigintHeard heard;
  {
    const SSignalOnceOutputsAreFinished signal;
    const SRun ended = RunProgram({"-q", "-o", File("first.wav")});
    ASSERT_EQ(ended.code, kExitInterrupted + SIGINT) << ended.err;
  }
  std::string curves;
  std::atomic<bool> readerDone{false};
  std::thread reader([&] {
    const int fifo = ::open(File("pipe").c_str(), O_RDONLY | O_CLOEXEC);
    char bytes[4096];
    for (ssize_t count; fifo >= 0 && (count = ::read(fifo, bytes, sizeof bytes)) > 0;)
      curves.append(bytes, static_cast<std::size_t>(count));
    if (fifo >= 0)
      ::close(fifo);
    readerDone = true;
  });
  const SRun run = RunProgram({"-q", "-o", File("second.wav"), "--curves", File("pipe")});
  // A reader still waiting for a writer (the run failed before it opened the FIFO) is let go.
  ZentuTest::WaitFor([&] {
    const int writer = ::open(File("pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
      ::close(writer);
    return readerDone.load();
  });
  reader.join();
  EXPECT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(curves.rfind("period,seconds,curve,x,y\n", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(File("second.wav")));
}

// The same just before the wait for a reader that does not read: what was written for the FIFO
// is not all taken, and the output is not complete.
TEST_F(HostProgramTest, ASignalJustBeforeAWaitForAFIFOsReaderToReadEndsIt)
{
  // The pump holds the first write until the writer's end, so the signal comes while the main
  // thread joins it: the thread sanitizer holds a signal there until the join returns, which the
  // kernel does not.
  if (ZentuTest::kUnderThreadSanitizer)
    GTEST_SKIP() << "the thread sanitizer delays the signal until the main thread's join returns";
  // Its message shows the name as every message does.
  const std::string pipe = File("pipe\xE9");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const CSigintHeard heard;
  const CInterruptionScope interruption;
  // A reader that reads nothing, of a FIFO already full.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  const int filler = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (::write(filler, block.data(), block.size()) > 0)
  {
  }
  ::close(filler);
  // Before the pump can meet the full FIFO: it may do so as soon as the output is open.
  const SSignalBeforeFIFOWaits signal;
  CFifoOutput output;
  std::string error;
  ASSERT_TRUE(output.Open(pipe, error)) << error;
  ZentuTest::WriteFile(output.GetWritePath(), "more");
  ZentuTest::CLastResort lastResort = ReaderOfLastResort(pipe);
  EXPECT_FALSE(output.Finish(error));
  EXPECT_FALSE(lastResort.Cancel()) << "the output waited for its reader to read";
  EXPECT_EQ(CInterruptionScope::GetSignal(), SIGINT);
  EXPECT_EQ(error, "interrupted while writing '" + File("pipe\\xe9") + "'");
  ::close(reader);
}

// A FIFO output that cannot be opened, or whose reader a signal ends the wait for, shows its name
// as every message does.
TEST_F(HostProgramTest, AFIFOOutputThatIsNotOpenedShowsItsNameAsText)
{
  const std::string pipe = File("pipe\xE9");
  const std::string shown = "'" + File("pipe\\xe9") + "'";
  std::string error;
  EXPECT_FALSE(CFifoOutput().Open(pipe, error));
  EXPECT_EQ(error, "cannot write " + shown + ": No such file or directory");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const CSigintHeard heard;
  const CInterruptionScope interruption;
  const SSignalBeforeFIFOWaits signal;
  ZentuTest::CLastResort lastResort = ReaderOfLastResort(pipe);
  EXPECT_FALSE(CFifoOutput().Open(pipe, error));
  EXPECT_FALSE(lastResort.Cancel()) << "the output waited for its reader";
  EXPECT_EQ(error, "interrupted while waiting for a reader of " + shown);
}

// FIFO outputs carry what files would hold, byte for byte, the FIFO full at times.
TEST_F(HostProgramTest, FIFOOutputsGetWhatFilesGet)
{
  const SRun toFiles =
      RunProgram({"-q", "-o", File("a.wav"), "--curves", File("a.csv"), "--save-state", File("a.state")});
  ASSERT_EQ(toFiles.code, kExitOK) << toFiles.err;
  ASSERT_EQ(mkfifo(File("curves").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(File("state").c_str(), 0644), 0);
  std::atomic<int> reading{2};
  const auto readAll = [&reading](const std::string& path, std::string& into) {
    const int reader = ::open(path.c_str(), O_RDONLY);
    char bytes[1000];
    ssize_t count = 0;
    while (reader >= 0 && (count = ::read(reader, bytes, sizeof bytes)) > 0)
      into.append(bytes, static_cast<std::size_t>(count));
    if (reader >= 0)
      ::close(reader);
    --reading;
  };
  std::string curves;
  std::string state;
  std::thread curvesReader(readAll, File("curves"), std::ref(curves));
  std::thread stateReader(readAll, File("state"), std::ref(state));
  const SRun toFIFOs =
      RunProgram({"-q", "-o", File("b.wav"), "--curves", File("curves"), "--save-state", File("state")});
  // A run that failed before it opened a FIFO leaves its reader waiting in open: a writer that
  // comes and goes lets it go, and what the run wrote is read whole all the same.
  ZentuTest::WaitFor([&] {
    for (const char* name : {"curves", "state"})
    {
      const int writer = ::open(File(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0)
        ::close(writer);
    }
    return reading == 0;
  });
  curvesReader.join();
  stateReader.join();
  ASSERT_EQ(toFIFOs.code, kExitOK) << toFIFOs.err;
  EXPECT_GT(curves.size(), 1000000u);
  EXPECT_TRUE(curves == ZentuTest::ReadFile(File("a.csv")));
  EXPECT_EQ(state, ZentuTest::ReadFile(File("a.state")));
}

// A FIFO output whose reader goes away fails the run with a message, and leaves nothing behind.
TEST_F(HostProgramTest, AFIFOWhoseReaderLeavesFailsTheRunCleanly)
{
  ZentuTest::WriteFile(File("out.wav"), "earlier output");
  ASSERT_EQ(mkfifo(File("pipe").c_str(), 0644), 0);
  const auto before = ZentuTest::SnapshotFolder(folder.Path());
  const std::size_t files = FileCount(folder.Path());
  const CTempFolder logs("wavelorn-host-log-");
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                  {"-m", ZentuTest::ModulePath(), "-o", File("out.wav"), "--curves", File("pipe")}, {},
                                  (logs.Path() / "out").string(), (logs.Path() / "err").string());
  ASSERT_TRUE(program.IsStarted());
  ASSERT_TRUE(program.WaitWhileRunning([&] { return FileCount(folder.Path()) > files; })) << program.Err();
  // The reader comes, and goes before reading anything; again until the program has met it: it
  // may not have begun to wait for it yet.
  EXPECT_TRUE(ZentuTest::WaitFor([&] {
    const int reader = ::open(File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    if (reader >= 0)
      ::close(reader);
    return program.HasExited();
  }));
  EXPECT_EQ(program.Wait(), kExitFile);
  EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), "");
  const std::string err = ZentuTest::ReadFile(logs.Path() / "err");
  EXPECT_NE(err.find("cannot write '" + File("pipe") + "'"), std::string::npos) << err;
}

TEST(HostOptionsTest, ReadsEveryFormOfOption)
{
  const char* argv[] = {"host", "--block=64", "-r",      "48000",    "--param", "Sync=1",
                        "-p",   "Delay=3",    "--quiet", "--curves", "c.csv",   "-h"};
  SHostOptions options;
  std::string error;
  ASSERT_TRUE(ParseOptions(12, argv, options, error)) << error;
  EXPECT_EQ(options.block, 64);
  EXPECT_EQ(options.rate, 48000);
  EXPECT_TRUE(options.rateGiven);
  EXPECT_EQ(options.params, (std::vector<std::string>{"Sync=1", "Delay=3"}));
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(options.curves, "c.csv");
  EXPECT_TRUE(options.help);
  EXPECT_NE(UsageText("wavelorn-host", "/x/Wavelorn.dpm").find("Exit codes: 0 done"), std::string::npos);
}

// The editor's picture is PNG: its name says so, in any case of letters.
TEST(HostOptionsTest, ASnapshotIsNamedAsPng)
{
  const std::pair<const char*, bool> names[] = {{"p.png", true},  {"P.PNG", true},      {"dir.jpg/p.Png", true},
                                                {"p.jpg", false}, {"p.png.jpg", false}, {"png", false},
                                                {"p.png/", false}};
  for (const auto& [name, taken] : names)
  {
    const char* argv[] = {"host", "--snapshot", name};
    SHostOptions options;
    std::string error;
    EXPECT_EQ(ParseOptions(3, argv, options, error), taken) << name;
    EXPECT_EQ(error.empty(), taken) << name << ": " << error;
  }
}

TEST(EventScriptsTest, ReadsAndChecksEachLine)
{
  std::vector<SControllerEvent> events;
  std::string error;
  ASSERT_TRUE(ParseMIDI("2.0 16 127 0\n\n0.5 1 7 100 # volume\n", "m", events, error)) << error;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].seconds, 0.5);
  EXPECT_EQ(events[0].controller, 7);
  EXPECT_EQ(events[1].channel, 16);

  struct Case
  {
    const char* text;
    const char* error;
  };
  const Case bad[] = {
      {"-1 1 7 100", "m:1: expected"},
      {"0 0 7 100", "m:1: channel 0"},
      {"0 1 128 100", "m:1: controller and value"},
      {"0 1 7 -1", "m:1: controller and value"},
      {"0 1 7", "m:1: expected"},
      {"0 1 7 9 9", "m:1: expected"},
      {"nan 1 7 9", "m:1: expected"},
      {"0x1 1 7 9", "m:1: '0x1' is not a time in seconds"},
      {"1s 1 7 9", "m:1: '1s' is not a time in seconds"},
  };
  for (const Case& c : bad)
  {
    events.clear();
    error.clear();
    EXPECT_FALSE(ParseMIDI(c.text, "m", events, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << ": " << error;
  }

  std::vector<SParameterChange> changes;
  ASSERT_TRUE(ParseAutomation("3 Delay = 1\n1 View Mode=Loop\n", "a", changes, error)) << error;
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].name, "View Mode");
  EXPECT_EQ(changes[0].value, "Loop");
  EXPECT_EQ(changes[0].line, 2);
  EXPECT_FALSE(ParseAutomation("1 = 3\n", "a", changes, error));
  EXPECT_FALSE(ParseAutomation("1 Delay =\n", "a", changes, error));
}

} // namespace
