#pragma once

// The chunks whose texts the audio library reads as tags, by name: a WAV file's INFO entries and
// an AIFF file's text chunks.

#include <sndfile.h>

#include <cstring>
#include <utility>

namespace WavelornHost {

// The kind (SF_STR_*) of a WAV INFO entry of the four-byte name; 0 for one the library does not read.
inline int InfoEntryKind(const char* name)
{
  static const std::pair<const char*, int> kEntries[] = {
      {"INAM", SF_STR_TITLE},  {"ICOP", SF_STR_COPYRIGHT}, {"ISFT", SF_STR_SOFTWARE},
      {"IART", SF_STR_ARTIST}, {"ICMT", SF_STR_COMMENT},   {"ICRD", SF_STR_DATE},
      {"IPRD", SF_STR_ALBUM},  {"IGNR", SF_STR_GENRE},     {"ITRK", SF_STR_TRACKNUMBER}};
  for (const auto& entry : kEntries)
    if (std::memcmp(name, entry.first, 4) == 0)
      return entry.second;
  return 0;
}

// The kind of an AIFF text chunk of the four-byte name whose text the library reads up to its
// first NUL; 0 for others. It reads a copyright's whole, and an application's after its signature.
inline int AiffTextKind(const char* name)
{
  static const std::pair<const char*, int> kTexts[] = {
      {"NAME", SF_STR_TITLE}, {"AUTH", SF_STR_ARTIST}, {"ANNO", SF_STR_COMMENT}};
  for (const auto& text : kTexts)
    if (std::memcmp(name, text.first, 4) == 0)
      return text.second;
  return 0;
}

} // namespace WavelornHost
