/*
 * Stores font settings, reports changes to listeners, and converts between such a record and a GDI
 * LOGFONT. Single setters compare before they store, so an unchanged value raises no event. Assign
 * writes the whole record first and notifies once, so listeners see a complete state. The two
 * conversion functions work through the interface, and reading a handle uses the single setters,
 * so it can raise several events.
 */
#include "Zentu/Graphics/FontDescription.h"

#include <cmath>
#include <cstring>

namespace Zentu {
namespace Graphics {

CFontDescription::CFontDescription() = default;

CFontDescription::CFontDescription(CFontDescription const& other)
  : IFontDescription(),
    m_faceName(other.m_faceName),
    m_width(other.m_width),
    m_height(other.m_height),
    m_quality(other.m_quality),
    m_weight(other.m_weight),
    m_italic(other.m_italic),
    m_underline(other.m_underline),
    m_strikeOut(other.m_strikeOut),
    m_escapement(other.m_escapement)
{
}

// The new object has no listeners yet, so the notification inside Assign reaches nobody.
CFontDescription::CFontDescription(IFontDescription const& other)
{
  Assign(other);
}

CFontDescription& CFontDescription::operator=(CFontDescription const& other)
{
  Assign(other);
  return *this;
}

CFontDescription& CFontDescription::operator=(IFontDescription const& other)
{
  Assign(other);
  return *this;
}

template <typename T>
void CFontDescription::Store(T& field, T value)
{
  if (field == value)
    return;
  field = value;
  m_changeEvent.Notify();
}

void CFontDescription::SetFaceName(char const* name)
{
  // GetFaceName never returns null, so a null name and an empty one compare as equal and switching
  // between them raises no event.
  if (std::strcmp(GetFaceName(), name ? name : "") == 0)
    return;
  m_faceName.Assign(name);
  m_changeEvent.Notify();
}

char const* CFontDescription::GetFaceName() const
{
  char const* name = m_faceName.GetString();
  return name ? name : "";
}

void CFontDescription::SetWidth(int32_t width)
{
  Store(m_width, width);
}
void CFontDescription::SetHeight(int32_t height)
{
  Store(m_height, height);
}
void CFontDescription::SetQuality(uint32_t quality)
{
  Store(m_quality, quality);
}
void CFontDescription::SetWeight(uint32_t weight)
{
  Store(m_weight, weight);
}
void CFontDescription::SetItalic(bool italic)
{
  Store(m_italic, italic);
}
void CFontDescription::SetUnderline(bool underline)
{
  Store(m_underline, underline);
}
void CFontDescription::SetStrikeOut(bool strikeOut)
{
  Store(m_strikeOut, strikeOut);
}
void CFontDescription::SetEscapement(float degrees)
{
  Store(m_escapement, degrees);
}

bool CFontDescription::Equals(IFontDescription const& other) const
{
  // Exact comparison: face names differing only in letter case are different, and the escapement
  // has no tolerance.
  return std::strcmp(GetFaceName(), other.GetFaceName()) == 0 && m_width == other.GetWidth() &&
         m_height == other.GetHeight() && m_quality == other.GetQuality() && m_weight == other.GetWeight() &&
         m_italic == other.IsItalic() && m_underline == other.IsUnderline() && m_strikeOut == other.IsStrikeOut() &&
         m_escapement == other.GetEscapement();
}

void CFontDescription::Assign(IFontDescription const& other)
{
  // Self-assignment is caught by address through the common interface, before the face name would
  // be assigned from its own buffer.
  if (&other == static_cast<IFontDescription const*>(this) || Equals(other))
    return;
  m_faceName.Assign(other.GetFaceName());
  m_width = other.GetWidth();
  m_height = other.GetHeight();
  m_quality = other.GetQuality();
  m_weight = other.GetWeight();
  m_italic = other.IsItalic();
  m_underline = other.IsUnderline();
  m_strikeOut = other.IsStrikeOut();
  m_escapement = other.GetEscapement();
  m_changeEvent.Notify();
}

void CFontDescription::Reset()
{
  // Goes back to the member defaults, such as weight 400 and antialiased quality. Listeners stay
  // registered and hear of it only if something differed.
  Assign(CFontDescription());
}

bool operator==(CFontDescription const& a, CFontDescription const& b)
{
  return a.Equals(b);
}

namespace {

BYTE ToGDIQuality(uint32_t quality)
{
  switch (quality)
  {
  case CFontDescription::kAntialiasedQuality:
    return ANTIALIASED_QUALITY;
  case CFontDescription::kClearTypeQuality:
    return CLEARTYPE_QUALITY;
  case CFontDescription::kNonAntialiasedQuality:
    return NONANTIALIASED_QUALITY;
  // Unknown values fall back to the GDI default instead of failing.
  default:
    return DEFAULT_QUALITY;
  }
}

uint32_t FromGDIQuality(BYTE quality)
{
  switch (quality)
  {
  case NONANTIALIASED_QUALITY:
    return CFontDescription::kNonAntialiasedQuality;
  case ANTIALIASED_QUALITY:
    return CFontDescription::kAntialiasedQuality;
  case CLEARTYPE_QUALITY:
    return CFontDescription::kClearTypeQuality;
  // GDI has more qualities than the description, so draft and proof, for example, read back as
  // default and do not survive a round trip.
  default:
    return CFontDescription::kDefaultQuality;
  }
}

} // namespace

HFONT CreateFontHandle(IFontDescription const& description)
{
  LOGFONTA log{};
  log.lfOutPrecision = OUT_STRING_PRECIS;
  log.lfClipPrecision = CLIP_STROKE_PRECIS;
  // Copies at most 31 characters; the zeroed structure supplies the terminator, so longer names
  // are cut.
  std::strncpy(log.lfFaceName, description.GetFaceName(), LF_FACESIZE - 1);
  log.lfWidth = description.GetWidth();
  log.lfHeight = description.GetHeight();
  log.lfWeight = LONG(description.GetWeight());
  log.lfQuality = ToGDIQuality(description.GetQuality());
  log.lfItalic = description.IsItalic() ? 1 : 0;
  log.lfUnderline = description.IsUnderline() ? 1 : 0;
  log.lfStrikeOut = description.IsStrikeOut() ? 1 : 0;
  // Tenths of a degree, rounded half away from zero so that negative angles come out
  // symmetric to positive ones.
  log.lfEscapement = log.lfOrientation = LONG(std::lround(description.GetEscapement() * 10.0));
  return CreateFontIndirectA(&log);
}

void FontDescriptionFromHandle(HFONT handle, IFontDescription& description)
{
  LOGFONTA log{};
  // GetObjectA returns the number of bytes it stored; any other count means the handle is no such
  // font, and the description keeps its old values.
  if (!handle || GetObjectA(handle, sizeof(log), &log) != int(sizeof(log)))
    return;
  // One byte larger than the GDI field, so the name ends in a zero even if all 32 bytes are used.
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, log.lfFaceName, LF_FACESIZE);
  // Each setter that changes something notifies by itself, so a listener may see a mix of old and
  // new settings until the last call.
  description.SetFaceName(name);
  description.SetWidth(log.lfWidth);
  description.SetHeight(log.lfHeight);
  description.SetWeight(uint32_t(log.lfWeight));
  description.SetQuality(FromGDIQuality(log.lfQuality));
  description.SetItalic(log.lfItalic == 1);
  description.SetUnderline(log.lfUnderline == 1);
  description.SetStrikeOut(log.lfStrikeOut == 1);
  // GDI counts in tenths of a degree, so -450 becomes -45.
  description.SetEscapement(float(log.lfEscapement * 0.1));
}

} // namespace Graphics
} // namespace Zentu
