#include "ControlPorts.h"

#include "InputText.h"

#include "Platform/RTAS/ControlValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace WavelornLV2 {

using WavelornHost::CHostInstance;

namespace {

constexpr std::int32_t kMaxSteps = 1024;

std::string Lower(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The shortest text that reads back as the same float, in the "C" form whatever the locale.
struct SNumberText
{
  explicit SNumberText(float value)
  {
    const std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, value);
    *written.ptr = '\0';
  }
  char text[32] = {};
};

// Whether the control reads numbers from min to max, as a line through both ends: each end and
// points inside give the values the same line gives.
bool ReadsRange(const CPluginControl& control, float min, float max)
{
  if (!(max > min) || !std::isfinite(min) || !std::isfinite(max))
    return false;
  if (control.TextToValue(SNumberText(min).text) != INT32_MIN || control.TextToValue(SNumberText(max).text) != INT32_MAX)
    return false;
  for (const double part : {0.25, 0.5, 0.75})
  {
    const auto inside = static_cast<float>(min + (static_cast<double>(max) - min) * part);
    const std::int64_t read = control.TextToValue(SNumberText(inside).text);
    const std::int64_t line = FloatToControlValue(inside, min, max);
    if (std::llabs(read - line) > 2)
      return false;
  }
  return true;
}

// Two steps named as a switch's are: off and on, or 0 and 1.
bool IsSwitch(const std::vector<std::string>& texts)
{
  if (texts.size() != 2)
    return false;
  const std::string off = Lower(texts[0]);
  const std::string on = Lower(texts[1]);
  return (off == "off" && on == "on") || (off == "0" && on == "1");
}

// The number of steps of a continuous control that shows a few words rather than numbers (Trigger
// Direction: Up, Down), when each word is what the control shows nearest its own step, the steps
// spread over the range as a stepped control's are; 0 when its words lie otherwise. A host then
// offers the words as a list instead of a slider of fractions.
std::int32_t ListedSteps(const CHostInstance& instance, std::int32_t index, const std::vector<std::string>& texts)
{
  const auto steps = static_cast<std::int32_t>(texts.size());
  if (steps < 2)
    return 0;
  constexpr std::int32_t kProbes = 64;
  const auto shows = [&instance, index](std::int32_t value, const std::string& text) {
    return instance.GetValueText(index, value) == text;
  };
  for (std::int32_t k = 0; k < steps; ++k)
    if (!shows(WavelornHost::StepValue(k, steps), texts[static_cast<std::size_t>(k)]))
      return 0;
  for (std::int32_t k = 0; k < kProbes; ++k)
  {
    const std::int32_t value = WavelornHost::StepValue(k, kProbes);
    if (!shows(value, texts[static_cast<std::size_t>(WavelornHost::NearestStep(value, steps))]))
      return 0;
  }
  return steps;
}

} // namespace

std::string SymbolOf(const std::string& name)
{
  std::string symbol;
  for (const char c : name)
  {
    if (std::isalnum(static_cast<unsigned char>(c)))
      symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (!symbol.empty() && symbol.back() != '_')
      symbol += '_';
  }
  while (!symbol.empty() && symbol.back() == '_')
    symbol.pop_back();
  if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol[0])))
    symbol = "p_" + symbol;
  return symbol;
}

bool CControlPorts::Describe(const CHostInstance& instance, std::string& error)
{
  m_ports.clear();
  const CEffectProcess& process = instance.GetProcess();
  for (std::int32_t index = 1; index <= process.GetNumControls(); ++index)
  {
    const CPluginControl& control = *process.GetControl(index);
    SControlPort port;
    port.control = index;
    port.name = instance.GetControlName(index);
    port.symbol = SymbolOf(port.name);
    for (int n = 2; std::any_of(m_ports.begin(), m_ports.end(),
                                [&port](const SControlPort& other) { return other.symbol == port.symbol; });
         ++n)
      port.symbol = SymbolOf(port.name) + "_" + std::to_string(n);
    const std::vector<std::string> texts = instance.GetValueTexts(index);
    std::int32_t steps = control.GetNumSteps();
    if (control.IsContinuous())
      steps = ListedSteps(instance, index, texts);
    if (steps >= 2 && steps <= kMaxSteps)
    {
      port.steps = steps;
      port.kind = steps == 2 && IsSwitch(texts) ? EPortKind::kToggle : EPortKind::kEnumeration;
      port.minimum = 0.0f;
      port.maximum = static_cast<float>(steps - 1);
      if (port.kind == EPortKind::kEnumeration)
        for (std::int32_t k = 0; k < steps; ++k)
          port.scalePoints.push_back(
              {instance.GetValueText(index, WavelornHost::StepValue(k, steps)), static_cast<float>(k)});
    }
    else
    {
      port.kind = EPortKind::kContinuous;
      // The ends as the control shows them, when it shows numbers; else 0 to 1, as the host reads a
      // control whose texts are words.
      double min = 0.0;
      double max = 1.0;
      const bool shown = WavelornHost::ReadWholeNumber(instance.GetValueText(index, INT32_MIN), min) &&
                         WavelornHost::ReadWholeNumber(instance.GetValueText(index, INT32_MAX), max);
      if (!shown)
      {
        min = 0.0;
        max = 1.0;
      }
      port.minimum = static_cast<float>(min);
      port.maximum = static_cast<float>(max);
      port.ownNumbers = control.TextToValue("0") != control.TextToValue("1");
      if (port.ownNumbers && !ReadsRange(control, port.minimum, port.maximum))
      {
        error = "cannot find the range of the control " + port.name;
        return false;
      }
      // Where the host puts a text given with -p.
      for (const std::string& text : texts)
      {
        std::int32_t value = 0;
        if (instance.ParseValue(index, text, value))
          port.scalePoints.push_back({text, 0.0f});
      }
    }
    m_ports.push_back(port);
    const int at = GetCount() - 1;
    for (SScalePoint& point : m_ports.back().scalePoints)
    {
      std::int32_t value = 0;
      if (port.kind == EPortKind::kContinuous && instance.ParseValue(index, point.label, value))
        point.value = PortValue(at, value);
    }
    m_ports.back().defaultValue = PortValue(at, control.GetDefaultValue());
  }
  return true;
}

float CControlPorts::PortValue(int index, std::int32_t value) const
{
  const SControlPort& port = GetPort(index);
  if (port.kind != EPortKind::kContinuous)
    return static_cast<float>(WavelornHost::NearestStep(value, port.steps));
  // The default of a range around 0 is 0, not the float a 32-bit step away from it.
  return port.ownNumbers ? ControlValueToFloat(value, port.minimum, port.maximum) : ControlValueToFloat(value, 0.0f, 1.0f);
}

std::int32_t CControlPorts::ControlValue(const CHostInstance& instance, int index, float value) const
{
  const SControlPort& port = GetPort(index);
  if (std::isnan(value))
    return instance.GetControlValue(port.control);
  if (port.kind != EPortKind::kContinuous)
  {
    const float step = std::min(std::max(value, 0.0f), static_cast<float>(port.steps - 1));
    return WavelornHost::StepValue(static_cast<std::int32_t>(std::floor(step + 0.5f)), port.steps);
  }
  if (!port.ownNumbers)
    return FloatToControlValue(value, 0.0f, 1.0f);
  return instance.GetProcess().GetControl(port.control)->TextToValue(SNumberText(value).text);
}

} // namespace WavelornLV2
