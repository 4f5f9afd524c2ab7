#include "TagInventory.h"

#include "ByteOrder.h"
#include "MpegStream.h"
#include "OggStreams.h"
#include "TagChunkNames.h"

#include <sndfile.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace WavelornHost {

namespace {

// The bytes of a key or name shown; a byte more is read to tell a longer one, whose rest is
// skipped.
constexpr std::size_t kMostKeyBytes = 64;

// The bytes of pieces of a file, one piece after another (an Ogg packet across its pages), read
// through a buffer of its own. Unsynchronised, a zero byte after 0xFF is left out: ID3's escape of
// bytes that would look like the start of an MPEG frame.
class CPieceReader
{
public:
  struct SPiece
  {
    std::uint64_t at;
    std::uint64_t bytes;
  };

  CPieceReader(int fd, std::vector<SPiece> pieces) : m_fd(fd), m_pieces(std::move(pieces)) {}
  CPieceReader(const CPieceReader&) = delete;
  CPieceReader& operator=(const CPieceReader&) = delete;

  void SetUnsynchronised(bool unsynchronised) { m_unsynchronised = unsynchronised; }
  // The bytes read or skipped so far.
  std::uint64_t GetPosition() const { return m_position; }

  // False at the pieces' end, or where the file could not be read.
  bool Next(unsigned char& byte)
  {
    for (;;)
    {
      if (m_used == m_held && !Fill())
        return false;
      byte = m_buffer[m_used++];
      const bool escape = m_unsynchronised && m_afterFF && byte == 0;
      m_afterFF = byte == 0xFF;
      if (!escape)
      {
        ++m_position;
        return true;
      }
    }
  }

  bool Read(unsigned char* bytes, std::size_t count)
  {
    for (std::size_t n = 0; n < count; ++n)
      if (!Next(bytes[n]))
        return false;
    return true;
  }

  // To the position at, where it is not behind.
  bool SkipTo(std::uint64_t at)
  {
    if (at < m_position)
      return false;
    std::uint64_t count = at - m_position;
    unsigned char byte = 0;
    if (m_unsynchronised)
    {
      for (; count > 0; --count)
        if (!Next(byte))
          return false;
      return true;
    }
    const std::uint64_t buffered = std::min<std::uint64_t>(count, m_held - m_used);
    m_used += static_cast<std::size_t>(buffered);
    m_position += buffered;
    count -= buffered;
    // Past what is buffered, nothing is read.
    while (count > 0)
    {
      if (m_piece == m_pieces.size())
        return false;
      const std::uint64_t left = m_pieces[m_piece].bytes - m_inPiece;
      const std::uint64_t step = std::min(left, count);
      m_inPiece += step;
      m_position += step;
      count -= step;
      if (m_inPiece == m_pieces[m_piece].bytes)
      {
        ++m_piece;
        m_inPiece = 0;
      }
    }
    return true;
  }

private:
  bool Fill()
  {
    while (m_piece < m_pieces.size() && m_inPiece == m_pieces[m_piece].bytes)
    {
      ++m_piece;
      m_inPiece = 0;
    }
    if (m_piece == m_pieces.size())
      return false;
    const SPiece& piece = m_pieces[m_piece];
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), piece.bytes - m_inPiece));
    const ssize_t got = ::pread(m_fd, m_buffer.data(), wanted, static_cast<off_t>(piece.at + m_inPiece));
    if (got <= 0)
    {
      m_piece = m_pieces.size();
      return false;
    }
    m_inPiece += static_cast<std::uint64_t>(got);
    m_used = 0;
    m_held = static_cast<std::size_t>(got);
    return true;
  }

  int m_fd;
  std::vector<SPiece> m_pieces;
  std::size_t m_piece = 0;
  std::uint64_t m_inPiece = 0;
  std::array<unsigned char, 16384> m_buffer{};
  std::size_t m_used = 0;
  std::size_t m_held = 0;
  std::uint64_t m_position = 0;
  bool m_unsynchronised = false;
  bool m_afterFF = false;
};

