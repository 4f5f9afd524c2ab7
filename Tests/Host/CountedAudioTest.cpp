// Types the audio library alone reads, whose headers count their audio (NIST SPHERE, VOC, AVR,
// MAT4, MAT5, MPC2K, MIDI sample dump, Psion WVE) or whose audio comes in blocks (PARIS, GSM 6.10
// without a header), cut short: the frames the file holds whole are rendered, and the cut is said
// with what the header counts, by name and through a pipe alike; one cut while it is read renders
// the frames read and says so. HTK, which the library knows only by a count that fills the whole
// file, reads through a pipe as by name.

#include "HostOptions.h"
#include "ProgramRun.h"
#include "RunReading.h"
#include "StreamedRun.h"
#include "ToneFile.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::Occurrences;
using ZentuTest::ReadFile;
using ZentuTest::RunHostProgram;
using ZentuTest::WriteFile;
using ZentuTest::WriteTone;

class CountedAudioTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }

  // The host's render of path and its words, by name or streamed; its samples where it rendered.
  struct SRender
  {
    ZentuTest::SProgramRun run;
    std::vector<float> samples;
  };
  SRender Render(const std::string& path, bool streamed)
  {
    SRender render;
    const std::string output = File("out.wav");
    render.run = streamed ? ZentuTest::RunWithStreamedInput(folder.Path(), ReadFile(path), output)
                          : RunHostProgram({"-q", "-i", path, "-o", output});
    if (render.run.code == kExitOK)
    {
      SF_INFO info{};
      render.samples = ZentuTest::ReadInterleaved(output, info);
    }
    return render;
  }

  CTempFolder folder{"wavelorn-counted-"};
};

// Each type as the library writes it, 44100 frames at 8000 Hz, cut inside a frame (or a block or
// packet) a little over halfway: the header's bytes and then those of whole frames are kept.
TEST_F(CountedAudioTest, ACutFileRendersTheFramesItHoldsWholeAndSaysTheCut)
{
  struct SRow
  {
    const char* name;
    const char* extension;
    int format;
    int channels;
    std::size_t kept;     // the bytes kept
    std::int64_t frames;  // the frames rendered
    std::int64_t counted; // the frames the header is said to count; -1: none said
    bool named = false;   // known by its name alone, so not through a pipe
  };
  const int pcm16 = SF_FORMAT_PCM_16;
  // Four bytes to a frame, three more kept: after the header's bytes.
  const auto inFrame = [](std::size_t header) { return header + 4 * 25000 + 3; };
  const SRow rows[] = {
      {"NIST SPHERE", "nist", SF_FORMAT_NIST | pcm16, 2, inFrame(1024), 25000, 44100},
      // A header of 26 bytes and the audio's block's own 16.
      {"VOC", "voc", SF_FORMAT_VOC | pcm16, 2, inFrame(42), 25000, 44100},
      {"AVR", "avr", SF_FORMAT_AVR | pcm16, 2, inFrame(128), 25000, 44100},
      // The rate's variable, then the audio's header and name.
      {"MAT4", "mat", SF_FORMAT_MAT4 | pcm16, 2, inFrame(39 + 29), 25000, 44100},
      {"MAT5", "mat", SF_FORMAT_MAT5 | pcm16, 2, inFrame(264), 25000, 44100},
      {"MPC2K", "mpc", SF_FORMAT_MPC2K | pcm16, 2, inFrame(42), 25000, 44100},
      // A header of 21 bytes, then packets of 127 bytes and 40 frames: 500 and part of one more.
      {"MIDI sample dump", "sds", SF_FORMAT_SDS | pcm16, 1, 21 + 127 * 500 + 50, 500 * 40, 44100},
      // A header of 2048 bytes; counted by nothing.
      {"PARIS 16-bit", "paf", SF_FORMAT_PAF | pcm16, 2, inFrame(2048), 25000, -1},
      // Blocks of 10 frames, 32 bytes to a channel.
      {"PARIS 24-bit", "paf", SF_FORMAT_PAF | SF_FORMAT_PCM_24, 2, 2048 + 64 * 1000 + 40, 10000, -1},
      // A header of 32 bytes, a byte to a frame.
      {"Psion WVE", "wve", SF_FORMAT_WVE | SF_FORMAT_ALAW, 1, 32 + 25000, 25000, 44100},
      // Blocks of 33 bytes and 160 frames, no header.
      {"GSM 6.10 without a header", "gsm", SF_FORMAT_RAW | SF_FORMAT_GSM610, 1, 33 * 100 + 10, 16000, -1, true},
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string whole = File(std::string("whole.") + row.extension);
    const std::string cut = File(std::string("cut.") + row.extension);
    ASSERT_TRUE(WriteTone(whole, row.format, row.channels, 8000, 44100));
    const std::string bytes = ReadFile(whole);
    ASSERT_LT(row.kept, bytes.size());
    WriteFile(cut, bytes.substr(0, row.kept));
    const SRender all = Render(whole, false);
    ASSERT_EQ(all.run.code, kExitOK) << all.run.err;
    EXPECT_EQ(all.run.err, "");
    // Of GSM without a header, its last block whole.
    ASSERT_GE(all.samples.size(), 44100u * static_cast<std::size_t>(row.channels));

    const std::string counted =
        row.counted >= 0 ? " of the " + std::to_string(row.counted) + " its header counts" : std::string();
    const std::string frames = std::to_string(row.frames);
    const std::string words = "is cut short: its audio ends after " + frames + " frames" + counted + "; the " + frames +
                              " it holds are rendered";
    for (const bool streamed : {false, true})
    {
      if (streamed && row.named)
        continue;
      SCOPED_TRACE(streamed ? "streamed" : "by name");
      const SRender render = Render(cut, streamed);
      ASSERT_EQ(render.run.code, kExitOK) << render.run.err;
      EXPECT_EQ(Occurrences(render.run.err, "warning:"), 1u) << render.run.err;
      EXPECT_NE(render.run.err.find(words), std::string::npos) << render.run.err;
      ASSERT_EQ(render.samples.size(), static_cast<std::size_t>(row.frames * row.channels));
      EXPECT_TRUE(std::equal(render.samples.begin(), render.samples.end(), all.samples.begin()));
    }
  }
}

