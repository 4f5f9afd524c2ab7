#pragma once

// The strings an audio file names its audio with (title, artist, comment, ...), carried from the
// input to the output.

#include <sndfile.h>

#include <string>
#include <utility>
#include <vector>

namespace WavelornHost {

class CAudioTags
{
public:
  // Each string the audio library reads of the open file.
  static CAudioTags Read(SNDFILE* file);

  // Each string into a file opened for writing, before its first frame: those its type cannot
  // hold are left out (AU holds none, AIFF no date, album, licence, track or genre, WAV no
  // licence).
  void Write(SNDFILE* file) const;

  // The libsndfile string kind (SF_STR_*) and its text, in the library's order.
  const std::vector<std::pair<int, std::string>>& Get() const { return m_tags; }
  void Set(int kind, const std::string& text);
  bool IsEmpty() const { return m_tags.empty(); }

private:
  std::vector<std::pair<int, std::string>> m_tags;
};

} // namespace WavelornHost
