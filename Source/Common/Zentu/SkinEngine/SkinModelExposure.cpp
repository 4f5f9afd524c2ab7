/*
 * Records the identifiers a skin names and answers, as a bit mask, which parts of an object are
 * wanted. Each query reads the sets afresh, so a mask taken before a name was added lacks its bit.
 */
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include "Zentu/SkinEngine/SkinAttributeReaders.h"

#include <cstring>

namespace Zentu {
namespace SkinEngine {

void CSkinModelExposure::AddUsedId(const char* text)
{
  // The null test must come first, as strchr needs a valid string.
  if (text != nullptr && std::strchr(text, '*') != nullptr)
    m_patterns.insert(Core::CCharString(text));
  else
    m_ids.insert(Core::CCharString(text));
}

bool CSkinModelExposure::IsUsedId(const char* id) const
{
  const Core::CCharString key(id);
  if (m_ids.find(key) != m_ids.end())
    return true;
  for (const Core::CCharString& pattern : m_patterns)
  {
    if (MatchWildcard(key.GetString(), pattern.GetString()))
      return true;
  }
  return false;
}

bool CSkinModelExposure::IsSuffixUsed(const char* id, const char* suffix) const
{
  Core::CCharString name(id);
  // The joined name goes through the full lookup, so patterns can match it too.
  name.Append(suffix);
  return IsUsedId(name.GetString());
}

int CSkinModelExposure::GetParamUseFlags(const char* id) const
{
  // Bits are independent: with only "gain" and "gain.max" added, "gain" yields 1 | 16 = 17; with
  // only "gain.min", 8.
  int flags = 0;
  if (IsUsedId(id))
    flags |= UseFlags::kRegister;
  if (IsSuffixUsed(id, ".info"))
    flags |= UseFlags::kInfo;
  if (IsSuffixUsed(id, ".default"))
    flags |= UseFlags::kDefault;
  if (IsSuffixUsed(id, ".min"))
    flags |= UseFlags::kMin;
  if (IsSuffixUsed(id, ".max"))
    flags |= UseFlags::kMax;
  return flags;
}

int CSkinModelExposure::GetCurveUseFlags(const char* id) const
{
  int flags = IsUsedId(id) ? UseFlags::kRegister : 0;
  if (IsSuffixUsed(id, ".x_info") || IsSuffixUsed(id, ".y_info"))
    flags |= UseFlags::kInfo;
  return flags;
}

int CSkinModelExposure::GetSurfaceUseFlags(const char* id) const
{
  int flags = IsUsedId(id) ? UseFlags::kRegister : 0;
  // The three axes share one bit, so "s.z_info" alone yields 2 and the mask doesn't tell which was
  // named.
  if (IsSuffixUsed(id, ".x_info") || IsSuffixUsed(id, ".y_info") || IsSuffixUsed(id, ".z_info"))
    flags |= UseFlags::kInfo;
  return flags;
}

} // namespace SkinEngine
} // namespace Zentu
