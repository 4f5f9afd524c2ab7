// Saved state files: what the quick look before loading takes from them, and how the values the
// plug-in did not take are named.

#include "StateFile.h"
#include "ProgramRun.h"

#include "Support/TempFolder.h"
#include "Zentu/Serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::StateChunk;

std::vector<unsigned char> Bytes(const std::string& text)
{
  return std::vector<unsigned char>(text.begin(), text.end());
}

std::int32_t ChunkSize(const std::vector<unsigned char>& chunk)
{
  std::int32_t size = 0;
  std::memcpy(&size, chunk.data(), sizeof size);
  return size;
}

struct SSkippedCase
{
  const char* name;
  std::string stored;
  std::string saved;
  int limit;
  std::string described;
};

void PrintTo(const SSkippedCase& row, std::ostream* out)
{
  *out << row.name;
}

std::string Deep(int levels, const std::string& leaf)
{
  std::string text;
  for (int i = 0; i < levels; ++i)
    text += "<d>";
  text += leaf;
  for (int i = 0; i < levels; ++i)
    text += "</d>";
  return text;
}

std::string DeepPath(int levels)
{
  std::string path = "Preset";
  for (int i = 0; i < levels; ++i)
    path += "/d";
  return path;
}

std::vector<SSkippedCase> SkippedCases()
{
  return {
      {"AllTaken", "<Preset><a>1</a><b><c>2</c></b></Preset>", "<Preset><b><c>2</c></b><a>1</a></Preset>", 8, ""},
      // A list's count is no value: the entries it counts are, and the saved state may add some.
      {"ListWithAnEntryAdded", "<Preset><l><paramCount>0</paramCount></l></Preset>",
       "<Preset><l><paramCount>1</paramCount><param0><v>0</v></param0></l></Preset>", 8, ""},
      {"ListWithAnEntryLeftOut",
       "<Preset><l><paramCount>2</paramCount><param0>4</param0><param1>5</param1></l></Preset>",
       "<Preset><l><paramCount>1</paramCount><param0>4</param0></l></Preset>", 8, "Preset/l/param1 = 5"},
      {"ChangedValueWithItsPath", "<Preset><a>1</a><b><c>2</c></b></Preset>",
       "<Preset><a>1</a><b><c>3</c></b></Preset>", 8, "Preset/b/c = 2"},
      // The same value under another parent is another leaf.
      {"SameValueElsewhere", "<Preset><x><v>1</v></x></Preset>", "<Preset><y><v>1</v></y></Preset>", 8,
       "Preset/x/v = 1"},
      {"DeepLeaf", "<Preset>" + Deep(250, "<v>7</v>") + "</Preset>", "<Preset><v>7</v></Preset>", 8,
       DeepPath(250) + "/v = 7"},
      {"MoreThanTheLimit", "<Preset><a>1</a><b>2</b><c>3</c><d>4</d></Preset>", "<Preset></Preset>", 2,
       "Preset/a = 1, Preset/b = 2 and 2 more"},
      // A leaf stored twice is taken when the saved state holds it once.
      {"RepeatedLeafTakenOnce", "<Preset><a>1</a><a>1</a><b>2</b></Preset>", "<Preset><a>1</a></Preset>", 8,
       "Preset/b = 2"},
      // What follows broken markup is not compared.
      {"StopsAtBrokenMarkup", "<Preset><a>1</a><b>2</c><e>5</e></Preset>", "<Preset></Preset>", 8, "Preset/a = 1"},
  };
}

class DescribedSkips : public testing::TestWithParam<SSkippedCase>
{
};

TEST_P(DescribedSkips, NameEachLeafNotTakenWithItsPath)
{
  const SSkippedCase& row = GetParam();
  EXPECT_EQ(DescribeSkipped(Bytes(StateChunk(row.stored)), Bytes(StateChunk(row.saved)), row.limit), row.described);
}

INSTANTIATE_TEST_SUITE_P(States, DescribedSkips, testing::ValuesIn(SkippedCases()),
                         [](const testing::TestParamInfo<SSkippedCase>& info) { return info.param.name; });

class StateFileTest : public ::testing::Test
{
protected:
  std::string File(const char* name) const { return (folder.Path() / name).string(); }
  CTempFolder folder{"wavelorn-state-"};
};

