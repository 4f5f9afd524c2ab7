#include "PluginsFilters/OscilloscopeKernels.h"

#include "Zentu/Core/ProcessorFeatures.h"

#include <immintrin.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace PluginsFilters {
namespace OscilloscopeKernels {

namespace {

std::atomic<bool> g_useAVX2{Zentu::Core::ProcessorHasAVX2()};

enum ETrack
{
  TrackNone,
  TrackUp,
  TrackDown
};

__attribute__((always_inline)) inline int ScalarBin(const CBinRule& rule, float value)
{
  const float clamped = value > rule.high ? rule.high : (value < rule.low ? rule.low : value);
  return static_cast<int>((clamped - rule.low) * rule.scale + 0.5f);
}

template <int Track>
__attribute__((always_inline)) inline bool Crossed(float before, float value, float level)
{
  return Track == TrackUp ? (before <= level && value > level) : (before >= level && value < level);
}

// values[i .. n-1] one at a time; false when one is NaN (its bin is not written: the exact pass
// redoes the bins). Inlined into each vector path, so that the AVX2 path does not run legacy SSE
// code with the upper halves still in use.
template <int Track>
__attribute__((always_inline)) inline bool ScalarTail(const CBinRule& rule, const CCrossingRule& crossing,
                                                      const float* values, int i, int n, float* copy,
                                                      std::uint8_t* bins, int& newestCrossing)
{
  bool exact = true;
  for (; i < n; ++i)
  {
    const float x = values[i];
    copy[i] = x;
    if (x == x)
      bins[i] = static_cast<std::uint8_t>(ScalarBin(rule, x));
    else
      exact = false;
    if (Track != TrackNone && Crossed<Track>(i == 0 ? crossing.previous : values[i - 1], x, crossing.level))
      newestCrossing = i;
  }
  return exact;
}

// The bins one value at a time, NaN left out: for a run with a value the vector bins cannot
// take.
void ExactBins(const CBinRule& rule, const float* values, int n, std::uint8_t* bins, CRunResult& result)
{
  int written = 0;
  for (int i = 0; i < n; ++i)
  {
    const float x = values[i];
    if (x == x)
      bins[written++] = static_cast<std::uint8_t>(ScalarBin(rule, x));
    else
      result.newestNaN = i;
  }
  result.binCount = written;
}

// The vector paths clamp in the bin domain: (int)((value - low) * scale + 0.5f) is monotonic in
// the value, so clamping its result to [0, top] gives the bin of the clamped value. The
// saturating packs do the clamp below 0. NaN, infinities and results beyond int convert to
// INT_MIN and pack to -32768, which sends the run to the exact pass (so do the rare finite
// values far enough below the range to pack to it too).
inline int TopBin(const CBinRule& rule)
{
  return static_cast<int>((rule.high - rule.low) * rule.scale + 0.5f);
}

constexpr short kOddBin = -32768;

// Crossings are tracked per lane as 1 + the index of the lane's newest one (0: none); the
// sample before each vector comes from rotating the vector and taking the previous one's last
// lane.
struct CStateSSE2
{
  __m128 low;
  __m128 scale;
  __m128 level;
  __m128 carry; // lane 0: the sample before the next vector
  __m128i index;
  __m128i newest;
  __m128i odd; // minimum of the packed bins
};

template <int Track>
__attribute__((always_inline)) inline __m128i Step4(const float* values, float* copy, CStateSSE2& s)
{
  const __m128 x = _mm_loadu_ps(values);
  _mm_storeu_ps(copy, x);
  if (Track != TrackNone)
  {
    const __m128 rotated = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 1, 0, 3));
    const __m128 before = _mm_move_ss(rotated, s.carry);
    s.carry = rotated;
    const __m128 crossed = Track == TrackUp ? _mm_and_ps(_mm_cmple_ps(before, s.level), _mm_cmpgt_ps(x, s.level))
                                            : _mm_and_ps(_mm_cmpge_ps(before, s.level), _mm_cmplt_ps(x, s.level));
    const __m128i mask = _mm_castps_si128(crossed);
    s.newest = _mm_or_si128(_mm_andnot_si128(mask, s.newest), _mm_and_si128(mask, s.index));
    s.index = _mm_add_epi32(s.index, _mm_set1_epi32(4));
  }
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(x, s.low), s.scale), _mm_set1_ps(0.5f)));
}

