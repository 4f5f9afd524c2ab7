#include "OggStreams.h"

#include "ByteOrder.h"
#include "DamagedInput.h"
#include "DecoderRoom.h"
#include "InputStream.h"
#include "Interruption.h"
#include "OggChecksum.h"
#include "OggPageOrder.h"
#include "OggPageReader.h"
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

// The pages of the Skeleton streams of a link left out at the most: a Skeleton stream has its
// header pages and an empty last page, before the link's audio. Those of a file that gives it
// more stay in view, where the library looks past them as past any other stream's.
constexpr std::size_t kMostSkeletonPages = 1024;

// The runs of empty pages and the granule positions a link is shown without, at the most: each
// costs the library's every read a look. Those of a file that gives more stay in view.
constexpr std::size_t kMostEmptyRuns = 4096;
constexpr std::size_t kMostGranules = 256;

// The first packet of FLAC's mapping to Ogg: a byte 0x7F and "FLAC", two bytes of the mapping's
// version and two of the count of header packets; the native stream's magic and its stream
// information block follow.
constexpr unsigned char kOggFlacMark[] = {0x7F, 'F', 'L', 'A', 'C'};
constexpr std::size_t kOggFlacPrefix = 9;

constexpr char kSkeleton[] = "Skeleton";

// The kind of the stream whose first packet starts with the size bytes of body: "" for one the
// host does not name.
std::string StreamKind(const unsigned char* body, std::size_t size)
{
  const auto starts = [&](const char* magic, std::size_t bytes) {
    return size >= bytes && std::memcmp(body, magic, bytes) == 0;
  };
  if (size >= sizeof kOggFlacMark && std::memcmp(body, kOggFlacMark, sizeof kOggFlacMark) == 0)
    return "FLAC";
  if (starts("\x01vorbis", 7))
    return "Vorbis";
  if (starts("OpusHead", 8))
    return "Opus";
  if (starts("fishead", 8))
    return kSkeleton;
  if (starts("Speex   ", 8))
    return "Speex";
  if (starts("\x80theora", 7))
    return "Theora video";
  return {};
}

// The kind of the stream whose first page (whole) is page, of size bytes.
std::string PageKind(const unsigned char* page, std::uint64_t size)
{
  const std::size_t body = kPageHeader + page[26];
  return StreamKind(page + body, static_cast<std::size_t>(size) - body);
}

// Whether a page's magic stands at at: the page reader, whose quarter megabyte buffer is zeroed as
// it is made (64 pages touched), is made only for a file that has one there, not at every run's
// start whatever its input.
bool StartsAsOgg(int fd, std::uint64_t length, std::uint64_t at = 0)
{
  char magic[4];
  return at + sizeof magic <= length && ::pread(fd, magic, sizeof magic, static_cast<off_t>(at)) == sizeof magic &&
         std::memcmp(magic, "OggS", sizeof magic) == 0;
}

// The page at from or the first after it that starts a stream other than Skeleton, among the
// pages that start the link's streams; from where there is none.
std::uint64_t FirstStreamPage(COggPageReader& reader, std::uint64_t from)
{
  for (std::uint64_t at = from;;)
  {
    const std::uint64_t size = reader.WholePage(at);
    const unsigned char* page = size > 0 ? reader.Bytes(at, static_cast<std::size_t>(size)) : nullptr;
    if (page == nullptr || (page[5] & 0x02) == 0)
      return from;
    if (PageKind(page, size) != kSkeleton)
      return at;
    at += size;
  }
}

// The whole page at at, within end, into page: its size, 0 where it does not read back whole.
std::uint64_t WholePage(int fd, std::uint64_t at, std::uint64_t end, std::vector<unsigned char>& page)
{
  COggPageReader reader(fd, end);
  const std::uint64_t size = reader.WholePage(at);
  if (size > 0)
  {
    const unsigned char* bytes = reader.Bytes(at, static_cast<std::size_t>(size));
    page.assign(bytes, bytes + size);
  }
  return size;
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
  shown = ShowOggLink(*file, fd, link);
  return file;
}

std::string Channels(int channels)
{
  return std::to_string(channels) + (channels == 1 ? " channel" : " channels");
}

