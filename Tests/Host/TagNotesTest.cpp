// What an input's tags hold that no output carries (pictures, kinds of tag the audio library has
// no string for, a kind given twice, text past a NUL byte) is listed from the FLAC metadata, the
// Ogg comment header or the ID3v2 tag, and said in the note on the tags.

#include "ProgramRun.h"
#include "Input/TagInventory.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::RunHostProgram;

// A tenth of a second of a stereo tone as format, without tags.
bool WriteTone(const std::string& path, int format)
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 48000;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  std::vector<float> samples(4800 * 2);
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(0.3 * std::sin(0.02 * static_cast<double>(n / 2)));
  const bool written = sf_writef_float(file, samples.data(), 4800) == 4800;
  return sf_close(file) == 0 && written;
}

std::string LittleEndian32(std::uint64_t value)
{
  std::string bytes(4, '\0');
  for (int n = 0; n < 4; ++n)
    bytes[static_cast<std::size_t>(n)] = static_cast<char>(value >> (8 * n));
  return bytes;
}

std::string BigEndian(std::uint64_t value, int count)
{
  std::string bytes(static_cast<std::size_t>(count), '\0');
  for (int n = 0; n < count; ++n)
    bytes[static_cast<std::size_t>(n)] = static_cast<char>(value >> (8 * (count - 1 - n)));
  return bytes;
}

// A Vorbis comment header's body: a vendor, then each "KEY=value".
std::string Comments(const std::vector<std::string>& entries)
{
  std::string body = LittleEndian32(6) + "vendor" + LittleEndian32(entries.size());
  for (const std::string& entry : entries)
    body += LittleEndian32(entry.size()) + entry;
  return body;
}

// A FLAC PICTURE block's body: a front cover of a few bytes.
std::string PictureBlock()
{
  const std::string image = "\x89PNG\r\n\x1A\nimage";
  return BigEndian(3, 4) + BigEndian(9, 4) + "image/png" + BigEndian(0, 4) + BigEndian(1, 4) + BigEndian(1, 4) +
         BigEndian(24, 4) + BigEndian(0, 4) + BigEndian(image.size(), 4) + image;
}

// The FLAC file's bytes with blocks (type, body) after its STREAMINFO in place of its others.
std::string FlacWithBlocks(const std::string& flac, const std::vector<std::pair<int, std::string>>& blocks)
{
  std::size_t at = 4;
  std::string info;
  for (bool last = false; !last;)
  {
    last = (flac.at(at) & 0x80) != 0;
    std::size_t size = 0;
    for (std::size_t n = 1; n < 4; ++n)
      size = size << 8 | static_cast<unsigned char>(flac[at + n]);
    if ((flac[at] & 0x7F) == 0)
      info = flac.substr(at + 4, size);
    at += 4 + size;
  }
  std::string bytes = "fLaC" + std::string(1, blocks.empty() ? '\x80' : '\0') + BigEndian(info.size(), 3) + info;
  for (std::size_t n = 0; n < blocks.size(); ++n)
    bytes += std::string(1, static_cast<char>(blocks[n].first | (n + 1 == blocks.size() ? 0x80 : 0))) +
             BigEndian(blocks[n].second.size(), 3) + blocks[n].second;
  return bytes + flac.substr(at);
}

