#pragma once

// How the pages of an Ogg stream follow one another, as a decoder that takes them in turn meets
// them: pages of no packet (a muxer that flushes on a timer leaves thousands of them, numbered
// on or not), pages missing between those that hold packets, and an Opus page whose granule
// position is out of line with its audio (ending before that of its own packets, or leaping ahead
// of the page after it), which the audio library's decoder takes for the end of the stream. Each
// page is looked at once, in the file's order.

#include "ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace WavelornHost {

// What a page of the stream is to the pages before it.
enum class EOggPageFit
{
  kFollows,     // follows those before it, or begins the stream
  kEmpty,       // holds no packet, nor begins or ends the stream: nothing follows from it
  kAfterGap,    // pages that hold packets are missing before it (by its sequence number)
  kGranuleBack, // its granule position ends before its packets' audio does, or the last one's was
                // ahead of its audio (Opus)
};

class COggPageOrder
{
public:
  // The next whole page of the stream, of size bytes, at at in the file.
  EOggPageFit Take(const unsigned char* page, std::size_t size, std::uint64_t at)
  {
    const std::size_t segments = page[26];
    const unsigned flags = page[5];
    const auto sequence = static_cast<std::uint32_t>(LittleEndian(page + 18, 4));
    if ((flags & kBegins) != 0)
    {
      *this = COggPageOrder();
      m_opus = size >= kHeader + segments + 8 && std::memcmp(page + kHeader + segments, "OpusHead", 8) == 0;
    }
    else if (segments == 0 && (flags & kEnds) == 0 && m_begun)
    {
      m_runFollows = m_runFollows && sequence == m_sequence + 1 + m_run;
      ++m_run;
      return EOggPageFit::kEmpty;
    }
    // The empty pages between are no pages missing, however they are numbered.
    const bool gap = m_begun && sequence != m_sequence + 1 && sequence != m_sequence + 1 + m_run;
    m_leaveRun = m_run > 0 && !(m_runFollows && sequence == m_sequence + 1 + m_run);
    m_begun = true;
    m_sequence = sequence;
    m_run = 0;
    m_runFollows = true;
    m_damagedFrom = m_granule;
    if (gap)
    {
      // The packet left open before the gap is lost, and with it the rest of it on this page.
      m_head = 0;
      m_dropping = (flags & kContinues) != 0;
      m_before = -1;
    }
    const std::int64_t samples = PageSamples(page, segments, (flags & kContinues) != 0);
    const auto granule = static_cast<std::int64_t>(LittleEndian(page + 6, 8));
    // A page on which no packet ends gives no granule position (-1), and the header packets none
    // of audio.
    if (!m_ends || m_packets <= kOpusHeaders || granule == -1)
      return gap ? EOggPageFit::kAfterGap : EOggPageFit::kFollows;
    // The last page may end before its packets do: the samples past it are the encoder's padding.
    const bool back = m_opus && !gap && m_granule >= 0 && (flags & kEnds) == 0 && granule < m_granule + samples;
    EOggPageFit fit = gap ? EOggPageFit::kAfterGap : EOggPageFit::kFollows;
    std::int64_t end = granule;
    if (back && m_before >= 0 && granule >= m_before + m_lastSamples + samples)
    {
      // This page follows the one before that: the last page's position was ahead of its audio.
      fit = EOggPageFit::kGranuleBack;
      m_shownAt = m_lastAt;
      m_shown = m_before + m_lastSamples;
      m_damagedFrom = m_before;
    }
    else if (back)
    {
      fit = EOggPageFit::kGranuleBack;
      m_shownAt = at;
      m_shown = m_granule + samples;
      end = m_shown;
    }
    m_before = gap ? -1 : fit == EOggPageFit::kGranuleBack && m_shownAt != at ? m_shown : m_granule;
    m_lastSamples = samples;
    m_lastAt = at;
    m_granule = end;
    return fit;
  }

