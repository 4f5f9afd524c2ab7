/*
 * Joins the data syncs of two filters into one: readiness is an OR, while acknowledgement and
 * refresh rate changes go to both. The syncs are fetched from the filters again on each call, so
 * both filters must outlive the mux.
 */
#include "Zentu/Audio/DSP/OutputDataSyncMux.h"

#include "Zentu/Audio/DSP/Filter.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {

bool COutputDataSyncMux::IsDataReady() const
{
  const IOutputDataSync* first = m_first->GetOutputDataSync();
  const IOutputDataSync* second = m_second->GetOutputDataSync();
  return (first != nullptr && first->IsDataReady()) || (second != nullptr && second->IsDataReady());
}

void COutputDataSyncMux::DataRead()
{
  // Both restart, including one that was not ready yet, which loses its partial count.
  if (IOutputDataSync* first = m_first->GetOutputDataSync())
    first->DataRead();
  if (IOutputDataSync* second = m_second->GetOutputDataSync())
    second->DataRead();
}

void COutputDataSyncMux::SetRefreshRate(double hz)
{
  if (IOutputDataSync* first = m_first->GetOutputDataSync())
    first->SetRefreshRate(hz);
  if (IOutputDataSync* second = m_second->GetOutputDataSync())
    second->SetRefreshRate(hz);
}

double COutputDataSyncMux::GetRefreshRate() const
{
  // Starting at 0 gives 0 when neither sync exists; rates of 30 and 60 give 60.
  double rate = 0.0;
  if (const IOutputDataSync* first = m_first->GetOutputDataSync())
    rate = std::max(rate, first->GetRefreshRate());
  if (const IOutputDataSync* second = m_second->GetOutputDataSync())
    rate = std::max(rate, second->GetRefreshRate());
  return rate;
}

bool COutputDataSyncMux::HasDataSync() const
{
  return m_first->GetOutputDataSync() != nullptr || m_second->GetOutputDataSync() != nullptr;
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
