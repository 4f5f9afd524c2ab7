#include "Zentu/Math/WindowBinCounter.h"

#include "Zentu/Math/CircularBuffer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace Zentu {
namespace Math {

namespace {

constexpr int kLanes = 4;
// The correction at a read is short: fewer lanes to clear and sum (and small enough to be
// cleared with vector stores rather than a string instruction).
constexpr int kCorrectionLanes = 2;

// out[b] = the sum of bin b over the Lanes lanes; stride is a multiple of 8.
template <int Lanes>
void SumLanes(const std::uint32_t* lanes, int stride, std::uint32_t* out)
{
  for (int b = 0; b < stride; b += 4)
  {
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + b));
#pragma GCC unroll 8
    for (int lane = 1; lane < Lanes; ++lane)
      sum = _mm_add_epi32(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + lane * stride + b)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), sum);
  }
}

// One increment per value, the values taken in turn by the Lanes lanes. Two turns per step:
// fewer loop tests per value.
template <int Lanes>
void CountRun(std::uint32_t* lanes, int stride, const std::uint8_t* bins, int n)
{
  std::uint32_t* lane[Lanes];
#pragma GCC unroll 8
  for (int l = 0; l < Lanes; ++l)
    lane[l] = lanes + l * stride;
  int i = 0;
  for (; i + 2 * Lanes <= n; i += 2 * Lanes)
  {
#pragma GCC unroll 16
    for (int l = 0; l < 2 * Lanes; ++l)
      ++lane[l % Lanes][bins[i + l]];
  }
  for (; i + Lanes <= n; i += Lanes)
  {
#pragma GCC unroll 8
    for (int l = 0; l < Lanes; ++l)
      ++lane[l][bins[i + l]];
  }
  for (; i < n; ++i)
    ++lane[0][bins[i]];
}

// A run is short: copied inline, without a library call.
inline void CopyBytes(std::uint8_t* to, const std::uint8_t* from, int n)
{
  int i = 0;
  for (; i + 16 <= n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  for (; i < n; ++i)
    to[i] = from[i];
}

int RoundUp8(int n)
{
  return n <= 8 ? 8 : (n + 7) & ~7;
}

} // namespace

CWindowBinCounter::CWindowBinCounter(const CWindowBinCounter& other) : m_bins(other.m_bins), m_window(other.m_window)
{
  Allocate();
  *this = other;
}

CWindowBinCounter& CWindowBinCounter::operator=(const CWindowBinCounter& other)
{
  if (this == &other)
    return *this;
  if (m_bins != other.m_bins || m_window != other.m_window || !m_lanes)
  {
    m_bins = other.m_bins;
    m_window = other.m_window;
    Allocate();
  }
  m_added = other.m_added;
  std::memcpy(m_ring.get(), other.m_ring.get(), static_cast<std::size_t>(m_ringMask) + 1);
  std::memcpy(m_lanes.get(), other.m_lanes.get(), sizeof(std::uint32_t) * kLanes * static_cast<std::size_t>(m_stride));
  std::memcpy(m_saved.get(), other.m_saved.get(),
              sizeof(std::uint32_t) * (static_cast<std::size_t>(m_savedMask) + 1) * static_cast<std::size_t>(m_stride));
  return *this;
}

void CWindowBinCounter::SetBins(int n)
{
  m_bins = std::max(0, std::min(n, kMaxBins));
  Allocate();
}

void CWindowBinCounter::SetWindow(int n)
{
  m_window = std::max(0, n);
  Allocate();
}

void CWindowBinCounter::Allocate()
{
  using CRing = Core::TCircularBuffer<std::uint8_t>;
  const int stride = RoundUp8(m_bins);
  const int ring = CRing::RoundSize(m_window + kSpacing);
  // Sets back to the one just before the oldest value of the window, and one to spare.
  const int saved = CRing::RoundSize(m_window / kSpacing + 3);
  std::unique_ptr<std::uint8_t[]> ringData(new std::uint8_t[static_cast<std::size_t>(ring)]);
  std::unique_ptr<std::uint32_t[]> lanes(new std::uint32_t[static_cast<std::size_t>(kLanes * stride)]);
  std::unique_ptr<std::uint32_t[]> savedData(
      new std::uint32_t[static_cast<std::size_t>(saved) * static_cast<std::size_t>(stride)]);
  m_stride = stride;
  m_ring = std::move(ringData);
  m_ringMask = ring - 1;
  m_lanes = std::move(lanes);
  m_saved = std::move(savedData);
  m_savedMask = saved - 1;
  Clear();
}

