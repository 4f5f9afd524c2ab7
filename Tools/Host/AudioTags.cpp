#include "AudioTags.h"

#include "InputText.h"
#include "Input/DecoderRoom.h"
#include "Input/MpegStream.h"
#include "Input/SourceViews.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

namespace WavelornHost {

namespace {

// Every string the library reads and writes; SF_STR_GENRE does not follow the others' numbers.
constexpr int kKinds[] = {SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_SOFTWARE, SF_STR_ARTIST,      SF_STR_COMMENT,
                          SF_STR_DATE,  SF_STR_ALBUM,     SF_STR_LICENSE,  SF_STR_TRACKNUMBER, SF_STR_GENRE};

const char* KindName(int kind)
{
  switch (kind)
  {
  case SF_STR_TITLE:
    return "title";
  case SF_STR_COPYRIGHT:
    return "copyright";
  case SF_STR_SOFTWARE:
    return "software";
  case SF_STR_ARTIST:
    return "artist";
  case SF_STR_COMMENT:
    return "comment";
  case SF_STR_DATE:
    return "date";
  case SF_STR_ALBUM:
    return "album";
  case SF_STR_LICENSE:
    return "licence";
  case SF_STR_TRACKNUMBER:
    return "track number";
  case SF_STR_GENRE:
    return "genre";
  default:
    return "tag";
  }
}

// What a type holds of the tags whole. Found by writing them with the audio library here and
// reading them back with it and with sox: past these its reader leaves a tag out, or the file
// breaks (a chunk without its size, or the audio's lost). Each limit is set below what was found.
struct STagRoom
{
  const char* type; // "an AIFF file"
  std::size_t each; // bytes of one text; 0 for no limit of its own
  std::size_t all;  // bytes of all the texts together; 0 for no limit
  bool utf8;        // text that is not UTF-8 is refused
};

STagRoom RoomOf(int format)
{
  switch (format & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_WAV:
  case SF_FORMAT_RF64:
    // The reader takes a text of up to 2,045 bytes; the writer loses sizes past its header's room.
    return {"a WAV file", 2000, 0, false};
  case SF_FORMAT_AIFF:
    // The reader takes a text chunk of up to 8,189 bytes; past 51,196 the chunk loses its size.
    return {"an AIFF file", 8000, 0, false};
  case SF_FORMAT_CAF:
    // The reader takes an info chunk of some 16,380 bytes; its strings are UTF-8.
    return {"a CAF file", 0, 16000, true};
  case SF_FORMAT_FLAC:
    // A metadata block's length has 24 bits; its writer drops text that is not UTF-8.
    return {"a FLAC file", 0, 16000000, true};
  case SF_FORMAT_OGG:
    // The Opus reader takes a comment header of some 51,200 bytes of text; Vorbis held 20 MB.
    // Their comments are UTF-8.
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS)
      return {"an Opus file", 0, 48000, true};
    return {"an Ogg file", 0, 0, true};
  default:
    return {"an AU file", 0, 0, false};
  }
}

// Whether the kind has a place in a file of the format.
bool Holds(int format, int kind)
{
  switch (format & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_AU:
    return false;
  case SF_FORMAT_AIFF:
    return kind == SF_STR_TITLE || kind == SF_STR_COPYRIGHT || kind == SF_STR_SOFTWARE || kind == SF_STR_ARTIST ||
           kind == SF_STR_COMMENT;
  case SF_FORMAT_WAV:
  case SF_FORMAT_RF64:
    return kind != SF_STR_LICENSE;
  default:
    return true;
  }
}

// The library keeps 127 bytes of the software text, its own name and version added: what passes
// that is cut silently.
constexpr std::size_t kSoftwareRoom = 100;

// The text cut to at most bytes, not within a UTF-8 character where it is UTF-8.
std::string CutAt(const std::string& text, std::size_t bytes)
{
  if (text.size() <= bytes)
    return text;
  std::size_t end = bytes;
  if (IsUtf8(text))
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      --end;
  return text.substr(0, end);
}

// "the title", "the title and artist", "the date, album and genre".
std::string Listed(const std::vector<int>& kinds)
{
  std::string text = "the ";
  for (std::size_t n = 0; n < kinds.size(); ++n)
    text += std::string(n == 0 ? "" : n + 1 == kinds.size() ? " and " : ", ") + KindName(kinds[n]);
  return text;
}

// What the host carries of an input's tags, and what not, in a note's words: "the picture and the
// tags ALBUMARTIST and another ARTIST left out (...)"; "" when it held nothing else.
std::string NotCarried(const STagInventory& inventory)
{
  if (inventory.pictures == 0 && inventory.others == 0)
    return "";
  std::string kinds;
  for (std::size_t n = 0; n < std::size(kKinds); ++n)
    kinds += std::string(n == 0 ? "" : n + 1 == std::size(kKinds) ? " and " : ", ") + KindName(kKinds[n]);
  const std::string pictures =
      inventory.pictures == 1 ? "the picture" : "the " + std::to_string(inventory.pictures) + " pictures";
  std::string others = inventory.names.size() == 1 && inventory.others == 1 ? "the tag " : "the tags ";
  const std::vector<std::string>& names = inventory.names;
  const std::size_t unnamed = inventory.others - std::min(inventory.others, names.size());
  for (std::size_t n = 0; n < names.size(); ++n)
    others += std::string(n == 0 ? "" : n + 1 == names.size() && unnamed == 0 ? " and " : ", ") + names[n];
  if (unnamed > 0)
    others += (names.empty() ? std::to_string(unnamed) : " and " + std::to_string(unnamed) + " more");
  if (inventory.pictures == 0)
    return others + " left out (the host carries no tags but the " + kinds + ")";
  if (inventory.others == 0)
    return pictures + " left out (the host carries no pictures)";
  return pictures + " and " + others + " left out (the host carries no pictures, and no tags but the " + kinds + ")";
}

// Where the tag stands among count of its kind: "first", "last", "third".
std::string Ordinal(std::size_t index, std::size_t count)
{
  static const char* const kWords[] = {"first", "second", "third", "fourth", "fifth"};
  if (index + 1 == count)
    return "last";
  return index < std::size(kWords) ? kWords[index] : "number " + std::to_string(index + 1);
}

// What of a kind given more than once is not carried, and which is: "the first of its 2 NAME
// tags left out (the host carries one title: the last, as the audio library reads it)".
std::string RepeatedWords(const SRepeatedTag& tag)
{
  const std::string kind = KindName(tag.kind);
  const bool same =
      std::all_of(tag.names.begin(), tag.names.end(), [&tag](const std::string& name) { return name == tag.keptName; });
  std::string left;
  if (same && tag.count == 2)
    left = "the " + Ordinal(tag.kept == 0 ? 1 : 0, 2) + " of its 2 " + tag.keptName + " tags";
  else if (same)
    left = std::to_string(tag.count - 1) + " of its " + std::to_string(tag.count) + " " + tag.keptName + " tags";
  else if (tag.ownOverId3)
  {
    // The frames left are the tag's, the stream's comments read first.
    std::vector<std::string> frames;
    for (std::size_t n = 0; n < tag.names.size(); ++n)
      if (tag.names[n] != tag.keptName && std::find(frames.begin(), frames.end(), tag.names[n]) == frames.end())
        frames.push_back(tag.names[n]);
    left = "the ";
    for (std::size_t n = 0; n < frames.size(); ++n)
      left += std::string(n == 0 ? "" : n + 1 == frames.size() ? " and " : ", ") + frames[n];
    left += " of its ID3v2 tag";
  }
  else
  {
    std::vector<std::string> lost;
    for (std::size_t n = 0; n < tag.names.size(); ++n)
      if (n != tag.kept)
        lost.push_back(tag.names[n]);
    const std::size_t more = tag.count - 1 - lost.size();
    left = "its ";
    for (std::size_t n = 0; n < lost.size(); ++n)
      left += std::string(n == 0 ? "" : n + 1 == lost.size() && more == 0 ? " and " : ", ") + lost[n];
    if (more > 0)
      left += " and " + std::to_string(more) + " more";
  }
  if (tag.ownOverId3)
    return left + " left out (the host carries one " + kind + ": the FLAC stream's own " + tag.keptName +
           ", which stands over the tag's)";
  const std::string kept = same ? "the " + Ordinal(tag.kept, tag.count) : "its " + tag.keptName;
  return left + " left out (the host carries one " + kind + ": " + kept + ", as the audio library reads it)";
}

// The strings the audio library reads of an ID3v2 tag of tagBytes at the start of fd, as it reads
// an MP3's: shown the tag before a few frames of silence (MPEG-1 layer III, 128 kbit/s at 44.1 kHz).
std::vector<std::pair<int, std::string>> ReadId3Strings(int fd, std::uint64_t tagBytes)
{
  constexpr std::uint64_t kFrameBytes = 417;
  constexpr std::uint64_t kFrames = 8;
  CSourceFile view(fd, tagBytes);
  view.EndAt(tagBytes, kFrames * kFrameBytes);
  for (std::uint64_t n = 0; n < kFrames; ++n)
    view.AddField(tagBytes + n * kFrameBytes, std::string("\xFF\xFB\x90\x00", 4));
  // Short of memory the tag would be left out without a word, where a run with it carries it.
  EnsureDecoderRoom(fd, tagBytes);
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&view.io, SFM_READ, &info, &view);
  std::vector<std::pair<int, std::string>> strings;
  if (file == nullptr && std::strstr(sf_strerror(nullptr), "malloc") != nullptr)
    throw std::bad_alloc();
  if (file == nullptr)
    return strings;
  for (const int kind : kKinds)
    if (const char* text = sf_get_string(file, kind); text != nullptr && *text != '\0')
      strings.emplace_back(kind, text);
  sf_close(file);
  return strings;
}

