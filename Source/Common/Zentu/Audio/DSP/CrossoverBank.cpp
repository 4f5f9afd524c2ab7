/*
 * Builds the two filter arrays behind one channel's band split and gives each filter its order.
 * The active counts start at the full array sizes and move only within them, so using fewer bands
 * neither frees nor allocates anything.
 */
#include "Zentu/Audio/DSP/CrossoverBank.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

template <class F>
void Size(F& filter, int order)
{
  filter.SetMaxOrder(order);
  filter.SetOrder(order);
}

} // namespace

template <class T>
TCrossoverBank<T>::TCrossoverBank(int order, int bandCount)
{
  // Four bands give 3 crossovers and 2 all-passes; one band gives none of either, and both
  // pointers then stay null.
  const int crossovers = std::max(bandCount - 1, 0);
  const int allPasses = std::max(bandCount - 2, 0);
  if (crossovers > 0)
    m_crossovers.reset(new Crossover[static_cast<std::size_t>(crossovers)]);
  if (allPasses > 0)
    m_allPasses.reset(new AllPass[static_cast<std::size_t>(allPasses)]);
  m_crossoverCount = m_activeCrossovers = crossovers;
  m_allPassCount = m_activeAllPasses = allPasses;
  for (int k = 0; k < crossovers; ++k)
  {
    Size(m_crossovers[k].GetLowPass(), order);
    Size(m_crossovers[k].GetSecondLowPass(), order);
    Size(m_crossovers[k].GetAllPass(), order);
  }
  for (int k = 0; k < allPasses; ++k)
    Size(m_allPasses[k], order);
}

template <class T>
TCrossoverBank<T>::~TCrossoverBank() = default;

template <class T>
void TCrossoverBank<T>::SetActiveCrossoverCount(int count)
{
  // The inner max turns a negative count into 0 before the upper bound applies.
  m_activeCrossovers = std::min(std::max(count, 0), m_crossoverCount);
}

template <class T>
void TCrossoverBank<T>::SetActiveAllPassCount(int count)
{
  m_activeAllPasses = std::min(std::max(count, 0), m_allPassCount);
}

template class TCrossoverBank<float>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
