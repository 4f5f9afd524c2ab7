/*
 * Transforms n real values by treating them as n/2 complex ones: even samples are the real parts,
 * odd samples the imaginary parts. Forward refills stale tables, runs ComplexForward, lets
 * RealPostProcess separate the mixed even and odd spectra, and finally resolves bins 0 and n/2.
 * SetCount must come first, because it sizes the storage that Forward fills without allocating.
 * The first two work entries record which tables are valid and where the real part starts.
 */
#include "Zentu/Audio/DSP/RealFFT.h"

#include <cmath>
#include <utility>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

// n & (n - 1) clears the lowest set bit: 16 & 15 is 0, but 12 & 11 leaves 8.
bool IsPowerOfTwo(int n)
{
  return n >= 2 && (n & (n - 1)) == 0;
}

} // namespace

template <class T>
TFFT<T>::TFFT(const TFFT& other)
  : Containers::IConstCount(),
    Containers::ICount(),
    m_count(other.m_count),
    m_table(other.m_table),
    m_work(other.m_work)
{
}

template <class T>
TFFT<T>& TFFT<T>::operator=(const TFFT& other)
{
  if (this != &other)
  {
    // Copied directly instead of through SetCount, which would mark the tables stale and make the
    // next Forward refill them.
    m_table = other.m_table;
    m_work = other.m_work;
    m_count = other.m_count;
  }
  return *this;
}

template <class T>
void TFFT<T>::SetCount(int count)
{
  if (count < 0)
    count = 0;
  if (count == m_count)
    return;
  m_count = count;
  m_work.Resize(static_cast<int>(std::sqrt(static_cast<float>(count))) + 2, true);
  m_table.Resize(count, true);
  // Clearing entry 0 is enough: the next valid Forward rebuilds the complex part, which resets
  // entry 1 to 1 and so forces a new real part when n > 4.
  m_work[0] = 0;
}

template <class T>
void TFFT<T>::Forward(T* data)
{
  const int n = m_count;
  // Must precede any read of m_work, which is still empty on an object whose count was never
  // changed from 0.
  if (data == nullptr || !IsPowerOfTwo(n))
    return;

  if (n > 4 * m_work[0])
    BuildComplexTable(n >> 2);
  if (n > 4 * m_work[1])
  {
    m_work[1] = n >> 2;
    // The real part sits directly behind the complex part. Each takes n/4 entries, so together
    // they fill half of the n allocated.
    if (n >= 8)
      BuildRealTable(n >> 2, m_table.GetData() + m_work[0]);
  }

  if (n > 4)
  {
    ComplexForward(data);
    RealPostProcess(data);
  }
  else if (n == 4)
  {
    // With n = 4 the only bin between 0 and n/2 is bin 1, its own mirror, so no post-processing is
    // needed.
    ComplexForward(data);
  }

  // Z[0] holds the even sum in data[0] and the odd sum in data[1]. Their sum is R[0] and their
  // difference R[n/2]; the difference is taken first because data[0] is overwritten next.
  const T difference = data[0] - data[1];
  data[0] += data[1];
  data[1] = difference;
}

template <class T>
void TFFT<T>::BuildComplexTable(int nw)
{
  std::int32_t* ip = m_work.GetData();
  ip[0] = nw;
  ip[1] = 1;
  T* w = m_table.GetData();
  if (nw > 2)
  {
    int h = nw >> 1;
    const double quarterPi = std::atan(1.0);
    const double delta = quarterPi / h;
    const T cosQuarter = static_cast<T>(std::cos(delta * h));
    w[0] = 1;
    w[1] = cosQuarter;
    if (h == 4)
    {
      w[2] = static_cast<T>(std::cos(delta * 2));
      w[3] = static_cast<T>(std::sin(delta * 2));
    }
    else if (h > 4)
    {
      w[2] = static_cast<T>(0.5 / std::cos(delta * 2));
      w[3] = static_cast<T>(0.5 / std::cos(delta * 6));
      for (int j = 4; j < h; j += 4)
      {
        w[j] = static_cast<T>(std::cos(delta * j));
        w[j + 1] = static_cast<T>(std::sin(delta * j));
        w[j + 2] = static_cast<T>(std::cos(3 * delta * j));
        w[j + 3] = static_cast<T>(-std::sin(3 * delta * j));
      }
    }
    // Sub-tables of the smaller stages, each half as long as the one before.
    int b0 = 0;
    while (h > 2)
    {
      const int b1 = b0 + h;
      h >>= 1;
      w[b1] = 1;
      w[b1 + 1] = cosQuarter;
      if (h == 4)
      {
        w[b1 + 2] = w[b0 + 4];
        w[b1 + 3] = w[b0 + 5];
      }
      else if (h > 4)
      {
        w[b1 + 2] = static_cast<T>(0.5) / w[b0 + 4];
        w[b1 + 3] = static_cast<T>(0.5) / w[b0 + 6];
        for (int j = 4; j < h; j += 4)
        {
          w[b1 + j] = w[b0 + 2 * j];
          w[b1 + j + 1] = w[b0 + 2 * j + 1];
          w[b1 + j + 2] = w[b0 + 2 * j + 2];
          w[b1 + j + 3] = w[b0 + 2 * j + 3];
        }
      }
      b0 = b1;
    }
  }
  if (nw > 8)
  {
    ip[2] = 0;
    ip[3] = 16;
    int m = 2;
    for (int l = nw; l > 32; l >>= 2)
    {
      for (int j = m; j < 2 * m; ++j)
      {
        const int p = ip[j] * 4;
        ip[m + j] = p;
        ip[2 * m + j] = p + 16 * m;
      }
      m <<= 1;
    }
  }
}

