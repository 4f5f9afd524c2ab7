#pragma once

// Ogg files put together page by page from the bytes of others, as writers and muxers leave
// them: a Skeleton stream before the audio, streams multiplexed, pages of no packet.

#include "OggChecksum.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZentuTest {

struct SOggPage
{
  std::size_t at;
  std::size_t bytes;
};

inline std::vector<SOggPage> OggPages(const std::string& bytes)
{
  std::vector<SOggPage> pages;
  for (std::size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;)
  {
    const auto segments = static_cast<unsigned char>(bytes[at + 26]);
    std::size_t size = 27 + segments;
    for (std::size_t n = 0; n < segments; ++n)
      size += static_cast<unsigned char>(bytes[at + 27 + n]);
    pages.push_back({at, size});
    at += size;
  }
  return pages;
}

// The page's checksum set to its bytes.
inline void SealOggPage(std::string& bytes, const SOggPage& page)
{
  std::fill_n(bytes.begin() + static_cast<long>(page.at + 22), 4, '\0');
  const std::uint32_t checksum =
      WavelornHost::OggChecksum(reinterpret_cast<const unsigned char*>(bytes.data() + page.at), page.bytes);
  for (int n = 0; n < 4; ++n)
    bytes[page.at + 22 + static_cast<std::size_t>(n)] = static_cast<char>(checksum >> (8 * n));
}

// A field of the page, little-endian, set to value, and the page's checksum to its bytes.
inline void SetOggField(std::string& bytes, const SOggPage& page, std::size_t at, std::uint64_t value, int size)
{
  for (int n = 0; n < size; ++n)
    bytes[page.at + at + static_cast<std::size_t>(n)] = static_cast<char>(value >> (8 * n));
  SealOggPage(bytes, page);
}

// A page of the stream serial holding one packet (none where packet is empty and ends is false).
inline std::string OggPage(std::uint32_t serial, std::uint32_t sequence, int flags, std::int64_t granule,
                           const std::string& packet, bool ends = true)
{
  std::string lacing(packet.size() / 255, '\xFF');
  if (ends)
    lacing += static_cast<char>(packet.size() % 255);
  std::string page = "OggS";
  page += '\0';
  page += static_cast<char>(flags);
  for (int n = 0; n < 8; ++n)
    page += static_cast<char>(static_cast<std::uint64_t>(granule) >> (8 * n));
  for (const std::uint32_t field : {serial, sequence, 0u})
    for (int n = 0; n < 4; ++n)
      page += static_cast<char>(field >> (8 * n));
  page += static_cast<char>(lacing.size());
  page += lacing + packet;
  SealOggPage(page, {0, page.size()});
  return page;
}

// A page of the stream serial on which each of the packets ends (no more lacing values than a
// page holds between them).
inline std::string OggPageOfPackets(std::uint32_t serial, std::uint32_t sequence, int flags, std::int64_t granule,
                                    const std::vector<std::string>& packets)
{
  std::string page = OggPage(serial, sequence, flags, granule, "", false);
  page.resize(26);
  std::string lacing;
  std::string body;
  for (const std::string& packet : packets)
  {
    lacing += std::string(packet.size() / 255, '\xFF') + static_cast<char>(packet.size() % 255);
    body += packet;
  }
  page += static_cast<char>(lacing.size());
  page += lacing + body;
  SealOggPage(page, {0, page.size()});
  return page;
}

inline std::uint32_t OggSerial(const std::string& bytes, const SOggPage& page)
{
  std::uint32_t serial = 0;
  for (int n = 3; n >= 0; --n)
    serial = serial << 8 | static_cast<unsigned char>(bytes[page.at + 14 + static_cast<std::size_t>(n)]);
  return serial;
}

// The pages of a one-stream file, each as its own bytes.
inline std::vector<std::string> OggPageBytes(const std::string& bytes)
{
  std::vector<std::string> pages;
  for (const SOggPage& page : OggPages(bytes))
    pages.push_back(bytes.substr(page.at, page.bytes));
  return pages;
}

// The pages in order, each of its stream numbered after those of its stream before it.
inline std::string Renumbered(std::vector<std::string> pages)
{
  std::vector<std::pair<std::uint32_t, std::uint32_t>> next; // serial, sequence
  std::string bytes;
  for (std::string& page : pages)
  {
    const std::uint32_t serial = OggSerial(page, {0, page.size()});
    auto known = std::find_if(next.begin(), next.end(), [&](const auto& entry) { return entry.first == serial; });
    if (known == next.end())
      known = next.insert(next.end(), {serial, 0});
    SetOggField(page, {0, page.size()}, 18, known->second++, 4);
    bytes += page;
  }
  return bytes;
}

