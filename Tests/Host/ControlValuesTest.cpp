// Values from outside the plug-in (command line, state files) and the plug-in's own control
// changes, as the host program takes and delivers them.

#include "HostFixture.h"
#include "ProgramRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::RunHostProgram;
using ZentuTest::SProgramRun;

class ControlValuesTest : public ZentuTest::HostFixture
{
};

// Texts, on/off and numbers read alike for every kind of control; numbers beyond the range are
// clamped and values between steps snapped, each with a note; what is no number is refused.
TEST_F(ControlValuesTest, ParameterValuesReadAlikeForEveryKindOfControl)
{
  Insert(2);
  struct Case
  {
    const char* name;
    const char* text;
    bool read;
    std::int32_t value;
    bool note;
  };
  const Case cases[] = {
      {"Bypass", "On", true, INT32_MAX, false},    {"Bypass", "1.0", true, INT32_MAX, false},
      {"Bypass", "1", true, INT32_MAX, false},     {"Bypass", "2", true, INT32_MAX, true},
      {"Bypass", "0.4", true, INT32_MIN, true},    {"Bypass", "0", true, INT32_MIN, false},
      {"Sync", "1.0", true, INT32_MAX, false},     {"Sync", "on", true, INT32_MAX, false},
      {"Sync", "2", true, INT32_MAX, true},        {"View Mode", "1.6", true, INT32_MAX, true},
      {"View Mode", "1", true, 0, false},          {"View Mode", "7", true, INT32_MAX, true},
      {"Delay", "inf", true, INT32_MAX, true},     {"Delay", "-inf", true, INT32_MIN, true},
      {"Delay", "1e30", true, INT32_MAX, true},    {"Delay", "300", true, INT32_MAX, false},
      {"Delay", "1e-320", true, INT32_MIN, false}, {"Delay", "nan", false, 0, false},
      {"Bypass", "nan", false, 0, false},          {"View Mode", "NaN", false, 0, false},
      {"Bypass", "maybe", false, 0, false},
  };
  for (const Case& c : cases)
  {
    std::int32_t value = 1;
    std::string note;
    EXPECT_EQ(instance->ParseValue(Control(c.name), c.text, value, &note), c.read) << c.name << "=" << c.text;
    if (!c.read)
      continue;
    EXPECT_EQ(value, c.value) << c.name << "=" << c.text;
    EXPECT_EQ(!note.empty(), c.note) << c.name << "=" << c.text << ": " << note;
    if (c.note)
    {
      EXPECT_EQ(note.rfind(std::string(c.name) + ": " + c.text, 0), 0u) << note;
    }
  }
}

class ControlValuesProgramTest : public ::testing::Test
{
protected:
  std::string File(const char* name) const { return (folder.Path() / name).string(); }
  CTempFolder folder{"wavelorn-values-"};
};

std::vector<float> Samples(const std::string& path)
{
  SF_INFO info{};
  return ZentuTest::ReadInterleaved(path, info);
}

bool HasNonNumber(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

// A state whose every parameter is not a number, infinite or far too large loads with a note per
// value, renders curves without a non-number and is saved back within the ranges.
TEST_F(ControlValuesProgramTest, AStateWithValuesOutsideTheRangesLoadsConformed)
{
  const char* const names[] = {"Bypass", "Stereo Mode",   "View Mode",        "Sync",
                               "Delay",  "Trigger Value", "Trigger Direction"};
  const struct
  {
    const char* written;
    const char* shown;
  } values[] = {{"nan", "nan"}, {"inf", "inf"}, {"1e30", "1e+30"}, {"-inf", "-inf"}};
  for (const auto& value : values)
  {
    const std::string bad = value.written;
    std::string text = "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>Bad</progName><bypass>";
    text += bad + "</bypass><inputParams><paramCount>6</paramCount>";
    for (int i = 0; i < 6; ++i)
      text += "<param" + std::to_string(i) + ">" + bad + "</param" + std::to_string(i) + ">";
    text += "</inputParams></Preset>";
    ZentuTest::WriteFile(File("bad.state"), ZentuTest::StateChunk(text));
    const SProgramRun run = RunHostProgram({"-q", "-o", File("a.wav"), "--load-state", File("bad.state"), "--curves",
                                            File("c.csv"), "--curve-points", "16", "--save-state", File("s.state")});
    ASSERT_EQ(run.code, kExitOK) << bad << ": " << run.err;
    for (const char* name : names)
      EXPECT_NE(run.err.find(std::string(name) + ": the value " + value.shown), std::string::npos)
          << bad << ", " << name << ":\n"
          << run.err;
    EXPECT_FALSE(HasNonNumber(ZentuTest::ReadFile(File("c.csv")))) << bad;
    EXPECT_FALSE(HasNonNumber(ZentuTest::ReadFile(File("s.state")).substr(56))) << bad;
  }
}

// A bypass that reaches the plug-in from a state, or as a number, works as the host's own: the
// published curves and the audio are those of "-p Bypass=On", and differ from the unbypassed ones.
TEST_F(ControlValuesProgramTest, BypassFromAStateOrANumberRendersAsTheHostsBypass)
{
  const std::vector<std::string> common = {"-q", "--curve-points", "32", "--block", "256"};
  auto run = [&](const char* tag, std::vector<std::string> extra) {
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"-o", File((std::string(tag) + ".wav").c_str()), "--curves",
                                       File((std::string(tag) + ".csv").c_str())});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const SProgramRun result = RunHostProgram(arguments);
    EXPECT_EQ(result.code, kExitOK) << tag << ": " << result.err;
  };
  run("host", {"-p", "Bypass=On", "--save-state", File("bypassed.state")});
  run("state", {"--load-state", File("bypassed.state")});
  run("number", {"-p", "Bypass=1.0"});
  run("plain", {});
  // Compared whole: the files are too long to print.
  const std::string host = ZentuTest::ReadFile(File("host.csv"));
  ASSERT_FALSE(host.empty());
  EXPECT_TRUE(ZentuTest::ReadFile(File("state.csv")) == host);
  EXPECT_TRUE(ZentuTest::ReadFile(File("number.csv")) == host);
  EXPECT_FALSE(ZentuTest::ReadFile(File("plain.csv")) == host);
  // The samples: the files' headers carry the time they were written.
  const std::vector<float> audio = Samples(File("host.wav"));
  ASSERT_FALSE(audio.empty());
  EXPECT_TRUE(Samples(File("state.wav")) == audio);
}

} // namespace
