/*
 * Converts control values and names to bounded C strings for the host, and typed text back to
 * values. The text getters all end in CopyText, which does the cutting and termination. The on/off
 * control splits its state texts once, at construction, then picks between them by the sign of the
 * value, with 0 counting as off.
 */
#include "Platform/RTAS/PluginControl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void CPluginControl::CopyText(const char* text, char* buffer, std::int32_t length)
{
  // Must come before the subtraction below: a length of 0 would wrap to a huge size_t.
  if (buffer == nullptr || length < 1)
    return;
  const char* source = text != nullptr ? text : "";
  // One byte is kept for the NUL: length 4 turns "Bypass" into "Byp".
  const std::size_t room = static_cast<std::size_t>(length) - 1;
  const std::size_t count = std::min(std::strlen(source), room);
  std::memcpy(buffer, source, count);
  buffer[count] = '\0';
}

std::int32_t CPluginControl::TextToValue(const char* text) const
{
  // strtol stops at the first character that is not part of the number: "12 dB" gives 12, and text
  // without a leading number gives 0.
  return text != nullptr ? static_cast<std::int32_t>(std::strtol(text, nullptr, 10)) : 0;
}

void CPluginControl::GetNameOfLength(char* buffer, std::int32_t length) const
{
  CopyText("", buffer, length);
}

void CPluginControl::GetValueText(char* buffer, std::int32_t length, std::int32_t value) const
{
  // The longest value, "-2147483648", takes 11 characters and a NUL.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
  CopyText(text, buffer, length);
}

CPluginControl_OnOff::CPluginControl_OnOff(OSType code, const char* names, bool defaultOn, std::int32_t flags,
                                           const char* stateTexts)
  : m_code(code),
    m_names(names != nullptr ? names : ""),
    m_defaultOn(defaultOn),
    m_flags(flags),
    m_onText("On"),
    m_offText("Off")
{
  if (stateTexts != nullptr)
  {
    // Split at the first newline: "Yes\nNo" sets both texts. Without a newline the defaults stay.
    const char* separator = std::strchr(stateTexts, '\n');
    if (separator != nullptr)
    {
      m_onText.assign(stateTexts, separator);
      m_offText.assign(separator + 1);
    }
  }
  // Inside the constructor this calls this class's own GetDefaultValue, even for a derived object,
  // and it needs m_defaultOn to be set already.
  SetValue(GetDefaultValue());
}

std::int32_t CPluginControl_OnOff::TextToValue(const char* text) const
{
  // An exact, case-sensitive match: "on" does not match "On" and reads as off.
  return text != nullptr && m_onText == text ? kOn : kOff;
}

void CPluginControl_OnOff::GetNameOfLength(char* buffer, std::int32_t length) const
{
  // The longest form that fits; the shortest, cut, when none does.
  std::string best;
  std::string::size_type start = 0;
  for (;;)
  {
    // For "Master Bypass\nBypass" and length 8, the first form (13) is too long and the second (6)
    // is taken. The last form ends the loop whether or not it fits, and CopyText cuts it.
    const std::string::size_type end = m_names.find('\n', start);
    const std::string form = m_names.substr(start, end == std::string::npos ? end : end - start);
    best = form;
    if (static_cast<std::int32_t>(form.size()) < length || end == std::string::npos)
      break;
    start = end + 1;
  }
  CopyText(best.c_str(), buffer, length);
}

void CPluginControl_OnOff::GetValueText(char* buffer, std::int32_t length, std::int32_t value) const
{
  CopyText(value > 0 ? m_onText.c_str() : m_offText.c_str(), buffer, length);
}
