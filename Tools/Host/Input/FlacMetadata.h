#pragma once

// A FLAC stream's metadata blocks, read without the audio library: their sizes, where its audio
// starts, and the frames its stream information counts.

#include <cstdint>
#include <string>

namespace WavelornHost {

struct SFlacMetadata
{
  // The bodies of the blocks, as far as the file holds them.
  std::uint64_t bytes = 0;
  // Where the first frame starts; 0 where the file ends before the last block does.
  std::uint64_t audioStart = 0;
  // The frames the stream information counts: 0 for none, as for a stream of unknown length.
  std::uint64_t frames = 0;
  // A block header that no writer writes ended the walk before the last block.
  bool damaged = false;
};

// The metadata of the FLAC stream whose magic is at at in the first length bytes of fd; false
// where no magic is there.
bool ReadFlacMetadata(int fd, std::uint64_t at, std::uint64_t length, SFlacMetadata& metadata);

// Why the FLAC file of length bytes at fd (its stream after an ID3v2 tag, where one leads) has no
// audio to read where its stream information counts frames: its metadata is cut short or
// damaged, or it ends where its first frame would start. "" for a whole one, or a file of
// another type.
std::string FlacStartFault(int fd, std::uint64_t length);

} // namespace WavelornHost
