#include "Zentu/Math/WindowBinCounter.h"

#include "Zentu/Math/CircularBuffer.h"

#include "Zentu/Core/ProcessorFeatures.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Zentu {
namespace Math {

namespace {

constexpr int kLanes = 4;
// The distance between counting lanes: every bin a byte can name, so that the increments of all
// lanes address from one register.
constexpr int kLaneStride = CWindowBinCounter::kMaxBins + 1;
// The correction at a read is short and counted once per read: one lane to clear and sum.
constexpr int kCorrectionLanes = 1;

const bool kHasAVX2 = Zentu::Core::ProcessorHasAVX2();

std::atomic<bool> g_allowAVX2{true};

bool UseAVX2()
{
  return kHasAVX2 && g_allowAVX2.load(std::memory_order_relaxed);
}

// out[b] = the sum of bin b over the Lanes lanes, for b below count, a multiple of 8.
template <int Lanes>
void SumLanes(const std::uint32_t* lanes, int count, std::uint32_t* out)
{
  for (int b = 0; b < count; b += 4)
  {
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + b));
#pragma GCC unroll 8
    for (int lane = 1; lane < Lanes; ++lane)
      sum = _mm_add_epi32(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + lane * kLaneStride + b)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b), sum);
  }
}

__attribute__((target("avx2"))) inline __m256i Load8(const std::uint32_t* p)
{
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) void SumFourLanesAVX2(const std::uint32_t* lanes, int count, std::uint32_t* out)
{
  for (int b = 0; b < count; b += 8)
  {
    const __m256i sum =
        _mm256_add_epi32(_mm256_add_epi32(Load8(lanes + b), Load8(lanes + kLaneStride + b)),
                         _mm256_add_epi32(Load8(lanes + 2 * kLaneStride + b), Load8(lanes + 3 * kLaneStride + b)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + b), sum);
  }
  _mm256_zeroupper();
}

void SumCountingLanes(const std::uint32_t* lanes, int count, std::uint32_t* out)
{
  static_assert(kLanes == 4, "the AVX2 sum reads four lanes");
  if (UseAVX2())
    SumFourLanesAVX2(lanes, count, out);
  else
    SumLanes<kLanes>(lanes, count, out);
}

// The counts of a read, counts[b] = now[b] - (saved[b] +/- correction[b]), where now sums the
// four counting lanes. Counts fit an int (the window is far below 2^31).
struct CCountsSource
{
  const std::uint32_t* lanes;
  const std::uint32_t* correction;
  const std::uint32_t* saved;
};

// All 0: the totals before anything was added.
const std::uint32_t kNoTotals[CWindowBinCounter::kMaxBins + 1 + 8] = {};

