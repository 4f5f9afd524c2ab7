/*
 * Turns a linear gain into decibels held between two stored limits, which are also the whole state
 * that is written, read and cloned.
 */
#include "Zentu/Audio/DSP/TodBFunction.h"

#include "Zentu/Audio/DSP/FilterResponseNames.h"
#include "Zentu/Serialization/DataStream.h"

#include <algorithm>
#include <cmath>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

float CTodBFunction::Evaluate(float x) const
{
  double value = mindB;
  // NaN fails this comparison as 0 and negatives do, so log10 only sees positive input: 0.1 gives
  // -20, 10 gives 20.
  if (x > 0.0f)
    value = std::max(20.0 * std::log10(static_cast<double>(x)), static_cast<double>(mindB));
  if (value > maxdB)
    value = maxdB;
  return static_cast<float>(value);
}

Math::IFunction* CTodBFunction::Clone() const
{
  return new CTodBFunction(*this);
}

bool CTodBFunction::Serialize(Serialization::IWriteDataStream& out) const
{
  bool result = out.WriteFloat(ResponseKeys::kMindB, mindB);
  // The call stands left of && so that a failed first key does not skip this one.
  result = out.WriteFloat(ResponseKeys::kMaxdB, maxdB) && result;
  return result;
}

bool CTodBFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
  bool result = in.ReadFloat(ResponseKeys::kMindB, mindB);
  result = in.ReadFloat(ResponseKeys::kMaxdB, maxdB) && result;
  return result;
}

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
