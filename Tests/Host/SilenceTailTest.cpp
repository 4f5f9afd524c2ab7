// A render whose music stops: a square wave, then digital silence, read back from the host
// program's published curves and its editor's snapshot.

#include "ProgramRun.h"
#include "SnapshotPixels.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ZentuTest;

constexpr int kRate = 48000;
constexpr float kLevel = 0.8f;
constexpr const char* kPoints = "100"; // even: the histogram's middle bin is a point's fullest

// Stereo float WAV: seconds of a 4 Hz square at kLevel, then seconds of exact zeros.
void WriteSquareThenSilence(const std::string& path, double square, double silence)
{
  const long loud = static_cast<long>(square * kRate);
  const long frames = loud + static_cast<long>(silence * kRate);
  std::vector<float> samples(static_cast<std::size_t>(2 * frames), 0.0f);
  for (long n = 0; n < loud; ++n)
    samples[static_cast<std::size_t>(2 * n)] = samples[static_cast<std::size_t>(2 * n + 1)] =
        (n / (kRate / 8)) % 2 == 0 ? kLevel : -kLevel;
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = kRate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
}

struct SPoint
{
  float x;
  float y;
};

// The curves of the last display period in a --curves file, by name.
std::map<std::string, std::vector<SPoint>> LastPeriod(const std::string& path)
{
  std::ifstream file(path);
  std::string line;
  std::getline(file, line); // the header
  long last = -1;
  std::map<std::string, std::vector<SPoint>> curves;
  while (std::getline(file, line))
  {
    std::istringstream fields(line);
    std::string period;
    std::string seconds;
    std::string curve;
    std::string x;
    std::string y;
    std::getline(fields, period, ',');
    std::getline(fields, seconds, ',');
    std::getline(fields, curve, ',');
    std::getline(fields, x, ',');
    std::getline(fields, y, ',');
    const long number = std::strtol(period.c_str(), nullptr, 10);
    if (number != last)
      curves.clear();
    last = number;
    curves[curve].push_back({std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr)});
  }
  return curves;
}

bool IsHistogram(const std::string& name)
{
  return name.rfind("Histogram", 0) == 0;
}

struct SCase
{
  const char* delay;
  const char* mode;
};

const SCase kCases[] = {{"0", "Flow"},   {"0", "Trigger"}, {"120", "Flow"},    {"120", "Loop"},
                        {"300", "Flow"}, {"300", "Loop"},  {"300", "Trigger"}, {"120", "Trigger"}};

class SilenceTailTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }

  void Render(const SCase& c, const std::string& input, const std::string& name)
  {
    const SProgramRun run =
        RunHostProgram({"-q", "-i", input, "-o", File(name + "-out.wav"), "-p", std::string("Delay=") + c.delay, "-p",
                        std::string("View Mode=") + c.mode, "--curves", File(name + ".csv"), "--curve-points", kPoints,
                        "--snapshot", File(name + ".png")});
    ASSERT_EQ(run.code, 0) << run.err;
  }

  CTempFolder folder{"wavelorn-silence-"};
};

// Long after the music stopped, the last period shows silence: flat waveforms, histograms with
// only their middle bin, and the editor's picture of a render that was silent throughout.
TEST_F(SilenceTailTest, LongSilenceEndsOnTheSilentPicture)
{
  WriteSquareThenSilence(File("music.wav"), 1.0, 1.5);
  WriteSquareThenSilence(File("silence.wav"), 0.0, 2.5);
  for (const SCase& c : kCases)
  {
    const std::string where = std::string("Delay=") + c.delay + ", " + c.mode;
    ASSERT_NO_FATAL_FAILURE(Render(c, File("music.wav"), "music"));
    ASSERT_NO_FATAL_FAILURE(Render(c, File("silence.wav"), "silence"));
    const auto curves = LastPeriod(File("music.csv"));
    ASSERT_EQ(curves.size(), 4u) << where;
    for (const auto& [name, points] : curves)
    {
      ASSERT_EQ(points.size(), 100u) << where << ", " << name;
      for (const SPoint& point : points)
      {
        const bool middle = IsHistogram(name) && std::fabs(point.x) < 0.015f;
        ASSERT_EQ(point.y, middle ? 1.0f : 0.0f) << where << ", " << name << " at " << point.x;
      }
    }
    const SRgbImage music = ReadRgb(File("music.png"));
    const SRgbImage silence = ReadRgb(File("silence.png"));
    ASSERT_FALSE(music.pixels.empty()) << where;
    EXPECT_TRUE(music.pixels == silence.pixels) << where << ": the picture still shows the music";
  }
}

// Silence shorter than the second shown plus the delay: the music is still on the display.
TEST_F(SilenceTailTest, ShortSilenceStillShowsTheMusic)
{
  for (const SCase& c : kCases)
  {
    const std::string where = std::string("Delay=") + c.delay + ", " + c.mode;
    WriteSquareThenSilence(File("music.wav"), 1.0, 0.8 + std::atof(c.delay) * 0.001);
    ASSERT_NO_FATAL_FAILURE(Render(c, File("music.wav"), "music"));
    for (const auto& [name, points] : LastPeriod(File("music.csv")))
    {
      float loudest = 0.0f;
      for (const SPoint& point : points)
        if (IsHistogram(name) ? std::fabs(std::fabs(point.x) - kLevel) < 0.015f : point.x < -0.9f)
          loudest = std::max(loudest, IsHistogram(name) ? point.y : std::fabs(point.y));
      EXPECT_GT(loudest, IsHistogram(name) ? 0.0f : 0.79f) << where << ", " << name;
    }
  }
}

} // namespace
