/*
 * Multiplies the linear gains of the stages at one frequency, and saves or restores those stages
 * as one object. The stages do their own evaluation and serialization; this code only combines
 * their results.
 */
#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"

#include "Zentu/Audio/DSP/FilterResponseNames.h"
#include "Zentu/Serialization/VectorSerializer.h"

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

float CFilterCascadeGainResponse::Evaluate(float frequency) const
{
  double gain = 1.0;
  if (useOddStage)
    gain = oddFilter.Evaluate(frequency);
  // The order of the factors hardly matters, but one zero makes the product zero: two sections of
  // gain 0.5 and an odd stage of 2 give 0.5.
  for (const CBiquadGain& section : biquads)
    gain = section.Evaluate(frequency) * gain;
  return static_cast<float>(gain);
}

Math::IFunction* CFilterCascadeGainResponse::Clone() const
{
  return new CFilterCascadeGainResponse(*this);
}

bool CFilterCascadeGainResponse::Serialize(Serialization::IWriteDataStream& out) const
{
  bool result = Serialization::SerializeVector(out, biquads, ResponseKeys::kBiquads, ResponseKeys::kBiquadItem);
  // The call stands left of && so that it still runs after an earlier failure.
  result = out.WriteBool(ResponseKeys::kUseOddStage, useOddStage) && result;
  result = out.WriteObject(ResponseKeys::kOddFilter, oddFilter) && result;
  return result;
}

bool CFilterCascadeGainResponse::DeSerialize(const Serialization::IReadDataStream& in)
{
  bool result = Serialization::DeSerializeVector(in, biquads, ResponseKeys::kBiquads, ResponseKeys::kBiquadItem);
  result = in.ReadBool(ResponseKeys::kUseOddStage, useOddStage) && result;
  result = in.ReadObject(ResponseKeys::kOddFilter, oddFilter) && result;
  return result;
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