// A name as a message shows it: printable ASCII, whole up to kMostKeyBytes.
std::string Printable(const std::string& name)
{
  std::string shown;
  for (const char c : name.substr(0, kMostKeyBytes))
    shown += c >= ' ' && c < 0x7F ? c : '?';
  return name.size() > kMostKeyBytes ? shown + "..." : shown;
}

// The inventory as it is gathered: of each kind the library reads, how many were given and
// whether the one it keeps goes on past a NUL.
class CInventory
{
public:
  void AddPicture() { ++m_inventory.pictures; }

  void AddOther(const std::string& name)
  {
    ++m_inventory.others;
    const std::string shown = Printable(name);
    std::vector<std::string>& names = m_inventory.names;
    if (names.size() < kMostNamedTags && std::find(names.begin(), names.end(), shown) == names.end())
      names.push_back(shown);
  }

  // A tag of kind, which the library keeps the first of, or the last where lastWins. Of the last,
  // one that is preferred (an ID3 comment without a description) stands over those that are not.
  // One from an ID3v2 tag before a FLAC stream (fromId3) stands over none of the stream's own.
  void Offer(int kind, const std::string& name, bool cutAtNul, bool lastWins, bool preferred = true,
             bool fromId3 = false)
  {
    SSlot& slot = m_slots[static_cast<std::size_t>(kind) % m_slots.size()];
    const bool kept = slot.count++ == 0 || (lastWins && (preferred || !slot.preferred) && !(fromId3 && slot.own));
    if (slot.names.size() < kMostNamedTags)
      slot.names.push_back(Printable(name));
    slot.id3 = slot.id3 || fromId3;
    if (kept)
    {
      slot.kept = slot.count - 1;
      slot.keptName = Printable(name);
      slot.cutAtNul = cutAtNul;
      slot.preferred = preferred;
      slot.own = !fromId3;
    }
  }

  STagInventory Take()
  {
    for (std::size_t kind = 0; kind < m_slots.size(); ++kind)
    {
      SSlot& slot = m_slots[kind];
      if (slot.cutAtNul)
        m_inventory.cutAtNul.push_back(static_cast<int>(kind));
      if (slot.count > 1)
        m_inventory.repeated.push_back({static_cast<int>(kind), slot.count, std::move(slot.names), slot.kept,
                                        std::move(slot.keptName), slot.own && slot.id3});
    }
    return std::move(m_inventory);
  }

private:
  struct SSlot
  {
    std::size_t count = 0;
    std::vector<std::string> names;
    std::size_t kept = 0;
    std::string keptName;
    bool cutAtNul = false;
    bool preferred = false;
    bool own = false; // the one kept is no frame of an ID3v2 tag before a FLAC stream
    bool id3 = false; // such a frame was offered
  };

  STagInventory m_inventory;
  // By SF_STR_* kind, which runs to SF_STR_GENRE.
  std::array<SSlot, SF_STR_GENRE + 1> m_slots{};
};

// Reads units of width bytes to the first NUL unit or bytes' end, counting bytes down. Where name
// is given, what can be shown of the text is put in it; where unsynchronised, a zero byte after
// 0xFF is left out. The units read before the NUL, byte-order marks aside.
std::size_t ReadToNul(CPieceReader& reader, std::uint64_t& bytes, int width, bool unsynchronised,
                      std::string* name = nullptr)
{
  std::size_t units = 0;
  unsigned unit = 0;
  int held = 0;
  bool afterFF = false;
  unsigned char byte = 0;
  while (bytes > 0)
  {
    // A file that ends early ends the text.
    if (!reader.Next(byte))
    {
      bytes = 0;
      break;
    }
    --bytes;
    if (unsynchronised && afterFF && byte == 0)
    {
      afterFF = false;
      continue;
    }
    afterFF = byte == 0xFF;
    unit = unit << 8 | byte;
    if (++held < width)
      continue;
    if (unit == 0)
      return units;
    if (unit != 0xFEFF && unit != 0xFFFE)
    {
      ++units;
      // A UTF-16 character's byte that is not zero.
      const char shown = static_cast<char>(unit > 0xFF && (unit & 0xFF) == 0 ? unit >> 8 : unit);
      if (name != nullptr && name->size() <= kMostKeyBytes)
        *name += unit > 0xFF && (unit & 0xFF) != 0 && (unit >> 8) != 0 ? '?' : shown;
    }
    unit = 0;
    held = 0;
  }
  return units;
}