// Each type cut while the host reads it, a little past halfway inside a frame or block, whole or
// already cut short: the frames read are rendered, none past the cut, and the cut while it was
// read is said beside what was said of the file when it was opened.
TEST_F(CountedAudioTest, AFileCutWhileItIsReadRendersTheFramesReadAndSaysSo)
{
  struct SRow
  {
    const char* name;
    const char* extension;
    int format;
    int channels;
    int frames;
    std::size_t audioFrom;  // the bytes before the audio
    std::size_t blockBytes; // a frame's bytes, or a block's
    int blockFrames;
    bool counts = true; // its header counts its frames
  };
  const int pcm16 = SF_FORMAT_PCM_16;
  // Files of some 4 MB: far more than the host holds of them when its first output comes.
  const SRow rows[] = {
      {"NIST SPHERE", "nist", SF_FORMAT_NIST | pcm16, 2, 1000000, 1024, 4, 1},
      {"VOC", "voc", SF_FORMAT_VOC | pcm16, 2, 1000000, 42, 4, 1},
      {"AVR", "avr", SF_FORMAT_AVR | pcm16, 2, 1000000, 128, 4, 1},
      {"MAT4", "mat", SF_FORMAT_MAT4 | pcm16, 2, 1000000, 39 + 29, 4, 1},
      {"MAT5", "mat", SF_FORMAT_MAT5 | pcm16, 2, 1000000, 264, 4, 1},
      {"MPC2K", "mpc", SF_FORMAT_MPC2K | pcm16, 2, 1000000, 42, 4, 1},
      {"Psion WVE", "wve", SF_FORMAT_WVE | SF_FORMAT_ALAW, 1, 4000000, 32, 1, 1},
      {"MIDI sample dump", "sds", SF_FORMAT_SDS | pcm16, 1, 1000000, 21, 127, 40},
      {"PARIS 24-bit", "paf", SF_FORMAT_PAF | SF_FORMAT_PCM_24, 2, 600000, 2048, 64, 10, false},
  };
  // The audio of an AU file: after the header whose size its second field gives.
  const auto audioOf = [](const std::string& au) {
    if (au.size() < 24)
      return std::string();
    std::size_t from = 0;
    for (std::size_t n = 4; n < 8; ++n)
      from = from << 8 | static_cast<unsigned char>(au[n]);
    return au.substr(std::min(from, au.size()));
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string whole = File(std::string("whole.") + row.extension);
    ASSERT_TRUE(WriteTone(whole, row.format, row.channels, 8000, row.frames));
    const std::string bytes = ReadFile(whole);
    const ZentuTest::SProgramRun all = RunHostProgram({"-q", "-i", whole, "-o", File("whole.au")});
    ASSERT_EQ(all.code, kExitOK) << all.err;
    const std::string allAudio = audioOf(ReadFile(File("whole.au")));
    ASSERT_EQ(allAudio.size() % static_cast<std::size_t>(row.frames), 0u);
    const std::size_t outFrameBytes = allAudio.size() / static_cast<std::size_t>(row.frames);
    const std::size_t blocks = static_cast<std::size_t>(row.frames / row.blockFrames);
    // Whole blocks, then a part of one more where a block has more than a byte.
    const auto cutAfter = [&](std::size_t kept) {
      return row.audioFrom + row.blockBytes * kept + (row.blockBytes > 1 ? row.blockBytes / 2 + 1 : 0);
    };
    const std::size_t keptWhileRead = blocks / 2;
    const std::size_t read = keptWhileRead * static_cast<std::size_t>(row.blockFrames);
    const std::string warning = "wavelorn-host: warning: '";
    for (const bool cutBefore : {false, true})
    {
      SCOPED_TRACE(cutBefore ? "cut short before it is read" : "whole");
      const std::string path = File(std::string("cut.") + row.extension);
      const std::size_t keptBefore = blocks * 3 / 4;
      const std::size_t held =
          cutBefore ? keptBefore * static_cast<std::size_t>(row.blockFrames) : static_cast<std::size_t>(row.frames);
      WriteFile(path, cutBefore ? bytes.substr(0, cutAfter(keptBefore)) : bytes);
      const std::string output = File("cut.au");
      std::filesystem::remove(output);
      const ZentuTest::SCutWhileRead cutRun = ZentuTest::RunHostCuttingItsInput(path, cutAfter(keptWhileRead), output);
      ASSERT_EQ(cutRun.run.code, kExitOK) << cutRun.run.err;
      EXPECT_TRUE(cutRun.cut);
      std::string words;
      if (cutBefore)
        words = warning + path + "' is cut short: its audio ends after " + std::to_string(held) + " frames" +
                (row.counts ? " of the " + std::to_string(row.frames) + " its header counts" : std::string()) +
                "; the " + std::to_string(held) + " it holds are rendered\n";
      words += warning + path + "' ended after " + std::to_string(read) + " of " + std::to_string(held) +
               " frames (cut short while it was read?); only the audio read is rendered\n";
      EXPECT_EQ(cutRun.run.err, words);
      const std::string audio = audioOf(cutRun.rendered);
      EXPECT_EQ(audio.size(), read * outFrameBytes);
      EXPECT_TRUE(audio == allAudio.substr(0, audio.size()));
    }
  }
}

