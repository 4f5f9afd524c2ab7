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
  // The reader took the data: counting starts again from 0.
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
  // What the block went past the period is dropped: the effective period is rounded up to whole
  // blocks (with blocks of 512 at 44.1 kHz, data every second block, 43 a second). A host that
  // wants the full rate picks a block that divides the period more finely.
  void DataRead() final { m_counter = 0; }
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