  // Of a page found kGranuleBack, the page whose granule position is wrong, by its place in the
  // file (the one found, or the one before it where that one's was ahead of its audio), and the
  // granule position its packets end at, counted on from the pages before it: what a decoder is
  // to be shown.
  std::uint64_t GetShownAt() const { return m_shownAt; }
  std::int64_t GetGranuleShown() const { return m_shown; }
  // Of a page found out of order, the granule position the audio before the damage ends at
  // (that of the last page in order); -1 where no page of audio came before it.
  std::int64_t GetDamagedFrom() const { return m_damagedFrom; }
  // Whether the empty pages just before the last page taken are to be kept from a decoder's
  // sight: their sequence numbers, or that of the page after them, break the order that the
  // pages around them keep, and a decoder would take each break for a page lost.
  bool IsRunToLeaveOut() const { return m_leaveRun; }

private:
  static constexpr std::size_t kHeader = 27;
  static constexpr unsigned kContinues = 0x01;
  static constexpr unsigned kBegins = 0x02;
  static constexpr unsigned kEnds = 0x04;
  // An Opus stream's head and comment packets come before its audio.
  static constexpr std::int64_t kOpusHeaders = 2;

  // The samples at 48 kHz of an Opus packet whose first bytes are toc and count: its frames' size
  // by the configuration its first byte gives, times its frames.
  static std::int64_t OpusSamples(unsigned toc, unsigned count)
  {
    static constexpr std::int64_t kSilk[] = {480, 960, 1920, 2880};
    const unsigned config = toc >> 3;
    const std::int64_t frame = config < 12   ? kSilk[config & 3]
                               : config < 16 ? 480 << (config & 1)
                                             : 120 << (config & 3);
    const unsigned code = toc & 3;
    const std::int64_t frames = code == 0 ? 1 : code < 3 ? 2 : (count & 0x3F);
    return frame * frames;
  }

  // The samples of the Opus packets that end on the page; whether any ends there in m_ends.
  std::int64_t PageSamples(const unsigned char* page, std::size_t segments, bool continues)
  {
    if (!continues)
    {
      m_head = 0;
      m_dropping = false;
    }
    const unsigned char* body = page + kHeader + segments;
    std::int64_t samples = 0;
    m_ends = false;
    for (std::size_t n = 0; n < segments; ++n)
    {
      const std::size_t lace = page[kHeader + n];
      for (std::size_t b = 0; b < lace && m_head < 2; ++b)
        m_first[m_head++] = body[b];
      body += lace;
      if (lace == 255)
        continue;
      m_ends = true;
      if (!m_dropping)
      {
        if (m_opus && m_packets >= kOpusHeaders && m_head > 0)
          samples += OpusSamples(m_first[0], m_head > 1 ? m_first[1] : 0);
        ++m_packets;
      }
      m_dropping = false;
      m_head = 0;
    }
    return samples;
  }

  bool m_opus = false;
  bool m_begun = false;
  std::uint32_t m_sequence = 0; // of the last page that is not empty
  std::uint32_t m_run = 0;      // empty pages since
  bool m_runFollows = true;     // their numbers go on from it
  bool m_leaveRun = false;
  // A packet whose start was lost in a gap is passed over.
  bool m_dropping = false;
  // The first bytes of the packet being read, which the last page may have left open.
  unsigned char m_first[2] = {};
  std::size_t m_head = 0;
  std::int64_t m_packets = 0;  // ended so far
  bool m_ends = false;         // a packet ends on the last page taken
  std::int64_t m_granule = -1; // where the audio of the pages taken ends; -1 before any
  // Of the last page of audio: where the audio before it ends (-1 after a gap), its samples and
  // its place.
  std::int64_t m_before = -1;
  std::int64_t m_lastSamples = 0;
  std::uint64_t m_lastAt = 0;
  std::uint64_t m_shownAt = 0;
  std::int64_t m_shown = 0;
  std::int64_t m_damagedFrom = -1;
};

} // namespace WavelornHost