template <bool Subtract>
inline __m128 Counts4(const CCountsSource& source, int b)
{
  const auto load = [](const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  const std::uint32_t* l = source.lanes + b;
  const __m128i now = _mm_add_epi32(_mm_add_epi32(load(l), load(l + kLaneStride)),
                                    _mm_add_epi32(load(l + 2 * kLaneStride), load(l + 3 * kLaneStride)));
  const __m128i from = load(source.saved + b);
  const __m128i correction = load(source.correction + b);
  const __m128i past = Subtract ? _mm_sub_epi32(from, correction) : _mm_add_epi32(from, correction);
  return _mm_cvtepi32_ps(_mm_sub_epi32(now, past));
}

// Whole vectors straight into counts, the last part through a vector on the stack: the
// caller's table ends at the last bin.
template <bool Subtract>
void CountsSSE2(const CCountsSource& source, int bins, float* counts)
{
  int b = 0;
  for (; b + 4 <= bins; b += 4)
    _mm_storeu_ps(counts + b, Counts4<Subtract>(source, b));
  if (b < bins)
  {
    float last[4];
    _mm_storeu_ps(last, Counts4<Subtract>(source, b));
    std::memcpy(counts + b, last, sizeof(float) * static_cast<std::size_t>(bins - b));
  }
}

template <bool Subtract>
__attribute__((target("avx2"), always_inline)) inline __m256 Counts8(const CCountsSource& source, int b)
{
  const std::uint32_t* l = source.lanes + b;
  const __m256i now = _mm256_add_epi32(_mm256_add_epi32(Load8(l), Load8(l + kLaneStride)),
                                       _mm256_add_epi32(Load8(l + 2 * kLaneStride), Load8(l + 3 * kLaneStride)));
  const __m256i from = Load8(source.saved + b);
  const __m256i correction = Load8(source.correction + b);
  const __m256i past = Subtract ? _mm256_sub_epi32(from, correction) : _mm256_add_epi32(from, correction);
  return _mm256_cvtepi32_ps(_mm256_sub_epi32(now, past));
}

template <bool Subtract>
__attribute__((target("avx2"))) void CountsAVX2(const CCountsSource& source, int bins, float* counts)
{
  int b = 0;
  for (; b + 8 <= bins; b += 8)
    _mm256_storeu_ps(counts + b, Counts8<Subtract>(source, b));
  if (b < bins)
  {
    float last[8];
    _mm256_storeu_ps(last, Counts8<Subtract>(source, b));
    std::memcpy(counts + b, last, sizeof(float) * static_cast<std::size_t>(bins - b));
  }
  _mm256_zeroupper();
}

// One increment per value, the values taken in turn by the Lanes lanes, 32 per step.
template <int Lanes>
void CountRun(std::uint32_t* lanes, const std::uint8_t* bins, int n)
{
  const int whole = n & ~31;
  int i = 0;
  for (; i < whole; i += 32)
  {
#pragma GCC unroll 32
    for (int l = 0; l < 32; ++l)
      ++lanes[(l % Lanes) * kLaneStride + bins[i + l]];
  }
  for (; i + Lanes <= n; i += Lanes)
  {
#pragma GCC unroll 8
    for (int l = 0; l < Lanes; ++l)
      ++lanes[l * kLaneStride + bins[i + l]];
  }
  for (; i < n; ++i)
    ++lanes[bins[i]];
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

CWindowBinCounter::CWindowBinCounter(const CWindowBinCounter& other)
{
  *this = other;
}

CWindowBinCounter& CWindowBinCounter::operator=(const CWindowBinCounter& other)
{
  if (this == &other)
    return *this;
  if (m_bins != other.m_bins || m_window != other.m_window || !m_lanes)
    Allocate(other.m_bins, other.m_window);
  m_added = other.m_added;
  std::memcpy(m_ring.get(), other.m_ring.get(), static_cast<std::size_t>(m_ringMask) + 1);
  std::memcpy(m_lanes.get(), other.m_lanes.get(), sizeof(std::uint32_t) * kLanes * kLaneStride);
  std::memcpy(m_saved.get(), other.m_saved.get(),
              sizeof(std::uint32_t) * (static_cast<std::size_t>(m_savedMask) + 1) * static_cast<std::size_t>(m_stride));
  return *this;
}

void CWindowBinCounter::SetBins(int n)
{
  Allocate(std::max(0, std::min(n, kMaxBins)), m_window);
}

void CWindowBinCounter::SetWindow(int n)
{
  Allocate(m_bins, std::max(0, n));
}

// The sizes change only once the storage for them is there: a failed allocation leaves the
// counter as it was.
void CWindowBinCounter::Allocate(int bins, int window)
{
  using CRing = Core::TCircularBuffer<std::uint8_t>;
  const int stride = RoundUp8(bins);
  const int ring = CRing::RoundSize(window + kSpacing);
  // Sets back to the one just before the oldest value of the window, and one to spare.
  const int saved = CRing::RoundSize(window / kSpacing + 3);
  std::unique_ptr<std::uint8_t[]> ringData(new std::uint8_t[static_cast<std::size_t>(ring)]);
  std::unique_ptr<std::uint32_t[]> lanes(new std::uint32_t[kLanes * kLaneStride]);
  std::unique_ptr<std::uint32_t[]> savedData(
      new std::uint32_t[static_cast<std::size_t>(saved) * static_cast<std::size_t>(stride)]);
  m_bins = bins;
  m_window = window;
  m_counting = bins > 0 && window > 0;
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
    std::fill(m_lanes.get(), m_lanes.get() + kLanes * kLaneStride, 0u);
}

void CWindowBinCounter::Add(const std::uint8_t* bins, int n)
{
  while (n > 0)
  {
    int k = n;
    std::uint8_t* room = Reserve(k);
    if (room == nullptr)
      return;
    CopyBytes(room, bins, k);
    Commit(k);
    bins += k;
    n -= k;
  }
}

void CWindowBinCounter::Commit(int n)
{
  if (n <= 0)
    return;
  CountRun<kLanes>(m_lanes.get(), m_ring.get() + (m_added & m_ringMask), n);
  m_added += n;
  if ((m_added & (kSpacing - 1)) == 0)
    SaveTotals();
}

void CWindowBinCounter::SaveTotals()
{
  const std::int64_t set = m_added / kSpacing;
  const int stride = m_stride;
  SumCountingLanes(m_lanes.get(), stride,
                   m_saved.get() + static_cast<std::size_t>(set & m_savedMask) * static_cast<std::size_t>(stride));
}

const std::uint32_t* CWindowBinCounter::CountCorrection(std::int64_t value, std::uint32_t* lanes, bool& subtract) const
{
  const int stride = m_stride;
  // Every bin a byte names: a value in no bin is counted there too, and never read.
  std::memset(lanes, 0, sizeof(std::uint32_t) * kCorrectionLanes * kLaneStride);
  subtract = false;
  if (value <= 0)
    return nullptr;
  const std::int64_t below = value & ~static_cast<std::int64_t>(kSpacing - 1);
  const std::int64_t above = below + kSpacing;
  const bool fromBelow = value - below <= kSpacing / 2 || above > m_added;
  const std::int64_t base = fromBelow ? below : above;
  // The correction is counted into one lane of bins.
  const std::int64_t first = fromBelow ? below : value;
  const int n = static_cast<int>((fromBelow ? value : above) - first);
  const int mask = m_ringMask;
  const int start = static_cast<int>(first & mask);
  const int head = std::min(n, mask + 1 - start);
  CountRun<kCorrectionLanes>(lanes, m_ring.get() + start, head);
  CountRun<kCorrectionLanes>(lanes, m_ring.get(), n - head);
  subtract = !fromBelow;
  // Nothing is saved for the start: the totals were 0 there.
  if (base <= 0)
    return nullptr;
  return m_saved.get() + static_cast<std::size_t>((base / kSpacing) & m_savedMask) * static_cast<std::size_t>(stride);
}

void CWindowBinCounter::GetCounts(float* counts) const
{
  if (m_bins == 0)
    return;
  static_assert(kCorrectionLanes == 1, "the counts read one correction lane");
  std::uint32_t correction[kMaxBins + 1 + 8];
  bool subtract = false;
  const std::uint32_t* saved = CountCorrection(m_added > m_window ? m_added - m_window : 0, correction, subtract);
  const CCountsSource source = {m_lanes.get(), correction, saved != nullptr ? saved : kNoTotals};
  const bool avx2 = UseAVX2();
  if (subtract)
    avx2 ? CountsAVX2<true>(source, m_bins, counts) : CountsSSE2<true>(source, m_bins, counts);
  else
    avx2 ? CountsAVX2<false>(source, m_bins, counts) : CountsSSE2<false>(source, m_bins, counts);
}

void CWindowBinCounter::AllowAVX2(bool allow)
{
  g_allowAVX2.store(allow, std::memory_order_relaxed);
}

} // namespace Math
} // namespace Zentu
