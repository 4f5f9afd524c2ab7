// The sizes of an input's headers and tags, read from the file before the audio library parses
// them: what the room for its decoder is reckoned from.

#include "Input/DecoderRoom.h"
#include "TaggedInput.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

// A tenth of a second as format at rate, with a comment of bytes letters.
bool WriteTagged(const std::string& path, int format, int rate, std::size_t bytes)
{
  return ZentuTest::WriteTagged(path, format, rate, ZentuTest::LongComment(bytes), rate / 10);
}

SDecoderHeaders HeadersOf(const std::string& path, std::uint64_t length)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const SDecoderHeaders headers = fd >= 0 ? ReadDecoderHeaders(fd, length) : SDecoderHeaders{};
  if (fd >= 0)
    ::close(fd);
  return headers;
}

// Each type's tags are found whole, and a few bytes of headers beside them; the room grows with
// them. Of a file cut inside its headers, what the part there declares, never more than its tags.
TEST(DecoderRoomTest, AnInputsHeadersAreReadToTheirSize)
{
  struct SRow
  {
    const char* name;
    int format;
    int rate;
    std::size_t comment;
    std::uint64_t SDecoderHeaders::*held;
    std::size_t id3 = 0; // bytes of an ID3v2 tag put before it
  };
  const std::size_t kLong = 3 * 1024 * 1024 + 7;
  const SRow rows[] = {
      {"long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, kLong, &SDecoderHeaders::flacMetadata},
      {"long.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, kLong, &SDecoderHeaders::oggHeaders},
      {"short.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1000, &SDecoderHeaders::oggHeaders},
      {"long.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, kLong, &SDecoderHeaders::id3Tag},
      // Its metadata where it starts, behind the tag.
      {"id3.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, kLong, &SDecoderHeaders::flacMetadata, 4096},
  };
  CTempFolder folder("wavelorn-decoder-room-");
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = (folder.Path() / row.name).string();
    if (!WriteTagged(path, row.format, row.rate, row.comment))
    {
      ADD_FAILURE() << "the library here does not write " << row.name;
      continue;
    }
    if (row.id3 > 0)
      ZentuTest::PrefixId3(path, row.id3);
    const std::uint64_t size = ZentuTest::ReadFile(path).size();
    const SDecoderHeaders headers = HeadersOf(path, size);
    const std::uint64_t held = headers.*row.held;
    EXPECT_GE(held, row.comment);
    EXPECT_LT(held, row.comment + 64 * 1024);
    EXPECT_EQ(headers.flacMetadata + headers.oggHeaders + headers.id3Tag, held + row.id3) << "found as another type";
    EXPECT_GE(DecoderRoom(headers), DecoderRoom(SDecoderHeaders{}) + 2 * row.comment);
    // Cut in its comment: the headers as far as the file goes, or as their sizes declare them.
    const SDecoderHeaders cut = HeadersOf(path, row.comment / 2);
    EXPECT_LE(cut.*row.held, held);
  }
  // Not one of those types, or too short to tell.
  const std::string other = (folder.Path() / "other.wav").string();
  ZentuTest::WriteFile(other, std::string("RIFF\x04\0\0\0WAVE", 12));
  for (const std::uint64_t length : {0, 3, 12})
  {
    const SDecoderHeaders headers = HeadersOf(other, length);
    EXPECT_EQ(headers.flacMetadata + headers.oggHeaders + headers.id3Tag, 0u);
  }
}

} // namespace