TEST_F(StateFileTest, UTF8SignatureIsLeftOutOfTheChunk)
{
  const std::string text = "<?xml version=\"1.0\" ?><Preset><version>2</version></Preset>";
  const std::string plain = StateChunk(text);
  ZentuTest::WriteFile(File("signed.state"), StateChunk("\xEF\xBB\xBF" + text));
  std::vector<unsigned char> chunk;
  bool isFileError = true;
  std::string error;
  ASSERT_TRUE(ReadStateFile(File("signed.state"), chunk, isFileError, error)) << error;
  EXPECT_EQ(chunk, Bytes(plain));
  EXPECT_EQ(ChunkSize(chunk), static_cast<std::int32_t>(plain.size()));
}

// A chunk's size comes first: sizes whose bytes are those of a UTF-16 or UTF-32 byte-order mark
// (FF FE 00 00, FF FE 01 00, FE FF 00 00) start a state, not text.
TEST_F(StateFileTest, ASizeThatLooksLikeAByteOrderMarkIsNoText)
{
  for (const std::size_t size : {0xFEFFu, 0x1FEFFu, 0xFFFEu})
  {
    const std::string start = "<?xml version=\"1.0\" ?><Preset><version>2</version><!--";
    const std::string end = "--></Preset>";
    const std::string state = StateChunk(start + std::string(size - 57 - start.size() - end.size(), ' ') + end);
    ASSERT_EQ(state.size(), size);
    ZentuTest::WriteFile(File("sized.state"), state);
    std::vector<unsigned char> chunk;
    bool isFileError = true;
    std::string error;
    EXPECT_TRUE(ReadStateFile(File("sized.state"), chunk, isFileError, error)) << size << ": " << error;
    EXPECT_EQ(chunk, Bytes(state)) << size;
  }
}

// States nested as deep as the plug-in parses pass the quick look; one level more is refused
// before any parse, as damaged rather than unreadable.
TEST_F(StateFileTest, NestingIsBoundedWhereThePlugInsIs)
{
  static_assert(kMaxStateDepth == Zentu::Serialization::CXmlDataObject::kMaxDepth);
  const auto nested = [](int levels) {
    std::string text = "<?xml version=\"1.0\" ?><Preset>";
    for (int i = 1; i < levels; ++i)
      text += "<a" + std::to_string(i) + ">";
    for (int i = levels - 1; i >= 1; --i)
      text += "</a" + std::to_string(i) + ">";
    return StateChunk(text + "</Preset>");
  };
  ZentuTest::WriteFile(File("deepest.state"), nested(kMaxStateDepth));
  ZentuTest::WriteFile(File("deeper.state"), nested(kMaxStateDepth + 1));
  std::vector<unsigned char> chunk;
  bool isFileError = true;
  std::string error;
  EXPECT_TRUE(ReadStateFile(File("deepest.state"), chunk, isFileError, error)) << error;
  EXPECT_FALSE(ReadStateFile(File("deeper.state"), chunk, isFileError, error));
  EXPECT_FALSE(isFileError);
  EXPECT_NE(error.find("is damaged: elements nested more than 64 levels deep (from <a64> on)"), std::string::npos)
      << error;
}

