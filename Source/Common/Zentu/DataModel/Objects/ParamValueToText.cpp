/*
 * Turns a float into text by walking a template and printing the number where a placeholder
 * stands. ToText calls Expand, which hands each placeholder to the virtual AppendPlaceholder, and
 * that prints through AppendFormattedValue. The stored format goes straight to snprintf, so the
 * constructor and SetFormat first pass a caller's format through IsSafeValueFormat. The setters
 * notify listeners, while construction stores silently.
 */
#include "Zentu/DataModel/Objects/ParamValueToText.h"

#include "Zentu/DataModel/Objects/SignificantDigits.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace Zentu {
namespace DataModel {
namespace Objects {

namespace {

constexpr int kNumberBufferSize = 512;
constexpr int kMaxFlags = 5;
constexpr int kMaxWidthDigits = 2;
constexpr int kMaxPrecisionDigits = 2;

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsOneOf(char c, const char* set)
{
  // strchr also finds the terminator of the set, so without the first test the end of a format
  // would count as a match and the scan would run past it.
  return c != '\0' && std::strchr(set, c) != nullptr;
}

// Skips one printf conversion after its '%'; null when it is not an accepted one.
const char* SkipFloatConversion(const char* p)
{
  for (int flags = 0; IsOneOf(*p, "-+ #0"); ++p)
    if (++flags > kMaxFlags)
      return nullptr;
  for (int digits = 0; IsDigit(*p); ++p)
    if (++digits > kMaxWidthDigits)
      return nullptr;
  if (*p == '.')
  {
    ++p;
    for (int digits = 0; IsDigit(*p); ++p)
      if (++digits > kMaxPrecisionDigits)
        return nullptr;
  }
  // An 'l' leaves the argument a double. 'L' would make snprintf read a long double, so it is not
  // accepted.
  if (*p == 'l')
    ++p;
  return IsOneOf(*p, "fFeEgGaA") ? p + 1 : nullptr;
}

// Numbers print with '.' whatever locale the host process set; only this thread is switched.
class CClassicNumericLocale
{
public:
  // uselocale returns the locale this thread had, which the destructor puts back. If the "C"
  // locale could not be created, nothing is switched and nothing restored.
  CClassicNumericLocale() : m_previous(Classic() ? uselocale(Classic()) : nullptr) {}
  ~CClassicNumericLocale()
  {
    if (m_previous)
      uselocale(m_previous);
  }
  CClassicNumericLocale(const CClassicNumericLocale&) = delete;
  CClassicNumericLocale& operator=(const CClassicNumericLocale&) = delete;

private:
  static locale_t Classic()
  {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return classic;
  }
  locale_t m_previous;
};

// SI prefix of a positive value: k = trunc(trunc(float(log10 v)) / 3); nothing for k = 0,
// for k outside -3..4 and for values without a valid logarithm.
const char* ApplySIPrefix(float& value)
{
  static const char* const prefixes[] = {"n", "\xB5", "m", "", "k", "M", "G", "T"};
  if (!(value > 0.0f) || !std::isfinite(value))
    return "";
  const float logarithm = static_cast<float>(std::log10(static_cast<double>(value)));
  const int e = static_cast<int>(logarithm);
  // Both truncations go toward zero, so small values get a prefix late: 1500 has e = 3, k = 1 and
  // becomes 1.5 "k"; 0.002 has e = -2, k = 0 and stays as it is; 0.0005 has e = -3, k = -1 and
  // becomes 0.5 "m".
  const int k = e / 3;
  if (k < -3 || k > 4 || k == 0)
    return "";
  value *= static_cast<float>(std::pow(10.0, -3.0 * k));
  return prefixes[k + 3];
}

} // namespace

const char* const CParamValueToText::DefaultFormat = "%.2f";

bool IsSafeValueFormat(const char* format)
{
  if (format == nullptr)
    return false;
  int conversions = 0;
  for (const char* p = format; *p != '\0';)
  {
    if (*p++ != '%')
      continue;
    if (*p == '%')
    {
      ++p;
      continue;
    }
    // A second conversion would read an argument that snprintf is never given. "%.1f %%" passes;
    // "%f %f", "%d" and a lone "%" at the end fail.
    if (++conversions > 1)
      return false;
    p = SkipFloatConversion(p);
    if (p == nullptr)
      return false;
  }
  return conversions == 1;
}

CParamValueToText::CParamValueToText(const char* format, const char* textTemplate)
  : CParamValueToText(format, textTemplate, DefaultFormat)
{
}

// The default format is stored unchecked and kept as a bare pointer, so a derived class must pass
// one that meets the same rules and outlives the object.
CParamValueToText::CParamValueToText(const char* format, const char* textTemplate, const char* defaultFormat)
  : m_template(textTemplate), m_defaultFormat(defaultFormat)
{
  StoreFormat(format);
}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
  : IParamValueToText(),
    m_template(other.m_template),
    m_format(other.m_format),
    m_valueSuffix(other.m_valueSuffix),
    m_significantDigits(other.m_significantDigits),
    m_defaultFormat(other.m_defaultFormat)
{
}

IParamValueToText* CParamValueToText::Clone() const
{
  return new CParamValueToText(*this);
}

void CParamValueToText::ToText(float value, char*& text) const
{
  Core::CCharString out;
  Expand(value, out);
  // The pointer that text held before is overwritten, not freed.
  text = out.Duplicate();
}

void CParamValueToText::SetFormat(const char* format)
{
  // The comparison uses what would be stored, so a rejected format notifies nobody when the
  // default is already in place.
  const char* stored = IsSafeValueFormat(format) ? format : m_defaultFormat;
  if (m_format.Equals(stored))
    return;
  m_format.Assign(stored);
  m_events.Notify();
}

void CParamValueToText::SetTemplate(const char* textTemplate)
{
  if (m_template.Equals(textTemplate))
    return;
  m_template.Assign(textTemplate);
  m_events.Notify();
}

void CParamValueToText::SetValueSuffix(bool valueSuffix)
{
  if (m_valueSuffix == valueSuffix)
    return;
  m_valueSuffix = valueSuffix;
  m_events.Notify();
}

void CParamValueToText::SetSignificantDigits(int digits)
{
  if (m_significantDigits == digits)
    return;
  m_significantDigits = digits;
  m_events.Notify();
}

void CParamValueToText::StoreFormat(const char* format)
{
  m_format.Assign(IsSafeValueFormat(format) ? format : m_defaultFormat);
}

void CParamValueToText::AppendFormattedValue(float value, Core::CCharString& out) const
{
  // Rounding comes before scaling, and both change the local value that is printed: 1234 with 2
  // digits becomes 1200, then 1.2 with prefix "k", which "%.2f" shows as "1.20k".
  if (m_significantDigits > 0)
    value = RoundToSignificantDigits(value, m_significantDigits);
  const char* prefix = m_valueSuffix ? ApplySIPrefix(value) : "";

  char number[kNumberBufferSize];
  {
    CClassicNumericLocale classic;
    // The format was checked when stored: one floating conversion of this double.
    if (std::snprintf(number, sizeof number, m_format.GetString(), static_cast<double>(value)) < 0)
      number[0] = '\0';
  }
  out.Append(number);
  out.Append(prefix);
}

bool CParamValueToText::IsPlaceholder(const char* name, int length, const char* known)
{
  // The name points into the template and does not end at length, so the lengths must agree before
  // the bytes are compared.
  return static_cast<int>(std::strlen(known)) == length && std::memcmp(name, known, length) == 0;
}

bool CParamValueToText::AppendPlaceholder(const char* name, int length, float value, Core::CCharString& out) const
{
  if (!IsPlaceholder(name, length, "{value}"))
    return false;
  AppendFormattedValue(value, out);
  return true;
}

// Left to right: "{{" gives "{"; a "{" with a "}" after it opens a placeholder that ends at
// the first "}" (its name includes both braces); a "{" without any "}" after it is plain text.
void CParamValueToText::Expand(float value, Core::CCharString& out) const
{
  out.Assign("");
  const char* text = m_template.GetString();
  const char* p = text;
  while (*p != '\0')
  {
    if (*p != '{')
    {
      const char* brace = std::strchr(p, '{');
      const int run = brace ? static_cast<int>(brace - p) : static_cast<int>(std::strlen(p));
      out.AppendChars(p, run);
      p += run;
      continue;
    }
    // Tested before the search for "}", so "{{value}" gives the plain text "{value}".
    if (p[1] == '{')
    {
      out.Append("{");
      p += 2;
      continue;
    }
    const char* close = std::strchr(p + 1, '}');
    if (close == nullptr)
    {
      out.Append("{");
      ++p;
      continue;
    }
    const int length = static_cast<int>(close - p) + 1;
    // An unknown placeholder is copied with its braces, so a misspelt name shows up in the output.
    if (!AppendPlaceholder(p, length, value, out))
      out.AppendChars(p, length);
    p = close + 1;
  }
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
