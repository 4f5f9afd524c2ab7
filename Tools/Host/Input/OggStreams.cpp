#include "OggStreams.h"

#include "ByteOrder.h"
#include "DamagedInput.h"
#include "DecoderRoom.h"
#include "InputStream.h"
#include "Interruption.h"
#include "OggChecksum.h"
#include "Output/EncoderRoom.h"

#include "Zentu/System/FileReplacement.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

namespace WavelornHost {

namespace {

constexpr std::uint64_t kPageHeader = 27;

// The pages read for an Ogg stream's header packets: a comment packet of 16 MB at the most.
constexpr int kMostHeaderPages = 256 + 16;

// The library reads a link a few KiB at a time, as it reads a whole file.
constexpr std::size_t kReadBuffer = 128 * 1024;

// Samples a page can end past the last one before it: 255 packets of the longest Vorbis block.
constexpr std::int64_t kMostPageSamples = 255 * 8192;

// An Opus stream's pre-skip and input rate in its head packet, and the rate its decoder runs at.
constexpr std::size_t kOpusHeadBytes = 19;
constexpr std::size_t kPreSkipAt = 10;
constexpr std::size_t kInputRateAt = 12;
constexpr std::uint32_t kOpusRate = 48000;

// The whole page at at, within end, into page: its size, 0 where it does not read back whole.
std::uint64_t WholePage(int fd, std::uint64_t at, std::uint64_t end, std::vector<unsigned char>& page)
{
  unsigned char header[kPageHeader + 255];
  if (at + kPageHeader > end)
    return 0;
  const ssize_t got =
      ::pread(fd, header, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof header, end - at)),
              static_cast<off_t>(at));
  if (got < static_cast<ssize_t>(kPageHeader) || std::memcmp(header, "OggS", 4) != 0 ||
      static_cast<std::uint64_t>(got) < kPageHeader + header[26])
    return 0;
  std::uint64_t size = kPageHeader + header[26];
  for (std::size_t n = 0; n < header[26]; ++n)
    size += header[kPageHeader + n];
  if (at + size > end)
    return 0;
  page.resize(static_cast<std::size_t>(size));
  if (::pread(fd, page.data(), page.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(size))
    return 0;
  const auto stored = static_cast<std::uint32_t>(LittleEndian(page.data() + 22, 4));
  std::memset(page.data() + 22, 0, 4);
  const bool whole = OggChecksum(page.data(), page.size()) == stored;
  for (int n = 0; n < 4; ++n)
    page[22 + static_cast<std::size_t>(n)] = static_cast<unsigned char>(stored >> (8 * n));
  return whole ? size : 0;
}

// Where the next capture pattern starts from at on; end where none does.
std::uint64_t NextCapture(int fd, std::uint64_t at, std::uint64_t end)
{
  unsigned char bytes[65536];
  // A signal ends the search as if none was found: the run ends for it.
  while (at + 4 <= end && CInterruptionScope::GetSignal() == 0)
  {
    const ssize_t got = ::pread(fd, bytes, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof bytes, end - at)),
                                static_cast<off_t>(at));
    if (got < 4)
      return end;
    for (ssize_t n = 0; n + 4 <= got; ++n)
      if (std::memcmp(bytes + n, "OggS", 4) == 0)
        return at + static_cast<std::uint64_t>(n);
    at += static_cast<std::uint64_t>(got) - 3;
  }
  return end;
}

// The field of bytes at fieldAt in page (whose place in the file is at) shown with its new value,
// and the page's checksum with it: the library takes no page whose checksum is wrong.
void ShowPageField(CSourceFile& file, std::uint64_t at, std::vector<unsigned char>& page, std::size_t fieldAt,
                   std::uint64_t value, int bytes)
{
  for (int n = 0; n < bytes; ++n)
    page[fieldAt + static_cast<std::size_t>(n)] = static_cast<unsigned char>(value >> (8 * n));
  std::memset(page.data() + 22, 0, 4);
  const std::uint32_t checksum = OggChecksum(page.data(), page.size());
  for (int n = 0; n < 4; ++n)
    page[22 + static_cast<std::size_t>(n)] = static_cast<unsigned char>(checksum >> (8 * n));
  file.AddField(at + fieldAt, std::string(page.begin() + static_cast<long>(fieldAt),
                                          page.begin() + static_cast<long>(fieldAt) + bytes));
  file.AddField(at + 22, std::string(page.begin() + 22, page.begin() + 26));
}

// The bytes of a link as the library is shown them, with fields it reads right.
std::unique_ptr<CSourceFile> ShowLink(int fd, const SOggLink& link, SOggShown& shown)
{
  auto file = std::make_unique<CSourceFile>(fd, link.at + link.bytes, kReadBuffer);
  if (link.at > 0)
    file->LeaveOut({{0, link.at}});
  shown = ShowOggLink(*file, fd, link);
  return file;
}