// Whether text of bytes goes on past a NUL unit: what the library does not read of it.
bool GoesOnPastNul(CPieceReader& reader, std::uint64_t bytes, int width, bool unsynchronised)
{
  ReadToNul(reader, bytes, width, unsynchronised);
  while (bytes > 0)
  {
    if (ReadToNul(reader, bytes, width, unsynchronised) > 0)
      return true;
  }
  return false;
}

// The kind of a Vorbis comment's key, upper case, as the library reads it of FLAC and Ogg Vorbis
// or of Opus (which reads ENCODER for the software); 0 for one it does not read.
int CommentKind(const std::string& key, bool opus)
{
  static const std::pair<const char*, int> kKeys[] = {{"TITLE", SF_STR_TITLE},     {"COPYRIGHT", SF_STR_COPYRIGHT},
                                                      {"ARTIST", SF_STR_ARTIST},   {"COMMENT", SF_STR_COMMENT},
                                                      {"DATE", SF_STR_DATE},       {"ALBUM", SF_STR_ALBUM},
                                                      {"LICENSE", SF_STR_LICENSE}, {"TRACKNUMBER", SF_STR_TRACKNUMBER},
                                                      {"GENRE", SF_STR_GENRE}};
  for (const auto& known : kKeys)
    if (key == known.first)
      return known.second;
  return key == (opus ? "ENCODER" : "SOFTWARE") ? SF_STR_SOFTWARE : 0;
}

// Fields that describe how the input was encoded, not its audio: the program that encoded it and
// its settings, and the channel mask of the WAV a FLAC was made of. The output's encoder says its
// own.
bool IsEncodingField(const std::string& key)
{
  return key == "ENCODER" || key == "ENCODER_OPTIONS" || key == "WAVEFORMATEXTENSIBLE_CHANNEL_MASK";
}

// The comments of a Vorbis comment header, from its vendor's length to end: each entry a length
// and "KEY=value". FLAC and Vorbis keep the first of a kind, Opus the last.
void ReadComments(CPieceReader& reader, std::uint64_t end, bool opus, CInventory& inventory)
{
  unsigned char word[4];
  if (!reader.Read(word, 4) || !reader.SkipTo(std::min(reader.GetPosition() + LittleEndian(word, 4), end)) ||
      !reader.Read(word, 4))
    return;
  for (std::uint64_t count = LittleEndian(word, 4); count > 0 && reader.GetPosition() < end; --count)
  {
    if (!reader.Read(word, 4))
      return;
    const std::uint64_t entryEnd = std::min(reader.GetPosition() + LittleEndian(word, 4), end);
    std::string key;
    bool named = false;
    unsigned char byte = 0;
    while (reader.GetPosition() < entryEnd && key.size() <= kMostKeyBytes && reader.Next(byte))
    {
      named = byte == '=';
      if (named)
        break;
      key += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
    }
    const int kind = named ? CommentKind(key, opus) : 0;
    if (key == "METADATA_BLOCK_PICTURE" || key == "COVERART")
      inventory.AddPicture();
    else if (kind != 0)
      inventory.Offer(kind, key, GoesOnPastNul(reader, entryEnd - reader.GetPosition(), 1, false), opus);
    else if (!key.empty() && !IsEncodingField(key))
      inventory.AddOther(key);
    if (!reader.SkipTo(entryEnd))
      return;
  }
}

