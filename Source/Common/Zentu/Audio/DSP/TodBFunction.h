#pragma once

// CTodBFunction: a linear gain in decibels, 20 log10(x), clamped to [mindB, maxdB] (maxdB wins
// when the two cross); 0, negative and NaN gains give mindB.

#include "Zentu/Math/Function.h"

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

class CTodBFunction : public virtual Math::IFunction
{
public:
  static const char* StaticClassId();

  float Evaluate(float x) const override;
  Math::IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  // "mindB", "maxdB"; every key attempted, an absent key keeps its member.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

  float mindB = -200.0f;
  float maxdB = 200.0f;
};

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
