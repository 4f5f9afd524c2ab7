#pragma once

// Audio coded in blocks (IMA ADPCM in WAV, Wave64 and AIFF; MS ADPCM; GSM 6.10 in WAV, Wave64 and
// AIFF; G.721 and G.723 in AU and WAV; NMS ADPCM in WAV) as far as the file's bytes decode. The audio library counts a last block the file holds in part as whole
// and decodes its missing bytes from what its buffer held before (or drops it whole): the host
// shows it the block made whole and keeps only the frames whose bytes are there.

#include "AudioHeaders.h"

#include <cstdint>

namespace WavelornHost {

// How the frames of a block lie in its bytes.
enum class EBlockCoding
{
  kNone,
  kImaWave, // a header for each channel, then four bytes of each channel in turn
  kImaAiff, // each channel's block in turn, a header then its samples
  kMsAdpcm, // a header for all channels, then a sample of each channel in turn
  kG72x,    // one channel, each sample's bits after the last's
  kWhole,   // decodes only whole (GSM 6.10, NMS ADPCM)
};

struct SBlockLayout
{
  EBlockCoding coding = EBlockCoding::kNone;
  std::uint64_t channels = 0;
  std::uint64_t blockBytes = 0;
  std::uint64_t blockFrames = 0;
  // The bits of a sample, where they follow each other (G.72x).
  std::uint64_t sampleBits = 0;
};

// The blocks of a file whose header is declared and which the library reads as format (its
// SF_INFO's) of channels; kNone for audio of another coding or a header that does not tell them.
SBlockLayout BlockLayout(const SDeclaredFormat& declared, int format, int channels);

// The bytes of the audio the file holds: those the header announces, as far as the file goes.
std::uint64_t HeldAudioBytes(const SDeclaredFormat& declared);

// The frames bytes of blocks decode: every whole block's, and of a last block in part those
// whose bytes are all there, where the coding decodes a part (as sox does).
std::uint64_t BlockCodedFrames(const SBlockLayout& blocks, std::uint64_t bytes);

// The frames of the audio a file holds where it ends at end (found cut while it is read).
std::uint64_t BlockCodedFramesTo(const SBlockLayout& blocks, SDeclaredFormat declared, std::uint64_t end);

// The frames of a CAF file's packets of sizes that vary (ALAC) whose bytes its audio holds whole,
// as its packet table gives their sizes: the library counts the table's packets whether the
// file holds them or not, and decodes none that it holds in part. -1 where there is no such
// table, or the file holds its audio whole. Bytes lost inside the audio leave the packets after
// them elsewhere than the table puts them, where the library would decode them all the same:
// damaged then, and the frames are those of the packets before the one that lost bytes.
struct SHeldPackets
{
  std::int64_t frames = -1;
  bool damaged = false;
};
SHeldPackets WholePackets(int fd, const SDeclaredFormat& declared);

// Where such a file's audio lost bytes inside it, and holds the rest up to its end (so that the
// packets after the loss lie as many bytes before where the table puts them, each where an ALAC
// packet starts): the sizes of the packets that lost bytes are shown to the library summing to
// the bytes left of them, so that it finds those after them in their place, and they are noted
// (see SDeclaredFormat::lostPackets). Nothing where the packets after a loss are not found.
void MendLostPackets(int fd, SDeclaredFormat& format);

// Whether a WAVE file's fact count ends within the last block of its data, where a writer counts
// the frames it was given: a count outside it (one of the padded frames over the channels, a
// count patched) says nothing of the audio. A pad byte after the data is no block.
bool IsFactInLastBlock(const SBlockLayout& blocks, const SDeclaredFormat& declared);

// Where the library is to be shown the file ending, where the audio it holds ends inside a block:
// there, with zeros after it to the block's end, where part of the block decodes; after the
// last whole block where none does. False where the audio ends with a whole block.
bool WholeBlocksEnd(const SBlockLayout& blocks, const SDeclaredFormat& declared, std::uint64_t& at,
                    std::uint64_t& zeros);

} // namespace WavelornHost
