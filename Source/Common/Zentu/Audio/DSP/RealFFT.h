#pragma once

// TFFT: forward FFT of real data, in place, unscaled, into the packed half spectrum
//   data[0] = R[0], data[1] = R[n/2], data[2k] = R[k], data[2k+1] = I[k] (0 < k < n/2)
// with R[k] = sum x[j] cos(2 pi j k / n) and I[k] = sum x[j] sin(2 pi j k / n), so the power of
// bin k is data[2k]^2 + data[2k+1]^2.
//
// The tables are sized by SetCount and filled by the first transform after a change of count:
// Forward allocates nothing, takes no lock and may run on the audio thread. A copy carries its
// tables. One thread at a time.

#include "Zentu/Containers/Count.h"
#include "Zentu/Core/DynamicVector.h"

#include <cstdint>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class T>
class TFFT : public virtual Containers::ICount
{
public:
  using Table = Core::TDynamicVector<T>;
  using WorkArea = Core::TDynamicVector<std::int32_t>;

  TFFT() = default;
  TFFT(const TFFT& other);
  TFFT& operator=(const TFFT& other);
  ~TFFT() override = default;

  // The transform length n.
  int GetCount() const override { return m_count; }
  // Sizes the tables for n values (a negative n counts as 0) and marks them stale.
  void SetCount(int count) override;

  // Transforms the n values at data in place. Does nothing unless n is a power of two >= 2 and
  // data is not null; data must hold n values.
  void Forward(T* data);

  // The tables as the transform reads them: work[0] is the length of the complex part of the
  // cos/sin table (0 = stale), work[1] that of the real part, then the bit-reversal seeds.
  const Table& GetTable() const { return m_table; }
  const WorkArea& GetWorkArea() const { return m_work; }

private:
  void BuildComplexTable(int nw);
  void BuildRealTable(int nc, T* c);
  // cos and sin of m * 2 pi / n for 0 <= m < n/2, read from the real part of the table.
  void Twiddle(int m, T& cosine, T& sine) const;
  // Z[k] = sum z[j] e^(+2 pi i j k / M) over the M = n/2 complex values (re, im) at data.
  void ComplexForward(T* data) const;
  void RealPostProcess(T* data) const;

  std::int32_t m_count = 0;
  Table m_table;
  WorkArea m_work;
};

extern template class TFFT<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