void CWindowBinCounter::Clear()
{
  m_added = 0;
  if (m_lanes)
    std::fill(m_lanes.get(), m_lanes.get() + kLanes * m_stride, 0u);
}

void CWindowBinCounter::Add(const std::uint8_t* bins, int n)
{
  if (m_window == 0 || m_bins == 0)
    return;
  const int stride = m_stride;
  std::uint32_t* const lanes = m_lanes.get();
  std::uint8_t* const ring = m_ring.get();
  while (n > 0)
  {
    const int room = kSpacing - static_cast<int>(m_added & (kSpacing - 1));
    const int k = n < room ? n : room;
    const int at = static_cast<int>(m_added & m_ringMask);
    const int head = std::min(k, m_ringMask + 1 - at);
    CopyBytes(ring + at, bins, head);
    CopyBytes(ring, bins + head, k - head);
    CountRun<kLanes>(lanes, stride, bins, k);
    m_added += k;
    bins += k;
    n -= k;
    if ((m_added & (kSpacing - 1)) == 0)
      SaveTotals();
  }
}

void CWindowBinCounter::SaveTotals()
{
  const std::int64_t set = m_added / kSpacing;
  const int stride = m_stride;
  SumLanes<kLanes>(m_lanes.get(), stride,
                   m_saved.get() + static_cast<std::size_t>(set & m_savedMask) * static_cast<std::size_t>(stride));
}

void CWindowBinCounter::TotalsAt(std::int64_t value, std::uint32_t* totals) const
{
  const int stride = m_stride;
  if (value <= 0)
  {
    std::fill(totals, totals + stride, 0u);
    return;
  }
  const std::int64_t below = value & ~static_cast<std::int64_t>(kSpacing - 1);
  const std::int64_t above = below + kSpacing;
  const bool fromBelow = value - below <= kSpacing / 2 || above > m_added;
  const std::int64_t base = fromBelow ? below : above;
  // The correction is counted in lanes too: neighbouring values often share a bin.
  std::uint32_t lanes[kCorrectionLanes * (kMaxBins + 1 + 8)];
  std::memset(lanes, 0, sizeof(std::uint32_t) * kCorrectionLanes * static_cast<std::size_t>(stride));
  const std::int64_t first = fromBelow ? below : value;
  const int n = static_cast<int>((fromBelow ? value : above) - first);
  const int mask = m_ringMask;
  const int start = static_cast<int>(first & mask);
  const int head = std::min(n, mask + 1 - start);
  CountRun<kCorrectionLanes>(lanes, stride, m_ring.get() + start, head);
  CountRun<kCorrectionLanes>(lanes, stride, m_ring.get(), n - head);
  static_assert(kCorrectionLanes == 2, "the sum below reads two lanes");
  const std::uint32_t* saved =
      m_saved.get() + static_cast<std::size_t>((base / kSpacing) & m_savedMask) * static_cast<std::size_t>(stride);
  for (int b = 0; b < stride; b += 4)
  {
    const auto load = [](const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i correction = _mm_add_epi32(load(lanes + b), load(lanes + stride + b));
    // Nothing is saved for the start: the totals were 0 there.
    const __m128i from = base > 0 ? load(saved + b) : _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(totals + b),
                     fromBelow ? _mm_add_epi32(from, correction) : _mm_sub_epi32(from, correction));
  }
}

void CWindowBinCounter::GetCounts(float* counts) const
{
  if (m_bins == 0)
    return;
  std::uint32_t past[kMaxBins + 1 + 8];
  std::uint32_t now[kMaxBins + 1 + 8];
  TotalsAt(m_added > m_window ? m_added - m_window : 0, past);
  SumLanes<kLanes>(m_lanes.get(), m_stride, now);
  // Counts fit an int (the window is far below 2^31), so they convert four at a time.
  int b = 0;
  for (; b + 4 <= m_bins; b += 4)
  {
    const __m128i count = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(now + b)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(past + b)));
    _mm_storeu_ps(counts + b, _mm_cvtepi32_ps(count));
  }
  for (; b < m_bins; ++b)
    counts[b] = static_cast<float>(static_cast<std::int32_t>(now[b] - past[b]));
}

} // namespace Math
} // namespace Zentu
