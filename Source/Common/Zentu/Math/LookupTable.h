#pragma once

// TLookupTable: N values sampled evenly over [min, max], read at any argument through an
// interpolator (Interpolators.h). The storage keeps the interpolator's guard copies around
// the entries (entry k at storage index k + LeadingGuards), and every operation that writes
// the whole table keeps them equal to the end entries, so reads never test an index.
// Owners (histogram, circular table, oscilloscope) read and write entries and bounds
// directly through the accessors below. Single-threaded; Evaluate does not modify the table.

#include "Zentu/Containers/Count.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Math/Interpolators.h"

#include <limits>

namespace Zentu {
namespace Core {

template <class T, class I>
class TLookupTable : public virtual Containers::ICount
{
public:
  using ValueType = T;
  using Interpolator = I;
  using Storage = TDynamicVector<T, CStepGrowthStrategy, TMemoryCopier>;
  static constexpr int LeadingGuards = I::LeadingGuards;
  static constexpr int TrailingGuards = I::TrailingGuards;
  static constexpr int Guards = LeadingGuards + TrailingGuards;

  // N = 0, bounds and scale 0, storage of the guard entries only (zero).
  TLookupTable() : m_storage(Guards) { Refresh(); }

  // n entries over [min, max] (the linear table's constructor): filled from fill when given,
  // otherwise zero.
  TLookupTable(int n, T (*fill)(T), T min, T max) : m_storage(Guards)
  {
    SetCount(n);
    if (fill != nullptr)
    {
      Fill(min, max, fill);
    }
    else
    {
      SetMin(min);
      SetMax(max);
      Zero();
    }
  }

  TLookupTable(const TLookupTable& other)
    : Containers::IConstCount(),
      Containers::ICount(),
      m_count(other.m_count),
      m_storage(other.m_storage),
      m_min(other.m_min),
      m_max(other.m_max),
      m_scale(other.m_scale)
  {
    Refresh();
  }

  TLookupTable& operator=(const TLookupTable& other)
  {
    if (this != &other)
    {
      m_storage = other.m_storage;
      m_count = other.m_count;
      m_min = other.m_min;
      m_max = other.m_max;
      m_scale = other.m_scale;
      Refresh();
    }
    return *this;
  }

  ~TLookupTable() override = default;

  int GetCount() const override { return m_count; }

  // Resizes to n entries (the first entries survive; new ones are zero) and rescales when the
  // bounds differ. The guards are not rewritten: the owner fills the table afterwards.
  void SetCount(int n) override
  {
    if (n < 0)
      n = 0;
    if (n > std::numeric_limits<int>::max() - Guards)
      n = std::numeric_limits<int>::max() - Guards;
    const int oldStorage = m_storage.GetSize();
    m_storage.Resize(n + Guards, true);
    m_count = n;
    Refresh();
    for (int k = oldStorage; k < n + Guards; ++k)
      m_data[k] = T();
    UpdateScale();
  }

  void SetMin(T min)
  {
    m_min = min;
    UpdateScale();
  }

  void SetMax(T max)
  {
    m_max = max;
    UpdateScale();
  }

  T GetMin() const { return m_min; }
  T GetMax() const { return m_max; }
  T GetScale() const { return m_scale; }

  // Storage pointer, guards included (entry k at index k + LeadingGuards).
  T* GetData() { return m_data; }
  const T* GetData() const { return m_data; }
  int GetStorageSize() const { return m_storage.GetSize(); }

  // Entry k, 0 <= k < N.
  T& operator[](int k) { return m_data[k + LeadingGuards]; }
  const T& operator[](int k) const { return m_data[k + LeadingGuards]; }

  // Replaces the whole table with n values and writes the guards. n = 0 empties the table.
  void SetValues(const T* values, int n)
  {
    SetCount(n);
    if (m_count == 0)
      return;
    for (int k = 0; k < m_count; ++k)
      m_data[k + LeadingGuards] = values[k];
    WriteGuards();
  }

  // Samples fn evenly over [min, max]. The guards copy the end entries, except that the
  // linear table's guard takes fn(max).
  void Fill(T min, T max, T (*fn)(T))
  {
    m_min = min;
    m_max = max;
    UpdateScale();
    if (m_count == 0)
      return;
    // One entry has no step: it takes the value at min.
    const T step = m_count > 1 ? static_cast<T>(1) / static_cast<T>(m_count - 1) : T();
    for (int i = 0; i < m_count; ++i)
    {
      const T product = (max - min) * static_cast<T>(i);
      m_data[i + LeadingGuards] = fn(product * step + min);
    }
    WriteGuards();
    if (I::FillsGuardAtMax)
      m_data[m_count + LeadingGuards] = fn(max);
  }

  // Every stored value, guards included, = 0.
  void Zero()
  {
    for (int k = 0; k < m_storage.GetSize(); ++k)
      m_data[k] = T();
  }

  // Rewrites the guards from the end entries (after direct writes to the entries).
  void WriteGuards()
  {
    if (m_count == 0)
      return;
    for (int g = 0; g < LeadingGuards; ++g)
      m_data[g] = m_data[LeadingGuards];
    const T last = m_data[LeadingGuards + m_count - 1];
    for (int g = 0; g < TrailingGuards; ++g)
      m_data[LeadingGuards + m_count + g] = last;
  }

  // Position of x in entries from entry 0, always within [0, N-1]: x is clamped to the bounds
  // (max tested first; NaN reads as min), and a position that bounds or scale read from
  // saved data could push outside (NaN, infinite) is held at the ends.
  T Position(T x) const
  {
    if (x > m_max)
      x = m_max;
    else if (!(x >= m_min))
      x = m_min;
    T p = (x - m_min) * m_scale;
    const T last = static_cast<T>(m_count - 1);
    if (!(p > 0))
      p = 0;
    else if (p > last)
      p = last;
    return p;
  }

  // The interpolated value at x; 0 for an empty table.
  T Evaluate(T x) const
  {
    if (m_count <= 0)
      return T();
    return I::Read(m_data, Position(x));
  }

private:
  void Refresh() { m_data = m_storage.GetData(); }

  void UpdateScale()
  {
    if (m_max != m_min)
      m_scale = static_cast<T>(m_count - 1) / (m_max - m_min);
  }

  int m_count = 0;
  Storage m_storage;
  T* m_data = nullptr;
  T m_min = T();
  T m_max = T();
  T m_scale = T();
};

} // namespace Core
} // namespace Zentu
