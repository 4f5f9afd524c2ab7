#include "AuRefusal.h"

#include "ByteOrder.h"

#include <unistd.h>

#include <cstring>

namespace WavelornHost {

namespace {

// The encodings the audio library reads of AU: u-law, 8-, 16-, 24- and 32-bit PCM, float,
// double, G.721, G.723 of 3 and 5 bits, and A-law.
bool IsReadEncoding(std::uint64_t encoding)
{
  switch (encoding)
  {
  case 1:
  case 2:
  case 3:
  case 4:
  case 5:
  case 6:
  case 7:
  case 23:
  case 25:
  case 26:
  case 27:
    return true;
  default:
    return false;
  }
}

// The most channels the library takes.
constexpr std::uint64_t kMostChannels = 1024;

} // namespace

std::string AuRefusal(int fd, std::uint64_t length)
{
  constexpr std::size_t kHeader = 24;
  unsigned char header[kHeader];
  const bool read = length >= kHeader && ::pread(fd, header, kHeader, 0) == static_cast<ssize_t>(kHeader);
  const bool big = read && std::memcmp(header, ".snd", 4) == 0;
  const bool little = read && std::memcmp(header, "dns.", 4) == 0;
  if (!big && !little)
    return "it has no AU header";
  const auto field = [&](int at) { return big ? BigEndian(header + at, 4) : LittleEndian(header + at, 4); };
  const std::uint64_t encoding = field(12);
  const std::uint64_t channels = field(20);
  if (!IsReadEncoding(encoding))
    return "its AU header names encoding " + std::to_string(encoding) + ", which the host cannot read";
  if (channels == 0 || channels > kMostChannels)
    return "its AU header gives it " + std::to_string(channels) + " channels (the host reads 1 to " +
           std::to_string(kMostChannels) + ")";
  return {};
}

} // namespace WavelornHost