// "AIFF" of "an AIFF file".
std::string ShortName(std::string type)
{
  type = type.substr(type.find(' ') + 1);
  return type.substr(0, type.rfind(' '));
}

// The bytes the type holds of each text. Where it holds so many in all, the shortest are kept
// whole first and the longest share what is left: a long comment does not push out the title.
std::vector<std::size_t> BytesKept(const std::vector<std::pair<int, std::string>>& tags, const STagRoom& room)
{
  std::vector<std::size_t> shortestFirst(tags.size());
  for (std::size_t n = 0; n < tags.size(); ++n)
    shortestFirst[n] = n;
  std::stable_sort(shortestFirst.begin(), shortestFirst.end(),
                   [&tags](std::size_t a, std::size_t b) { return tags[a].second.size() < tags[b].second.size(); });
  std::vector<std::size_t> kept(tags.size());
  std::size_t left = room.all;
  for (std::size_t n = 0; n < shortestFirst.size(); ++n)
  {
    const std::size_t at = shortestFirst[n];
    const std::size_t size = tags[at].second.size();
    std::size_t bytes = std::min(tags[at].first == SF_STR_SOFTWARE ? kSoftwareRoom
                                 : room.each > 0                   ? room.each
                                                                   : size,
                                 size);
    if (room.all > 0)
    {
      bytes = std::min(bytes, left / (shortestFirst.size() - n));
      left -= bytes;
    }
    kept[at] = bytes;
  }
  return kept;
}

} // namespace