template <class T>
void TFFT<T>::BuildRealTable(int nc, T* c)
{
  if (nc <= 1)
    return;
  const int g = nc >> 1;
  // Equals 2 pi / n, as nc is n/4. Cosines grow upward from index 1 and sines downward from nc -
  // 1, meeting at g, where both are half of cos(pi/4).
  const double epsilon = std::atan(1.0) / g;
  c[0] = static_cast<T>(std::cos(epsilon * g));
  c[g] = static_cast<T>(0.5) * c[0];
  for (int j = 1; j < g; ++j)
  {
    c[j] = static_cast<T>(0.5 * std::cos(epsilon * j));
    c[nc - j] = static_cast<T>(0.5 * std::sin(epsilon * j));
  }
}

template <class T>
void TFFT<T>::Twiddle(int m, T& cosine, T& sine) const
{
  // The real part holds half the cosine and sine of the first eighth of the circle; the rest
  // follows by symmetry. The table's own entry 0 holds cos(pi/4), not cos 0.
  const int nc = m_work[1];
  const int g = nc >> 1;
  const T* c = m_table.GetData() + m_work[0];
  const auto halfCos = [c](int j) { return j == 0 ? static_cast<T>(0.5) : c[j]; };
  const auto halfSin = [c, nc](int j) { return j == 0 ? static_cast<T>(0) : c[nc - j]; };
  // Each branch covers one eighth of the circle, g steps wide. For n = 16, g is 2 and m = 3 gives
  // j = 1, so the cosine is 2 * c[3] = sin(22.5 degrees), about 0.383, which is cos(67.5 degrees).
  if (m <= g)
  {
    cosine = 2 * halfCos(m);
    sine = 2 * halfSin(m);
  }
  else if (m <= 2 * g)
  {
    const int j = 2 * g - m;
    cosine = 2 * halfSin(j);
    sine = 2 * halfCos(j);
  }
  else if (m <= 3 * g)
  {
    const int j = m - 2 * g;
    cosine = -2 * halfSin(j);
    sine = 2 * halfCos(j);
  }
  else
  {
    const int j = 4 * g - m;
    cosine = -2 * halfCos(j);
    sine = 2 * halfSin(j);
  }
}

template <class T>
void TFFT<T>::ComplexForward(T* data) const
{
  const int n = m_count;
  const int count = n >> 1;
  // Handled apart because n = 4 has no real table for Twiddle to read.
  if (count == 2)
  {
    const T r = data[0] - data[2];
    const T i = data[1] - data[3];
    data[0] += data[2];
    data[1] += data[3];
    data[2] = r;
    data[3] = i;
    return;
  }

  // Bit-reversal permutation of the complex values.
  for (int i = 0, j = 0; i < count; ++i)
  {
    // j is i with its bits reversed; swapping only when i < j exchanges each pair once. With count
    // = 8, values 1 and 4 swap, as do 3 and 6.
    if (i < j)
    {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    // Adds one to j from the top bit down, carrying toward the lower bits.
    int bit = count >> 1;
    while (bit > 0 && (j & bit) != 0)
    {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }

  // Radix-2 stages; stage span len uses the twiddles e^(+2 pi i k / len).
  for (int len = 2; len <= count; len <<= 1)
  {
    const int half = len >> 1;
    // Scales k to the table's n-step circle; k * step stays below n/2, the range Twiddle accepts.
    const int step = n / len;
    for (int k = 0; k < half; ++k)
    {
      T wr;
      T wi;
      Twiddle(k * step, wr, wi);
      for (int start = k; start < count; start += len)
      {
        T* a = data + 2 * start;
        T* b = data + 2 * (start + half);
        const T br = b[0] * wr - b[1] * wi;
        const T bi = b[0] * wi + b[1] * wr;
        // b is written first, since both results need the old a.
        b[0] = a[0] - br;
        b[1] = a[1] - bi;
        a[0] += br;
        a[1] += bi;
      }
    }
  }
}

template <class T>
void TFFT<T>::RealPostProcess(T* a) const
{
  const int n = m_count;
  const int m = n >> 1;
  const int nc = m_work[1];
  const T* c = m_table.GetData() + m_work[0];
  // Works out to 1, so kk is the bin number j/2. It runs from 1 to nc - 1 and never touches c[0],
  // which holds cos(pi/4).
  const int ks = 2 * nc / m;
  int kk = 0;
  for (int j = 2; j < m; j += 2)
  {
    // Bins j/2 and n/2 - j/2 are updated together, as each needs the other's old value. For n = 16
    // the pairs are 1 and 7, 2 and 6, 3 and 5; bin 4 is already final.
    const int k = n - j;
    kk += ks;
    const T wkr = static_cast<T>(0.5) - c[nc - kk];
    const T wki = c[kk];
    const T xr = a[j] - a[k];
    const T xi = a[j + 1] + a[k + 1];
    const T yr = wkr * xr - wki * xi;
    const T yi = wkr * xi + wki * xr;
    a[j] -= yr;
    a[j + 1] -= yi;
    a[k] += yr;
    a[k + 1] -= yi;
  }
}

// The member bodies live in this source file, so another element type needs its own instantiation
// here.
template class TFFT<double>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
