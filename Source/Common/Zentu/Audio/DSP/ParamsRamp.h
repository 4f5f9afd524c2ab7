#pragma once

// The two ends of a block's parameter ramps. CParamsVariationsBuilder fills the list that goes
// with a block (the host side's producer); CParamsRamp follows a list sample by sample (a
// filter's consumer). Both size their storage when constructed or resized and allocate nothing
// per block.

#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"

namespace Zentu {
namespace Audio {
namespace DSP {

// Builds a block's list from the parameters' target values: a parameter whose target moved since
// the last block starts at the previous target (set 0) and moves by (target - previous) / n per
// sample (set 1), reaching the target at the start of the next block. The list is compacted:
// after a ramp the next still block carries the settled values once, further still blocks carry
// no set.
class CParamsVariationsBuilder
{
public:
  explicit CParamsVariationsBuilder(int count);
  CParamsVariationsBuilder(const CParamsVariationsBuilder&) = delete;
  CParamsVariationsBuilder& operator=(const CParamsVariationsBuilder&) = delete;

  int GetCount() const { return m_previous.GetCount(); }

  // The values the filter holds now (after it was set up): the next ramp starts from them.
  // Until this is called the first block carries its targets as they are, never a ramp from 0.
  void SetCurrentValues(const IConstParamsValues& values);

  // Fills and returns the list for a block of sampleCount samples. Targets beyond the count of
  // targets given keep their previous value.
  const IParamsVariations& Build(const IConstParamsValues& targets, int sampleCount);

  const CDynamicParamsVariations& GetVariations() const { return m_variations; }
  CDynamicParamsVariations& GetVariations() { return m_variations; }

private:
  CDynamicParamsVariations m_variations;
  CParamsValues m_previous;
  bool m_valuesMoved = true;
  bool m_hasPrevious = false;
};

// The running values of a filter's parameters inside a block. Begin loads a block's list (up to
// three sets); Advance moves one sample on: running set k += running set k + 1, highest order
// first. A block with no list or no set keeps the values held. Read it as a value vector.
class CParamsRamp : public IConstParamsValues
{
public:
  explicit CParamsRamp(int count = 0);

  // Sizes the storage (not on the audio path); values are kept up to the new count.
  void SetCount(int count);
  int GetCount() const override { return m_count; }
  float GetValue(int index) const override { return m_running[index]; }

  // Holds these values with no motion (a SetParameters call).
  void SetValues(const IConstParamsValues& values);

  void Begin(const IParamsVariations* variations);
  bool IsMoving() const { return m_order > 0; }
  void Advance();

private:
  static constexpr int MaxSets = 3;

  int m_count = 0;
  int m_order = 0;                         // number of increment sets in use: 0, 1 or 2
  Core::TNCDynamicVector<float> m_running; // MaxSets rows of m_count values
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
