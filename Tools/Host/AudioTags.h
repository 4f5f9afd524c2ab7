#pragma once

// The strings an audio file names its audio with (title, artist, comment, ...), carried from the
// input to the output.

#include "Input/TagInventory.h"

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace WavelornHost {

class CAudioTags
{
public:
  // Each string the audio library reads of the open file. Given the file's first length bytes at
  // fd, also what its tags hold that the library does not read (see ReadTagInventory).
  static CAudioTags Read(SNDFILE* file, int fd = -1, std::uint64_t length = 0);

  // Each string into a file opened for writing, before its first frame, as it is: see FittedTo.
  // False when the library had no memory to keep one.
  bool Write(SNDFILE* file) const;

  // The tags as a file of the libsndfile format holds them whole, for the audio library and other
  // readers to read back: a kind it has no place for left out (AU holds none, AIFF no date,
  // album, licence, track or genre, WAV no licence, FLAC, CAF, Ogg and Opus no text that is not
  // UTF-8), a text longer than it holds cut at a character's end. What was left out or cut, and
  // why, goes into note ("the title left out (...); the comment cut to ..."); "" when all is kept.
  // What the input held that the host does not carry (the picture and tags of other kinds, text
  // past a NUL byte of a tag the file holds) goes into notCarried, where given.
  CAudioTags FittedTo(int format, std::string& note, std::string* notCarried = nullptr) const;

  // The libsndfile string kind (SF_STR_*) and its text, in the library's order.
  const std::vector<std::pair<int, std::string>>& Get() const { return m_tags; }
  void Set(int kind, const std::string& text);
  bool IsEmpty() const { return m_tags.empty(); }
  // The bytes of all the texts.
  std::size_t GetBytes() const;
  // What the input's tags held beyond the strings.
  const STagInventory& GetInventory() const { return m_inventory; }

private:
  std::vector<std::pair<int, std::string>> m_tags;
  STagInventory m_inventory;
};

} // namespace WavelornHost
