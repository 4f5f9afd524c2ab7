#include "InputRefusals.h"

#include "AuRefusal.h"
#include "MpegStream.h"

#include <sndfile.h>

#include <unistd.h>

#include <cstring>

namespace WavelornHost {

namespace {

// What the host finds of an Ogg or MPEG file the library refuses for the reason it gives, where
// the library's words are not true of it: "" where it finds nothing to say. The MPEG decoder calls
// a file in which it finds no whole frame one that does not exist; the Ogg decoders call a
// file cut before its first page of audio, or damaged in a page, malformed. MPEG audio in a WAV
// goes to the same decoder, whose words are no truer of it there.
std::string RefusalFound(int fd, std::uint64_t length, const SDeclaredFormat& declared, const std::string& reason)
{
  unsigned char start[4] = {};
  if (::pread(fd, start, sizeof start, 0) != sizeof start)
    return {};
  if (std::memcmp(start, "OggS", 4) == 0)
  {
    const SOggPages pages = ReadOggPages(fd, length);
    if (pages.damage == EDamage::kCut)
      return pages.granuleBefore < 0 ? "it is cut short before the end of its first page of audio"
                                     : "it is cut short";
    if (pages.damage == EDamage::kDamaged && pages.outOfOrder)
      return "it is damaged: its Ogg pages do not follow one another (pages missing?)";
    if (pages.damage == EDamage::kDamaged)
      return "it is damaged: one of its Ogg pages does not read back whole";
    return {};
  }
  const bool notFound = reason.find("possibly a pipe") != std::string::npos;
  const bool mpeg = std::memcmp(start, "ID3", 3) == 0 || IsFrameHeader(start);
  if ((mpeg && (notFound || reason == "Unspecified internal error")) ||
      (notFound && declared.container == SF_FORMAT_WAV))
    return "it holds not one whole frame of MPEG audio that decodes (cut short or damaged?)";
  return {};
}

} // namespace

bool IsRefusedByName(bool unrecognised, const std::string& extension)
{
  return unrecognised && (extension == "au" || extension == "snd");
}

std::string LibraryRefusal(int fd, std::uint64_t size, const SDeclaredFormat& declared, const std::string& reason,
                           bool unrecognised, const std::string& extension)
{
  if (IsRefusedByName(unrecognised, extension))
    return AuRefusal(fd, size);
  if (declared.audio == EAudioChunk::kCut)
    return CutHeaderRefusal();
  if (declared.container == SF_FORMAT_AU)
    if (std::string au = AuRefusal(fd, size); !au.empty())
      return au;
  if (std::string found = RefusalFound(fd, size, declared, reason); !found.empty())
    return found;
  if (std::string missed = MissedDataChunk(declared, reason); !missed.empty())
    return missed;
  if (reason == "Unspecified internal error" || reason == "SF_INFO struct incomplete")
    return "the file is cut short or damaged";
  return reason;
}

std::string CutHeaderRefusal()
{
  return "its header is cut short or damaged";
}

std::string NoFramesRefusal(const SDeclaredFormat& declared, std::uint64_t frameBytes)
{
  if (frameBytes > 0 && declared.audioBytes >= frameBytes)
    return "it holds none of the " + std::to_string(declared.audioBytes / frameBytes) + " frames its header promises";
  return "it holds none of the audio its header promises";
}

std::string FirstBlockRefusal(const SDeclaredFormat& declared)
{
  return declared.audio == EAudioChunk::kShort ? "it is cut short before the end of its first block of audio"
                                               : "its audio ends before the end of its first block";
}

std::string NothingDecodesRefusal(EDamage damage)
{
  return damage == EDamage::kCut ? "it is cut short before the end of its first frame of audio"
                                 : "it is damaged: not one frame of its audio decodes";
}

} // namespace WavelornHost
