// The plug-in's editor opened by the host program while it renders, seen through --snapshot.

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "HostSession.h"
#include "SnapshotPixels.h"

#include "Support/TempFolder.h"
#include "Support/TimeSpanState.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;

// Near the factory skin's pen colour (#40E070; smoothed edges blend it with the background).
bool IsCurveColor(const unsigned char* rgb)
{
  return rgb[1] > 160 && rgb[0] < 110 && rgb[2] < 150;
}

void WriteStereo(const std::string& path, float amplitude, float frequency)
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<float> samples(2 * 22050);
  for (std::size_t n = 0; n < samples.size() / 2; ++n)
    samples[2 * n] = samples[2 * n + 1] =
        amplitude * std::sin(6.2831853f * frequency * static_cast<float>(n) / 44100.0f);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
  sf_close(file);
}

// The rows that hold a pixel of the curve's colour.
std::set<int> CurveRows(const std::string& path)
{
  const ZentuTest::SRgbImage image = ZentuTest::ReadRgb(path);
  std::set<int> rows;
  for (unsigned y = 0; y < image.height && !image.pixels.empty(); ++y)
    for (unsigned x = 0; x < image.width; ++x)
      if (IsCurveColor(image.At(x, y)))
        rows.insert(static_cast<int>(y));
  return rows;
}

// The pixels of the curve's colour.
std::size_t CurvePixels(const std::string& path)
{
  const ZentuTest::SRgbImage image = ZentuTest::ReadRgb(path);
  std::size_t count = 0;
  for (unsigned y = 0; y < image.height && !image.pixels.empty(); ++y)
    for (unsigned x = 0; x < image.width; ++x)
      count += IsCurveColor(image.At(x, y)) ? 1 : 0;
  return count;
}

std::string ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EditorSnapshotTest : public ::testing::Test
{
protected:
  int Run(const std::string& input, const std::string& snapshot, const std::string& module = ZentuTest::ModulePath(),
          const std::string& loadState = "", const std::string& saveState = "")
  {
    SHostOptions options;
    options.module = module;
    options.input = input;
    options.output = File("out.wav");
    options.loadState = loadState;
    options.saveState = saveState;
    options.snapshot = snapshot;
    options.snapshotPeriods = 6;
    options.quiet = true;
    std::ostringstream out;
    return RunHost(options, module, out, errors);
  }
  std::string File(const char* name) const { return (folder.Path() / name).string(); }

  ZentuTest::CTempFolder folder{"wavelorn-editor-"};
  std::ostringstream errors;
};

TEST_F(EditorSnapshotTest, TheFactorySkinDrawsTheWaveformThatTheAudioLeft)
{
  WriteStereo(File("sine.wav"), 0.8f, 441.0f);
  ASSERT_EQ(Run(File("sine.wav"), File("sine.png")), kExitOK) << errors.str();
  // A sine sweeps the curve over most of the window's height.
  EXPECT_GT(CurveRows(File("sine.png")).size(), 100u);

  WriteStereo(File("silence.wav"), 0.0f, 441.0f);
  ASSERT_EQ(Run(File("silence.wav"), File("silence.png")), kExitOK) << errors.str();
  // Silence leaves at most a flat line.
  EXPECT_LE(CurveRows(File("silence.png")).size(), 3u);
}