// The kind of an ID3v2 frame as the MPEG decoder and the library read it, in the names of
// version 3 and 4; 0 for a frame they do not read.
int FrameKind(const std::string& id)
{
  static const std::pair<const char*, int> kFrames[] = {
      {"TIT2", SF_STR_TITLE},  {"TCOP", SF_STR_COPYRIGHT},   {"TSSE", SF_STR_SOFTWARE}, {"TENC", SF_STR_SOFTWARE},
      {"TPE1", SF_STR_ARTIST}, {"COMM", SF_STR_COMMENT},     {"TYER", SF_STR_DATE},     {"TDRC", SF_STR_DATE},
      {"TALB", SF_STR_ALBUM},  {"TRCK", SF_STR_TRACKNUMBER}, {"TCON", SF_STR_GENRE}};
  for (const auto& known : kFrames)
    if (id == known.first)
      return known.second;
  return 0;
}

// Version 2's three-letter name of a frame as version 3 names it, for those the decoder reads.
std::string FrameOfVersion3(const std::string& id)
{
  static const std::pair<const char*, const char*> kNames[] = {
      {"TT2", "TIT2"}, {"TCR", "TCOP"}, {"TSS", "TSSE"}, {"TEN", "TENC"}, {"TP1", "TPE1"}, {"COM", "COMM"},
      {"TYE", "TYER"}, {"TAL", "TALB"}, {"TRK", "TRCK"}, {"TCO", "TCON"}, {"PIC", "APIC"}};
  for (const auto& name : kNames)
    if (id == name.first)
      return name.second;
  return id;
}

// The frames of the ID3v2 tag at at, of size bytes in all, as the MPEG decoder reads it, of the
// kinds the library keeps; before a FLAC stream (beforeFlac), under the stream's own comments.
void ReadId3(int fd, std::uint64_t at, std::uint64_t size, bool beforeFlac, CInventory& inventory)
{
  unsigned char header[10];
  if (size < sizeof header || ::pread(fd, header, sizeof header, static_cast<off_t>(at)) != sizeof header)
    return;
  const int version = header[3];
  const int flags = header[5];
  // Version 2 compressed its tags whole, in a way never set down.
  if (version < 2 || version > 4 || (version == 2 && (flags & 0x40) != 0))
    return;
  CPieceReader reader(fd, {{at + sizeof header, size - sizeof header}});
  // Before version 4 the sizes are those of the tag's bytes with their escapes left out.
  reader.SetUnsynchronised(version < 4 && (flags & 0x80) != 0);
  unsigned char bytes[10];
  if (version > 2 && (flags & 0x40) != 0)
  {
    if (!reader.Read(bytes, 4))
      return;
    const std::uint64_t extended = version == 3 ? BigEndian(bytes, 4) : Syncsafe(bytes);
    if (!reader.SkipTo(version == 3 ? 4 + extended : std::max<std::uint64_t>(extended, 4)))
      return;
  }
  const int idBytes = version == 2 ? 3 : 4;
  const int headerBytes = version == 2 ? 6 : 10;
  while (reader.Read(bytes, static_cast<std::size_t>(headerBytes)))
  {
    std::string id(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(idBytes));
    // Padding, or bytes that are no frame: the frames have ended.
    if (!std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }))
      return;
    const std::uint64_t frameBytes = version == 2   ? BigEndian(bytes + 3, 3)
                                     : version == 3 ? BigEndian(bytes + 4, 4)
                                                    : Syncsafe(bytes + 4);
    const std::uint64_t end = reader.GetPosition() + frameBytes;
    std::uint64_t left = frameBytes;
    // What comes before a frame's text, and whether its text is there to be read.
    const int format = version == 2 ? 0 : bytes[9];
    std::uint64_t before = 0;
    bool plain = true;
    if (version == 3)
    {
      before = ((format & 0x80) != 0 ? 4u : 0u) + ((format & 0x40) != 0 ? 1u : 0u) + ((format & 0x20) != 0 ? 1u : 0u);
      plain = (format & 0xC0) == 0;
    }
    else if (version == 4)
    {
      before = ((format & 0x40) != 0 ? 1u : 0u) + ((format & 0x04) != 0 ? 1u : 0u) + ((format & 0x01) != 0 ? 4u : 0u);
      plain = (format & 0x0C) == 0;
    }
    const bool unsynchronised = version == 4 && ((format & 0x02) != 0 || (flags & 0x80) != 0);
    if (version == 2)
      id = FrameOfVersion3(id);
    const int kind = FrameKind(id);
    unsigned char encoding = 0;
    const bool text = plain && before < left && reader.SkipTo(reader.GetPosition() + before) && reader.Next(encoding);
    left -= text ? before + 1 : left;
    // Latin-1 and UTF-8 end a text in one zero byte, UTF-16 in two.
    const int width = encoding == 1 || encoding == 2 ? 2 : 1;
    if (id == "APIC")
      inventory.AddPicture();
    else if (kind == SF_STR_COMMENT)
    {
      // A language, a description, then the text: one without a description is read first.
      bool described = false;
      if (text && left >= 3 && reader.SkipTo(reader.GetPosition() + 3))
      {
        left -= 3;
        described = ReadToNul(reader, left, width, unsynchronised) > 0;
      }
      inventory.Offer(kind, id, text && GoesOnPastNul(reader, left, width, unsynchronised), true, !described,
                      beforeFlac);
    }
    else if (kind != 0)
      inventory.Offer(kind, id, text && GoesOnPastNul(reader, left, width, unsynchronised), true, true, beforeFlac);
    // A length in milliseconds, as the encoder counted it: no tag of the audio either.
    else if (id != "TLEN")
    {
      std::string name;
      if (id == "TXXX" && text)
        ReadToNul(reader, left, width, unsynchronised, &name);
      inventory.AddOther(name.empty() ? id : name);
    }
    if (!reader.SkipTo(end))
      return;
  }
}

