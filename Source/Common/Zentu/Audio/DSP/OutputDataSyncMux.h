#pragma once

// The data sync of a filter made of two inner filters: it asks each filter for its data sync on
// every call (either may have none), so it never holds one itself. The filters are not owned.

#include "Zentu/Audio/DSP/OutputDataSync.h"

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

} // namespace DSP
} // namespace Audio
} // namespace Zentu