// Not inlined into the dispatch, so that the dispatch needs no frame and passes the call on.
template <int Track>
[[gnu::noinline]] CRunResult RunSSE2(const CBinRule& rule, const CCrossingRule& crossing, const float* values, int n, float* copy,
                   std::uint8_t* bins)
{
  CStateSSE2 s = {
      _mm_set1_ps(rule.low),      _mm_set1_ps(rule.scale), _mm_set1_ps(crossing.level), _mm_set1_ps(crossing.previous),
      _mm_setr_epi32(1, 2, 3, 4), _mm_setzero_si128(),     _mm_setzero_si128()};
  const __m128i top = _mm_set1_epi8(static_cast<char>(TopBin(rule)));
  int i = 0;
  for (; i + 16 <= n; i += 16)
  {
    const __m128i a = Step4<Track>(values + i, copy + i, s);
    const __m128i b = Step4<Track>(values + i + 4, copy + i + 4, s);
    const __m128i c = Step4<Track>(values + i + 8, copy + i + 8, s);
    const __m128i d = Step4<Track>(values + i + 12, copy + i + 12, s);
    const __m128i ab = _mm_packs_epi32(a, b);
    const __m128i cd = _mm_packs_epi32(c, d);
    s.odd = _mm_min_epi16(s.odd, _mm_min_epi16(ab, cd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bins + i), _mm_min_epu8(_mm_packus_epi16(ab, cd), top));
  }
  for (; i + 4 <= n; i += 4)
  {
    const __m128i a = _mm_packs_epi32(Step4<Track>(values + i, copy + i, s), _mm_setzero_si128());
    s.odd = _mm_min_epi16(s.odd, a);
    const int four = _mm_cvtsi128_si32(_mm_min_epu8(_mm_packus_epi16(a, a), top));
    std::memcpy(bins + i, &four, sizeof four);
  }
  CRunResult result = {n, -1, -1};
  if (Track != TrackNone)
  {
    alignas(16) int newest[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(newest), s.newest);
    for (int lane : newest)
      result.newestCrossing = lane - 1 > result.newestCrossing ? lane - 1 : result.newestCrossing;
  }
  const bool vectorExact = _mm_movemask_epi8(_mm_cmpeq_epi16(s.odd, _mm_set1_epi16(kOddBin))) == 0;
  const bool tailExact = ScalarTail<Track>(rule, crossing, values, i, n, copy, bins, result.newestCrossing);
  if (!vectorExact || !tailExact)
    ExactBins(rule, values, n, bins, result);
  return result;
}

struct CStateAVX2
{
  __m256 low;
  __m256 scale;
  __m256 level;
  __m256 carry; // lane 0: the sample before the next vector
  __m256i index;
  __m256i newest;
  __m256i odd; // minimum of the packed bins
};

template <int Track>
__attribute__((target("avx2"), always_inline)) inline __m256i Step8(const float* values, float* copy, CStateAVX2& s)
{
  const __m256 x = _mm256_loadu_ps(values);
  _mm256_storeu_ps(copy, x);
  if (Track != TrackNone)
  {
    const __m256 rotated = _mm256_permutevar8x32_ps(x, _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6));
    const __m256 before = _mm256_blend_ps(rotated, s.carry, 1);
    s.carry = rotated;
    const __m256 crossed =
        Track == TrackUp
            ? _mm256_and_ps(_mm256_cmp_ps(before, s.level, _CMP_LE_OQ), _mm256_cmp_ps(x, s.level, _CMP_GT_OQ))
            : _mm256_and_ps(_mm256_cmp_ps(before, s.level, _CMP_GE_OQ), _mm256_cmp_ps(x, s.level, _CMP_LT_OQ));
    s.newest = _mm256_blendv_epi8(s.newest, s.index, _mm256_castps_si256(crossed));
    s.index = _mm256_add_epi32(s.index, _mm256_set1_epi32(8));
  }
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(x, s.low), s.scale), _mm256_set1_ps(0.5f)));
}

