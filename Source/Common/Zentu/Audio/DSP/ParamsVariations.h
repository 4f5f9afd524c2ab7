#pragma once

// The parameter values of one block as a list of value sets, one value per input parameter in
// info order: set 0 the values at the first sample, set 1 their per-sample increments, set 2
// (accepted, sent by no producer) the increments of set 1. One set means constant values; no
// set means "unchanged since the last block": the consumer keeps what it holds.
// Built and consumed on the audio thread within one block.

#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Core/DynamicVector.h"

namespace Zentu {
namespace Audio {
namespace DSP {

class IParamsVariations
{
public:
  virtual int GetCount() const = 0;
  // index below GetCount(); not validated.
  virtual const IConstParamsValues& Get(int index) const = 0;
  virtual ~IParamsVariations() = default;
};

// A list of sets that keeps its storage: resizes and compaction never shrink it, so a list that
// reached its working size allocates nothing more.
class CDynamicParamsVariations : public IParamsVariations
{
public:
  CDynamicParamsVariations() = default;
  // setCount sets of valueCount values each (all 0).
  CDynamicParamsVariations(int setCount, int valueCount);
  CDynamicParamsVariations(const CDynamicParamsVariations&) = default;
  CDynamicParamsVariations& operator=(const CDynamicParamsVariations&) = default;
  ~CDynamicParamsVariations() override = default;

  int GetCount() const override { return m_sets.GetSize(); }
  const IConstParamsValues& Get(int index) const override { return m_sets[index]; }
  CDynamicParamsValues& GetSet(int index) { return m_sets[index]; }

  // Sets kept inside the capacity keep their values and value counts.
  void Resize(int setCount, bool allowShrink) { m_sets.Resize(setCount, allowShrink); }
  // Resizes every set to count values, without shrinking storage.
  void SetValuesCount(int count);

  // Drops trailing sets whose values all equal 0 (a NaN counts as non-zero); never set 0.
  void Compact();

  // This list becomes the source's sets, each cut to values first .. first + count - 1.
  void CopySubRange(const IParamsVariations& source, int first, int count);

private:
  Core::TDynamicVector<CDynamicParamsValues> m_sets;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
