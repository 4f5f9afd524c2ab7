#pragma once

// Growth rules of the dynamic vectors: given the current capacity and a requested size, the
// capacity the vector should have. Both rules only grow when the size exceeds the capacity and
// only shrink when the size falls well below it, so size changes near the capacity are free.

namespace Zentu {
namespace Core {

// Geometric growth (x1.5, rounded up to a multiple of 4): amortised constant-time appends.
// Used by the string buffer.
class CExpGrowthStrategy
{
public:
  int GetCapacity(int size, int capacity) const;
};

// Linear growth by a fixed step (1 everywhere in the system): exact-fit arrays for vectors
// that are sized once and grow rarely.
class CStepGrowthStrategy
{
public:
  explicit CStepGrowthStrategy(int step = 1) : m_step(step) {}

  int GetCapacity(int size, int capacity) const;

  int GetStep() const { return m_step; }
  void SetStep(int step) { m_step = step; }

private:
  int m_step;
};

} // namespace Core
} // namespace Zentu
