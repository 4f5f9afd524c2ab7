#pragma once

// What the headers of the types the audio library alone reads (NIST SPHERE, VOC, AVR, MAT4, MAT5,
// MPC2K, MIDI sample dump, Psion WVE, PARIS) count of their audio, weighed against what the file
// holds, and the blocks of GSM 6.10 without a header. The library reads a file cut short as far
// as it goes without a word (and counts a sample dump's frames as its header does, and a last
// block held in part, whether the file holds them or not): the cut is found here.

#include <cstdint>

namespace WavelornHost {

struct SCountedAudio
{
  // The frames the header counts; -1 where it counts none.
  std::int64_t counted = -1;
  // The frames whose bytes the file holds whole, where the library counts more (the frames of a
  // block it holds in part among them); -1 where the library's count stands.
  std::int64_t held = -1;
  // The audio ends inside a frame or a block, where no count tells the cut.
  bool endsInside = false;
  // Where the audio's blocks start, their bytes and frames (each decoded whole, or not at all);
  // 0 bytes where it is not coded in blocks.
  std::uint64_t blocksFrom = 0;
  std::uint64_t blockBytes = 0;
  std::uint64_t blockFrames = 0;
};

// The frames of the whole blocks of audio a file holds where it ends at end.
std::uint64_t WholeBlockFrames(const SCountedAudio& audio, std::uint64_t end);

// Of a file of fileSize bytes that the library reads as format (its SF_INFO's) of channels, each
// of frameBytes where they are of a fixed size (0 where not).
SCountedAudio CountAudio(int fd, std::uint64_t fileSize, int format, int channels, std::uint64_t frameBytes);

} // namespace WavelornHost
