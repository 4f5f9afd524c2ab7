#pragma once

// CFilterCascadeGainResponse: the linear gain of a cascade of biquads with an optional
// first-order stage, as a function of a frequency in Hz: the product of the stages' gains
// (1 for a cascade without stages). The owner fills the sections from a designed cascade.

#include "Zentu/Audio/DSP/FilterResponse.h"
#include "Zentu/Core/DynamicVector.h"

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

class CFilterCascadeGainResponse : public virtual Math::IFunction
{
public:
  using Sections = Core::TDynamicVector<CBiquadGain, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  static const char* StaticClassId();

  float Evaluate(float frequency) const override;
  Math::IFunction* Clone() const override;
  const char* GetTypeId() const override { return StaticClassId(); }

  // "biquads" (the sections, item "filter"), "useOddStage", "oddFilter"; every key attempted.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

  Sections biquads;         // in processing order
  bool useOddStage = false; // whether oddFilter takes part
  CMonoQuadGain oddFilter;
};

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
