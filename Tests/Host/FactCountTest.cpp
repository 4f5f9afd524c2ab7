// A block-coded WAV's fact chunk bounds what is read of its data only where its count ends in
// the data's last block; a count elsewhere (a writer's slip, a patched file) is set aside with a
// warning, and the data's own length stands.

#include "Input/AudioFiles.h"
#include "HostOptions.h"
#include "ProgramRun.h"
#include "ToneFile.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using SRun = ZentuTest::SProgramRun;

// The count of the file's fact chunk; the file's own when count is negative.
std::uint32_t PatchFact(const std::string& path, std::int64_t count)
{
  std::string bytes = ZentuTest::ReadFile(path);
  const std::size_t fact = bytes.find("fact");
  if (fact == std::string::npos)
    return 0;
  if (count >= 0)
  {
    for (int n = 0; n < 4; ++n)
      bytes[fact + 8 + n] = static_cast<char>(count >> (8 * n));
    ZentuTest::WriteFile(path, bytes);
  }
  std::uint32_t value = 0;
  for (int n = 3; n >= 0; --n)
    value = value << 8 | static_cast<unsigned char>(bytes[fact + 8 + n]);
  return value;
}

// The file's data chunk, the last, made bytes shorter: its audio ends in part of a block.
bool CutData(const std::string& path, std::size_t bytes)
{
  std::string file = ZentuTest::ReadFile(path);
  const std::size_t data = file.find("data");
  if (data == std::string::npos || file.size() < data + 8 + bytes)
    return false;
  const auto shorten = [&file, bytes](std::size_t at) {
    std::uint32_t size = 0;
    for (int n = 3; n >= 0; --n)
      size = size << 8 | static_cast<unsigned char>(file[at + n]);
    size -= static_cast<std::uint32_t>(bytes);
    for (int n = 0; n < 4; ++n)
      file[at + n] = static_cast<char>(size >> (8 * n));
    return size;
  };
  if (data + 8 + shorten(data + 4) + bytes != file.size())
    return false;
  shorten(4);
  file.resize(file.size() - bytes);
  ZentuTest::WriteFile(path, file);
  return true;
}

// The frames a source gives read to its end.
std::int64_t FramesRead(CFileSource& source)
{
  const int channels = source.GetChannels();
  std::vector<std::vector<float>> buffers(static_cast<std::size_t>(channels), std::vector<float>(4096));
  std::vector<float*> pointers;
  for (auto& buffer : buffers)
    pointers.push_back(buffer.data());
  std::int64_t frames = 0;
  for (int got; (got = source.Read(pointers.data(), 4096)) > 0;)
    frames += got;
  return frames;
}

// The path of a pipe that holds the file's bytes, its writer closed; ends[0] to close after.
bool PipeOf(const std::string& path, int ends[2])
{
  if (::pipe(ends) != 0)
    return false;
  const std::string bytes = ZentuTest::ReadFile(path);
  const bool written = ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(ends[1]);
  return written;
}

class FactCountTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
  CTempFolder folder{"wavelorn-fact-"};
};

// Stereo IMA ADPCM of 57,347 frames, as the library writes it: 29 blocks of 2,041 frames, the last
// padded to 59,189, and a fact count of 29,594 (the padded length over the channels), which sox
// and the library pass over. GSM 6.10 of 262 blocks of 320 frames, its count patched. The host
// reads what the library does unless the count ends in the last block, by name or through a
// pipe, and a count set aside is told with both numbers.
TEST_F(FactCountTest, ACountIsTrustedOnlyWhereItEndsInTheDataLastBlock)
{
  struct SRow
  {
    const char* name;
    int format;
    int channels;
    int rate;
    int frames;
    std::int64_t fact; // the count patched in; -1 for the writer's
    std::int64_t held; // the frames read
    std::size_t cut = 0; // bytes cut from the end of the data
  };
  const int ima = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
  const int gsm = SF_FORMAT_WAV | SF_FORMAT_GSM610;
  const SRow rows[] = {
      {"writer's half count", ima, 2, 44100, 57347, -1, 59189},
      {"the true count", ima, 2, 44100, 57347, 57347, 57347},
      {"first frame of the last block", ima, 2, 44100, 57347, 59189 - 2041 + 1, 59189 - 2041 + 1},
      {"last frame of the block before", ima, 2, 44100, 57347, 59189 - 2041, 59189},
      {"the whole data", ima, 2, 44100, 57347, 59189, 59189},
      {"a frame past the data", ima, 2, 44100, 57347, 59190, 59189},
      {"GSM counted as one frame", gsm, 1, 8000, 83840, 1, 83840},
      {"GSM counted past its data", gsm, 1, 8000, 83840, 1000000, 83840},
      {"GSM counted true", gsm, 1, 8000, 83700, -1, 83700},
      // The last block half there (28 whole of 2,048 bytes, then 1,017 frames), the count in it.
      {"data ending in half a block", ima, 2, 44100, 57347, 57648, 57648, 1024},
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = File("in.wav");
    ASSERT_TRUE(ZentuTest::WriteTone(path, row.format, row.channels, row.rate, row.frames));
    ASSERT_TRUE(row.cut == 0 || CutData(path, row.cut));
    const std::int64_t fact = PatchFact(path, row.fact);
    ASSERT_GT(fact, 0);
    const bool setAside = fact != row.held;
    const std::string counted = std::to_string(fact) + (fact == 1 ? " frame" : " frames");
    const std::string warning = "warning: the fact chunk of '" + path + "' counts " + counted +
                                " and its audio holds " + std::to_string(row.held) + "; all " +
                                std::to_string(row.held) + " are rendered";
    CFileSource file;
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    EXPECT_EQ(file.GetFrames(), row.held);
    EXPECT_EQ(file.GetUnfitFactFrames(), setAside ? fact : 0);
    EXPECT_EQ(FramesRead(file), row.held);
    int ends[2];
    ASSERT_TRUE(PipeOf(path, ends));
    CFileSource pipe;
    const bool opened = pipe.Open("/dev/fd/" + std::to_string(ends[0]), error);
    ::close(ends[0]);
    ASSERT_TRUE(opened) << error;
    EXPECT_EQ(pipe.GetFrames(), row.held);
    EXPECT_EQ(FramesRead(pipe), row.held);

    const std::string output = File("out.wav");
    const SRun run = ZentuTest::RunHostProgram({"-i", path, "-o", output});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err.find(warning) != std::string::npos, setAside) << run.err;
    SF_INFO out{};
    ZentuTest::ReadInterleaved(output, out);
    EXPECT_EQ(out.frames, row.held);
    ASSERT_TRUE(PipeOf(path, ends));
    const std::string piped = "/dev/fd/" + std::to_string(ends[0]);
    const SRun pipeRun = ZentuTest::RunHostProgram({"-i", piped, "-o", output});
    ::close(ends[0]);
    ASSERT_EQ(pipeRun.code, kExitOK) << pipeRun.err;
    EXPECT_EQ(pipeRun.err.find("counts " + counted + " and its audio holds") != std::string::npos, setAside)
        << pipeRun.err;
    ZentuTest::ReadInterleaved(output, out);
    EXPECT_EQ(out.frames, row.held);
  }
}

} // namespace
