// Feeds arbitrary bytes to the host's own readers of audio headers, as it calls them on an input
// file: the declared format of a WAVE, Wave64, AIFF, CAF or AU file, what the host asks of it and
// the file as the library is then shown it, and what the part it is shown holds for the decoders
// (the room for the FLAC, Ogg and ID3v2 headers, their tags, the Ogg pages). Nothing may crash or
// hang, and what the host builds on holds: the library is shown no more than the file, a size
// field the host rewrites lies in that part, the view reads the same in any pieces, and no
// measure of room wraps.

#include "Input/AudioHeaders.h"
#include "Input/BlockCodedInput.h"
#include "Input/DamagedInput.h"
#include "Input/DecoderRoom.h"
#include "Input/FlacMetadata.h"
#include "Input/OggStreams.h"
#include "Input/SourceViews.h"
#include "Input/TagInventory.h"

#include <sndfile.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>

namespace {

using namespace WavelornHost;

// A read buffer small enough that the library's reads pass it both ways.
constexpr std::size_t kSmallBuffer = 16;

// The types whose tags the host lists beyond what the library reads of them.
constexpr int kInventoried[] = {SF_FORMAT_FLAC, SF_FORMAT_OGG, SF_FORMAT_MPEG};

// The input as the host holds a file: a descriptor read with pread, its size what fstat tells.
// One file for the whole run, written over and cut to each input.
int InputFile(const std::uint8_t* data, std::size_t size)
{
  static const int fd = ::memfd_create("audio_headers", MFD_CLOEXEC);
  if (fd < 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size) ||
      ::ftruncate(fd, static_cast<off_t>(size)) != 0)
    std::abort();
  return fd;
}

// The library is shown no more than the file. The CAF data size the host rewrites lies in what
// it is shown, and one it leaves runs no further than the file: the library calls that malformed.
void CheckDeclared(int fd, const SDeclaredFormat& declared, std::uint64_t length)
{
  if (length == 0 || length > declared.fileSize)
    std::abort();
  if (IsCafSizeOpenOrPastEnd(declared) && declared.cafSizeAt + 8 > length)
    std::abort();
  unsigned char field[8];
  if (declared.container == SF_FORMAT_CAF && declared.cafSizeAt != 0 && declared.audio == EAudioChunk::kWhole &&
      !IsCafSizeOpenOrPastEnd(declared) && ::pread(fd, field, 8, static_cast<off_t>(declared.cafSizeAt)) == 8)
  {
    std::uint64_t size = 0;
    for (const unsigned char byte : field)
      size = size << 8 | byte;
    if (size > declared.fileSize - (declared.cafSizeAt + 8))
      std::abort();
  }
}

// The view read from its start through the library's calls, in pieces of the sizes given in turn:
// every byte it shows, no read giving more than asked, the position where the bytes end.
std::string ReadView(CSourceFile& file, std::initializer_list<sf_count_t> pieces)
{
  std::string bytes;
  if (file.io.seek(0, SEEK_SET, &file) != 0)
    std::abort();
  for (std::size_t n = 0;; ++n)
  {
    const sf_count_t piece = pieces.begin()[n % pieces.size()];
    std::string read(static_cast<std::size_t>(piece), '\0');
    const sf_count_t got = file.io.read(read.data(), piece, &file);
    if (got < 0 || got > piece)
      std::abort();
    if (got == 0)
      break;
    bytes.append(read, 0, static_cast<std::size_t>(got));
  }
  const sf_count_t length = file.io.get_filelen(&file);
  if (length < 0 || static_cast<sf_count_t>(bytes.size()) != length || file.io.tell(&file) != length)
    std::abort();
  return bytes;
}

