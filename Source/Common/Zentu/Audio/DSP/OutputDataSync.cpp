#include "Zentu/Audio/DSP/OutputDataSync.h"

#include <climits>

namespace Zentu {
namespace Audio {
namespace DSP {

void COutputDataSync::SetRefreshRate(double hz)
{
  m_refreshRate = hz;
  UpdateSamplesPerRefresh();
}

void COutputDataSync::SetSampleRate(double rate)
{
  m_sampleRate = rate;
  UpdateSamplesPerRefresh();
  m_counter = m_samplesPerRefresh;
}

void COutputDataSync::UpdateSamplesPerRefresh()
{
  if (m_refreshRate == 0.0)
  {
    m_samplesPerRefresh = 0;
    return;
  }
  const double period = m_sampleRate / m_refreshRate;
  // A NaN, negative or out-of-range period cannot be converted to int: always ready instead.
  if (!(period >= 0.0))
    m_samplesPerRefresh = 0;
  else if (period >= static_cast<double>(INT_MAX))
    m_samplesPerRefresh = INT_MAX;
  else
    m_samplesPerRefresh = static_cast<int>(period);
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