std::uint32_t OggCrc(const std::string& page)
{
  std::uint32_t crc = 0;
  for (const char c : page)
  {
    crc ^= std::uint32_t(static_cast<unsigned char>(c)) << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

std::string OggPage(int flags, std::uint64_t granule, const std::string& serial, std::uint32_t sequence,
                    const std::string& lacing, const std::string& body)
{
  std::string page = "OggS"s + '\0' + static_cast<char>(flags);
  for (int n = 0; n < 8; ++n)
    page += static_cast<char>(granule >> (8 * n));
  page += serial + LittleEndian32(sequence) + LittleEndian32(0) + static_cast<char>(lacing.size()) + lacing + body;
  page.replace(22, 4, LittleEndian32(OggCrc(page)));
  return page;
}

// The Ogg Vorbis or Opus file's bytes with comments (see Comments) as its comment packet, its
// header packets each on pages of their own and the pages numbered anew.
std::string OggWithComments(const std::string& ogg, const std::string& comments)
{
  std::vector<std::string> packets;
  std::string packet;
  std::size_t at = 0;
  std::size_t headers = 0;
  const std::string serial = ogg.substr(14, 4);
  while (headers == 0 || packets.size() < headers)
  {
    const std::size_t segments = static_cast<unsigned char>(ogg.at(at + 26));
    std::size_t body = at + 27 + segments;
    for (std::size_t n = 0; n < segments; ++n)
    {
      const std::size_t bytes = static_cast<unsigned char>(ogg[at + 27 + n]);
      packet += ogg.substr(body, bytes);
      body += bytes;
      if (bytes < 255)
        packets.push_back(std::move(packet)), packet.clear();
    }
    if (headers == 0)
      headers = packets.at(0).compare(0, 7, "\x01vorbis") == 0 ? 3 : 2;
    at = body;
  }
  packets[1] = headers == 3 ? "\x03vorbis" + comments + '\x01' : "OpusTags" + comments;
  std::string bytes;
  std::uint32_t sequence = 0;
  for (std::size_t k = 0; k < packets.size(); ++k)
    for (std::size_t done = 0, first = 1;; first = 0)
    {
      std::string lacing;
      std::size_t taken = 0;
      bool ends = false;
      while (!ends && lacing.size() < 255)
      {
        const std::size_t segment = std::min<std::size_t>(255, packets[k].size() - done - taken);
        lacing += static_cast<char>(segment);
        taken += segment;
        ends = segment < 255;
      }
      bytes += OggPage((k == 0 ? 2 : 0) | (first != 0 ? 0 : 1), ends ? 0 : ~std::uint64_t(0), serial, sequence++,
                       lacing, packets[k].substr(done, taken));
      done += taken;
      if (ends)
        break;
    }
  for (; at < ogg.size();)
  {
    const std::size_t segments = static_cast<unsigned char>(ogg[at + 26]);
    std::size_t size = 27 + segments;
    for (std::size_t n = 0; n < segments; ++n)
      size += static_cast<unsigned char>(ogg[at + 27 + n]);
    std::string page = ogg.substr(at, size);
    page.replace(18, 4, LittleEndian32(sequence++));
    page.replace(22, 4, LittleEndian32(0));
    page.replace(22, 4, LittleEndian32(OggCrc(page)));
    bytes += page;
    at += size;
  }
  return bytes;
}

std::string Syncsafe(std::uint64_t value)
{
  std::string bytes(4, '\0');
  for (int n = 0; n < 4; ++n)
    bytes[static_cast<std::size_t>(n)] = static_cast<char>((value >> (7 * (3 - n))) & 0x7F);
  return bytes;
}

using CFrames = std::vector<std::pair<std::string, std::string>>;

// An ID3v2 tag of version 2, 3 or 4 of frames (name, body).
std::string Id3Tag(int version, const CFrames& frames)
{
  std::string body;
  for (const auto& frame : frames)
    body += frame.first +
            (version == 2   ? BigEndian(frame.second.size(), 3)
             : version == 3 ? BigEndian(frame.second.size(), 4)
                            : Syncsafe(frame.second.size())) +
            (version == 2 ? "" : std::string(2, '\0')) + frame.second;
  return "ID3"s + static_cast<char>(version) + '\0' + '\0' + Syncsafe(body.size()) + body;
}

// An ID3v2 tag of version 3 whose flags say its frames are unsynchronised, of those frames'
// bytes as they are.
std::string UnsynchronisedId3Tag(const std::string& frames)
{
  return "ID3\x03\0\x80"s + Syncsafe(frames.size()) + frames;
}

// A text frame's body in Latin-1.
std::string Text(const std::string& text)
{
  return '\0' + text;
}

// A chunk of a WAV (little-endian) or AIFF file, padded to an even size.
std::string Chunk(const std::string& id, const std::string& data, bool bigEndian = false)
{
  const std::string size = bigEndian ? BigEndian(data.size(), 4) : LittleEndian32(data.size());
  return id + size + data + (data.size() % 2 != 0 ? "\0"s : ""s);
}

// The WAV or AIFF file's bytes with chunks before its own, its size said anew: the host shows the
// library nothing past the audio.
std::string WithChunks(std::string file, const std::string& chunks, bool bigEndian = false)
{
  file.insert(12, chunks);
  file.replace(4, 4, bigEndian ? BigEndian(file.size() - 8, 4) : LittleEndian32(file.size() - 8));
  return file;
}

const std::string kApic = "\0image/png\0\x03\0PNGDATA"s;

class TagNotesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(folder.Path().empty());
    ASSERT_TRUE(WriteTone(File("base.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    ASSERT_TRUE(WriteTone(File("base.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    ASSERT_TRUE(WriteTone(File("base.opus"), SF_FORMAT_OGG | SF_FORMAT_OPUS));
    ASSERT_TRUE(WriteTone(File("base.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
    ASSERT_TRUE(WriteTone(File("base.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(WriteTone(File("base.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
  }

  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
  std::string Base(const std::string& name) const { return ZentuTest::ReadFile(File(name)); }

  std::string Flac(const std::vector<std::pair<int, std::string>>& blocks) const
  {
    return FlacWithBlocks(Base("base.flac"), blocks);
  }
  std::string Vorbis(const std::vector<std::string>& entries) const
  {
    return OggWithComments(Base("base.ogg"), Comments(entries));
  }
  std::string Opus(const std::vector<std::string>& entries) const
  {
    return OggWithComments(Base("base.opus"), Comments(entries));
  }
  std::string Mp3(const std::string& id3) const { return id3 + Base("base.mp3"); }
  // A WAV with an INFO list of entries (id, text).
  std::string Wav(const CFrames& entries) const
  {
    std::string list = "INFO";
    for (const auto& entry : entries)
      list += Chunk(entry.first, entry.second);
    return WithChunks(Base("base.wav"), Chunk("LIST", list));
  }
  std::string Aiff(const CFrames& chunks) const
  {
    std::string bytes;
    for (const auto& chunk : chunks)
      bytes += Chunk(chunk.first, chunk.second, true);
    return WithChunks(Base("base.aiff"), bytes, true);
  }

  CTempFolder folder{"wavelorn-tag-notes-"};
};

STagInventory InventoryOf(const std::string& path, std::uint64_t length, int format)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const STagInventory inventory = fd >= 0 ? ReadTagInventory(fd, length, format) : STagInventory{};
  if (fd >= 0)
    ::close(fd);
  return inventory;
}

// A kind given more than once, in a row's words: "ARTIST 2 0", the name kept, how many, which
// (from 0); " own" where a FLAC comment stands over an ID3v2 tag's frame.
std::vector<std::string> Repeated(const STagInventory& inventory)
{
  std::vector<std::string> repeated;
  for (const SRepeatedTag& tag : inventory.repeated)
    repeated.push_back(tag.keptName + " " + std::to_string(tag.count) + " " + std::to_string(tag.kept) +
                       (tag.ownOverId3 ? " own" : ""));
  return repeated;
}

// Of each header, as the audio library reads it (checked with it by hand): which kind it keeps
// the first of and which the last, the names of those it leaves, the texts it reads to a NUL.
// The same header cut before what it lists lists nothing of it.
TEST_F(TagNotesTest, WhatAHeaderHoldsBeyondTheLibrarysStringsIsListed)
{
  const std::string bom = "\x01\xFF\xFE"s;
  struct SRow
  {
    const char* name;
    std::string bytes;
    int format;
    std::size_t pictures;
    std::size_t others;
    std::vector<std::string> names;
    std::vector<int> cutAtNul;
    // Where the file is cut in the second check, and what it then lists.
    std::string cutBefore;
    std::size_t othersBefore;
    std::vector<std::string> repeated = {};
  };
  const SRow rows[] = {
      {"picture.flac",
       Flac({{4, Comments({"TITLE=T", "ARTIST=One", "artist=Two", "ALBUMARTIST=AA", "REPLAYGAIN_TRACK_GAIN=-6 dB"})},
             {6, PictureBlock()}}),
       SF_FORMAT_FLAC,
       1,
       2,
       {"ALBUMARTIST", "REPLAYGAIN_TRACK_GAIN"},
       {},
       "REPLAYGAIN",
       1,
       {"ARTIST 2 0"}},
      // The library reads none of an ID3v2 tag before a FLAC stream: the host reads its frames
      // after the stream's comments, which stand over them.
      {"id3.flac",
       Id3Tag(3, {{"TIT2", Text("T")}, {"TPE1", Text("A")}, {"TPE2", Text("AA")}}) +
           Flac({{4, Comments({"TITLE=T", "DISCNUMBER=1"})}}),
       SF_FORMAT_FLAC,
       0,
       2,
       {"DISCNUMBER", "TPE2"},
       {},
       "DISCNUMBER",
       1,
       {"TITLE 2 0 own"}},
      {"picture.ogg",
       Vorbis({"TITLE=Ti\0tle"s, "METADATA_BLOCK_PICTURE=AAAA", "software=s", "ENCODER=e", "DISCNUMBER=1"}),
       SF_FORMAT_OGG,
       1,
       1,
       {"DISCNUMBER"},
       {SF_STR_TITLE},
       "METADATA",
       0},
      // Opus keeps the last of a kind, and reads the software of ENCODER.
      {"second.opus",
       Opus({"SOFTWARE=s", "ENCODER=e", "ARTIST=One", "ARTIST=Two\0Three"s}),
       SF_FORMAT_OGG,
       0,
       1,
       {"SOFTWARE"},
       {SF_STR_ARTIST},
       "ARTIST=One",
       1,
       {"ARTIST 2 1"}},
      {"picture.mp3",
       Mp3(Id3Tag(3, {{"TIT2", Text("T")},
                      {"TPE2", Text("AA")},
                      {"APIC", kApic},
                      {"TXXX", Text("REPLAYGAIN_TRACK_GAIN\0-6 dB"s)},
                      {"TPOS", Text("1/2")},
                      {"USLT", "\0eng\0words"s},
                      {"TSRC", Text("XX0000000000")},
                      {"TSSE", Text("s")},
                      {"TLEN", Text("100")},
                      {"TENC", Text("e")}})),
       SF_FORMAT_MPEG,
       1,
       5,
       {"TPE2", "REPLAYGAIN_TRACK_GAIN", "TPOS", "USLT", "TSRC"},
       {},
       "APIC",
       1,
       {"TENC 2 1"}},
      // Version 4 separates values with NUL, of which the library reads the first. A comment
      // without a description stands over one with.
      {"v4.mp3",
       Mp3(Id3Tag(4, {{"TPE1", "\x03One\0Two"s},
                      {"COMM", "\0eng\0c\0d"s},
                      {"COMM", "\0engiTunNORM\0n"s},
                      {"TIT2", bom + "T\0\0\0i\0"s}})),
       SF_FORMAT_MPEG,
       0,
       0,
       {},
       {SF_STR_TITLE, SF_STR_ARTIST, SF_STR_COMMENT},
       "COMM",
       0,
       {"COMM 2 0"}},
      {"v2.mp3",
       Mp3(Id3Tag(2, {{"TT2", Text("T")}, {"TP2", Text("AA")}, {"PIC", "\0PNG\x03\0xyz"s}})),
       SF_FORMAT_MPEG,
       1,
       1,
       {"TP2"},
       {},
       "TP2",
       0},
      // A version 3 frame's size is a plain number: 199 read as syncsafe is 71, where "PPPP"
      // stands in the picture.
      {"big-picture.mp3",
       Mp3(Id3Tag(3, {{"TPE2", Text("AA")},
                      {"APIC", (kApic + std::string(71 - kApic.size(), 'x') + "PPPP" + BigEndian(4, 4) + "\0\0\0abc"s +
                                std::string(199 - 85, 'x'))}})),
       SF_FORMAT_MPEG,
       1,
       1,
       {"TPE2"},
       {},
       "APIC",
       1},
      // Sizes of an unsynchronised tag count its bytes without the zero after each 0xFF.
      {"escaped.mp3",
       Mp3(UnsynchronisedId3Tag("TPE2"s + BigEndian(4, 4) + "\0\0\0a\xFF\x00\xE0"s + "APIC" +
                                BigEndian(kApic.size(), 4) + "\0\0"s + kApic)),
       SF_FORMAT_MPEG,
       1,
       1,
       {"TPE2"},
       {},
       "APIC",
       1},
      // Of WAV and AIFF, the texts read to a NUL (padding aside) and the kinds given again: the
      // last stands. The library reads a NUL in an AIFF's copyright as a dot.
      {"nul.wav",
       Wav({{"INAM", "Ti\0tle\0"s}, {"IART", "Art\0\0"s}, {"ICMT", "c1"}, {"ICMT", "c\0 2"s}}),
       SF_FORMAT_WAV,
       0,
       0,
       {},
       {SF_STR_TITLE, SF_STR_COMMENT},
       "ICMT",
       0,
       {"ICMT 2 1"}},
      {"nul.aiff",
       Aiff({{"NAME", "Ti\0tle"s}, {"AUTH", "Art\0\0"s}, {"ANNO", "an\0no"s}, {"(c) ", "co\0py"s}}),
       SF_FORMAT_AIFF,
       0,
       0,
       {},
       {SF_STR_TITLE, SF_STR_COMMENT},
       "ANNO",
       0},
      {"two-names.aiff",
       Aiff({{"NAME", "First"}, {"NAME", "Second"}}),
       SF_FORMAT_AIFF,
       0,
       0,
       {},
       {},
       "Second",
       0,
       {"NAME 2 1"}},
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    {
      std::ofstream file(File(row.name), std::ios::binary);
      file << row.bytes;
    }
    const STagInventory whole = InventoryOf(File(row.name), row.bytes.size(), row.format);
    EXPECT_EQ(whole.pictures, row.pictures);
    EXPECT_EQ(whole.others, row.others);
    EXPECT_EQ(whole.names, row.names);
    std::vector<int> cut = whole.cutAtNul;
    std::sort(cut.begin(), cut.end());
    EXPECT_EQ(cut, row.cutAtNul);
    EXPECT_EQ(Repeated(whole), row.repeated);
    // Of another type's reading, nothing.
    EXPECT_TRUE(
        InventoryOf(File(row.name), row.bytes.size(), row.format == SF_FORMAT_WAV ? SF_FORMAT_AIFF : SF_FORMAT_WAV)
            .IsEmpty());
    const std::size_t before = row.bytes.find(row.cutBefore);
    ASSERT_NE(before, std::string::npos);
    const STagInventory part = InventoryOf(File(row.name), before, row.format);
    EXPECT_EQ(part.pictures, 0u);
    EXPECT_EQ(part.others, row.othersBefore);
  }
}

// Through the program: a note of its own names what the host does not carry, whatever the
// output's type, and another what the output cannot hold; a header of the library's kinds alone,
// and fields that describe the encoding, get none; -q hides them. Names are given whole.
TEST_F(TagNotesTest, WhatIsNotCarriedIsSaidInTheNoteOnTheTags)
{
  const std::string kinds =
      "the title, copyright, software, artist, comment, date, album, licence, track number and genre)";
  struct SRow
  {
    const char* name;
    std::string bytes;
    const char* output;
    std::vector<std::string> options;
    std::string note;      // after "that the host does not carry: "; "" for none
    std::string held = ""; // after "that 'OUTPUT' cannot hold whole: "; "" for none
  };
  const SRow rows[] = {
      {"picture.flac",
       Flac(
           {{4, Comments({"TITLE=Cover", "ARTIST=One", "ARTIST=Two", "ALBUMARTIST=AA", "REPLAYGAIN_TRACK_GAIN=-6 dB"})},
            {6, PictureBlock()}}),
       "out.flac",
       {},
       "the picture and the tags ALBUMARTIST and REPLAYGAIN_TRACK_GAIN left out (the host carries no pictures, and no "
       "tags but " +
           kinds +
           "; the last of its 2 ARTIST tags left out (the host carries one artist: the first, as the audio "
           "library reads it)"},
      // The output holds what it is given; the input's fields that the host does not carry are
      // the host's to name, not the output's, and a NUL-cut text it does not hold is not named.
      {"au.flac",
       Flac({{4, Comments({"TITLE=Ti\0tle"s, "ALBUMARTIST=AA"})}}),
       "out.au",
       {},
       "the tag ALBUMARTIST left out (the host carries no tags but " + kinds,
       "the title left out (AU has no place for tags)"},
      {"nul.au.wav", Wav({{"INAM", "Ti\0tle"s}, {"ICMT", "A comment"}}), "out.au", {}, "",
       "the title and comment left out (AU has no place for tags)"},
      {"long.flac",
       Flac({{4, Comments({"TITLE=Cover", "MUSICBRAINZ_RELEASE_TRACK_ID_OF_THIS_VERY_RECORDING=x"})}}),
       "out.flac",
       {},
       "the tag MUSICBRAINZ_RELEASE_TRACK_ID_OF_THIS_VERY_RECORDING left out (the host carries no tags but " + kinds},
      {"picture.ogg",
       Vorbis({"TITLE=Cover", "METADATA_BLOCK_PICTURE=AAAA", "REPLAYGAIN_ALBUM_GAIN=-6 dB"}),
       "out.wav",
       {},
       "the picture and the tag REPLAYGAIN_ALBUM_GAIN left out (the host carries no pictures, and no tags but " +
           kinds},
      {"picture.mp3",
       Mp3(Id3Tag(3, {{"TIT2", Text("Cover")},
                      {"APIC", kApic},
                      {"TPE2", Text("AA")},
                      {"TPOS", Text("1")},
                      {"USLT", "\0eng\0words"s},
                      {"TSRC", Text("XX0000000000")},
                      {"TPE1", Text("One")},
                      {"TPE1", Text("Two")},
                      {"TXXX", Text("REPLAYGAIN_TRACK_PEAK\0"
                                    "1"s)}})),
       "out.ogg",
       {},
       "the picture and the tags TPE2, TPOS, USLT, TSRC and REPLAYGAIN_TRACK_PEAK left out (the host carries no "
       "pictures, and no tags but " +
           kinds +
           "; the first of its 2 TPE1 tags left out (the host carries one artist: the last, as the audio library "
           "reads it)"},
      // Which of a kind given twice is kept, and why.
      {"two-names.aiff",
       Aiff({{"NAME", "First"}, {"NAME", "Cover"}}),
       "out.wav",
       {},
       "the first of its 2 NAME tags left out (the host carries one title: the last, as the audio library reads it)"},
      // An ID3v2 tag before a FLAC stream gives what the stream's own comments do not.
      {"id3.flac",
       Id3Tag(4, {{"TIT2", Text("Tagged")}, {"TPE1", Text("Id3 artist")}, {"TALB", Text("Id3 album")}}) +
           Flac({{4, Comments({"TITLE=Cover"})}}),
       "out.flac",
       {},
       "the TIT2 of its ID3v2 tag left out (the host carries one title: the FLAC stream's own TITLE, which stands "
       "over the tag's)"},
      {"nul.opus",
       Opus({"TITLE=Ti\0tle"s, "ARTIST=An artist"}),
       "out.flac",
       {},
       "the title cut at a NUL byte (the audio library reads no text past one)"},
      {"nul.wav",
       Wav({{"INAM", "Ti\0tle"s}, {"ICMT", "A comment"}}),
       "out.aiff",
       {},
       "the title cut at a NUL byte (the audio library reads no text past one)"},
      // The name of the input's encoder is the output's own encoder's to give.
      {"plain.flac",
       Flac({{4, Comments({"TITLE=Cover", "ARTIST=One", "software=s", "TRACKNUMBER=1", "ENCODER=an encoder",
                           "ENCODER_OPTIONS=-q 5", "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x0003"})}}),
       "out.flac",
       {},
       ""},
      {"quiet.flac", Flac({{4, Comments({"TITLE=Cover"})}, {6, PictureBlock()}}), "out.flac", {"-q"}, ""},
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    {
      std::ofstream file(File(row.name), std::ios::binary);
      file << row.bytes;
    }
    std::vector<std::string> arguments = {"-i", File(row.name), "-o", File(row.output)};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const ZentuTest::SProgramRun run = RunHostProgram(arguments);
    ASSERT_EQ(run.code, kExitOK) << run.err;
    const std::string lead = "note: the tags of '" + File(row.name) + "' that ";
    const auto noteAfter = [&run](const std::string& start) {
      const std::size_t at = run.err.find(start);
      if (at == std::string::npos)
        return std::string();
      EXPECT_EQ(run.err.find(start, at + 1), std::string::npos) << "one note: " << run.err;
      const std::size_t from = at + start.size();
      return run.err.substr(from, run.err.find('\n', from) - from);
    };
    EXPECT_EQ(noteAfter(lead + "the host does not carry: "), row.note) << run.err;
    EXPECT_EQ(noteAfter(lead + "'" + File(row.output) + "' cannot hold whole: "), row.held) << run.err;
    if (row.note.empty() && row.held.empty())
    {
      EXPECT_EQ(run.err.find("note:"), std::string::npos) << run.err;
    }
    if (std::string(row.output) == "out.au")
      continue;
    // The tags it carries are carried.
    SF_INFO info{};
    SNDFILE* output = sf_open(File(row.output).c_str(), SFM_READ, &info);
    ASSERT_NE(output, nullptr);
    const char* title = sf_get_string(output, SF_STR_TITLE);
    EXPECT_STREQ(title, std::string(row.name).compare(0, 4, "nul.") == 0 ? "Ti" : "Cover");
    if (std::string(row.name) == "id3.flac")
    {
      EXPECT_STREQ(sf_get_string(output, SF_STR_ARTIST), "Id3 artist");
      EXPECT_STREQ(sf_get_string(output, SF_STR_ALBUM), "Id3 album");
    }
    sf_close(output);
  }
}

} // namespace
