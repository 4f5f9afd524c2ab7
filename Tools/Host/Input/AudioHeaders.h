#pragma once

// What a file's header declares of its audio, read without the audio library: the WAVE (RIFF,
// RF64, BW64), Wave64, AIFF, CAF and AU headers, and the sizes the library would misread in them.

#include <sndfile.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace WavelornHost {

// Where the audio of a file starts, as far as its header tells.
enum class EAudioChunk
{
  kUnknown, // not a container read here, or its chunks never led to the audio
  kCut,     // the file ends before the header is whole
  kWhole,   // all the audio the header announces is there
  kShort,   // the header announces more audio than the file holds
  kUnsized, // the header leaves the size open (a stream's, or a WAVE data size never written)
};

// A chunk of a header: its name, where it starts, its bytes with its own header and pad as far
// as the file holds them, and the size of its body its header gives.
struct SHeaderChunk
{
  char name[4] = {};
  std::uint64_t at = 0;
  std::uint64_t bytes = 0;
  std::uint64_t size = 0;
};

// What a file's header declares, read without the audio library.
struct SDeclaredFormat
{
  int container = 0;
  int channels = 0;
  double rate = 0.0;
  EAudioChunk audio = EAudioChunk::kUnknown;
  // The file's size and, for AU, where the audio starts and the size it is given.
  std::uint64_t fileSize = 0;
  std::uint64_t auOffset = 0;
  std::uint32_t auSize = 0;
  // Where the audio starts and the bytes of it the header announces.
  std::uint64_t audioStart = 0;
  std::uint64_t audioBytes = 0;
  // Where a CAF file's data chunk keeps its size.
  std::uint64_t cafSizeAt = 0;
  // The frames a WAVE file's fact chunk counts; 0 for none.
  std::uint64_t factFrames = 0;
  // A WAVE or Wave64 file's bytes and frames to a block of its encoding; 0 where its format does
  // not tell.
  std::uint32_t blockBytes = 0;
  std::uint32_t blockFrames = 0;
  // The format's chunk comes after the audio's (AIFF allows it).
  bool formatAfterAudio = false;
  // A WAVE file's bytes to a frame, or to a block of its encoding (the format's block align).
  std::uint32_t frameBytes = 0;
  // Where a WAVE file's data chunk keeps its size.
  std::uint64_t dataSizeAt = 0;
  // The frames an AIFF file's COMM chunk counts.
  std::uint64_t commFrames = 0;
  // The bytes an AIFF file's SSND chunk puts before its audio (its offset).
  std::uint64_t audioOffset = 0;
  // A WAVE file's data size is the mark of a length not known that sox writes to a pipe, where
  // the file ends before it: its audio runs to the file's end as a stream's, of which nothing is
  // said (see IsWaveSizeOpen).
  bool lengthMarked = false;
  // A CAF file's packet table (its pakt chunk): where its sizes start and their bytes, the
  // packets and valid frames it counts; and the bytes and frames of a packet its format gives
  // (0 where they vary, and the table tells them).
  std::uint64_t packetTableAt = 0;
  std::uint64_t packetTableBytes = 0;
  std::uint64_t packets = 0;
  std::uint64_t validFrames = 0;
  std::uint32_t packetBytes = 0;
  std::uint32_t packetFrames = 0;
  // Packets of such a table whose bytes the audio lost in part, the packets after them where the
  // loss moved them: the first of them and how many (0 for none). The library is shown the table
  // leading past them (see MendLostPackets).
  std::uint64_t lostPacketsFrom = 0;
  std::uint64_t lostPackets = 0;
  // An ALAC CAF file's format flags, which give its bits, and its magic cookie: where each
  // starts, and the cookie's bytes; 0 for other files.
  std::uint64_t alacFlagsAt = 0;
  std::uint64_t alacCookieAt = 0;
  std::uint64_t alacCookieBytes = 0;
  // The audio's chunk (AIFF's SSND, CAF's and Wave64's data) gives it a size too small to hold
  // any where audio follows: a writer that never went back to it; or, AIFF's, the mark of a length
  // not known that sox writes to a pipe, where the file ends before it or goes on past it. The
  // audio is read as of no size.
  bool sizeMissing = false;
  // The chunks before the audio's that its decoding has no need of (tags, cue points, padding).
  std::vector<SHeaderChunk> spare;
  // The chunks after the audio's (of a WAVE, AIFF or CAF file whose audio ends inside it).
  std::vector<SHeaderChunk> late;
  // Where an RF64 file's ds64 chunk keeps the data's size; 0 for none.
  std::uint64_t longSizeAt = 0;
  // Fields shown to the library in place of the file's, where the rest of the header and the
  // file's audio agree on another reading: where each starts, and its bytes.
  std::vector<std::pair<std::uint64_t, std::string>> mendedFields;
  // Chunks the library is not shown: a second format chunk, of which sox reads the first; the
  // header again around audio of no size, as a writer to a pipe leaves it.
  std::vector<SHeaderChunk> leftOut;
  // What of the header disagrees with the rest and how the audio is read, in a warning's words
  // after "the header of 'x'"; "" where all agrees.
  std::string mended;
  // Why the audio cannot be read, where the header's fields disagree past mending; "" else.
  std::string refusal;
  // What a WAVE or AIFF file holds after its audio's chunk, within its own (RIFF or FORM) chunk,
  // that the audio library does not read: another chunk of audio, bytes of no chunk that are not
  // all zeros. In a warning's words after the file's name ("holds ... at byte N"); "" for none.
  std::string unread;
  // Whether sox leaves all of that unread too: it reads an AIFF file's last SSND chunk, not its
  // first.
  bool unreadBySox = true;
};