// The metadata blocks of a FLAC stream whose magic is at at: each a byte of its type and a flag
// for the last, and 24 bits of its length.
void ReadFlac(int fd, std::uint64_t at, std::uint64_t length, CInventory& inventory)
{
  CPieceReader reader(fd, {{at, length - at}});
  unsigned char bytes[4];
  if (!reader.Read(bytes, 4) || std::memcmp(bytes, "fLaC", 4) != 0)
    return;
  for (bool last = false, first = true; !last && reader.Read(bytes, 4); first = false)
  {
    last = (bytes[0] & 0x80) != 0;
    // A second stream information, or a type kept out of the format, is no block header (see
    // ReadFlacMetadata).
    if ((!first && (bytes[0] & 0x7F) == 0) || (bytes[0] & 0x7F) == 127)
      return;
    const std::uint64_t end = reader.GetPosition() + BigEndian(bytes + 1, 3);
    if ((bytes[0] & 0x7F) == 4)
      ReadComments(reader, end, false, inventory);
    else if ((bytes[0] & 0x7F) == 6)
      inventory.AddPicture();
    if (!reader.SkipTo(end))
      return;
  }
}

// The comment packet of an Ogg file's first stream, the second of its packets, as the segment
// tables of its pages place its bytes.
void ReadOgg(int fd, std::uint64_t length, CInventory& inventory)
{
  const SOggHeaders headers = ReadOggHeaders(fd, length);
  if (headers.packets.size() < 2)
    return;
  // The pieces as far as the file holds them.
  std::vector<CPieceReader::SPiece> pieces;
  std::uint64_t total = 0;
  for (const SByteRange& range : headers.packets[1])
  {
    const std::uint64_t bytes = range.at >= length ? 0 : std::min(range.bytes, length - range.at);
    pieces.push_back({range.at, bytes});
    total += bytes;
  }
  const bool opus = headers.opus;
  CPieceReader reader(fd, std::move(pieces));
  unsigned char magic[8];
  const std::size_t magicBytes = opus ? 8 : 7;
  if (reader.Read(magic, magicBytes) && std::memcmp(magic, opus ? "OpusTags" : "\x03vorbis", magicBytes) == 0)
    ReadComments(reader, total, opus, inventory);
}