std::string Channels(int channels)
{
  return std::to_string(channels) + (channels == 1 ? " channel" : " channels");
}

} // namespace

std::vector<SOggLink> FindOggLinks(int fd, std::uint64_t length)
{
  std::vector<SOggLink> links;
  unsigned char start[4] = {};
  if (::pread(fd, start, sizeof start, 0) != sizeof start || std::memcmp(start, "OggS", 4) != 0)
    return links;
  std::vector<unsigned char> page;
  bool afterStart = false; // the page before began its stream
  std::uint64_t serial = 0;
  for (std::uint64_t at = 0; at < length && CInterruptionScope::GetSignal() == 0;)
  {
    const std::uint64_t size = WholePage(fd, at, length, page);
    if (size == 0)
    {
      at = NextCapture(fd, at + 1, length);
      continue;
    }
    // A link starts with the first pages of all its streams, before any other page.
    const bool starts = (page[5] & 0x02) != 0;
    if (starts && !afterStart)
    {
      if (!links.empty())
        links.back().bytes = at - links.back().at;
      links.push_back({at, length - at});
      serial = LittleEndian(page.data() + 14, 4);
    }
    afterStart = starts;
    if (!links.empty() && LittleEndian(page.data() + 14, 4) == serial)
    {
      SOggLink& link = links.back();
      if (link.lastPageBytes > 0 && link.lastGranule > 0)
        link.granuleBefore = link.lastGranule;
      link.lastPageAt = at;
      link.lastPageBytes = size;
      link.lastGranule = static_cast<std::int64_t>(LittleEndian(page.data() + 6, 8));
    }
    at += size;
  }
  // A first page that does not read back whole is the library's to refuse.
  if (!links.empty() && links.front().at != 0)
    links.clear();
  return links;
}

SOggHeaders ReadOggHeaders(int fd, std::uint64_t length, std::uint64_t from)
{
  SOggHeaders headers;
  unsigned char page[kPageHeader + 255];
  if (from + kPageHeader > length || ::pread(fd, page, kPageHeader, static_cast<off_t>(from)) != kPageHeader ||
      std::memcmp(page, "OggS", 4) != 0)
    return headers;
  const std::uint64_t serial = LittleEndian(page + 14, 4);
  std::size_t wanted = 0;
  std::vector<SByteRange> packet;
  std::uint64_t at = from;
  for (int pages = 0; pages < kMostHeaderPages && (wanted == 0 || headers.packets.size() < wanted); ++pages)
  {
    if (at + kPageHeader > length || ::pread(fd, page, kPageHeader, static_cast<off_t>(at)) != kPageHeader ||
        std::memcmp(page, "OggS", 4) != 0)
      break;
    const int segments = page[26];
    if (::pread(fd, page + kPageHeader, static_cast<std::size_t>(segments), static_cast<off_t>(at + kPageHeader)) !=
        segments)
      break;
    std::uint64_t body = at + kPageHeader + static_cast<std::uint64_t>(segments);
    // The first packet names the codec, and so how many header packets follow it.
    if (pages == 0)
    {
      unsigned char codec[8] = {};
      if (::pread(fd, codec, sizeof codec, static_cast<off_t>(body)) != sizeof codec)
        return headers;
      headers.opus = std::memcmp(codec, "OpusHead", 8) == 0;
      wanted = headers.opus ? 2 : std::memcmp(codec, "\x01vorbis", 7) == 0 ? 3 : 0;
      if (wanted == 0)
        return headers;
    }
    // Pages of streams multiplexed with it hold none of its packets.
    const bool ours = LittleEndian(page + 14, 4) == serial;
    for (int n = 0; n < segments; ++n)
    {
      const int bytes = page[kPageHeader + static_cast<std::size_t>(n)];
      if (ours && headers.packets.size() < wanted)
      {
        if (bytes > 0 && !packet.empty() && packet.back().at + packet.back().bytes == body)
          packet.back().bytes += static_cast<std::uint64_t>(bytes);
        else if (bytes > 0)
          packet.push_back({body, static_cast<std::uint64_t>(bytes)});
        if (bytes < 255)
        {
          headers.packets.push_back(std::move(packet));
          packet.clear();
        }
      }
      body += static_cast<std::uint64_t>(bytes);
    }
    at = body;
  }
  // A packet the pages read do not end goes as far as they go.
  if (!packet.empty())
    headers.packets.push_back(std::move(packet));
  return headers;
}