CAudioTags CAudioTags::Read(SNDFILE* file, int fd, std::uint64_t length)
{
  CAudioTags tags;
  for (const int kind : kKinds)
    if (const char* text = sf_get_string(file, kind); text != nullptr && *text != '\0')
      tags.Set(kind, text);
  SF_INFO info{};
  if (fd < 0 || sf_command(file, SFC_GET_CURRENT_SF_INFO, &info, sizeof info) != 0)
    return tags;
  tags.m_inventory = ReadTagInventory(fd, length, info.format);
  // The library reads none of an ID3v2 tag before a FLAC stream: its kinds that the stream's own
  // comments do not give are read as an MP3's.
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC)
    if (const std::uint64_t id3 = Id3TagBytes(fd, 0, length); id3 > 0)
      for (const auto& read : ReadId3Strings(fd, id3))
        if (std::none_of(tags.m_tags.begin(), tags.m_tags.end(),
                         [&read](const auto& tag) { return tag.first == read.first; }))
          tags.m_tags.push_back(read);
  return tags;
}

void CAudioTags::Set(int kind, const std::string& text)
{
  const auto same = std::find_if(m_tags.begin(), m_tags.end(), [kind](const auto& tag) { return tag.first == kind; });
  if (same != m_tags.end())
    same->second = text;
  else
    m_tags.emplace_back(kind, text);
}