// The kind of a WAV file's INFO entry or an AIFF file's text chunk whose text the library reads
// to its first NUL; 0 for others.
int ChunkKind(const std::string& id, bool aiff)
{
  return aiff ? AiffTextKind(id.c_str()) : InfoEntryKind(id.c_str());
}

// The texts of a WAV file's LIST INFO chunks, or of an AIFF file's text chunks, that go on past a
// NUL. Chunks are an id and a size (little-endian in WAV), and a byte of padding after an odd size.
void ReadChunks(int fd, std::uint64_t length, bool aiff, CInventory& inventory)
{
  CPieceReader reader(fd, {{0, length}});
  unsigned char bytes[12];
  if (!reader.Read(bytes, 12) || std::memcmp(bytes, aiff ? "FORM" : "RIFF", 4) != 0 ||
      (aiff ? std::memcmp(bytes + 8, "AIFF", 4) != 0 && std::memcmp(bytes + 8, "AIFC", 4) != 0
            : std::memcmp(bytes + 8, "WAVE", 4) != 0))
    return;
  const auto size = [aiff](const unsigned char* field) { return aiff ? BigEndian(field, 4) : LittleEndian(field, 4); };
  // No chunk has a name that is not printable, as the library reads them: what follows the audio
  // of a WAV of no size (silence, a walk of 8 bytes at a time) is not walked.
  const auto printable = [&bytes] {
    return std::all_of(bytes, bytes + 4, [](unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; });
  };
  while (reader.Read(bytes, 8) && printable())
  {
    const std::string id(reinterpret_cast<const char*>(bytes), 4);
    const std::uint64_t end = reader.GetPosition() + size(bytes + 4);
    // A chunk that holds text, or a WAV's list of them.
    const bool list = !aiff && id == "LIST" && reader.Read(bytes, 4) && std::memcmp(bytes, "INFO", 4) == 0;
    std::uint64_t at = reader.GetPosition();
    while (list && at + 8 <= end && reader.Read(bytes, 8))
    {
      const std::uint64_t textEnd = std::min(reader.GetPosition() + size(bytes + 4), end);
      const std::string entry(reinterpret_cast<const char*>(bytes), 4);
      if (const int kind = ChunkKind(entry, false); kind != 0)
        inventory.Offer(kind, entry, GoesOnPastNul(reader, textEnd - reader.GetPosition(), 1, false), true);
      at = textEnd + (textEnd & 1);
      if (!reader.SkipTo(std::min(at, end)))
        return;
    }
    if (const int kind = aiff ? ChunkKind(id, true) : 0; kind != 0)
      inventory.Offer(kind, id, GoesOnPastNul(reader, end - reader.GetPosition(), 1, false), true);
    if (!reader.SkipTo(end + (end & 1)))
      return;
  }
}

} // namespace

STagInventory ReadTagInventory(int fd, std::uint64_t length, int format)
{
  CInventory inventory;
  switch (format & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_FLAC: {
    // The library looks past an ID3v2 tag for any type, and reads none of it: the host reads it
    // after the stream's own comments.
    const std::uint64_t id3 = Id3TagBytes(fd, 0, length);
    ReadFlac(fd, id3, length, inventory);
    ReadId3(fd, 0, id3, true, inventory);
    break;
  }
  case SF_FORMAT_OGG:
    ReadOgg(fd, length, inventory);
    break;
  case SF_FORMAT_MPEG:
    ReadId3(fd, 0, Id3TagBytes(fd, 0, length), false, inventory);
    break;
  case SF_FORMAT_WAV:
  case SF_FORMAT_WAVEX:
  case SF_FORMAT_AIFF:
    ReadChunks(fd, length, (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF, inventory);
    break;
  default:
    break;
  }
  return inventory.Take();
}

} // namespace WavelornHost