// The page at at of a link's first stream, of size bytes, taken in order: the runs of empty
// pages and the granule positions the library is to be shown without, noted in link.
void TakeInOrder(COggPageOrder& order, const unsigned char* page, std::uint64_t size, std::uint64_t at,
                 std::vector<SByteRange>& run, SOggLink& link)
{
  const EOggPageFit fit = order.Take(page, static_cast<std::size_t>(size), at);
  if (fit == EOggPageFit::kEmpty)
  {
    if (!run.empty() && run.back().at + run.back().bytes == at)
      run.back().bytes += size;
    else
      run.push_back({at, size});
    return;
  }
  if (order.IsRunToLeaveOut() && link.empty.size() + run.size() <= kMostEmptyRuns)
    link.empty.insert(link.empty.end(), run.begin(), run.end());
  run.clear();
  if (fit == EOggPageFit::kGranuleBack && link.granules.size() < kMostGranules)
    link.granules.push_back({order.GetShownAt(), order.GetGranuleShown()});
}

} // namespace

std::vector<SOggLink> FindOggLinks(int fd, std::uint64_t length)
{
  std::vector<SOggLink> links;
  if (!StartsAsOgg(fd, length))
    return links;
  COggPageReader reader(fd, length);
  const unsigned char* start = reader.Bytes(0, 4);
  if (start == nullptr || std::memcmp(start, "OggS", 4) != 0)
    return links;
  bool afterStart = false; // the page before began its stream
  bool hasStream = false;  // the link's first stream (not Skeleton) has begun
  std::vector<std::uint32_t> skeletons;
  COggPageOrder order;
  std::vector<SByteRange> run; // the empty pages of the first stream since its last other page
  for (std::uint64_t at = 0; at < length && CInterruptionScope::GetSignal() == 0;)
  {
    const std::uint64_t size = reader.WholePage(at);
    if (size == 0)
    {
      at = reader.NextCapture(at + 1);
      continue;
    }
    const unsigned char* page = reader.Bytes(at, static_cast<std::size_t>(size));
    const auto serial = static_cast<std::uint32_t>(LittleEndian(page + 14, 4));
    // A link starts with the first pages of all its streams, before any other page.
    const bool starts = (page[5] & 0x02) != 0;
    if (starts && !afterStart)
    {
      if (!links.empty())
        links.back().bytes = at - links.back().at;
      SOggLink link;
      link.at = at;
      link.bytes = length - at;
      links.push_back(std::move(link));
      hasStream = false;
      skeletons.clear();
      run.clear();
    }
    afterStart = starts;
    if (links.empty())
    {
      at += size;
      continue;
    }
    SOggLink& link = links.back();
    if (starts)
    {
      const std::string kind = PageKind(page, size);
      if (kind == kSkeleton)
        skeletons.push_back(serial);
      else if (!hasStream)
      {
        hasStream = true;
        link.serial = serial;
        link.kind = kind;
      }
      else
        link.others.push_back(kind);
    }
    if (std::find(skeletons.begin(), skeletons.end(), serial) != skeletons.end())
    {
      if (!link.skeleton.empty() && link.skeleton.back().at + link.skeleton.back().bytes == at)
        link.skeleton.back().bytes += size;
      else if (link.skeleton.size() < kMostSkeletonPages)
        link.skeleton.push_back({at, size});
    }
    else if (hasStream && serial == link.serial)
    {
      TakeInOrder(order, page, size, at, run, link);
      if (link.lastPageBytes > 0 && link.lastGranule > 0)
        link.granuleBefore = link.lastGranule;
      link.lastPageAt = at;
      link.lastPageBytes = size;
      link.lastGranule = static_cast<std::int64_t>(LittleEndian(page + 6, 8));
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
  if (!StartsAsOgg(fd, length, from))
    return headers;
  {
    COggPageReader reader(fd, length);
    from = FirstStreamPage(reader, from);
  }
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
  std::vector<SByteRange> left;
  if (link.at > 0)
    left.push_back({0, link.at});
  left.insert(left.end(), link.skeleton.begin(), link.skeleton.end());
  left.insert(left.end(), link.empty.begin(), link.empty.end());
  std::sort(left.begin(), left.end(), [](const SByteRange& one, const SByteRange& other) { return one.at < other.at; });
  if (!left.empty())
    file.LeaveOut(std::move(left));
  // The first page of the first stream, after any Skeleton's.
  COggPageReader reader(fd, end);
  const std::uint64_t headAt = FirstStreamPage(reader, link.at);
  std::vector<unsigned char> page;
  if (WholePage(fd, headAt, end, page) > 0)
  {
    const std::size_t body = static_cast<std::size_t>(kPageHeader) + page[26];
    if (page.size() >= body + kOpusHeadBytes && std::memcmp(page.data() + body, "OpusHead", 8) == 0)
    {
      shown.preSkip = static_cast<std::int64_t>(LittleEndian(page.data() + body + kPreSkipAt, 2));
      // An input rate of 0 is none stated: the decoder's own rate is the one to decode at.
      if (LittleEndian(page.data() + body + kInputRateAt, 4) == 0)
        ShowPageField(file, headAt, page, body + kInputRateAt, kOpusRate, 4);
    }
  }
  for (const SOggLink::SGranule& granule : link.granules)
    if (WholePage(fd, granule.at, end, page) > 0)
      ShowPageField(file, granule.at, page, 6, static_cast<std::uint64_t>(granule.shown), 8);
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
  // The host reads FLAC in Ogg as a FLAC file (see UnwrapOggFlac), of a file whose first stream
  // it is; the library reads none.
  if (m_refused && m_links[m_readable].kind == "FLAC")
    return link + " is FLAC, which the host reads only as an Ogg file's first stream" + before;
  if (m_refused)
    return link + " is not audio the host reads" + before;
  return link + " has " + Channels(m_differs.channels) + " at " + std::to_string(m_differs.samplerate) +
         " Hz, where the first has " + Channels(m_first.channels) + " at " + std::to_string(m_first.samplerate) +
         " Hz" + before;
}

namespace {

// The unwrapped stream is written this many bytes at a time.
constexpr std::size_t kUnwrapPiece = 1 << 20;

// The bytes from where a file of the stream is written on: a new file from its start, or the copy
// of the input over its own bytes, each byte written where the walk has read all before it.
class CUnwrappedFile
{
public:
  CUnwrappedFile(int fd, bool inPlace) : m_inPlace(inPlace), m_fd(inPlace ? fd : -1) {}
  ~CUnwrappedFile()
  {
    if (!m_inPlace && m_fd >= 0)
      ::close(m_fd);
  }
  CUnwrappedFile(const CUnwrappedFile&) = delete;
  CUnwrappedFile& operator=(const CUnwrappedFile&) = delete;

  bool Open(std::string& reason)
  {
    if (m_inPlace)
    {
      m_where = "its copy";
      return true;
    }
    m_fd = MakeUnnamedFile(m_where, reason);
    return m_fd >= 0;
  }

  // False with the reason where the bytes could not be written.
  bool Write(const std::vector<unsigned char>& bytes, std::string& reason)
  {
    std::size_t done = 0;
    while (done < bytes.size())
    {
      const ssize_t put =
          ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(m_written + done));
      if (put < 0 && errno == EINTR)
        continue;
      if (put <= 0)
      {
        reason = CopyWriteFailure(put < 0 ? errno : EIO, m_where);
        return false;
      }
      done += static_cast<std::size_t>(put);
    }
    m_written += bytes.size();
    return true;
  }

  // The file, the caller's to close; the copy cut to the stream's end.
  int Release(std::string& reason)
  {
    if (m_inPlace && ::ftruncate(m_fd, static_cast<off_t>(m_written)) != 0)
    {
      reason = CopyWriteFailure(errno, m_where);
      return -1;
    }
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

private:
  bool m_inPlace;
  int m_fd;
  std::string m_where;
  std::uint64_t m_written = 0;
};

} // namespace

bool IsOggFlac(int fd, std::uint64_t length)
{
  if (!StartsAsOgg(fd, length))
    return false;
  COggPageReader reader(fd, length);
  const std::uint64_t at = FirstStreamPage(reader, 0);
  std::size_t got = 0;
  const unsigned char* page = reader.Some(at, kPageHeader + 255 + kOggFlacPrefix + 4, got);
  if (got < kPageHeader || std::memcmp(page, "OggS", 4) != 0 || (page[5] & 0x02) == 0)
    return false;
  const std::size_t body = kPageHeader + page[26];
  return got >= body + kOggFlacPrefix + 4 && std::memcmp(page + body, kOggFlacMark, sizeof kOggFlacMark) == 0 &&
         std::memcmp(page + body + kOggFlacPrefix, "fLaC", 4) == 0;
}

std::string DescribeMultiplexed(const std::vector<std::string>& others)
{
  if (others.empty())
    return {};
  const std::string count = std::to_string(others.size() + 1);
  std::string kinds;
  for (const std::string& kind : others)
    kinds += (kinds.empty() ? "" : ", ") + (kind.empty() ? std::string("of another kind") : kind);
  const bool one = others.size() == 1;
  return (one ? "its Ogg stream 2 of " + count : "its Ogg streams 2 to " + count + " of " + count) + " (" + kinds +
         "), multiplexed with the first to be played at the same time, " + (one ? "is" : "are") +
         " not read: the host renders an Ogg file's first stream alone";
}

bool UnwrapOggFlac(int fd, std::uint64_t length, bool inPlace, int& copy, std::vector<SOggLink>& links,
                   std::string& reason)
{
  // The links are found before any byte is written over.
  links = FindOggLinks(fd, length);
  CUnwrappedFile file(fd, inPlace);
  if (!file.Open(reason))
    return false;
  COggPageReader reader(fd, length);
  std::vector<unsigned char> stream;
  bool known = !links.empty();
  std::uint32_t serial = known ? links.front().serial : 0;
  std::size_t prefix = kOggFlacPrefix; // of the first packet, still to leave out
  for (std::uint64_t at = 0; at < length;)
  {
    if (CInterruptionScope::GetSignal() != 0)
    {
      reason = std::strerror(EINTR);
      return false;
    }
    std::size_t got = 0;
    const unsigned char* header = reader.Some(at, kPageHeader + 255, got);
    if (got < kPageHeader || std::memcmp(header, "OggS", 4) != 0 || got < kPageHeader + header[26])
    {
      at = reader.NextCapture(at + 1);
      continue;
    }
    // What the header says, before other reads move the buffer.
    const auto pageSerial = static_cast<std::uint32_t>(LittleEndian(header + 14, 4));
    const bool last = (header[5] & 0x04) != 0;
    const std::size_t segments = header[26];
    std::uint64_t size = kPageHeader + segments;
    for (std::size_t n = 0; n < segments; ++n)
      size += header[kPageHeader + n];
    if (!known)
    {
      known = true;
      serial = pageSerial;
    }
    const std::uint64_t whole = reader.WholePage(at);
    std::uint64_t bodyAt = at + kPageHeader + segments;
    // A page that is not whole gives its bytes as far as they go: to its end as its segments give
    // it, but not past the next page.
    const std::uint64_t end = whole > 0 ? at + whole : std::min({at + size, length, reader.NextCapture(at + 4)});
    bodyAt = std::min(bodyAt, end);
    if (pageSerial == serial)
    {
      const auto bytes = static_cast<std::size_t>(end - bodyAt);
      errno = 0;
      std::size_t held = 0;
      const unsigned char* body = reader.Some(bodyAt, bytes, held);
      // A file cut short while the walk reads it holds the stream as far as it goes, as a file cut
      // before it was opened does (its caller tells the cut); a read that fails ends the walk.
      if (held < bytes && errno != 0)
      {
        reason = std::strerror(errno);
        return false;
      }
      const std::size_t left = std::min(prefix, held);
      stream.insert(stream.end(), body + left, body + held);
      prefix -= left;
      if (held < bytes)
        break;
      if (stream.size() >= kUnwrapPiece)
      {
        if (!file.Write(stream, reason))
          return false;
        stream.clear();
      }
      // Its last page: what follows is another stream's (a chain's next link).
      if (whole > 0 && last)
        break;
    }
    at = end;
  }
  if (!file.Write(stream, reason))
    return false;
  copy = file.Release(reason);
  return copy >= 0;
}

} // namespace WavelornHost