// The editor's time span is the instance's: a state that holds one is drawn at it and saved
// with it again; a state from before the span was kept is drawn at the whole second.
TEST_F(EditorSnapshotTest, TheSpanTravelsWithTheStateIntoTheSnapshot)
{
  // 441 Hz: a period a column over the second, a band; over 7.81 ms a line through 3.4 periods.
  WriteStereo(File("sine.wav"), 0.8f, 441.0f);
  ASSERT_EQ(Run(File("sine.wav"), "", ZentuTest::ModulePath(), "", File("old.state")), kExitOK) << errors.str();
  const std::string zoomed = ZentuTest::WithTimeSpan(ReadBytes(File("old.state")), 7.0f);
  ASSERT_FALSE(zoomed.empty());
  std::ofstream(File("zoomed.state"), std::ios::binary) << zoomed;

  ASSERT_EQ(Run(File("sine.wav"), File("whole.png"), ZentuTest::ModulePath(), File("old.state")), kExitOK)
      << errors.str();
  ASSERT_EQ(Run(File("sine.wav"), File("zoomed.png"), ZentuTest::ModulePath(), File("zoomed.state"),
                File("again.state")),
            kExitOK)
      << errors.str();
  const std::size_t whole = CurvePixels(File("whole.png"));
  const std::size_t fine = CurvePixels(File("zoomed.png"));
  EXPECT_GT(fine, 0u);
  EXPECT_LT(fine * 4, whole) << fine << " against " << whole;
  EXPECT_NE(ReadBytes(File("again.state")).find("<name>time_span</name><value>7</value>"), std::string::npos);
}

TEST_F(EditorSnapshotTest, AnUnwritableSnapshotIsAFileError)
{
  WriteStereo(File("sine.wav"), 0.5f, 441.0f);
  EXPECT_EQ(Run(File("sine.wav"), File("missing/folder/out.png")), kExitFile);
  EXPECT_NE(errors.str().find("cannot write"), std::string::npos) << errors.str();
}

// The module without its data folder: neither the chosen skin nor the factory one loads.
TEST_F(EditorSnapshotTest, NoSkinIsAnErrorWithTheEditorsMessages)
{
  // Modules load only from a folder that lets programs run.
  const ZentuTest::CTempFolder moduleFolder(ZentuTest::CTempFolder::ProgramFolder(), "wavelorn-noskin-");
  const std::filesystem::path module = moduleFolder.Path() / "Wavelorn.dpm";
  std::filesystem::copy_file(ZentuTest::ModulePath(), module);
  WriteStereo(File("sine.wav"), 0.5f, 441.0f);
  ZentuTest::WriteFile(File("earlier.png"), "earlier snapshot");
  EXPECT_EQ(Run(File("sine.wav"), File("earlier.png"), module.string()), kExitModule);
  for (const char* message :
       {"[Error] Could not load skin. Please choose a valid skin file.", "[Error] Could not load factory default skin",
        "could load no skin; no snapshot was written"})
    EXPECT_NE(errors.str().find(message), std::string::npos) << message << "\n" << errors.str();
  EXPECT_EQ(ZentuTest::ReadFile(File("earlier.png")), "earlier snapshot");
}

// The editor runs for display periods of the refresh rate in use, which the person's global
// settings may set: the picture is taken that long after the audio was complete. The settings are
// read once in a process, so a program of its own reads them.
TEST_F(EditorSnapshotTest, ItsPeriodsAreThoseOfTheRefreshRateInUse)
{
  WriteStereo(File("sine.wav"), 0.8f, 441.0f);
  const ZentuTest::CTempFolder config{"wavelorn-config-"};
  std::filesystem::create_directories(config.Path() / "Ostrel Audio" / "Wavelorn");
  // Periods of 500 ms.
  ZentuTest::WriteFile(
      config.Path() / "Ostrel Audio" / "Wavelorn" / "global.pref",
      "<GlobalSettings><version>3</version><outputRefreshRate>2</outputRefreshRate></GlobalSettings>\n");
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                  {"-m", ZentuTest::ModulePath(), "-q", "-i", File("sine.wav"), "-o", File("out.wav"),
                                   "--snapshot", File("sine.png"), "--snapshot-periods", "4"},
                                  {"XDG_CONFIG_HOME=" + config.Path().string()}, (config.Path() / "out").string(),
                                  (config.Path() / "err").string());
  ASSERT_TRUE(program.IsStarted());
  ASSERT_EQ(program.Wait(), kExitOK) << program.Err();
  // Sleeps never end early; a period's slack for the file system's coarse clock.
  const auto after =
      std::filesystem::last_write_time(File("sine.png")) - std::filesystem::last_write_time(File("out.wav"));
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(after).count(), 1500);
}

} // namespace
