/*
 * Converts between 7-bit controller values and parameter values, both ways, with a setting's own
 * range and response curve. The input path scales to 0..1, curves, then stretches over min to max;
 * the output path normalises, clamps, curves and rounds.
 */
#include "Zentu/Audio/Plugin/MIDICCMapping.h"

#include "Zentu/Math/Function.h"

namespace Zentu::Audio::Plugin {

namespace {

constexpr float kOneOver127 = 0.007874016f;

float Curve(const IMIDICCSetting& setting, float x)
{
  const Math::IFunction* curve = nullptr;
  const Math::IFunction* inverse = nullptr;
  Math::GetResponseCurveFunctions(setting.GetCurve(), curve, inverse);
  return curve->Evaluate(x);
}

} // namespace

bool MatchesMIDICC(const IMIDICCSetting& setting, int channel, int number)
{
  if (!setting.IsEnabled() || setting.GetNumber() != number)
    return false;
  const int listened = setting.GetChannel();
  return listened == 0 || listened == channel;
}

float MIDICCValueToParamValue(const IMIDICCSetting& setting, int ccValue)
{
  const float y = Curve(setting, static_cast<float>(ccValue & 0x7F) * kOneOver127);
  return setting.GetMin() + y * (setting.GetMax() - setting.GetMin());
}

int ParamValueToMIDICCValue(const IMIDICCSetting& setting, float value)
{
  const float min = setting.GetMin();
  const float max = setting.GetMax();
  float x = value - min;
  // A range with max below min works too: min 1, max 0 and value 0.25 give -0.75 / -1 = 0.75.
  if (min != max)
    x = x / (max - min);
  if (!(x >= 0.0f)) // also catches NaN
    x = 0.0f;
  else if (x > 1.0f)
    x = 1.0f;
  // Adding 0.5 makes the cast round: a curved 0.5 gives 64, while 1.0 gives 127.5 and is capped
  // below. The negated test there also turns a NaN into 127 before the cast.
  double y = static_cast<double>(Curve(setting, x)) * 127.0 + 0.5;
  if (!(y < 127.0))
    y = 127.0;
  if (y < 0.0)
    y = 0.0;
  return static_cast<int>(y);
}

} // namespace Zentu::Audio::Plugin
