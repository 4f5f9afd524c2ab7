/*
 * Evaluates the transfer function of a single section on the unit circle and turns it into a gain
 * or a phase lag. Each Evaluate converts the frequency to cycles per sample, returns 0 above one
 * half, and otherwise computes the numerator and denominator terms that Gain or PhaseShift reduces
 * to one number. The biquad and first-order variants differ only in their terms and in how the
 * angle is rounded. Serialization covers just the coefficients and the sampling period.
 */
#include "Zentu/Audio/DSP/FilterResponse.h"

#include "Zentu/Audio/DSP/FilterResponseNames.h"
#include "Zentu/Serialization/DataStream.h"

#include <cmath>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvTwoPi = 0.15915494309189535;

// The angle in cycles: frequency x sampling period, or false above half the sample rate.
bool NormalisedFrequency(float frequency, double invSampleRate, double& nu)
{
  // 12000 Hz at a 48000 Hz rate gives 0.25; exactly 0.5 still counts as in range.
  nu = static_cast<double>(frequency) * invSampleRate;
  return !(nu > 0.5);
}

// omega as the phase responses and the first-order gain take it: rounded to single precision.
double RoundedOmega(double nu)
{
  return static_cast<double>(static_cast<float>(kTwoPi * nu));
}

// N(e^jw) and D(e^jw) with their imaginary parts negated.
struct STerms
{
  double nr;
  double ni;
  double dr;
  double di;
};

// On the unit circle z^-1 is cos w - j sin w, so the negated imaginary parts are plain sine sums.
// At w = 0 the sines vanish and the gain becomes |b0 + b1 + b2| / |1 - a1 - a2|.
STerms BiquadTerms(const CBiquadFrequencyResponse& r, double w)
{
  const double c1 = std::cos(w);
  const double s1 = std::sin(w);
  const double c2 = std::cos(2.0 * w);
  const double s2 = std::sin(2.0 * w);
  STerms t;
  t.nr = r.inputCoeff0 + r.inputCoeff1 * c1 + r.inputCoeff2 * c2;
  t.ni = r.inputCoeff1 * s1 + r.inputCoeff2 * s2;
  // Feedback coefficients are stored as added, hence the minus signs in the denominator.
  t.dr = 1.0 - r.outputCoeff1 * c1 - r.outputCoeff2 * c2;
  t.di = -(r.outputCoeff1 * s1 + r.outputCoeff2 * s2);
  return t;
}

STerms FirstOrderTerms(const CMonoQuadFrequencyResponse& r, double w)
{
  const double c1 = std::cos(w);
  const double s1 = std::sin(w);
  STerms t;
  t.nr = r.inputCoeff0 + r.inputCoeff1 * c1;
  t.ni = r.inputCoeff1 * s1;
  t.dr = 1.0 - r.outputCoeff1 * c1;
  t.di = -r.outputCoeff1 * s1;
  return t;
}

// Squaring removes the sign of the imaginary parts, so their negation has no effect here.
double Gain(const STerms& t)
{
  return std::sqrt(t.nr * t.nr + t.ni * t.ni) / std::sqrt(t.dr * t.dr + t.di * t.di);
}

// The angle of (re, im) in cycles, in [0, 1).
double Angle(double re, double im)
{
  const double m = std::sqrt(re * re + im * im);
  // A zero vector has no angle, and dividing by its length would give NaN.
  if (m == 0.0)
    return 0.0;
  // Rounding (or an underflowing square) can push the ratio just past 1, where acos is NaN.
  double ratio = re / m;
  if (ratio > 1.0)
    ratio = 1.0;
  else if (ratio < -1.0)
    ratio = -1.0;
  const double t = std::acos(ratio) * kInvTwoPi;
  // acos covers only half a turn, so the sign of im picks the other half: (0, -1) gives 0.25 from
  // acos and 0.75 as the result.
  return im < 0.0 ? 1.0 - t : t;
}

// With the imaginary parts negated, the difference is a lag, not a lead. A pure one-sample delay
// (b1 = 1, the rest 0) at a quarter of the sample rate gives 0.25 - 0 = 0.25 cycles.
double PhaseShift(const STerms& t)
{
  return Angle(t.nr, t.ni) - Angle(t.dr, t.di);
}

} // namespace

bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& out) const
{
  bool result = out.WriteDouble(ResponseKeys::kInputCoeff0, inputCoeff0);
  // Writing comes before the && so that a failed key does not short-circuit the ones after it.
  result = out.WriteDouble(ResponseKeys::kInputCoeff1, inputCoeff1) && result;
  result = out.WriteDouble(ResponseKeys::kInputCoeff2, inputCoeff2) && result;
  result = out.WriteDouble(ResponseKeys::kOutputCoeff1, outputCoeff1) && result;
  result = out.WriteDouble(ResponseKeys::kOutputCoeff2, outputCoeff2) && result;
  result = out.WriteDouble(ResponseKeys::kInvSampleRate, invSampleRate) && result;
  return result;
}

// A false result does not undo the members already read.
bool CBiquadFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& in)
{
  bool result = in.ReadDouble(ResponseKeys::kInputCoeff0, inputCoeff0);
  result = in.ReadDouble(ResponseKeys::kInputCoeff1, inputCoeff1) && result;
  result = in.ReadDouble(ResponseKeys::kInputCoeff2, inputCoeff2) && result;
  result = in.ReadDouble(ResponseKeys::kOutputCoeff1, outputCoeff1) && result;
  result = in.ReadDouble(ResponseKeys::kOutputCoeff2, outputCoeff2) && result;
  result = in.ReadDouble(ResponseKeys::kInvSampleRate, invSampleRate) && result;
  return result;
}

bool CMonoQuadFrequencyResponse::Serialize(Serialization::IWriteDataStream& out) const
{
  bool result = out.WriteDouble(ResponseKeys::kInputCoeff0, inputCoeff0);
  result = out.WriteDouble(ResponseKeys::kInputCoeff1, inputCoeff1) && result;
  result = out.WriteDouble(ResponseKeys::kOutputCoeff1, outputCoeff1) && result;
  result = out.WriteDouble(ResponseKeys::kInvSampleRate, invSampleRate) && result;
  return result;
}

// These four keys are also used by the biquad, so renaming one changes the saved form of both.
bool CMonoQuadFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& in)
{
  bool result = in.ReadDouble(ResponseKeys::kInputCoeff0, inputCoeff0);
  result = in.ReadDouble(ResponseKeys::kInputCoeff1, inputCoeff1) && result;
  result = in.ReadDouble(ResponseKeys::kOutputCoeff1, outputCoeff1) && result;
  result = in.ReadDouble(ResponseKeys::kInvSampleRate, invSampleRate) && result;
  return result;
}

float CBiquadGain::Evaluate(float frequency) const
{
  double nu = 0.0;
  if (!NormalisedFrequency(frequency, invSampleRate, nu))
    return 0.0f;
  // Unlike the other three responses, this one keeps the angle in full double precision.
  return static_cast<float>(Gain(BiquadTerms(*this, kTwoPi * nu)));
}

// The clone is a new heap object with its own coefficients; nothing here keeps it, so the caller
// has to free it.
Math::IFunction* CBiquadGain::Clone() const
{
  return new CBiquadGain(*this);
}

float CBiquadPhaseShift::Evaluate(float frequency) const
{
  double nu = 0.0;
  if (!NormalisedFrequency(frequency, invSampleRate, nu))
    return 0.0f;
  return static_cast<float>(PhaseShift(BiquadTerms(*this, RoundedOmega(nu))));
}

Math::IFunction* CBiquadPhaseShift::Clone() const
{
  return new CBiquadPhaseShift(*this);
}

float CMonoQuadGain::Evaluate(float frequency) const
{
  double nu = 0.0;
  if (!NormalisedFrequency(frequency, invSampleRate, nu))
    return 0.0f;
  // With b0 = 0.2, b1 = 0 and a1 = 0.8, frequency 0 gives 0.2 / (1 - 0.8) = 1.
  return static_cast<float>(Gain(FirstOrderTerms(*this, RoundedOmega(nu))));
}

Math::IFunction* CMonoQuadGain::Clone() const
{
  return new CMonoQuadGain(*this);
}

float CMonoQuadPhaseShift::Evaluate(float frequency) const
{
  double nu = 0.0;
  if (!NormalisedFrequency(frequency, invSampleRate, nu))
    return 0.0f;
  return static_cast<float>(PhaseShift(FirstOrderTerms(*this, RoundedOmega(nu))));
}

Math::IFunction* CMonoQuadPhaseShift::Clone() const
{
  return new CMonoQuadPhaseShift(*this);
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
