/*
 * Turns parameter targets into a start set and a per-sample step set, and replays such sets by
 * repeated addition. Build runs once per block, in block order, because the previous targets and
 * the moved flag carry over to the next call. On the replaying side Begin comes before the block's
 * Advance calls, and row k + 1 of the buffer is the increment of row k.
 */
#include "Zentu/Audio/DSP/ParamsRamp.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {

CParamsVariationsBuilder::CParamsVariationsBuilder(int count) : m_variations(2, count), m_previous(count) {}

void CParamsVariationsBuilder::SetCurrentValues(const IConstParamsValues& values)
{
  const int count = std::min(GetCount(), values.GetCount());
  for (int k = 0; k < count; ++k)
    m_previous.SetValue(k, values.GetValue(k));
  m_hasPrevious = true;
}

const IParamsVariations& CParamsVariationsBuilder::Build(const IConstParamsValues& targets, int sampleCount)
{
  m_variations.Resize(2, false);
  CDynamicParamsValues& start = m_variations.GetSet(0);
  CDynamicParamsValues& step = m_variations.GetSet(1);
  const int count = GetCount();
  const int targetCount = targets.GetCount();
  for (int k = 0; k < count; ++k)
  {
    const float previous = m_previous.GetValue(k);
    const float target = k < targetCount ? targets.GetValue(k) : previous;
    // Still is the default: the target itself with a step of 0, replaced below only for a ramp.
    start.SetValue(k, target);
    step.SetValue(k, 0.0f);
    if (!m_hasPrevious)
    {
      m_previous.SetValue(k, target);
      continue;
    }
    if (!(target == previous) && sampleCount != 0)
    {
      // From 1 to 3 over 4 samples the step is 0.5: the block runs 1, 1.5, 2, 2.5 and the next
      // starts at 3.
      const float difference = target - previous;
      start.SetValue(k, previous);
      step.SetValue(k, static_cast<float>(static_cast<double>(difference) / sampleCount));
      m_previous.SetValue(k, target);
    }
  }
  m_hasPrevious = true;

  m_variations.Compact();
  if (m_variations.GetCount() > 1)
  {
    m_valuesMoved = true;
  }
  else
  {
    // The flag starts true, so a first block without a ramp still delivers its values.
    m_variations.Resize(m_valuesMoved ? 1 : 0, false);
    m_valuesMoved = false;
  }
  return m_variations;
}

CParamsRamp::CParamsRamp(int count)
{
  SetCount(count);
}

void CParamsRamp::SetCount(int count)
{
  count = std::max(count, 0);
  Core::TNCDynamicVector<float> running(MaxSets * count);
  const int kept = std::min(count, m_count);
  // Rows lie m_count apart, so each is copied to its new offset: growing from 2 to 3 moves row 1
  // from offset 2 to 3.
  for (int set = 0; set < MaxSets; ++set)
    std::copy(m_running.begin() + set * m_count, m_running.begin() + set * m_count + kept,
              running.begin() + set * count);
  m_running = std::move(running);
  m_count = count;
}

void CParamsRamp::SetValues(const IConstParamsValues& values)
{
  const int count = std::min(m_count, values.GetCount());
  for (int k = 0; k < count; ++k)
    m_running[k] = values.GetValue(k);
  // Old increments stay in the later rows, but order 0 keeps Advance from reading them.
  m_order = 0;
}

void CParamsRamp::Begin(const IParamsVariations* variations)
{
  const int sets = variations != nullptr ? std::min(variations->GetCount(), MaxSets) : 0;
  if (sets == 0)
  {
    m_order = 0;
    return;
  }
  for (int set = 0; set < sets; ++set)
  {
    const IConstParamsValues& values = variations->Get(set);
    const int count = std::min(m_count, values.GetCount());
    float* row = m_running.GetData() + set * m_count;
    int k = 0;
    for (; k < count; ++k)
      row[k] = values.GetValue(k);
    // A set shorter than the parameter list leaves the rest still.
    if (set > 0)
      std::fill(row + k, row + m_count, 0.0f);
  }
  m_order = sets - 1;
}

void CParamsRamp::Advance()
{
  float* data = m_running.GetData();
  // Each row adds the row above after that one has moved: rows 0, 1, 2 become 3, 3, 2, then 8, 5,
  // 2.
  for (int set = m_order - 1; set >= 0; --set)
  {
    float* values = data + set * m_count;
    const float* increments = values + m_count;
    for (int k = 0; k < m_count; ++k)
      values[k] += increments[k];
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