// The file as the host shows it reads the same in one unbuffered read, in the library's small
// reads through a buffer longer than the file (as the host's 128 KiB one is than any input here),
// and through a buffer that they pass both ways.
void CheckView(int fd, const SDeclaredFormat& declared, EShownChunks chunks)
{
  const auto longer = static_cast<sf_count_t>(declared.fileSize) + 1;
  const std::string whole = ReadView(*ShowFile(fd, declared, chunks, 0), {longer});
  if (ReadView(*ShowFile(fd, declared, chunks, static_cast<std::size_t>(longer)), {12, 1, 4096, 7, 100}) != whole ||
      ReadView(*ShowFile(fd, declared, chunks, kSmallBuffer), {3, 40, 1, 16, 5}) != whole)
    std::abort();
}

// The decoder's headers lie in the part of the file they were read from, and the room for them
// holds them at the least: a smaller one wrapped.
void CheckDecoderHeaders(const SDecoderHeaders& headers, std::uint64_t length)
{
  if (headers.id3Tag > length || headers.flacMetadata > length)
    std::abort();
  if (DecoderRoom(headers) < headers.id3Tag + headers.flacMetadata + headers.oggHeaders)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The host refuses an empty file before it reads a header.
  if (size == 0)
    return 0;
  const int fd = InputFile(data, size);

  // The header of the whole file, and the part of it the library is shown (CFileSource::Open).
  SDeclaredFormat declared;
  const bool told = ReadDeclaredFormat(fd, static_cast<std::uint64_t>(size), declared);
  const std::uint64_t length = ShownLength(declared);
  CheckDeclared(fd, declared, length);

  // What the host asks of the declared format: a new question of it is one line here.
  static_cast<void>(told && IsLibraryRate(declared.rate));
  static_cast<void>(IsAuSizeMisread(declared));
  for (int coding : {SF_FORMAT_IMA_ADPCM, SF_FORMAT_MS_ADPCM, SF_FORMAT_GSM610})
  {
    const SBlockLayout blocks = BlockLayout(declared, declared.container | coding, declared.channels);
    static_cast<void>(BlockCodedFrames(blocks, HeldAudioBytes(declared)));
    static_cast<void>(IsFactInLastBlock(blocks, declared));
    std::uint64_t end = 0;
    std::uint64_t zeros = 0;
    if (WholeBlocksEnd(blocks, declared, end, zeros) && (end > declared.fileSize || zeros >= blocks.blockBytes))
      std::abort();
  }
  static_cast<void>(IsWaveSizeOpen(declared));
  static_cast<void>(IsAuSizeOpen(declared));
  static_cast<void>(MissedDataChunk(declared, "Error in WAV file. No 'data' chunk marker."));

  // The file as the library is shown it, and without the chunks it may not take.
  CheckView(fd, declared, EShownChunks::kAll);
  if (HasSpareChunks(declared))
  {
    CheckView(fd, declared, EShownChunks::kAudioOnly);
    static_cast<void>(ReadSpareTags(fd, declared));
  }
  static_cast<void>(ReadLateTags(fd, declared));
  if (TaggedLength(declared) > declared.fileSize)
    std::abort();

  // What the part the library is shown holds for the decoders: a new reader of it is one line here.
  CheckDecoderHeaders(ReadDecoderHeaders(fd, length), length);
  try
  {
    EnsureDecoderRoom(fd, length);
  }
  catch (const std::bad_alloc&)
  {
    // The host ends such a run as one short of memory.
  }
  static_cast<void>(ReadOggPages(fd, length));
  // The links of an Ogg chain lie one after another in that part, each shown to the library alone.
  std::uint64_t linksEnd = 0;
  for (const SOggLink& link : FindOggLinks(fd, length))
  {
    if (link.at < linksEnd || link.bytes == 0 || link.at + link.bytes > length)
      std::abort();
    linksEnd = link.at + link.bytes;
    CSourceFile view(fd, linksEnd);
    static_cast<void>(ShowOggLink(view, fd, link));
    static_cast<void>(ReadOggPages(fd, linksEnd, link.at));
  }
  static_cast<void>(FlacStartFault(fd, length));
  for (const int format : kInventoried)
    static_cast<void>(ReadTagInventory(fd, length, format));
  return 0;
}
