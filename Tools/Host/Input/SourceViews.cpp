/*
 * Serves a file descriptor to the audio library through sndfile's virtual I/O callbacks, as a view
 * that can differ from the file without changing it. Two kinds of place are in use: the position
 * the library seeks and reads by counts only the bytes shown, while fields, ranges, the buffer and
 * the end found are in the file's own places. A read translates its position through InFile, takes
 * the bytes from Fetch or makes zeros, then lays the fields over them. ShowFile builds such a view
 * from a parsed header, choosing which size field to replace and which chunks to drop.
 */
#include "SourceViews.h"

#include "Interruption.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace WavelornHost {

// The initializers of m_zerosFrom and m_length read m_end, so m_end must stay declared before
// them. Zeros starting at the end means the view has none until EndAt asks for some.
CSourceFile::CSourceFile(int fd, std::uint64_t length, std::size_t buffered)
  : m_fd(fd), m_end(static_cast<sf_count_t>(length)), m_zerosFrom(m_end), m_length(m_end),
    m_buffer(new unsigned char[buffered]), m_bufferSize(static_cast<sf_count_t>(buffered))
{
}

// The buffer holds the file's own bytes and fields go onto the caller's copy, so a field may be
// added after reads have begun.
void CSourceFile::AddField(std::uint64_t at, std::string field)
{
  m_fields.emplace_back(static_cast<sf_count_t>(at), std::move(field));
}

void CSourceFile::LeaveOut(std::vector<SByteRange> ranges)
{
  // The new ranges replace the earlier ones, and the length is counted afresh from m_end rather
  // than from its last value.
  m_left = std::move(ranges);
  m_length = m_end;
  for (const SByteRange& range : m_left)
    m_length -= static_cast<sf_count_t>(range.bytes);
}

void CSourceFile::EndAt(std::uint64_t at, std::uint64_t zeros)
{
  // What was left out past the new end is no longer in the view to leave out.
  std::vector<SByteRange> left;
  for (const SByteRange& range : m_left)
    if (range.at < at)
      left.push_back(range);
  m_end = static_cast<sf_count_t>(at + zeros);
  // LeaveOut derives the length from m_end, so the new end has to be set first. EndAt(1000, 24)
  // with nothing left out gives a length of 1024, its last 24 bytes zeros.
  LeaveOut(std::move(left));
  m_zerosFrom = static_cast<sf_count_t>(at);
  m_buffered = 0;
}

sf_count_t CSourceFile::Seek(sf_count_t offset, int whence, void* self)
{
  CSourceFile& file = Of(self);
  const sf_count_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.m_position : file.m_length;
  // A target before the start fails and keeps the position; one past the end is accepted, and
  // reads there give 0 bytes.
  if (offset < -from)
    return -1;
  file.m_position = from + offset;
  return file.m_position;
}

sf_count_t CSourceFile::Read(void* data, sf_count_t count, void* self)
{
  CSourceFile& file = Of(self);
  // A signal ends whatever a decoder does with the bytes (a long search through damage for the
  // next frame or page among them): it is shown the end, and the run ends for the signal before
  // anything is said of the input's.
  if (CInterruptionScope::GetSignal() != 0)
    return 0;
  auto* bytes = static_cast<unsigned char*>(data);
  sf_count_t done = 0;
  while (done < count && file.m_position < file.m_length)
  {
    const auto [at, end] = file.InFile(file.m_position);
    sf_count_t got = 0;
    if (at >= file.m_zerosFrom)
    {
      got = std::min(count - done, end - at);
      std::memset(bytes + done, 0, static_cast<std::size_t>(got));
    }
    else
      got = file.Fetch(bytes + done, std::min({count - done, end - at, file.m_zerosFrom - at}), at);
    // A short fetch goes round the loop again, so the place recorded is where no byte came at all.
    // The lowest such place is kept.
    if (got <= 0 && (file.m_endFound < 0 || at < file.m_endFound))
      file.m_endFound = at;
    if (got <= 0)
      break;
    file.PutFields(bytes + done, got, at);
    file.m_position += got;
    done += got;
  }
  return done;
}

// With 20 bytes left out at 100, view place 99 gives {99, 100}, and view place 100 moves on to
// file place 120, shown up to m_end.
std::pair<sf_count_t, sf_count_t> CSourceFile::InFile(sf_count_t at) const
{
  for (const SByteRange& range : m_left)
  {
    const auto start = static_cast<sf_count_t>(range.at);
    if (at < start)
      return {at, start};
    at += static_cast<sf_count_t>(range.bytes);
  }
  return {at, m_end};
}

