#pragma once

// The data sync of a filter made of two inner filters: it asks each filter for its data sync on
// every call (either may have none), so it never holds one itself. The filters are not owned.

#include "Zentu/Audio/DSP/OutputDataSync.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {

class IFilter;

class COutputDataSyncMux : public IOutputDataSync
{
public:
  COutputDataSyncMux(IFilter& first, IFilter& second) : m_first(&first), m_second(&second) {}

  // Ready when either present data sync is; never when neither filter has one.
  bool IsDataReady() const override;
  void DataRead() override;
  void SetRefreshRate(double hz) override;
  // The larger refresh rate of the present data syncs, not below 0.
  double GetRefreshRate() const override;

  // True when either filter has a data sync (the container then offers this mux).
  bool HasDataSync() const;

private:
  IFilter* m_first;
  IFilter* m_second;
};

// The same over two filters that are exactly of type F (members of their owner, not objects of
// a derived class): their data syncs are reached without a virtual call, and a filter whose
// GetOutputDataSync answers its own final data sync type is asked without one either.
template <class F>
class TOutputDataSyncMux final : public IOutputDataSync
{
public:
  TOutputDataSyncMux(F& first, F& second) : m_first(&first), m_second(&second) {}

  bool IsDataReady() const override
  {
    const auto* first = Sync(*m_first);
    if (first != nullptr && first->IsDataReady())
      return true;
    const auto* second = Sync(*m_second);
    return second != nullptr && second->IsDataReady();
  }
  void DataRead() override
  {
    if (auto* first = Sync(*m_first))
      first->DataRead();
    if (auto* second = Sync(*m_second))
      second->DataRead();
  }
  void SetRefreshRate(double hz) override
  {
    if (auto* first = Sync(*m_first))
      first->SetRefreshRate(hz);
    if (auto* second = Sync(*m_second))
      second->SetRefreshRate(hz);
  }
  double GetRefreshRate() const override
  {
    double rate = 0.0;
    if (const auto* first = Sync(*m_first))
      rate = std::max(rate, first->GetRefreshRate());
    if (const auto* second = Sync(*m_second))
      rate = std::max(rate, second->GetRefreshRate());
    return rate;
  }
  bool HasDataSync() const { return Sync(*m_first) != nullptr || Sync(*m_second) != nullptr; }

private:
  static auto* Sync(F& filter) { return filter.F::GetOutputDataSync(); }

  F* m_first;
  F* m_second;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
