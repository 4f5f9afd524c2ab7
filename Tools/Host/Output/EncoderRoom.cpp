#include "EncoderRoom.h"

#include <sndfile.h>
#include <sys/mman.h>

#include <new>

namespace WavelornHost {

namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

// What libsndfile takes for a file of its own, and the encoders it writes itself (PCM, the
// ADPCMs, GSM), with their buffers: well under this, checked.
constexpr std::size_t kLibraryRoom = kMegabyte / 4;

// Measured at 44.1 kHz, the peak beside what was taken before: Vorbis starts in 0.4 MB and takes
// a further 8.3 bytes for each sample it is given at once (1.5 MB for 65,536 stereo frames);
// FLAC 0.44 MB, Opus 0.11 MB, ALAC 1.2 MB, whatever they are given. Twice that, and more.
constexpr std::size_t kVorbisBytesPerSample = 16;

// Measured the same way for a long comment, with the library's own copy of it: Vorbis takes 4.4
// bytes for each byte of the tags, FLAC 3.3, Opus and the others 1 (the library's copy alone).
// Twice that, and more.
std::size_t BytesPerTagByte(int container, int subtype)
{
  if (container == SF_FORMAT_FLAC || subtype == SF_FORMAT_VORBIS)
    return 10;
  return 3;
}

std::size_t StartRoom(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_VORBIS:
  case SF_FORMAT_OPUS:
    return kMegabyte;
  case SF_FORMAT_ALAC_16:
  case SF_FORMAT_ALAC_20:
  case SF_FORMAT_ALAC_24:
  case SF_FORMAT_ALAC_32:
    return 3 * kMegabyte;
  default:
    return 0;
  }
}

} // namespace

std::size_t EncoderRoom(int format, int channels, std::int64_t count, std::size_t tagBytes)
{
  const int container = format & SF_FORMAT_TYPEMASK;
  int subtype = format & SF_FORMAT_SUBMASK;
  // A container alone: the most of the encoders it may be written with.
  if (subtype == 0)
    subtype = container == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : container == SF_FORMAT_CAF ? SF_FORMAT_ALAC_32 : 0;
  // FLAC's own encoder is started whatever the sample format written into it.
  std::size_t room = kLibraryRoom + (container == SF_FORMAT_FLAC ? kMegabyte : StartRoom(subtype));
  if (subtype == SF_FORMAT_VORBIS && count > 0 && channels > 0)
    room += static_cast<std::size_t>(count) * static_cast<std::size_t>(channels) * kVorbisBytesPerSample;
  return room + tagBytes * BytesPerTagByte(container, subtype);
}

bool HasRoom(std::size_t bytes)
{
  if (bytes == 0)
    return true;
  void* const probe = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED)
    return false;
  ::munmap(probe, bytes);
  return true;
}

void EnsureEncoderRoom(int format, int channels, std::int64_t count, std::size_t tagBytes)
{
  if (!HasRoom(EncoderRoom(format, channels, count, tagBytes)))
    throw std::bad_alloc();
}

} // namespace WavelornHost