sf_count_t CSourceFile::Fetch(unsigned char* data, sf_count_t wanted, sf_count_t at)
{
  const sf_count_t size = m_bufferSize;
  // Large reads bypass the buffer and leave its contents as they are; with a buffer size of 0
  // every read goes this way.
  if (wanted >= size)
  {
    const ssize_t got = ::pread(m_fd, data, static_cast<std::size_t>(wanted), at);
    return std::max<sf_count_t>(got, 0);
  }
  sf_count_t done = 0;
  while (done < wanted)
  {
    const sf_count_t from = at + done;
    // Also true when the buffer is empty, as after a failed read or EndAt.
    if (from < m_bufferAt || from >= m_bufferAt + m_buffered)
    {
      m_bufferAt = from;
      const sf_count_t ahead = std::min(size, m_end - from);
      m_buffered = ahead > 0
                       ? std::max<sf_count_t>(::pread(m_fd, m_buffer.get(), static_cast<std::size_t>(ahead), from), 0)
                       : 0;
      if (m_buffered == 0)
        break;
    }
    const sf_count_t taken = std::min(wanted - done, m_buffered - (from - m_bufferAt));
    std::memcpy(data + done, m_buffer.get() + (from - m_bufferAt), static_cast<std::size_t>(taken));
    done += taken;
  }
  return done;
}

void CSourceFile::PutFields(unsigned char* data, sf_count_t count, sf_count_t at) const
{
  for (const auto& [fieldAt, field] : m_fields)
  {
    // Only the overlap is written: a 4-byte field at 8 and a read from 10 put field bytes 2 and 3
    // at the start of data. Where fields overlap, the one added last wins.
    const sf_count_t end = std::min(at + count, fieldAt + static_cast<sf_count_t>(field.size()));
    for (sf_count_t place = std::max(at, fieldAt); place < end; ++place)
      data[place - at] = static_cast<unsigned char>(field[static_cast<std::size_t>(place - fieldAt)]);
  }
}

namespace {

// The bytes of value, most significant first where big.
std::string FieldOf(std::uint64_t value, int bytes, bool big)
{
  std::string field(static_cast<std::size_t>(bytes), '\0');
  for (int n = 0; n < bytes; ++n)
    field[static_cast<std::size_t>(big ? bytes - 1 - n : n)] = static_cast<char>(value >> (8 * n));
  return field;
}

} // namespace

std::unique_ptr<CSourceFile> ShowFile(int fd, const SDeclaredFormat& declared, EShownChunks chunks,
                                      std::size_t buffered)
{
  const std::uint64_t length = ShownLength(declared);
  auto file = std::make_unique<CSourceFile>(fd, length, buffered);
  if (IsAuSizeMisread(declared) || IsAuSizeOpen(declared))
    file->AddField(8, std::string(4, '\xFF'));
  else if (IsCafSizeOpenOrPastEnd(declared))
  {
    // What is left out after the size is none of the audio.
    std::uint64_t left = 0;
    for (const SHeaderChunk& chunk : declared.leftOut)
      if (chunk.at > declared.cafSizeAt && chunk.at + chunk.bytes <= length)
        left += chunk.bytes;
    // The size counts from just after its own 8 bytes: length 10000, size field at 56 and 100
    // bytes left out after it give 9836.
    file->AddField(declared.cafSizeAt, FieldOf(length - left - (declared.cafSizeAt + 8), 8, true));
  }
  else if (IsWaveSizeOpen(declared) && declared.longSizeAt != 0)
  {
    // RF64 reads the size from its ds64 chunk where the data chunk's is -1.
    file->AddField(declared.dataSizeAt, std::string(4, '\xFF'));
    file->AddField(declared.longSizeAt, FieldOf(declared.audioBytes, 8, false));
  }
  else if (IsWaveSizeOpen(declared))
  {
    // The library refuses audio coded in blocks of more frames than an int counts.
    std::uint64_t most = 0xFFFFFFFFu;
    // Dividing first rounds down to whole blocks: 1000 frames in 512 bytes allow 2147483 blocks,
    // or 1099511296 bytes.
    if (declared.blockBytes > 0 && declared.blockFrames > 0)
      most = std::min<std::uint64_t>(
          most, std::numeric_limits<int>::max() / declared.blockFrames * std::uint64_t{declared.blockBytes});
    file->AddField(declared.dataSizeAt, FieldOf(std::min(declared.audioBytes, most), 4, false));
  }
  for (const auto& [at, field] : declared.mendedFields)
    file->AddField(at, field);
  std::vector<SByteRange> ranges;
  // A chunk running past the shown length stays in, since LeaveOut would subtract bytes the view
  // does not have.
  for (const SHeaderChunk& chunk : declared.leftOut)
    if (chunk.at + chunk.bytes <= length)
      ranges.push_back({chunk.at, chunk.bytes});
  if (chunks == EShownChunks::kAudioOnly)
    for (const SHeaderChunk& chunk : declared.spare)
      if (chunk.at + chunk.bytes <= length)
        ranges.push_back({chunk.at, chunk.bytes});
  // InFile walks the ranges once in ascending order, and the two lists joined here need not be in
  // order together.
  std::sort(ranges.begin(), ranges.end(), [](const SByteRange& a, const SByteRange& b) { return a.at < b.at; });
  if (!ranges.empty())
    file->LeaveOut(std::move(ranges));
  return file;
}

} // namespace WavelornHost
