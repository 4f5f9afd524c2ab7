#pragma once

// A FLAC stream's metadata blocks, read without the audio library: their sizes, where its audio
// starts, and the frames its stream information counts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace WavelornHost {

// A metadata block whose fields the audio library's decoder takes for damage to the whole stream:
// a Vorbis comment whose lengths run past the block, or a picture or cue sheet whose fields do not
// end where the block does.
struct SFlacDamagedBlock
{
  // Where its header starts, and its first byte (its type and last flag) as a block of padding.
  std::uint64_t at = 0;
  unsigned char asPadding = 0;
  bool picture = false;
  bool cueSheet = false;
  // How its fields and its length disagree, as "gives its vendor string 4325408 bytes, of the 40
  // the block holds".
  std::string words;
};

struct SFlacMetadata
{
  // The bodies of the blocks, as far as the file holds them.
  std::uint64_t bytes = 0;
  // Where the first frame starts; 0 where the file ends before the last block does.
  std::uint64_t audioStart = 0;
  // Where the stream information's body starts; 0 where the file holds none whole.
  std::uint64_t streamInfoAt = 0;
  // The frames the stream information counts: 0 for none, as for a stream of unknown length.
  std::uint64_t frames = 0;
  // Its rate, channels and block sizes; 0 where the file holds no stream information.
  std::uint32_t rate = 0;
  int channels = 0;
  std::uint32_t minBlock = 0;
  std::uint32_t maxBlock = 0;
  int bits = 0;
  // A block header that no writer writes ended the walk before the last block.
  bool damaged = false;
  // The first few blocks the decoder takes for damage to the stream (see SFlacDamagedBlock), in
  // the file's order.
  std::vector<SFlacDamagedBlock> damagedBlocks;
  // Where the walk of the blocks went wrong (a header no writer writes, or a block running past
  // the file's end) while the stream information is whole and the first frame follows it: the
  // audio starts at that frame (audioStart), the decoder is shown the blocks before passedFrom
  // with the header at lastAt marked the last, and how the blocks went wrong is said in words.
  // passedFrom is 0 where no block is passed over so.
  std::uint64_t passedFrom = 0;
  std::uint64_t lastAt = 0;
  std::string lastHeader;
  std::string blocksDamage;
};

// The metadata of the FLAC stream whose magic is at at in the first length bytes of fd; false
// where no magic is there.
bool ReadFlacMetadata(int fd, std::uint64_t at, std::uint64_t length, SFlacMetadata& metadata);

// A FLAC frame's header, as far as it tells where the frame lies in the stream and what it holds.
struct SFlacFrameHeader
{
  // The bytes of the header, its CRC-8 among them.
  std::size_t bytes = 0;
  // Its number counts samples (a stream of blocks of varying sizes), else frames.
  bool sampleNumbered = false;
  std::uint64_t number = 0;
  std::uint32_t block = 0;
  // 0 where the stream information gives the rate, or the bits of a sample.
  std::uint32_t rate = 0;
  int channels = 0;
  int bits = 0;
};

// Whether the size bytes from bytes start with a whole FLAC frame header: its sync code, codes a
// writer writes, a frame or sample number coded as UTF-8 is, and the CRC-8 that ends it.
bool ReadFlacFrameHeader(const unsigned char* bytes, std::size_t size, SFlacFrameHeader& header);

// The first sample of a frame: the frame's number counted in blocks of the stream's fixed size,
// that of its first frame (its stream information's block sizes can be other than the frames').
std::uint64_t FlacFrameStart(const SFlacFrameHeader& header, std::uint32_t fixedBlock);

// What a FLAC stream's frames hold where its stream information may say otherwise: the channels,
// rate and bits its first frame's header gives, and the samples up to the end of its last frame,
// which must end where the file does, or its ID3v1 tag (its CRC-16 whole), with the samples a
// byte of that frame; 0 for what is not known. A frame-numbered frame's number counts blocks of
// the first frame's size.
struct SFlacFrames
{
  int channels = 0;
  std::uint32_t rate = 0;
  int bits = 0;
  // The block each frame-numbered frame but the last holds; 0 for a stream numbered by samples.
  std::uint32_t fixedBlock = 0;
  std::uint64_t samples = 0;
  double lastDensity = 0;
};

// The frames of the stream whose metadata reads as metadata, in the first length bytes of fd.
SFlacFrames ReadFlacFrames(int fd, std::uint64_t length, const SFlacMetadata& metadata);

// The stream information's rate, channels and bits, and the 36 bits of the frames' count, as the
// bytes of the body from its eleventh.
constexpr std::uint64_t kFlacStreamInfoFieldAt = 10;
constexpr std::size_t kFlacStreamInfoFieldBytes = 8;

// The stream information of the FLAC file of length bytes at fd, as the audio library is shown
// it, in place of its bytes from at: a rate of 0 (none given) as its first frame's, and bits a
// sample that the library does not take (it takes 8, 16 and 24) as the next it takes, or 24. The
// library's decoder is not what reads the frames: the host's reads them as they are. False where
// the library takes the stream information as it is, or the file is no FLAC.
bool FlacLibraryStreamInfo(int fd, std::uint64_t length, std::uint64_t& at, std::string& field);

// Why the FLAC file of length bytes at fd (its stream after an ID3v2 tag, where one leads) has no
// audio to read where its stream information counts frames: its metadata is cut short or
// damaged, it ends where its first frame would start, or neither its stream information nor its
// first frame gives a sample rate. "" for a whole one, or a file of another type.
std::string FlacStartFault(int fd, std::uint64_t length);

} // namespace WavelornHost
