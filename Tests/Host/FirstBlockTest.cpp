// What is set before rendering (-p, --load-state) holds from the first block on: the display
// never shows that block as the defaults would have it.

#include "HostOptions.h"
#include "ProgramRun.h"

#include "Host/StateChunk.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

// The largest magnitude of each waveform curve over every display period of a --curves file.
std::map<std::string, double> WaveformPeaks(const std::string& csv)
{
  std::map<std::string, double> peaks;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line))
  {
    const std::size_t curve = line.find(",Waveform");
    if (curve == std::string::npos)
      continue;
    const std::size_t y = line.rfind(',');
    const std::size_t x = line.rfind(',', y - 1);
    double& peak = peaks[line.substr(curve + 1, x - curve - 1)];
    peak = std::max(peak, std::fabs(std::stod(line.substr(y + 1))));
  }
  return peaks;
}

// Half a second of a tone alike in both channels (its side is silence), rendered in blocks of 512
// frames with the display's curves written: with the bypass on (a state that holds it, -p, or a
// controller at the first sample) the oscilloscopes see silence from the first block on, and in
// Mid-Side the side's does.
TEST(FirstBlockTest, WhatIsSetBeforeRenderingHoldsFromTheFirstBlock)
{
  const CTempFolder folder("wavelorn-first-");
  const auto file = [&folder](const char* name) { return (folder.Path() / name).string(); };
  std::vector<float> tone(2 * 22050);
  for (std::size_t n = 0; n < tone.size(); ++n)
    tone[n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n / 2) / 44100.0));
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* written = sf_open(file("tone.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(written, nullptr);
  sf_writef_float(written, tone.data(), 22050);
  sf_close(written);
  const std::vector<std::string> render = {"-q",       "-i",          file("tone.wav"), "-o",   file("out.wav"),
                                           "--curves", file("c.csv"), "--curve-points", "1024", "--block",
                                           "512"};
  for (const auto& [name, setting] :
       std::map<std::string, std::string>{{"bypass", "Bypass=On"}, {"mid-side", "Stereo Mode=Mid-Side"}})
  {
    std::vector<std::string> saving = render;
    saving.insert(saving.end(), {"-p", setting, "--save-state", file((name + ".state").c_str())});
    ASSERT_EQ(ZentuTest::RunHostProgram(saving).code, kExitOK) << name;
  }
  // Controller 7 of channel 1 moves Bypass (setting0) or Stereo Mode (setting1) over its range, sent
  // at the first sample.
  for (const char* setting : {"setting0", "setting1"})
    ZentuTest::WriteFile(
        file((std::string(setting) + ".state").c_str()),
        ZentuTest::MidiMappedStateChunk(std::string("<") + setting +
                                        "><channel>1</channel><version>1</version><number>7</number>"
                                        "<enabled>1</enabled><curve>Linear</curve><min>0</min><max>1</max></" +
                                        setting + ">"));
  ZentuTest::WriteFile(file("at-zero.midi"), "0 1 7 127\n");
  const struct
  {
    std::vector<std::string> set;
    double first;  // the largest of either curve at any period
    double second; // (the tone peaks at 0.5)
  } cases[] = {
      {{}, 0.5, 0.5},
      {{"-p", "Bypass=On"}, 0.0, 0.0},
      {{"--load-state", file("bypass.state")}, 0.0, 0.0},
      {{"-p", "Stereo Mode=Mid-Side"}, 0.5, 0.0},
      {{"--load-state", file("mid-side.state")}, 0.5, 0.0},
      {{"--load-state", file("setting0.state"), "--midi", file("at-zero.midi")}, 0.0, 0.0},
      {{"--load-state", file("setting1.state"), "--midi", file("at-zero.midi")}, 0.5, 0.0},
  };
  for (const auto& c : cases)
  {
    std::vector<std::string> arguments = render;
    arguments.insert(arguments.end(), c.set.begin(), c.set.end());
    SCOPED_TRACE(c.set.empty() ? "nothing set" : c.set[1] + (c.set.size() > 2 ? " " + c.set[3] : ""));
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram(arguments);
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err, "");
    const std::map<std::string, double> peaks = WaveformPeaks(ZentuTest::ReadFile(file("c.csv")));
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks.at("Waveform (1)"), c.first, 0.01);
    EXPECT_NEAR(peaks.at("Waveform (2)"), c.second, 0.01);
    // Silence is exact.
    if (c.first == 0.0)
    {
      EXPECT_EQ(peaks.at("Waveform (1)"), 0.0);
    }
    if (c.second == 0.0)
    {
      EXPECT_EQ(peaks.at("Waveform (2)"), 0.0);
    }
  }
}

} // namespace