// A cut that leaves bytes of the audio but not one whole block of it is refused.
TEST_F(CountedAudioTest, ACutBeforeTheFirstWholeBlockIsRefused)
{
  const struct
  {
    const char* name;
    const char* extension;
    int format;
    int channels;
    std::size_t kept;
  } rows[] = {
      {"MIDI sample dump", "sds", SF_FORMAT_SDS | SF_FORMAT_PCM_16, 1, 21 + 100},
      {"PARIS 24-bit", "paf", SF_FORMAT_PAF | SF_FORMAT_PCM_24, 2, 2048 + 40},
      {"GSM 6.10 without a header", "gsm", SF_FORMAT_RAW | SF_FORMAT_GSM610, 1, 20},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = File(std::string("cut.") + row.extension);
    ASSERT_TRUE(WriteTone(path, row.format, row.channels, 8000, 8000));
    WriteFile(path, ReadFile(path).substr(0, row.kept));
    const SRender render = Render(path, false);
    EXPECT_EQ(render.run.code, kExitFile) << render.run.err;
    EXPECT_NE(render.run.err.find("cannot read '" + path + "': it is cut short before the end of its first block of audio"),
              std::string::npos)
        << render.run.err;
  }
}

// HTK as sox and the library write it, longer than the first bytes a stream's type is told by:
// the same frames by name and through a pipe, without a word.
TEST_F(CountedAudioTest, HtkReadsThroughAPipeAsByName)
{
  const std::string path = File("tone.htk");
  ASSERT_TRUE(WriteTone(path, SF_FORMAT_HTK | SF_FORMAT_PCM_16, 1, 16000, 80000));
  ASSERT_GT(ReadFile(path).size(), 65536u);
  const SRender byName = Render(path, false);
  ASSERT_EQ(byName.run.code, kExitOK) << byName.run.err;
  EXPECT_EQ(byName.run.err, "");
  EXPECT_EQ(byName.samples.size(), 80000u);
  const SRender streamed = Render(path, true);
  ASSERT_EQ(streamed.run.code, kExitOK) << streamed.run.err;
  EXPECT_EQ(streamed.run.err, "");
  EXPECT_TRUE(streamed.samples == byName.samples);
}

} // namespace
