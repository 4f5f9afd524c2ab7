#pragma once

// What an input's tags hold that the audio library does not read of them: pictures, kinds of tag
// outside its ten, a kind given more than once of which it keeps one, and text it keeps only up to
// a NUL byte. Read from the file in pieces of a small buffer, so that a header of any size and of
// any bytes is listed in little memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace WavelornHost {

// A kind of tag given more than once, of which one is carried: how many, how the header names the
// first few in the order read, and which is kept. Of FLAC behind an ID3v2 tag, the stream's own
// comments are read first and stand over the tag's frames.
struct SRepeatedTag
{
  int kind = 0;
  std::size_t count = 0;
  std::vector<std::string> names;
  std::size_t kept = 0;
  std::string keptName;
  // The one kept is a FLAC comment, over a frame of the ID3v2 tag before the stream.
  bool ownOverId3 = false;
};

struct STagInventory
{
  // Cover art and other pictures.
  std::size_t pictures = 0;
  // Tags of other kinds. What describes the input's encoding (its
  // encoder, the encoder's settings, a WAV's channel mask) and its length as the encoder counted
  // it are no tags of its audio, and are not counted.
  std::size_t others = 0;
  // How the header names the first few of them ("ALBUMARTIST", "TPE2"), as a terminal shows them.
  std::vector<std::string> names;
  // The kinds the library reads that are given more than once.
  std::vector<SRepeatedTag> repeated;
  // The SF_STR_* kinds whose text goes on after a NUL byte, where the library stops reading it.
  std::vector<int> cutAtNul;

  bool IsEmpty() const { return pictures == 0 && others == 0 && cutAtNul.empty() && repeated.empty(); }
};

// The most names an inventory keeps; the rest are counted alone.
constexpr std::size_t kMostNamedTags = 5;

// What the tags of the first length bytes of the file at fd hold beyond what the audio library
// reads of them, where the library reads the file as format (SF_FORMAT_*): the metadata blocks of
// FLAC (and an ID3v2 tag before them, which the host reads as an MP3's where the FLAC's own
// comments do not give a kind), the comment header of an Ogg Vorbis
// or Opus stream, the ID3v2 tag of MPEG audio; of WAV's INFO list and AIFF's text chunks, the texts
// cut at a NUL and the kinds given again. Nothing of other types, nor of bytes that are not such a
// header.
STagInventory ReadTagInventory(int fd, std::uint64_t length, int format);

} // namespace WavelornHost
