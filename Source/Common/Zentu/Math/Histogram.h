#pragma once

// THistogram<T>: counts how often values fall into the bins of a nearest lookup table over a
// sliding window of the W most recent values, and publishes the counts scaled so that the
// fullest bin reads 1 (GetOutput: factor * bins(x)). The owner sets the range, then the bin
// count, then the window; adds one value per sample and normalises before each display
// refresh.
//
// Threads: Add and AddValue run on the audio thread: constant time, no allocation, no lock,
// no virtual call. Normalise and the output belong to the owner's thread; the display reads
// copies. Not serializable.

#include "Zentu/Containers/Count.h"
#include "Zentu/Math/CircularBuffer.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionsOperation.h"
#include "Zentu/Math/LUTFunction.h"

#include <xmmintrin.h>

#include <cmath>

namespace Zentu {
namespace Math {

template <class T>
class THistogram : public virtual Containers::ICount
{
public:
  using Table = T;
  using Output = TFunctionsOperation<&FunctionsLibrary::Product>;

  // No bins, factor 1, window 0 (Add is ignored until SetWindow).
  THistogram() : m_factor(1.0f), m_output(2, false)
  {
    Wire();
    m_recent.Fill(kEmpty);
  }

  // The copy's output reads the copy's own factor and bins.
  THistogram(const THistogram& other)
    : Containers::IConstCount(),
      Containers::ICount(),
      m_bins(other.m_bins),
      m_factor(other.m_factor.GetValue()),
      m_output(2, false),
      m_recent(other.m_recent),
      m_window(other.m_window)
  {
    Wire();
  }

  THistogram& operator=(const THistogram& other)
  {
    if (this != &other)
    {
      m_bins = other.m_bins;
      m_factor.SetValue(other.m_factor.GetValue());
      m_recent = other.m_recent;
      m_window = other.m_window;
    }
    return *this;
  }

  ~THistogram() override = default;

  // The number of bins.
  int GetCount() const override { return GetTable().GetCount(); }

  // n bins, every count 0; the window is emptied (the indexes it held may not fit any more).
  void SetCount(int n) override
  {
    GetTable().SetCount(n);
    GetTable().Zero();
    m_recent.Fill(kEmpty);
  }

  // Counts the n most recent values from now on: the window ring holds at least n slots,
  // every slot is emptied and every bin restarts from 0.
  void SetWindow(int n)
  {
    if (n < 0)
      n = 0;
    m_recent.SetSize(n);
    m_recent.Fill(kEmpty);
    m_window = n < m_recent.GetSize() ? n : m_recent.GetSize();
    GetTable().Zero();
  }

  int GetWindow() const { return m_window; }

  // Counts one value by its bin index; an index outside 0 .. N-1 (a NaN) counts in no bin but
  // still takes its place in the window. The value that leaves the window (added W calls
  // earlier) is uncounted.
  void Add(int bin)
  {
    const int window = m_window;
    T& table = GetTable();
    if (window == 0)
      return;
    float* counts = table.GetData() + T::LeadingGuards;
    int* recent = m_recent.GetData();
    const int mask = m_recent.GetMask();
    if (static_cast<unsigned>(bin) < static_cast<unsigned>(table.GetCount()))
      counts[bin] += 1.0f;
    else
      bin = kEmpty;
    const int slot = (m_recent.GetIndex() + 1) & mask;
    const int old = recent[(slot - window) & mask];
    if (old != kEmpty)
      counts[old] -= 1.0f;
    recent[slot] = bin;
    m_recent.SetIndex(slot);
  }

  // The bin of a value: clamped to the range (infinities too), then the nearest entry. -1 for
  // NaN, which is counted in no bin.
  int BinOf(float value) const
  {
    if (std::isnan(value))
      return kEmpty;
    const T& table = GetTable();
    if (value > table.GetMax())
      value = table.GetMax();
    else if (value < table.GetMin())
      value = table.GetMin();
    const float position = (value - table.GetMin()) * table.GetScale() + 0.5f;
    // Bounds or scale that give no bin (NaN, out of reach) count nothing.
    if (!(position >= 0.0f && position < static_cast<float>(table.GetCount())))
      return kEmpty;
    return static_cast<int>(position);
  }

  // Counts one sample value; NaN touches no bin but fills its slot of the window.
  void AddValue(float value) { Add(BinOf(value)); }

  // Every bin 0 and every window slot empty; the ring index and the window stay.
  void Clear()
  {
    GetTable().Zero();
    m_recent.Fill(kEmpty);
  }

  // factor = 1 / the largest count, or 0 when nothing is counted.
  void Normalise()
  {
    const T& table = GetTable();
    const float* counts = table.GetData() + T::LeadingGuards;
    const int n = table.GetCount();
    // Eight running maxima at a time; counts hold no NaN, so the order does not change the
    // result.
    __m128 low = _mm_setzero_ps();
    __m128 high = _mm_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
      low = _mm_max_ps(low, _mm_loadu_ps(counts + i));
      high = _mm_max_ps(high, _mm_loadu_ps(counts + i + 4));
    }
    float largest[4];
    _mm_storeu_ps(largest, _mm_max_ps(low, high));
    float m = 0.0f;
    for (float value : largest)
      m = value > m ? value : m;
    for (; i < n; ++i)
      m = counts[i] > m ? counts[i] : m;
    m_factor.SetValue(m == 0.0f ? 0.0f : 1.0f / m);
  }

  // factor * bins(x): the curve the owner publishes.
  const IFunction& GetOutput() const { return m_output; }
  float GetFactor() const { return m_factor.GetValue(); }

  // The bin counts; their bounds and scale give the bin of a value. The owner sets the range
  // through SetMin and SetMax before the count.
  TLUTFunction<T>& GetBins() { return m_bins; }
  const TLUTFunction<T>& GetBins() const { return m_bins; }
  T& GetTable() { return m_bins.GetTable(); }
  const T& GetTable() const { return m_bins.GetTable(); }
  void SetMin(float min) { GetTable().SetMin(min); }
  void SetMax(float max) { GetTable().SetMax(max); }

  const Core::TCircularBuffer<int>& GetRecent() const { return m_recent; }

private:
  static constexpr int kEmpty = -1;

  void Wire()
  {
    m_output.SetFunction(0, &m_factor);
    m_output.SetFunction(1, &m_bins);
  }

  TLUTFunction<T> m_bins;
  CConstantFunction m_factor;
  Output m_output;
  Core::TCircularBuffer<int> m_recent;
  int m_window = 0;
};

using CHistogram = THistogram<CNearestLookupTable>;

} // namespace Math
} // namespace Zentu
