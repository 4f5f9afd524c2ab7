#pragma once

// MPEG audio as its frames lie in a file: where the first one starts, what the tag in it counts,
// and where the chain of frames breaks, is cut short or ends.

#include "SourceViews.h"

#include <cstdint>
#include <vector>

namespace WavelornHost {

// An ID3v2 tag's whole size, header and footer counted, where one starts at at, as far as the
// file goes; 0 where none.
std::uint64_t Id3TagBytes(int fd, std::uint64_t at, std::uint64_t length);

// An MPEG audio frame's header: its sync bits, a version, a layer, a bit rate and a sample rate
// that are not reserved.
bool IsFrameHeader(const unsigned char* bytes);

// The bytes of the MPEG audio frame whose header starts bytes (see IsFrameHeader); 0 for a free
// bit rate, which only the next header tells.
std::uint64_t MpegFrameBytes(const unsigned char* header);

// Where the first of three frames of one kind in a row starts, or a shorter row that ends the
// file, from at on within bytes; length where none does.
std::uint64_t FindMpegFrames(int fd, std::uint64_t at, std::uint64_t length, std::uint64_t bytes = UINT64_MAX);

// A frame header whose bit rate was lost in a stream that has one (its index 0, which the decoder
// takes for a free bit rate and ends at), or doubled by a flipped bit (the frame taking in the
// next), given back by the frame's length: the way to the next frame's header.
struct SMendedHeader
{
  // The header's third byte and its mended value.
  std::uint64_t at = 0;
  unsigned char byte = 0;
  // The frames walked before the frame (the frame that counts the others among them).
  std::uint64_t frame = 0;
};

// The MPEG stream of a file, walked frame by frame from its first.
struct SMpegStream
{
  bool found = false;
  // The first frame: the first header after an ID3v2 tag, within 64 KiB, as the decoder finds it.
  std::uint64_t first = 0;
  // The frame a Xing or Info tag is looked for in: the first as the decoder finds it.
  std::uint64_t tagFrame = 0;
  // A Xing or Info tag in that frame counts the frames: the library's length is no guess.
  bool counted = false;
  // That frame holds a Xing or Info tag, and no audio.
  bool tagged = false;
  // The place of that count and its value (0 where there is none); the bytes the tag counts, 0
  // where it does not.
  std::uint64_t countAt = 0;
  std::uint64_t taggedFrames = 0;
  std::uint64_t taggedBytes = 0;
  // The place of a LAME tag's delay and padding, 0 where there is none, and whether its checksum
  // holds for the frame's bytes before it.
  std::uint64_t lameAt = 0;
  bool lameWhole = true;
  // The samples of a frame, and the delay and padding a LAME tag gives: the samples at the start
  // and the end that the encoder added, and the decoder would cut.
  std::uint64_t frameSamples = 1152;
  // The rate and channels of the first frame's kind, which every frame walked shares.
  int rate = 0;
  int channels = 0;
  std::uint64_t delay = 0;
  std::uint64_t padding = 0;
  // The frames walked, the tag's own counted, whether the last runs past the file's end, and
  // where the walk ended.
  std::uint64_t frames = 0;
  bool cut = false;
  std::uint64_t end = 0;
  // Bytes that break the chain with frames after them, each to the next frame: from the end of
  // the frame before the break where the break cannot have reached that frame's audio, else
  // from its start.
  std::vector<SByteRange> gaps;
  // The frames walked before the first frame after each gap.
  std::vector<std::uint64_t> framesBeforeParts;
  // The headers whose bit rate is given back, in the stream's order.
  std::vector<SMendedHeader> mended;
  // The whole frames before the first gap (the tag's frame among them) and after the last.
  std::uint64_t firstFrames = 0;
  std::uint64_t lastFrames = 0;
};

// The stream of fd from its first frame, or from at where the bytes before it are left out.
SMpegStream ReadMpegStream(int fd, std::uint64_t length, std::uint64_t at = 0);

// Whether a LAME tag's checksum holds over the tag's frame with the count at countAt given as
// frames: the tag was whole, but for its count.
bool IsLameWholeWithCount(int fd, const SMpegStream& stream, std::uint64_t frames);

} // namespace WavelornHost