// The header of a WAVE file (RIFF, RF64 or BW64), a Wave64, AIFF or CAF file, or an AU file
// (either byte order); false for any other file, or one that ends before its format is told.
// A file too short for the least header of its type is noted as cut, FLAC's among them.
bool ReadDeclaredFormat(int fd, std::uint64_t fileSize, SDeclaredFormat& format);

// Whether the audio library takes the rate: it counts in a positive int.
bool IsLibraryRate(double rate);

// Whether the bytes of fd from one place to another are all zeros; false once a signal came.
bool IsZeros(int fd, std::uint64_t from, std::uint64_t to);

// The audio library adds an AU file's audio size to its offset in an int: a size near 2 GiB, or
// one it reads as negative, leaves it no frames at all.
bool IsAuSizeMisread(const SDeclaredFormat& format);

// An AU file whose audio size is 0 where audio follows its header: a writer that could not go
// back to it. The library reads none of it; its audio runs to the file's end, as a stream's.
bool IsAuSizeOpen(const SDeclaredFormat& format);

// A CAF file whose data chunk runs past the file's end, or to it without a size: the library
// calls both malformed.
bool IsCafSizeOpenOrPastEnd(const SDeclaredFormat& format);

// Where the library is shown the file ending: where the audio's chunk ends, so that nothing
// after it (a chunk, a file joined on) is read as audio. The whole file where the header gives
// the audio no size (0, from a writer that could not go back to it, or one left open), or
// tells the format only after the audio; for a WAVE file, where the chunks that end the file
// after audio of no size start (see IsWaveSizeOpen), and for an AIFF file whose SSND chunk gives
// its audio no room, where that audio ends (see SDeclaredFormat::sizeMissing).
std::uint64_t ShownLength(const SDeclaredFormat& format);

// An AIFF file whose audio runs past the most an SSND size can count, where its SSND chunk gives
// sox's mark of a length not known (see SDeclaredFormat::sizeMissing): the library reads no
// further than the mark, whatever it is shown.
bool IsAiffPastSsndSize(const SDeclaredFormat& format);

// A WAVE file whose data chunk gives its audio no size: 0 (a recorder that ended before it went
// back to write it), 0xFFFFFFFF (a stream's), or sox's mark of a length not known where the file
// ends before it (see SDeclaredFormat::lengthMarked). Its audio runs up to the chunks of printable
// names that end the file after it, where there are any (a tag, cue points), or to the end, past
// 4 GiB where the file goes on.
bool IsWaveSizeOpen(const SDeclaredFormat& format);

// Whether the file can be shown to the library without its spare chunks: its format and the
// start of its audio are read, and chunks its audio has no need of come before the audio.
bool HasSpareChunks(const SDeclaredFormat& format);

// What a WAVE file is of which the library says, for reason, that it has no data chunk, where the
// header read here found one: one without a format chunk, one whose format chunk comes after its
// audio (where the library does not look for it), or one whose header is damaged. "" for
// another reason or file.
std::string MissedDataChunk(const SDeclaredFormat& format, const std::string& reason);

// The tags the audio library reads of the spare chunks, by their kind (SF_STR_*): the strings
// of a WAVE file's INFO list, an AIFF file's NAME, AUTH, (c), ANNO and APPL chunks, a CAF file's
// info chunk; each kind as the last chunk that names it gives it, an empty one among them. The
// texts are read whole, where the library refuses a chunk past a length of its own.
std::map<int, std::string> ReadSpareTags(int fd, const SDeclaredFormat& format);

// The tags of the chunks after the audio that the library is not shown (see ShownLength), read
// as ReadSpareTags reads them: a writer that sets them after the frames puts them there.
std::map<int, std::string> ReadLateTags(int fd, const SDeclaredFormat& format);

// Where the chunks that hold a header's tags end: past the audio where tags follow it.
std::uint64_t TaggedLength(const SDeclaredFormat& format);

} // namespace WavelornHost