SOggShown ShowOggLink(CSourceFile& file, int fd, const SOggLink& link)
{
  SOggShown shown;
  const std::uint64_t end = link.at + link.bytes;
  std::vector<unsigned char> page;
  if (WholePage(fd, link.at, end, page) > 0)
  {
    const std::size_t body = static_cast<std::size_t>(kPageHeader) + page[26];
    if (page.size() >= body + kOpusHeadBytes && std::memcmp(page.data() + body, "OpusHead", 8) == 0)
    {
      shown.preSkip = static_cast<std::int64_t>(LittleEndian(page.data() + body + kPreSkipAt, 2));
      // An input rate of 0 is none stated: the decoder's own rate is the one to decode at.
      if (LittleEndian(page.data() + body + kInputRateAt, 4) == 0)
        ShowPageField(file, link.at, page, body + kInputRateAt, kOpusRate, 4);
    }
  }
  // A negative granule position on the last page counts no length; -1 is a page on which no
  // packet ends, which the library looks past.
  if (link.lastGranule < -1 && WholePage(fd, link.lastPageAt, end, page) > 0)
  {
    ShowPageField(file, link.lastPageAt, page, 6,
                  static_cast<std::uint64_t>(link.granuleBefore + kMostPageSamples), 8);
    shown.lengthOpen = true;
  }
  return shown;
}

COggChain::COggChain(int fd, std::vector<SOggLink> links, const SF_INFO& info)
  : m_fd(fd), m_links(std::move(links)), m_first(info), m_frames(info.frames)
{
  // Each link is opened once here, for its rate, channels and length.
  m_readable = 1;
  for (; m_readable < m_links.size(); ++m_readable)
  {
    SF_INFO other{};
    SOggShown shown;
    std::unique_ptr<CSourceFile> view = ShowLink(m_fd, m_links[m_readable], shown);
    SDecoderHeaders headers;
    for (const auto& packet : ReadOggHeaders(m_fd, m_links[m_readable].at + m_links[m_readable].bytes,
                                             m_links[m_readable].at)
                                  .packets)
      for (const SByteRange& range : packet)
        headers.oggHeaders += range.bytes;
    if (!HasRoom(DecoderRoom(headers)))
      throw std::bad_alloc();
    SNDFILE* opened = sf_open_virtual(&view->io, SFM_READ, &other, view.get());
    if (opened == nullptr)
    {
      // A link whose pages are whole and which the library refuses is none it reads.
      const SOggLink& link = m_links[m_readable];
      if (ReadOggPages(m_fd, link.at + link.bytes, link.at).damage == EDamage::kNone)
      {
        m_refused = true;
        break;
      }
      continue;
    }
    sf_close(opened);
    if (other.channels != m_first.channels || other.samplerate != m_first.samplerate)
    {
      m_differs = other;
      break;
    }
    m_frames = m_frames < 0 || other.frames < 0 || shown.lengthOpen ? -1 : m_frames + other.frames;
  }
}

COggChain::~COggChain() = default;

SNDFILE* COggChain::Open(std::size_t link)
{
  SOggShown shown;
  std::unique_ptr<CSourceFile> view = ShowLink(m_fd, m_links[link], shown);
  SF_INFO info{};
  SNDFILE* opened = sf_open_virtual(&view->io, SFM_READ, &info, view.get());
  if (opened != nullptr)
    m_view = std::move(view);
  return opened;
}

SNDFILE* COggChain::OpenNext(std::int64_t read, EDamage& damage)
{
  damage = EDamage::kNone;
  while (m_link + 1 < m_readable)
  {
    ++m_link;
    m_before = read;
    if (SNDFILE* opened = Open(m_link))
      return opened;
    // Refused, its pages not whole: damaged in its headers, or cut short in them.
    if (damage == EDamage::kNone)
    {
      const SOggLink& link = m_links[m_link];
      const EDamage found = ReadOggPages(m_fd, link.at + link.bytes, link.at).damage;
      damage = found == EDamage::kCut && m_link + 1 == m_links.size() ? EDamage::kCut : EDamage::kDamaged;
    }
  }
  m_stopped = m_readable < m_links.size();
  m_stoppedAt = read;
  return nullptr;
}

SNDFILE* COggChain::OpenFirst()
{
  m_link = 0;
  m_before = 0;
  m_stopped = false;
  return Open(0);
}

std::string COggChain::DescribeEnd() const
{
  if (!m_stopped)
    return {};
  const std::string link = "its Ogg stream " + std::to_string(m_readable + 1) + " of " +
                           std::to_string(m_links.size()) + " (a chain of files joined end to end)";
  const std::string before = "; only the " + std::to_string(m_stoppedAt) + " frames before it are rendered";
  if (m_refused)
    return link + " is not audio the host reads" + before;
  return link + " has " + Channels(m_differs.channels) + " at " + std::to_string(m_differs.samplerate) +
         " Hz, where the first has " + Channels(m_first.channels) + " at " + std::to_string(m_first.samplerate) +
         " Hz" + before;
}

