#pragma once

// Room in the address space for an input's decoder. The FLAC and Vorbis decoders do not check
// all their allocations, nor does the audio library the copies of the tags it keeps: short of
// memory a tag of a few megabytes crashes a run, fails it as a damaged file, or is left out
// without a word. So the sizes of an input's headers and tags are read from the file before the
// library parses them, and the file is given to it only once the memory they take is there.

#include <cstddef>
#include <cstdint>

namespace WavelornHost {

// What the start of a file declares of the headers its decoder holds in memory at once.
struct SDecoderHeaders
{
  // FLAC metadata blocks; an Ogg stream's header packets (Vorbis' or Opus' with their comment
  // packet); the sum of each in bytes.
  std::uint64_t flacMetadata = 0;
  std::uint64_t oggHeaders = 0;
  // An ID3v2 tag at the file's start, which the MPEG decoder reads whole.
  std::uint64_t id3Tag = 0;
};

// The headers the first length bytes of the file at fd declare; none of a file of another type.
SDecoderHeaders ReadDecoderHeaders(int fd, std::uint64_t length);

// The most address space the library takes to open a file of those headers, with room to spare.
std::size_t DecoderRoom(const SDecoderHeaders& headers);

// Throws std::bad_alloc when the room the library takes to open the first length bytes of the
// file at fd (see DecoderRoom) is not there.
void EnsureDecoderRoom(int fd, std::uint64_t length);

} // namespace WavelornHost
