#include "AudioTags.h"

#include <algorithm>

namespace WavelornHost {

namespace {

// Every string the library reads and writes; SF_STR_GENRE does not follow the others' numbers.
constexpr int kKinds[] = {SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_SOFTWARE, SF_STR_ARTIST,      SF_STR_COMMENT,
                          SF_STR_DATE,  SF_STR_ALBUM,     SF_STR_LICENSE,  SF_STR_TRACKNUMBER, SF_STR_GENRE};

} // namespace

CAudioTags CAudioTags::Read(SNDFILE* file)
{
  CAudioTags tags;
  for (const int kind : kKinds)
    if (const char* text = sf_get_string(file, kind); text != nullptr && *text != '\0')
      tags.Set(kind, text);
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

void CAudioTags::Write(SNDFILE* file) const
{
  // A kind the type has no place for is refused, and changes nothing else.
  for (const auto& tag : m_tags)
    sf_set_string(file, tag.first, tag.second.c_str());
}

} // namespace WavelornHost