namespace {

// The first packet of FLAC's mapping to Ogg: a byte 0x7F and "FLAC", two bytes of the mapping's
// version and two of the count of header packets; the native stream's magic and its stream
// information block follow.
constexpr unsigned char kOggFlacMark[] = {0x7F, 'F', 'L', 'A', 'C'};
constexpr std::size_t kOggFlacPrefix = 9;

// The unwrapped stream is written this many bytes at a time.
constexpr std::size_t kUnwrapPiece = 1 << 20;

} // namespace

bool IsOggFlac(int fd, std::uint64_t length)
{
  unsigned char page[kPageHeader + 255 + kOggFlacPrefix + 4];
  const ssize_t got =
      ::pread(fd, page, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof page, length)), 0);
  if (got < static_cast<ssize_t>(kPageHeader) || std::memcmp(page, "OggS", 4) != 0 || (page[5] & 0x02) == 0)
    return false;
  const std::size_t body = kPageHeader + page[26];
  return static_cast<std::size_t>(got) >= body + kOggFlacPrefix + 4 &&
         std::memcmp(page + body, kOggFlacMark, sizeof kOggFlacMark) == 0 &&
         std::memcmp(page + body + kOggFlacPrefix, "fLaC", 4) == 0;
}

bool UnwrapOggFlac(int fd, std::uint64_t length, int& copy, int& links, std::string& reason)
{
  std::string where;
  const int file = MakeUnnamedFile(where, reason);
  if (file < 0)
    return false;
  const auto fail = [&](std::string why) {
    ::close(file);
    reason = std::move(why);
    return false;
  };
  std::vector<unsigned char> stream;
  std::vector<unsigned char> page;
  std::uint64_t serial = 0;
  std::size_t prefix = kOggFlacPrefix; // of the first packet, still to leave out
  links = 1;
  for (std::uint64_t at = 0; at < length;)
  {
    if (CInterruptionScope::GetSignal() != 0)
      return fail(std::strerror(EINTR));
    unsigned char header[kPageHeader + 255];
    const ssize_t got = ::pread(fd, header, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof header, length - at)),
                                static_cast<off_t>(at));
    if (got < static_cast<ssize_t>(kPageHeader) || std::memcmp(header, "OggS", 4) != 0 ||
        static_cast<std::size_t>(got) < kPageHeader + header[26])
    {
      at = NextCapture(fd, at + 1, length);
      continue;
    }
    const std::uint64_t pageSerial = LittleEndian(header + 14, 4);
    if (at == 0)
      serial = pageSerial;
    const std::uint64_t whole = WholePage(fd, at, length, page);
    std::uint64_t bodyAt = at + kPageHeader + header[26];
    std::uint64_t end = 0;
    if (whole > 0)
      end = at + whole;
    else
    {
      // Its bytes as far as they go: to its end as its segments give it, but not past the next page.
      std::uint64_t size = kPageHeader + header[26];
      for (std::size_t n = 0; n < header[26]; ++n)
        size += header[kPageHeader + n];
      end = std::min({at + size, length, NextCapture(fd, at + 4, length)});
      bodyAt = std::min(bodyAt, end);
    }
    if (pageSerial == serial)
    {
      const std::size_t before = stream.size();
      stream.resize(before + static_cast<std::size_t>(end - bodyAt));
      if (::pread(fd, stream.data() + before, stream.size() - before, static_cast<off_t>(bodyAt)) !=
          static_cast<ssize_t>(stream.size() - before))
        return fail(std::strerror(errno != 0 ? errno : EIO));
      if (prefix > 0)
      {
        const std::size_t left = std::min(prefix, stream.size());
        stream.erase(stream.begin(), stream.begin() + static_cast<long>(left));
        prefix -= left;
      }
      if (stream.size() >= kUnwrapPiece)
      {
        if (const int failed = Zentu::System::WriteAll(file, stream.data(), stream.size()))
          return fail(CopyWriteFailure(failed, where));
        stream.clear();
      }
      // Its last page: what follows is another stream's (a chain's next link).
      if (whole > 0 && (header[5] & 0x04) != 0)
      {
        links = static_cast<int>(FindOggLinks(fd, length).size());
        break;
      }
    }
    at = end;
  }
  if (const int failed = Zentu::System::WriteAll(file, stream.data(), stream.size()))
    return fail(CopyWriteFailure(failed, where));
  copy = file;
  return true;
}

} // namespace WavelornHost
