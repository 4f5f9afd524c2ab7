#include "AlacPackets.h"

#include "ByteOrder.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace WavelornHost {

namespace {

// The most of a packet table looked through: some 200 hours of audio.
constexpr std::uint64_t kMostTableBytes = std::uint64_t{64} << 20;
// The library reads no more of a cookie, and no size of more bytes.
constexpr std::uint64_t kMostCookieBytes = 512;
constexpr std::size_t kMostSizeBytes = 5;

std::string ReadBytes(int fd, std::uint64_t at, std::uint64_t count)
{
  std::string bytes(count, '\0');
  std::uint64_t got = 0;
  while (got < count)
  {
    const ssize_t read = ::pread(fd, bytes.data() + got, count - got, static_cast<off_t>(at + got));
    if (read <= 0)
      break;
    got += static_cast<std::uint64_t>(read);
  }
  bytes.resize(got);
  return bytes;
}

unsigned Byte(const std::string& bytes, std::size_t at)
{
  return static_cast<unsigned char>(bytes[at]);
}

// A packet's size in the table: its value, and where its bytes start in the table and how many.
struct SPacketSize
{
  std::uint64_t value = 0;
  std::size_t at = 0;
  std::size_t bytes = 0;
};

// Each size is seven bits to a byte, most significant first, the top bit set on all but the last.
// The library reads them from the start up to the table's end, or up to a size of 0 or one it
// cannot read (of more than five bytes, or running past the table), where it stops: stop is
// then where that size starts.
std::vector<SPacketSize> ReadSizes(const std::string& table, std::size_t& stop)
{
  std::vector<SPacketSize> sizes;
  for (std::size_t at = 0; at < table.size();)
  {
    std::uint64_t value = 0;
    std::size_t next = at;
    do
    {
      if (next == table.size() || next - at == kMostSizeBytes)
      {
        stop = at;
        return sizes;
      }
      value = value << 7 | (Byte(table, next) & 0x7Fu);
    } while ((Byte(table, next++) & 0x80u) != 0);
    if (value == 0)
    {
      stop = at;
      return sizes;
    }
    sizes.push_back({value, at, next - at});
    at = next;
  }
  stop = table.size();
  return sizes;
}

// The sizes read back from the table's end towards from, as far as they read so: each ends with a
// byte under 0x80, and starts after the one before it ends. A damaged size leaves those after it
// readable this way.
std::vector<SPacketSize> ReadSizesBack(const std::string& table, std::size_t from)
{
  std::vector<SPacketSize> sizes;
  for (std::size_t end = table.size(); end > from && (Byte(table, end - 1) & 0x80u) == 0;)
  {
    std::size_t start = end - 1;
    while (start > from && (Byte(table, start - 1) & 0x80u) != 0)
      --start;
    std::uint64_t value = 0;
    for (std::size_t n = start; n < end; ++n)
      value = value << 7 | (Byte(table, n) & 0x7Fu);
    if (end - start > kMostSizeBytes || value == 0)
      break;
    sizes.push_back({value, start, end - start});
    end = start;
  }
  std::reverse(sizes.begin(), sizes.end());
  return sizes;
}

// Whether an ALAC packet's first element starts at at: a single channel, channel pair or LFE
// element, whose tag the 12 bits that are always 0 follow.
bool IsPacketStart(int fd, std::uint64_t at)
{
  unsigned char bytes[3];
  if (::pread(fd, bytes, sizeof bytes, static_cast<off_t>(at)) != sizeof bytes)
    return false;
  const unsigned tag = bytes[0] >> 5u;
  const unsigned unused = (bytes[0] & 1u) << 11u | static_cast<unsigned>(bytes[1]) << 3u | bytes[2] >> 5u;
  return (tag == 0 || tag == 1 || tag == 3) && unused == 0;
}

// The first packet of sizes (from the first) whose size runs past the audio's bytes, or leads to
// no packet's start; sizes.size() where each leads to the next.
std::size_t FirstMisled(int fd, const SDeclaredFormat& format, const std::vector<SPacketSize>& sizes, bool starts)
{
  std::uint64_t at = 0;
  for (std::size_t n = 0; n < sizes.size(); ++n)
  {
    if (sizes[n].value > format.audioBytes - at)
      return n;
    at += sizes[n].value;
    if (starts && n + 1 < sizes.size() && at < format.audioBytes && !IsPacketStart(fd, format.audioStart + at))
      return n;
  }
  return sizes.size();
}

// The size the audio's bytes give the damaged packet, where the sizes before it and the packets
// the table counts after it (read back from its end) leave it one that fits its bytes in the
// table and leads from packet to packet to the audio's end; 0 where they do not.
std::uint64_t SizeLeft(int fd, const SDeclaredFormat& format, const std::string& table,
                       const std::vector<SPacketSize>& sizes, std::size_t damaged, std::size_t from, std::size_t& bytes)
{
  if (format.packets <= damaged)
    return 0;
  std::vector<SPacketSize> after = ReadSizesBack(table, from);
  const std::uint64_t wanted = format.packets - damaged - 1;
  if (after.size() < wanted)
    return 0;
  after.erase(after.begin(), after.end() - static_cast<std::ptrdiff_t>(wanted));
  bytes = (after.empty() ? table.size() : after.front().at) - from;
  std::uint64_t used = 0;
  for (std::size_t n = 0; n < damaged; ++n)
    used += sizes[n].value;
  const std::uint64_t start = used;
  for (const SPacketSize& size : after)
    used += size.value;
  if (used >= format.audioBytes || bytes == 0 || bytes > kMostSizeBytes)
    return 0;
  const std::uint64_t left = format.audioBytes - used;
  if (left >> (7 * bytes) != 0)
    return 0;
  std::uint64_t at = start + left;
  for (const SPacketSize& size : after)
  {
    if (!IsPacketStart(fd, format.audioStart + at))
      return 0;
    at += size.value;
  }
  return left;
}

// value in count bytes of the table's coding: leading bytes of 0 with the top bit set, as the
// library reads them.
std::string SizeField(std::uint64_t value, std::size_t count)
{
  std::string field(count, '\0');
  for (std::size_t n = 0; n < count; ++n)
    field[n] = static_cast<char>(((value >> (7 * (count - 1 - n))) & 0x7Fu) | (n + 1 < count ? 0x80u : 0u));
  return field;
}

void Say(SDeclaredFormat& format, const std::string& words)
{
  format.mended += (format.mended.empty() ? "" : "; ") + words;
}

} // namespace

