/*
 * Answers the host's questions about one parameter's control: its default, step count, name and
 * the conversions between text and control values. Range and type are read from the parameter info
 * on each call, not kept. The two methods that fill a buffer do their work inside a hook guard and
 * leave empty text when it reports failure.
 */
#include "ZentuExt/RTASPlugin/RTASPluginControl.h"

#include "Platform/RTAS/ControlValue.h"
#include "Platform/RTAS/HookGuard.h"

#include <clocale>
#include <cmath>
#include <locale.h>
#include <memory>
#include <string>

namespace ZentuExt {
namespace RTASPlugin {

using Zentu::DataModel::Objects::ParamTypeContinuous;
using Zentu::DataModel::Objects::ParamTypePlainSwitch;
using Zentu::DataModel::Objects::ParamTypeStepped;
using Zentu::DataModel::Objects::ParamTypeSwitch;

namespace {

constexpr const char* kOutputPrefix = "OUT:";

// strtod in the "C" locale without touching the process's locale (the host shares it).
double ParseNumber(const char* text)
{
  // Made on the first call and kept; the language initialises a local static once even when
  // threads race for it.
  static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  // Without the locale object the current locale decides the decimal point: where that is a comma,
  // "0.5" reads as 0.
  if (c == static_cast<locale_t>(nullptr))
    return std::strtod(text, nullptr);
  return strtod_l(text, nullptr, c);
}

} // namespace

CRTASPluginControl::CRTASPluginControl(const Zentu::DataModel::Objects::IConstParamInfo& info,
                                       std::int32_t controlIndex, bool output)
  : m_info(info), m_controlIndex(controlIndex), m_output(output)
{
  // Runs after the members are initialised, as GetDefaultValue reads m_info.
  SetValue(GetDefaultValue());
}

std::int32_t CRTASPluginControl::GetDefaultValue() const
{
  // A default of 0.5 in 0 to 1 gives 0, the middle of the signed range.
  return FloatToControlValue(m_info.GetDefault(), m_info.GetMin(), m_info.GetMax());
}

std::int32_t CRTASPluginControl::GetNumSteps() const
{
  switch (m_info.GetType())
  {
  case ParamTypeSwitch:
  case ParamTypePlainSwitch:
    return 2;
  case ParamTypeStepped:
    return static_cast<std::int32_t>(std::fabs(m_info.GetMax() - m_info.GetMin()) + 1.0f);
  default:
    return -1;
  }
}

std::int32_t CRTASPluginControl::TextToValue(const char* text) const
{
  // The number is clamped afterwards: in a range of 20 to 200, "abc" reads as 0 and gives the
  // control value of 20.
  const double value = text != nullptr ? ParseNumber(text) : 0.0;
  return FloatToControlValue(static_cast<float>(value), m_info.GetMin(), m_info.GetMax());
}

void CRTASPluginControl::GetNameOfLength(char* buffer, std::int32_t length) const
{
  if (buffer == nullptr || length <= 0)
    return;
  const bool named = CallVoidHook([&] {
    const char* name = m_info.GetName();
    std::string text = m_output ? kOutputPrefix : "";
    text += name != nullptr ? name : "";
    CopyText(text.c_str(), buffer, length);
  });
  if (!named)
    CopyText("", buffer, length);
}

bool CRTASPluginControl::IsContinuous() const
{
  return m_info.GetType() == ParamTypeContinuous;
}

void CRTASPluginControl::GetValueText(char* buffer, std::int32_t length, std::int32_t value) const
{
  if (buffer == nullptr || length <= 0)
    return;
  const bool shown = CallVoidHook([&] {
    char* text = nullptr;
    m_info.GetValueToText().ToText(ControlValueToFloat(value, m_info.GetMin(), m_info.GetMax()), text);
    // The array ToText hands back is owned here; delete[] runs even if CopyText throws.
    const std::unique_ptr<char[]> owned(text);
    CopyText(owned.get(), buffer, length);
  });
  if (!shown)
    CopyText("", buffer, length);
}

} // namespace RTASPlugin
} // namespace ZentuExt
