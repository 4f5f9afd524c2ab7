#pragma once

// The pages of an Ogg file read through one buffer, in the order they come: a walk over a file
// of many small pages (a million empty ones) costs a read of the buffer's size now and then, not
// reads of each page.

#include "ByteOrder.h"
#include "Interruption.h"
#include "OggChecksum.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace WavelornHost {

class COggPageReader
{
public:
  static constexpr std::size_t kHeader = 27;
  // The largest page: its header, 255 lacing values, 255 segments of 255 bytes.
  static constexpr std::size_t kMostPage = kHeader + 255 + 255 * 255;

  // The file fd up to end.
  COggPageReader(int fd, std::uint64_t end) : m_fd(fd), m_end(end), m_buffer(std::make_unique<unsigned char[]>(kBuffer))
  {
  }

  std::uint64_t GetEnd() const { return m_end; }

  // The count bytes from at (count no more than kMostPage), where the file holds them all before
  // its end; null where it does not or a read fails. They stay until the next call.
  const unsigned char* Bytes(std::uint64_t at, std::size_t count)
  {
    std::size_t got = 0;
    const unsigned char* bytes = Some(at, count, got);
    return got == count ? bytes : nullptr;
  }

  // As many of the count bytes from at (count no more than the buffer's size) as the file holds
  // before its end, their count in got.
  const unsigned char* Some(std::uint64_t at, std::size_t count, std::size_t& got)
  {
    got = 0;
    if (at >= m_end)
      return m_buffer.get();
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_end - at));
    if (at < m_at || at + count > m_at + m_held)
      Fill(at);
    if (at >= m_at && at < m_at + m_held)
      got = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_at + m_held - at));
    return m_buffer.get() + (at - m_at);
  }

  // The size of the page at at where it reads back whole (its capture pattern, its lacing within
  // the end, its checksum); 0 where it does not. Its bytes are then Bytes(at, size).
  std::uint64_t WholePage(std::uint64_t at)
  {
    const unsigned char* header = Bytes(at, kHeader);
    if (header == nullptr || std::memcmp(header, "OggS", 4) != 0)
      return 0;
    const std::size_t segments = header[26];
    const unsigned char* page = Bytes(at, kHeader + segments);
    if (page == nullptr)
      return 0;
    std::size_t size = kHeader + segments;
    for (std::size_t n = 0; n < segments; ++n)
      size += page[kHeader + n];
    page = Bytes(at, size);
    if (page == nullptr)
      return 0;
    // The checksum is of the page with its own field as zeros.
    constexpr unsigned char kZeros[4] = {};
    std::uint32_t checksum = OggChecksum(page, 22);
    checksum = OggChecksum(kZeros, sizeof kZeros, checksum);
    checksum = OggChecksum(page + 26, size - 26, checksum);
    return checksum == static_cast<std::uint32_t>(LittleEndian(page + 22, 4)) ? size : 0;
  }

  // Where the next capture pattern starts from at on; the end where none does, or a signal came
  // (the run ends for it).
  std::uint64_t NextCapture(std::uint64_t at)
  {
    while (at + 4 <= m_end && CInterruptionScope::GetSignal() == 0)
    {
      std::size_t got = 0;
      const unsigned char* bytes = Some(at, kBuffer, got);
      if (got < 4)
        return m_end;
      for (std::size_t n = 0; n + 4 <= got; ++n)
        if (bytes[n] == 'O' && std::memcmp(bytes + n, "OggS", 4) == 0)
          return at + n;
      at += got - 3;
    }
    return m_end;
  }

private:
  // Holds two of the largest pages, so that a page is whole in it wherever it is filled from.
  static constexpr std::size_t kBuffer = 256 * 1024;

  void Fill(std::uint64_t at)
  {
    m_at = at;
    m_held = 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kBuffer, m_end - at));
    while (m_held < wanted)
    {
      const ssize_t got = ::pread(m_fd, m_buffer.get() + m_held, wanted - m_held, static_cast<off_t>(at + m_held));
      if (got <= 0)
        break;
      m_held += static_cast<std::size_t>(got);
    }
  }

  int m_fd;
  std::uint64_t m_end;
  std::unique_ptr<unsigned char[]> m_buffer;
  std::uint64_t m_at = 0;
  std::size_t m_held = 0;
};

} // namespace WavelornHost