std::size_t CAudioTags::GetBytes() const
{
  std::size_t bytes = 0;
  for (const auto& tag : m_tags)
    bytes += tag.second.size();
  return bytes;
}

bool CAudioTags::Write(SNDFILE* file) const
{
  // A kind the type has no place for is refused, and changes nothing else. The library's code
  // for memory it could not take is not public: its text is.
  for (const auto& tag : m_tags)
    if (const int code = sf_set_string(file, tag.first, tag.second.c_str());
        code != SF_ERR_NO_ERROR && std::strstr(sf_error_number(code), "malloc") != nullptr)
      return false;
  return true;
}

CAudioTags CAudioTags::FittedTo(int format, std::string& note, std::string* notCarried) const
{
  const STagRoom room = RoomOf(format);
  const std::string type = ShortName(room.type);
  std::vector<int> noPlace;
  std::vector<int> notUtf8;
  std::vector<std::pair<int, std::string>> placed;
  for (const auto& tag : m_tags)
    if (!Holds(format, tag.first))
      noPlace.push_back(tag.first);
    else if (room.utf8 && !IsUtf8(tag.second))
      notUtf8.push_back(tag.first);
    else
      placed.push_back(tag);
  const std::vector<std::size_t> most = BytesKept(placed, room);
  CAudioTags fitted;
  std::vector<int> noRoom;
  std::vector<std::string> cuts;
  for (std::size_t n = 0; n < placed.size(); ++n)
  {
    const int kind = placed[n].first;
    const std::string& text = placed[n].second;
    const std::string kept = CutAt(text, most[n]);
    if (kept.empty())
    {
      noRoom.push_back(kind);
      continue;
    }
    if (kept.size() < text.size())
    {
      const std::string why =
          kind == SF_STR_SOFTWARE && most[n] == kSoftwareRoom
              ? "the audio library keeps " + std::to_string(kSoftwareRoom) + " bytes of it"
          : room.all > 0 ? std::string(room.type) + " holds " + std::to_string(room.all) + " bytes of tags in all"
                         : std::string(room.type) + " holds " + std::to_string(room.each) + " bytes of each";
      cuts.push_back("the " + std::string(KindName(kind)) + " cut to " + std::to_string(kept.size()) + " of its " +
                     std::to_string(text.size()) + " bytes (" + why + ")");
    }
    fitted.m_tags.emplace_back(kind, kept);
  }
  std::vector<std::string> parts;
  if (!noPlace.empty())
    parts.push_back(Listed(noPlace) + " left out (" + type + " has no place for " +
                    ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AU ? "tags"
                     : noPlace.size() == 1                         ? "it"
                                                                   : "them") +
                    ")");
  if (!notUtf8.empty())
    parts.push_back(Listed(notUtf8) + " left out (" + type + " holds UTF-8 text alone)");
  if (!noRoom.empty())
    parts.push_back(Listed(noRoom) + " left out (" + room.type + " holds " + std::to_string(room.all) +
                    " bytes of tags in all)");
  parts.insert(parts.end(), cuts.begin(), cuts.end());
  note.clear();
  for (const std::string& part : parts)
    note += (note.empty() ? "" : "; ") + part;
  if (notCarried == nullptr)
    return fitted;
  parts.clear();
  std::vector<int> nulCut;
  for (const int kind : m_inventory.cutAtNul)
    if (std::any_of(fitted.m_tags.begin(), fitted.m_tags.end(), [kind](const auto& tag) { return tag.first == kind; }))
      nulCut.push_back(kind);
  if (!nulCut.empty())
    parts.push_back(Listed(nulCut) + " cut at a NUL byte (the audio library reads no text past one)");
  if (const std::string others = NotCarried(m_inventory); !others.empty())
    parts.push_back(others);
  for (const SRepeatedTag& tag : m_inventory.repeated)
    parts.push_back(RepeatedWords(tag));
  notCarried->clear();
  for (const std::string& part : parts)
    *notCarried += (notCarried->empty() ? "" : "; ") + part;
  return fitted;
}

} // namespace WavelornHost