void MendAlacFlags(int fd, SDeclaredFormat& format)
{
  unsigned char flags[4];
  if (format.alacFlagsAt == 0 || format.alacCookieAt == 0 ||
      ::pread(fd, flags, sizeof flags, static_cast<off_t>(format.alacFlagsAt)) != sizeof flags)
    return;
  const std::uint64_t given = BigEndian(flags, 4);
  if (given >= 1 && given <= 4)
    return;
  const std::string cookie = ReadBytes(fd, format.alacCookieAt, std::min(format.alacCookieBytes, kMostCookieBytes));
  // The decoder passes over a format atom and the header of an 'alac' atom, as some writers wrap
  // the configuration, as it reads the cookie.
  std::size_t at = 0;
  const auto atom = [&](const char* name) { return cookie.size() >= at + 12 && cookie.compare(at + 4, 4, name) == 0; };
  if (atom("frma"))
    at += 12;
  if (atom("alac"))
    at += 12;
  // The configuration's 24 bytes: the frames of a packet, a version, then the bits.
  if (cookie.size() < at + 24)
    return;
  const unsigned bits = Byte(cookie, at + 5);
  const char flag = bits == 16 ? 1 : bits == 20 ? 2 : bits == 24 ? 3 : bits == 32 ? 4 : 0;
  if (flag != 0)
    format.mendedFields.emplace_back(format.alacFlagsAt, std::string{'\0', '\0', '\0', flag});
}

void MendAlacPacketTable(int fd, SDeclaredFormat& format)
{
  if (format.alacFlagsAt == 0 || format.packetTableAt == 0 || format.packetBytes != 0 || format.packetFrames == 0 ||
      format.packetTableBytes > kMostTableBytes || format.packetTableAt >= format.fileSize)
    return;
  const std::string table =
      ReadBytes(fd, format.packetTableAt, std::min(format.packetTableBytes, format.fileSize - format.packetTableAt));
  std::size_t stop = 0;
  const std::vector<SPacketSize> sizes = ReadSizes(table, stop);
  // Only where the audio's bytes are known are the sizes weighed against them.
  const bool whole = format.audio == EAudioChunk::kWhole;
  const bool starts = whole && !sizes.empty() && IsPacketStart(fd, format.audioStart);
  std::size_t damaged = whole ? FirstMisled(fd, format, sizes, starts) : sizes.size();
  // Bytes after all the sizes the table counts are none of them: the library is shown none.
  if (damaged == sizes.size() && (stop == table.size() || (format.packets > 0 && sizes.size() >= format.packets)))
  {
    if (stop < table.size())
      format.mendedFields.emplace_back(format.packetTableAt + stop, std::string(1, '\0'));
    return;
  }
  const std::size_t from = damaged < sizes.size() ? sizes[damaged].at : stop;
  const std::string where = " of " + std::to_string(format.packets) + " in its packet table (at byte " +
                            std::to_string(format.packetTableAt + from) + ")";
  std::size_t bytes = 0;
  if (starts)
    if (const std::uint64_t left = SizeLeft(fd, format, table, sizes, damaged, from, bytes); left > 0)
    {
      format.mendedFields.emplace_back(format.packetTableAt + from, SizeField(left, bytes));
      Say(format, "gives packet " + std::to_string(damaged + 1) + where + " a damaged size; it is read as the " +
                      std::to_string(left) + " bytes its audio leaves it");
      return;
    }
  // The library is shown the table ending there: it reads no packet from a wrong place, and
  // prints nothing of a size it cannot read.
  format.mendedFields.emplace_back(format.packetTableAt + from, std::string(1, '\0'));
  const std::uint64_t counted = format.validFrames > 0 ? format.validFrames : format.packets * format.packetFrames;
  Say(format, "gives packet " + std::to_string(damaged + 1) + where + " a damaged size; only the " +
                  std::to_string(damaged) + " packets before it are rendered, " +
                  std::to_string(damaged * format.packetFrames) + " of the " + std::to_string(counted) +
                  " frames it counts");
}

bool IsAlacPacketStart(int fd, std::uint64_t at)
{
  return IsPacketStart(fd, at);
}

} // namespace WavelornHost