// The plug-in reads past a signature and saves the state without one: the state is taken whole.
TEST_F(StateFileTest, StateWithASignatureLoadsWithoutAWarning)
{
  ZentuTest::WriteFile(File("plain.state"),
                       StateChunk("<?xml version=\"1.0\" ?><Preset><version>2</version><progName>Mine</progName>"
                                  "<bypass>1</bypass></Preset>"));
  ZentuTest::SProgramRun run = ZentuTest::RunHostProgram(
      {"-q", "-o", File("a.wav"), "--load-state", File("plain.state"), "--save-state", File("saved.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::string saved = ZentuTest::ReadFile(File("saved.state"));
  ZentuTest::WriteFile(File("signed.state"), StateChunk("\xEF\xBB\xBF" + saved.substr(56, saved.size() - 57)));

  run = ZentuTest::RunHostProgram(
      {"-q", "-o", File("b.wav"), "--load-state", File("signed.state"), "--save-state", File("again.state")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(run.err.find("did not take all"), std::string::npos) << run.err;
  EXPECT_EQ(ZentuTest::ReadFile(File("again.state")), saved);
}

// A file that holds no state is refused with what it is: a preset as the editor's menu saves it
// (with or without a signature, a declaration or a comment first) is named a preset, with where
// presets are loaded; an empty file empty; a file of another kind (audio) as binary, its bytes
// quoted nowhere. Files that are none of these keep the reason they had.
TEST_F(StateFileTest, APresetOrAnEmptyFileIsRefusedForWhatItIs)
{
  const ZentuTest::SProgramRun saved = ZentuTest::RunHostProgram(
      {"-q", "-o", File("a.wav"), "-p", "View Mode=Trigger", "--save-state", File("saved.state")});
  ASSERT_EQ(saved.code, kExitOK) << saved.err;
  const std::string state = ZentuTest::ReadFile(File("saved.state"));
  ASSERT_GT(state.size(), 57u);
  // The plug-in's state as the editor's Save Preset... writes it.
  const std::string text = state.substr(56, state.size() - 57);
  Zentu::Serialization::CXmlDataObject preset("Preset");
  ASSERT_TRUE(preset.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  ASSERT_TRUE(preset.SaveToFile(File("menu.preset").c_str()));
  ASSERT_EQ(ZentuTest::ReadFile(File("menu.preset")).rfind("<?xml", 0), 0u);
  ZentuTest::WriteFile(File("signed.preset"), "\xEF\xBB\xBF" + ZentuTest::ReadFile(File("menu.preset")));
  ZentuTest::WriteFile(File("bare.preset"), "\n<!-- mine -->\n<Preset><version>2</version></Preset>\n");
  ZentuTest::WriteFile(File("empty.state"), "");
  ZentuTest::WriteFile(File("cut.state"), state.substr(0, state.size() / 2));
  ZentuTest::WriteFile(File("other.xml"), "<?xml version=\"1.0\" ?>\n<Presets><Preset0></Preset0></Presets>\n");
  // Audio: a tone, and silence, whose bytes after the header are all zeros.
  for (const auto& [name, amplitude] : {std::pair<const char*, double>{"tone.wav", 0.5}, {"silence.wav", 0.0}})
  {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* wav = sf_open(File(name).c_str(), SFM_WRITE, &info);
    ASSERT_NE(wav, nullptr);
    std::vector<float> samples(2000);
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = static_cast<float>(amplitude * std::sin(0.05 * static_cast<double>(n)));
    sf_writef_float(wav, samples.data(), 1000);
    sf_close(wav);
  }
  const std::string isPreset = "is a preset, not a saved state: load it with Load Preset... in the editor's menu "
                               "(--show); --load-state takes a state that --save-state wrote";
  const std::string isBinary = "is not a saved state: it holds binary data, where a state holds text; --load-state "
                               "takes a state that --save-state wrote";
  // The message whole, or (whole false) how it starts.
  const struct
  {
    const char* file;
    std::string said;
    bool whole;
  } cases[] = {
      {"menu.preset", isPreset, true},
      {"signed.preset", isPreset, true},
      {"bare.preset", isPreset, true},
      {"empty.state", "is empty", true},
      {"cut.state", "is cut short or damaged", false},
      {"other.xml", "is cut short or damaged", false},
      {"tone.wav", isBinary, true},
      {"silence.wav", isBinary, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    std::vector<unsigned char> chunk;
    bool isFileError = true;
    std::string error;
    EXPECT_FALSE(ReadStateFile(File(c.file), chunk, isFileError, error));
    EXPECT_FALSE(isFileError);
    const std::string expected = "the state file '" + File(c.file) + "' " + c.said;
    EXPECT_EQ(c.whole ? error : error.substr(0, expected.size()), expected);
  }
  const ZentuTest::SProgramRun run =
      ZentuTest::RunHostProgram({"-q", "-o", File("b.wav"), "--load-state", File("menu.preset")});
  EXPECT_EQ(run.code, kExitFile);
  EXPECT_NE(run.err.find("'" + File("menu.preset") + "' " + isPreset), std::string::npos) << run.err;
  const ZentuTest::SProgramRun audio =
      ZentuTest::RunHostProgram({"-q", "-o", File("b.wav"), "--load-state", File("tone.wav")});
  EXPECT_EQ(audio.code, kExitFile);
  EXPECT_EQ(audio.err, "wavelorn-host: the state file '" + File("tone.wav") + "' " + isBinary + "\n");
}

} // namespace
