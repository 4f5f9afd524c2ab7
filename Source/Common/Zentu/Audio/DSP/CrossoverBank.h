#pragma once

// TCrossoverBank: one audio channel's crossovers and compensation all-passes for a multiband
// split of B bands: max(B - 1, 0) crossovers and max(B - 2, 0) all-passes (all-pass k serves
// crossover k + 1). Every filter is sized for the given order; coefficients stay 0 until the
// owner designs them. The bank owns its filters. Threads: the owning filter's audio thread;
// only construction allocates.

#include "Zentu/Audio/DSP/ButterworthDesign.h"

#include <cstdint>
#include <memory>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class T>
class TCrossoverBank
{
public:
  using Crossover = TButterworthCrossover<T>;
  using AllPass = TButterworthFilter<T>;

  // Every filter gets SetMaxOrder (order) then SetOrder (order); all of them active.
  TCrossoverBank(int order, int bandCount);
  ~TCrossoverBank();

  TCrossoverBank(const TCrossoverBank&) = delete;
  TCrossoverBank& operator=(const TCrossoverBank&) = delete;

  int GetCrossoverCount() const { return m_crossoverCount; }
  int GetActiveCrossoverCount() const { return m_activeCrossovers; }
  // Clamped to 0 .. GetCrossoverCount().
  void SetActiveCrossoverCount(int count);
  // Crossover k, 0 <= k < GetCrossoverCount().
  Crossover& GetCrossover(int k) { return m_crossovers[k]; }
  const Crossover& GetCrossover(int k) const { return m_crossovers[k]; }

  int GetAllPassCount() const { return m_allPassCount; }
  int GetActiveAllPassCount() const { return m_activeAllPasses; }
  // Clamped to 0 .. GetAllPassCount().
  void SetActiveAllPassCount(int count);
  // Compensation all-pass k, 0 <= k < GetAllPassCount().
  AllPass& GetAllPass(int k) { return m_allPasses[k]; }
  const AllPass& GetAllPass(int k) const { return m_allPasses[k]; }

private:
  std::unique_ptr<Crossover[]> m_crossovers;
  std::int32_t m_crossoverCount = 0;
  std::int32_t m_activeCrossovers = 0;
  std::unique_ptr<AllPass[]> m_allPasses;
  std::int32_t m_allPassCount = 0;
  std::int32_t m_activeAllPasses = 0;
};

extern template class TCrossoverBank<float>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
