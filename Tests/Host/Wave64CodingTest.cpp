// Wave64 files as ffmpeg writes them: the coding is the one their format chunk names (its tag, or
// an extensible format's sub-format), floats and integers alike, whatever the audio library
// makes of the chunk.

#include "HostOptions.h"
#include "ProgramRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

constexpr int kChannels = 2;
constexpr int kFrames = 300;
constexpr std::uint32_t kRate = 44100;

// value's bytes, least significant first.
std::string Bytes(std::uint64_t value, int count)
{
  std::string bytes(static_cast<std::size_t>(count), '\0');
  for (int n = 0; n < count; ++n)
    bytes[static_cast<std::size_t>(n)] = static_cast<char>(value >> (8 * n));
  return bytes;
}

// A Wave64 chunk: its GUID (the name, then the tail every Wave64 name but riff's shares), its
// size counting its own header, its body, and zeros up to an 8-byte boundary.
std::string Chunk(const char* name, const std::string& body)
{
  static const char kTail[] = "\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A";
  std::string chunk = std::string(name, 4) + std::string(kTail, 12) + Bytes(24 + body.size(), 8) + body;
  return chunk + std::string((8 - chunk.size() % 8) % 8, '\0');
}

struct SCoding
{
  const char* name;
  bool extensible;
  std::uint32_t tag; // the coding's own tag: 1 integers, 3 floats
  int bits;
  int outputSubtype;
  const char* note; // how the output keeps it, after "note: 'PATH' holds "; "" for none
};

// The file's body of a format chunk, extensible as ffmpeg writes all but 16-bit integers.
std::string FormatBody(const SCoding& coding)
{
  const int align = kChannels * coding.bits / 8;
  std::string body = Bytes(coding.extensible ? 0xFFFE : coding.tag, 2) + Bytes(kChannels, 2) + Bytes(kRate, 4) +
                     Bytes(std::uint64_t{kRate} * static_cast<std::uint64_t>(align), 4) + Bytes(align, 2) +
                     Bytes(static_cast<std::uint64_t>(coding.bits), 2);
  if (coding.extensible)
    body += Bytes(22, 2) + Bytes(static_cast<std::uint64_t>(coding.bits), 2) + Bytes(3, 4) + Bytes(coding.tag, 2) +
            std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  return body;
}

// A sample of a coding: value (a multiple of 1/128 that every coding holds exactly) in its bytes.
std::string Sample(const SCoding& coding, float value)
{
  if (coding.tag == 3 && coding.bits == 32)
  {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Bytes(bits, 4);
  }
  if (coding.tag == 3)
  {
    const double wide = value;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &wide, sizeof bits);
    return Bytes(bits, 8);
  }
  const auto integer =
      static_cast<std::int64_t>(static_cast<double>(value) * static_cast<double>(1LL << (coding.bits - 1)));
  return Bytes(static_cast<std::uint64_t>(integer), coding.bits / 8);
}

// The file ffmpeg writes of samples in a coding: riff, wave, the format chunk, a fact chunk that
// counts the frames of floats, and the data chunk.
std::string Wave64File(const SCoding& coding, const std::vector<float>& samples)
{
  std::string audio;
  for (const float value : samples)
    audio += Sample(coding, value);
  std::string body =
      std::string("wave\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 16) + Chunk("fmt ", FormatBody(coding));
  if (coding.tag == 3)
    body += Chunk("fact", Bytes(kFrames, 8));
  body += Chunk("data", audio);
  return std::string("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16) + Bytes(40 + body.size(), 8) + body;
}

TEST(Wave64CodingTest, EachCodingIsRenderedAsItsFormatChunkNamesIt)
{
  const CTempFolder folder("wavelorn-w64-");
  const std::string output = (folder.Path() / "out.wav").string();
  std::vector<float> samples(kChannels * kFrames);
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(static_cast<int>(n * 37 % 255) - 127) / 128.0f;
  const char* const thirtyTwo =
      "32-bit integers; the plug-in processes 32-bit floats, so the output keeps 24 bits of each sample";
  const char* const sixtyFour = "64-bit floats; the output is written as 32-bit float, what the plug-in processes";
  const SCoding codings[] = {
      {"float 32", false, 3, 32, SF_FORMAT_FLOAT, ""},
      {"float 64", false, 3, 64, SF_FORMAT_FLOAT, sixtyFour},
      {"extensible float 32", true, 3, 32, SF_FORMAT_FLOAT, ""},
      {"extensible float 64", true, 3, 64, SF_FORMAT_FLOAT, sixtyFour},
      {"integer 16", false, 1, 16, SF_FORMAT_PCM_16, ""},
      {"extensible integer 24", true, 1, 24, SF_FORMAT_PCM_24, ""},
      {"extensible integer 32", true, 1, 32, SF_FORMAT_PCM_32, thirtyTwo},
  };
  for (const SCoding& coding : codings)
  {
    SCOPED_TRACE(coding.name);
    const std::string path = (folder.Path() / "in.w64").string();
    ZentuTest::WriteFile(path, Wave64File(coding, samples));
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-i", path, "-o", output});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err,
              *coding.note == '\0' ? std::string() : "wavelorn-host: note: '" + path + "' holds " + coding.note + "\n");
    SF_INFO info{};
    EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), samples);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | coding.outputSubtype);
  }
}

} // namespace
