#pragma once

// The views through which the audio library is shown an input file: the file as its header is
// read, with fields put in other words and chunks left out, and the same with no end to seek to.

#include "AudioHeaders.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace WavelornHost {

// Bytes of a file: where they start and how many.
struct SByteRange
{
  std::uint64_t at = 0;
  std::uint64_t bytes = 0;
};

// A file as the audio library is shown it: size fields of its header in other words (an AU
// file's audio size left open, as a stream's is; a CAF file's data size as much as the file
// holds), chunks it cannot take left out, and the file ending where the audio its header
// announces ends.
class CSourceFile
{
public:
  // The file up to length. Reads of fewer than buffered bytes come out of a buffer of that size
  // (none for 0).
  CSourceFile(int fd, std::uint64_t length, std::size_t buffered = 0);
  CSourceFile(const CSourceFile&) = delete;
  CSourceFile& operator=(const CSourceFile&) = delete;

  // Another field, field in place of the file's bytes from at.
  void AddField(std::uint64_t at, std::string field);
  // The file shown without these bytes: ranges in order, apart, within the length. Places are
  // the file's, for fields as much as for ranges.
  void LeaveOut(std::vector<SByteRange> ranges);
  // The view ending at the file's place at instead, and going on in zeros bytes past it.
  void EndAt(std::uint64_t at, std::uint64_t zeros);
  // The first place in the file at which a read found it ending before the view does (a file
  // cut while it is read, or one that could not be read there); -1 where none did.
  std::int64_t GetEndFound() const { return m_endFound; }

  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};

private:
  static CSourceFile& Of(void* self) { return *static_cast<CSourceFile*>(self); }
  static sf_count_t Length(void* self) { return Of(self).m_length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self);
  static sf_count_t Read(void* data, sf_count_t count, void* self);
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return Of(self).m_position; }

  // Where the view's place at lies in the file, and where the bytes shown from there end.
  std::pair<sf_count_t, sf_count_t> InFile(sf_count_t at) const;
  // Up to wanted bytes of the file from at, fewer only where the file ends or a read fails.
  sf_count_t Fetch(unsigned char* data, sf_count_t wanted, sf_count_t at);
  // The fields over count bytes read from the file's place at.
  void PutFields(unsigned char* data, sf_count_t count, sf_count_t at) const;

  int m_fd;
  sf_count_t m_end; // where the view ends in the file
  sf_count_t m_zerosFrom; // where the file's bytes give way to zeros
  sf_count_t m_length;
  std::vector<std::pair<sf_count_t, std::string>> m_fields;
  std::vector<SByteRange> m_left;
  sf_count_t m_position = 0;
  std::unique_ptr<unsigned char[]> m_buffer; // read only where a read filled it
  sf_count_t m_bufferSize;
  sf_count_t m_bufferAt = 0;
  sf_count_t m_buffered = 0;
  std::int64_t m_endFound = -1;
};

// A file shown to the audio library with no end to seek to. The MPEG decoder then has no stream
// size to guess a length from, and reads a stream that no tag counts to its last frame.
class CEndlessView
{
public:
  explicit CEndlessView(CSourceFile& file) : m_file(file) {}
  CEndlessView(const CEndlessView&) = delete;
  CEndlessView& operator=(const CEndlessView&) = delete;

  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};

private:
  static CSourceFile& FileOf(void* self) { return static_cast<CEndlessView*>(self)->m_file; }
  static sf_count_t Length(void* self) { return FileOf(self).io.get_filelen(&FileOf(self)); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self)
  {
    return whence == SEEK_END ? -1 : FileOf(self).io.seek(offset, whence, &FileOf(self));
  }
  static sf_count_t Read(void* data, sf_count_t count, void* self)
  {
    return FileOf(self).io.read(data, count, &FileOf(self));
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return FileOf(self).io.tell(&FileOf(self)); }

  CSourceFile& m_file;
};

// What of a file the library is shown.
enum class EShownChunks
{
  kAll,
  kAudioOnly, // without the spare chunks of its header (see HasSpareChunks)
};

// The file at fd, whose header is declared, as the library reads it: as long as its audio
// (ShownLength), with the sizes the library would misread given in words it reads right (an AU
// size it adds up beyond its int as left open; a CAF data size left open or past the end as
// what the file holds; a WAVE data size not given as the audio's up to the chunks after it).
std::unique_ptr<CSourceFile> ShowFile(int fd, const SDeclaredFormat& declared, EShownChunks chunks,
                                      std::size_t buffered);

} // namespace WavelornHost
