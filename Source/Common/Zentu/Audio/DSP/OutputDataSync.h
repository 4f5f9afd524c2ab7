#pragma once

// Pacing of a filter's output data for the display: the filter counts the samples it processes,
// the data sync says when a display period has elapsed, and the reader acknowledges.
// Audio thread only: written by the filter, read and cleared by the host side after each block.

#include <climits>

namespace Zentu {
namespace Audio {
namespace DSP {

class IOutputDataSync
{
public:
  virtual bool IsDataReady() const = 0;
  // The reader took the data: counting starts again, from what the block went past the end of
  // the period (less whole periods).
  virtual void DataRead() = 0;
  // Display refreshes per second; the counter is kept.
  virtual void SetRefreshRate(double hz) = 0;
  virtual double GetRefreshRate() const = 0;
  virtual ~IOutputDataSync() = default;
};

// The period is sampleRate / refreshRate samples, truncated; a refresh rate of 0 (or a period
// that does not make sense) gives 0, which means always ready.
class COutputDataSync : public IOutputDataSync
{
public:
  COutputDataSync() = default;

  bool IsDataReady() const final { return m_counter >= m_samplesPerRefresh; }
  // The part of the block past the period counts towards the next one, so that blocks that do
  // not divide the period still give one period per period on average, not one per whole
  // number of blocks (with blocks of 512 at 44.1 kHz: 50 a second, not 43).
  void DataRead() final { m_counter = m_samplesPerRefresh > 0 ? m_counter % m_samplesPerRefresh : 0; }
  void SetRefreshRate(double hz) override;
  double GetRefreshRate() const override { return m_refreshRate; }

  // Counts processed (or skipped) samples; stops at the largest int instead of wrapping.
  void AddSamples(int count)
  {
    if (count > 0 && m_counter > INT_MAX - count)
      m_counter = INT_MAX;
    else
      m_counter += count;
  }
  // Stores the rate and makes data ready at once.
  void SetSampleRate(double rate);
  void UpdateSamplesPerRefresh();

  int GetSamplesPerRefresh() const { return m_samplesPerRefresh; }
  int GetCounter() const { return m_counter; }
  double GetSampleRate() const { return m_sampleRate; }

private:
  int m_counter = 0;
  int m_samplesPerRefresh = 0;
  double m_refreshRate = 0.0;
  double m_sampleRate = 0.0;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
