#pragma once

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// A number printed with a printf format and placed into a text template ("{value}" by
// default), optionally rounded to significant digits and scaled to an SI prefix.
//
// Formats may come from skins, so only a safe one is stored: literal text, "%%" and exactly
// one floating conversion (flags "-+ #0" at most five, width and precision at most two digits
// each, an optional 'l', then one of "fFeEgGaA"). Anything else stores the converter's default
// format instead ("%.2f" here). The number is printed into a 512-byte buffer, truncating.
class CParamValueToText : public virtual IParamValueToText
{
public:
  // Null texts give empty strings (an empty format is unsafe, so it becomes the default).
  CParamValueToText(const char* format, const char* textTemplate);
  // Copies the four settings; the copy gets its own, empty event provider.
  CParamValueToText(const CParamValueToText& other);
  CParamValueToText& operator=(const CParamValueToText&) = delete;
  ~CParamValueToText() override = default;

  void ToText(float value, char*& text) const override;
  IParamValueToText* Clone() const override;

  // Each setter stores and notifies only when the setting changes (null texts read as "").
  void SetFormat(const char* format);
  void SetTemplate(const char* textTemplate);
  void SetValueSuffix(bool valueSuffix);
  void SetSignificantDigits(int digits);

  const char* GetFormat() const { return m_format.GetString(); }
  const char* GetTemplate() const { return m_template.GetString(); }
  bool GetValueSuffix() const { return m_valueSuffix; }
  int GetSignificantDigits() const { return m_significantDigits; }

  // Notified when a setting changes; owners that change what a placeholder shows notify it.
  Core::CEventProvider& GetEventProvider() const { return m_events; }

  // The format that replaces an unsafe one.
  static const char* const DefaultFormat;

protected:
  CParamValueToText(const char* format, const char* textTemplate, const char* defaultFormat);

  // Appends the value printed with the format and options (significant digits, SI prefix).
  void AppendFormattedValue(float value, Core::CCharString& out) const;

  // Appends the text of a known placeholder (name includes both braces, length given) and
  // returns true; false leaves out unchanged and the name is copied as it stands.
  virtual bool AppendPlaceholder(const char* name, int length, float value, Core::CCharString& out) const;

  static bool IsPlaceholder(const char* name, int length, const char* known);

private:
  void StoreFormat(const char* format);
  void Expand(float value, Core::CCharString& out) const;

  Core::CCharString m_template;
  Core::CCharString m_format;
  bool m_valueSuffix = false;
  mutable Core::CEventProvider m_events;
  int m_significantDigits = -1;
  const char* m_defaultFormat;
};

// True for a printf format that prints one float safely (see CParamValueToText).
bool IsSafeValueFormat(const char* format);

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