// How pages put into a file are numbered.
enum class EPageNumbers
{
  kOn,          // each page of the stream numbered after the one before it, those after them too
  kOverlapping, // numbered on from the page before them, the pages after them keeping their own
  kRepeated,    // all with the number of the page after them, which keeps its own
};

// The file with count pages of no packet of its stream after its page after (as a muxer that
// flushes on a timer leaves them), each continuing the packet the page before it leaves open.
inline std::string WithEmptyPages(const std::string& bytes, std::size_t after, std::size_t count,
                                  EPageNumbers numbers = EPageNumbers::kOn)
{
  std::vector<std::string> pages = OggPageBytes(bytes);
  const std::string& before = pages[after];
  const bool open = static_cast<unsigned char>(before[27 + static_cast<unsigned char>(before[26]) - 1]) == 255;
  const std::string empty = OggPage(OggSerial(before, {0, before.size()}), 0, open ? 0x01 : 0, -1, "", false);
  if (numbers == EPageNumbers::kOn)
  {
    pages.insert(pages.begin() + static_cast<long>(after) + 1, count, empty);
    return Renumbered(std::move(pages));
  }
  std::uint32_t sequence = 0;
  for (int n = 3; n >= 0; --n)
    sequence = sequence << 8 | static_cast<unsigned char>(before[18 + static_cast<std::size_t>(n)]);
  std::string file;
  for (std::size_t n = 0; n < pages.size(); ++n)
  {
    file += pages[n];
    for (std::size_t e = 0; n == after && e < count; ++e)
    {
      std::string page = empty;
      SetOggField(page, {0, page.size()}, 18, sequence + 1 + (numbers == EPageNumbers::kRepeated ? 0 : e), 4);
      file += page;
    }
  }
  return file;
}

// The file, of one stream, behind a Skeleton stream that indexes it: its head page first, the
// stream's own first page, a bone for the stream, and the Skeleton's empty last page.
inline std::string BehindSkeleton(const std::string& bytes, const std::string& contentType)
{
  std::vector<std::string> pages = OggPageBytes(bytes);
  const std::uint32_t serial = OggSerial(pages[0], {0, pages[0].size()});
  const std::uint32_t skeleton = serial ^ 0x5A5A5A5Au;
  const auto field = [](std::uint64_t value, int size) {
    std::string bytes;
    for (int n = 0; n < size; ++n)
      bytes += static_cast<char>(value >> (8 * n));
    return bytes;
  };
  // Version 3.0, a presentation time of 0/1000, a base time of 0/1000, no UTC time.
  const std::string head = std::string("fishead\0", 8) + field(3, 2) + field(0, 2) + field(0, 8) + field(1000, 8) +
                           field(0, 8) + field(1000, 8) + std::string(20, '\0');
  const std::string headers = "Content-Type: " + contentType + "\r\n";
  const std::string bone = std::string("fisbone\0", 8) + field(44, 4) + field(serial, 4) + field(3, 4) +
                           field(44100, 8) + field(1, 8) + field(0, 8) + field(2, 4) + field(0, 1) +
                           std::string(3, '\0') + headers;
  pages.insert(pages.begin(), OggPage(skeleton, 0, 0x02, 0, head));
  pages.insert(pages.begin() + 2, OggPage(skeleton, 1, 0, 0, bone));
  pages.insert(pages.begin() + 3, OggPage(skeleton, 2, 0x04, 0, ""));
  return Renumbered(std::move(pages));
}

// Two files of one stream each multiplexed into one, played at the same time: both first pages,
// then the pages of each in turn; the second's serial another than the first's.
inline std::string Multiplexed(const std::string& first, const std::string& second)
{
  const std::vector<std::string> ones = OggPageBytes(first);
  std::vector<std::string> others = OggPageBytes(second);
  const std::uint32_t serial = OggSerial(ones[0], {0, ones[0].size()}) + 1;
  for (std::string& page : others)
    SetOggField(page, {0, page.size()}, 14, serial, 4);
  std::vector<std::string> pages = {ones[0], others[0]};
  for (std::size_t n = 1; n < std::max(ones.size(), others.size()); ++n)
  {
    if (n < ones.size())
      pages.push_back(ones[n]);
    if (n < others.size())
      pages.push_back(others[n]);
  }
  return Renumbered(std::move(pages));
}

} // namespace ZentuTest