template <int Track>
__attribute__((target("avx2"))) CRunResult RunAVX2(const CBinRule& rule, const CCrossingRule& crossing,
                                                   const float* values, int n, float* copy, std::uint8_t* bins)
{
  CStateAVX2 s = {_mm256_set1_ps(rule.low),
                  _mm256_set1_ps(rule.scale),
                  _mm256_set1_ps(crossing.level),
                  _mm256_set1_ps(crossing.previous),
                  _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8),
                  _mm256_setzero_si256(),
                  _mm256_setzero_si256()};
  const __m256i top = _mm256_set1_epi8(static_cast<char>(TopBin(rule)));
  // The packs work within 128-bit halves; this puts the runs of four back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int i = 0;
  for (; i + 32 <= n; i += 32)
  {
    const __m256i a = Step8<Track>(values + i, copy + i, s);
    const __m256i b = Step8<Track>(values + i + 8, copy + i + 8, s);
    const __m256i c = Step8<Track>(values + i + 16, copy + i + 16, s);
    const __m256i d = Step8<Track>(values + i + 24, copy + i + 24, s);
    const __m256i ab = _mm256_packs_epi32(a, b);
    const __m256i cd = _mm256_packs_epi32(c, d);
    s.odd = _mm256_min_epi16(s.odd, _mm256_min_epi16(ab, cd));
    const __m256i packed = _mm256_min_epu8(_mm256_packus_epi16(ab, cd), top);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins + i), _mm256_permutevar8x32_epi32(packed, order));
  }
  for (; i + 8 <= n; i += 8)
  {
    const __m256i a = _mm256_packs_epi32(Step8<Track>(values + i, copy + i, s), _mm256_setzero_si256());
    s.odd = _mm256_min_epi16(s.odd, a);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_min_epu8(_mm256_packus_epi16(a, a), top), order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bins + i), _mm256_castsi256_si128(packed));
  }
  CRunResult result = {n, -1, -1};
  if (Track != TrackNone)
  {
    __m128i newest = _mm_max_epi32(_mm256_castsi256_si128(s.newest), _mm256_extracti128_si256(s.newest, 1));
    newest = _mm_max_epi32(newest, _mm_shuffle_epi32(newest, _MM_SHUFFLE(1, 0, 3, 2)));
    newest = _mm_max_epi32(newest, _mm_shuffle_epi32(newest, _MM_SHUFFLE(2, 3, 0, 1)));
    result.newestCrossing = _mm_cvtsi128_si32(newest) - 1;
  }
  const __m256i odd = _mm256_cmpeq_epi16(s.odd, _mm256_set1_epi16(kOddBin));
  const bool vectorExact = _mm256_testz_si256(odd, odd) != 0;
  const bool tailExact = ScalarTail<Track>(rule, crossing, values, i, n, copy, bins, result.newestCrossing);
  _mm256_zeroupper();
  if (!vectorExact || !tailExact)
    ExactBins(rule, values, n, bins, result);
  return result;
}

template <int Track>
CRunResult Run(const CBinRule& rule, const CCrossingRule& crossing, const float* values, int n, float* copy,
               std::uint8_t* bins)
{
  if (g_useAVX2.load(std::memory_order_relaxed))
    return RunAVX2<Track>(rule, crossing, values, n, copy, bins);
  return RunSSE2<Track>(rule, crossing, values, n, copy, bins);
}

// Static, so that the call without crossings needs no frame of its own.
const CCrossingRule kNoCrossing = {0.0f, DirectionUp, 0.0f};

} // namespace

CRunResult ProcessRun(const CBinRule& rule, const CCrossingRule* crossing, const float* values, int n, float* copy,
                      std::uint8_t* bins)
{
  if (n <= 0)
    return {0, -1, -1};
  if (crossing == nullptr)
    return Run<TrackNone>(rule, kNoCrossing, values, n, copy, bins);
  if (crossing->direction == DirectionUp)
    return Run<TrackUp>(rule, *crossing, values, n, copy, bins);
  return Run<TrackDown>(rule, *crossing, values, n, copy, bins);
}

void AllowAVX2(bool allow)
{
  g_useAVX2.store(allow && Zentu::Core::ProcessorHasAVX2(), std::memory_order_relaxed);
}

bool IsAVX2InUse()
{
  return g_useAVX2.load(std::memory_order_relaxed);
}

} // namespace OscilloscopeKernels
} // namespace PluginsFilters
