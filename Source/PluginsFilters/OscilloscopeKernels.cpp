#include "PluginsFilters/OscilloscopeKernels.h"

#include "Zentu/Core/ProcessorFeatures.h"
#include "Zentu/Math/WindowBinCounter.h"

#include <immintrin.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace PluginsFilters {
namespace OscilloscopeKernels {

namespace {

std::atomic<bool> g_useAVX2{Zentu::Core::ProcessorHasAVX2()};

__attribute__((always_inline)) inline int ScalarBin(const CBinRule& rule, float value)
{
  const float clamped = value > rule.high ? rule.high : (value < rule.low ? rule.low : value);
  return static_cast<int>((clamped - rule.low) * rule.scale + 0.5f);
}

__attribute__((always_inline)) inline bool Crossed(float before, float value, float level, int direction)
{
  return direction == DirectionUp ? (before <= level && value > level) : (before >= level && value < level);
}

// values[i .. n-1] one at a time; false when one is NaN (its bin is not written: the exact pass
// redoes the bins). Inlined into each vector path, so that the AVX2 path does not run legacy SSE
// code with the upper halves still in use.
__attribute__((always_inline)) inline bool ScalarTail(const CBinRule& rule, const float* values, int i, int n,
                                                      float* copy, std::uint8_t* bins)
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
  }
  return exact;
}

// The bins one value at a time, NaN in no bin: for a run with a value the vector bins cannot
// take.
void ExactBins(const CBinRule& rule, const float* values, int n, std::uint8_t* bins, CRunResult& result)
{
  for (int i = 0; i < n; ++i)
  {
    const float x = values[i];
    if (x == x)
      bins[i] = static_cast<std::uint8_t>(ScalarBin(rule, x));
    else
    {
      bins[i] = Zentu::Math::CWindowBinCounter::kNoBin;
      result.newestNaN = i;
    }
  }
  result.binCount = n;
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

__attribute__((always_inline)) inline __m128i Bins4(const float* values, float* copy, __m128 low, __m128 scale)
{
  const __m128 x = _mm_loadu_ps(values);
  _mm_storeu_ps(copy, x);
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(x, low), scale), _mm_set1_ps(0.5f)));
}

// Not inlined into the dispatch, so that the dispatch needs no frame and passes the call on.
[[gnu::noinline]] CRunResult RunSSE2(const CBinRule& rule, const float* values, int n, float* copy, std::uint8_t* bins)
{
  const __m128 low = _mm_set1_ps(rule.low);
  const __m128 scale = _mm_set1_ps(rule.scale);
  const __m128i top = _mm_set1_epi8(static_cast<char>(TopBin(rule)));
  __m128i odd = _mm_setzero_si128(); // minimum of the packed bins
  int i = 0;
  for (; i + 16 <= n; i += 16)
  {
    const __m128i a = Bins4(values + i, copy + i, low, scale);
    const __m128i b = Bins4(values + i + 4, copy + i + 4, low, scale);
    const __m128i c = Bins4(values + i + 8, copy + i + 8, low, scale);
    const __m128i d = Bins4(values + i + 12, copy + i + 12, low, scale);
    const __m128i ab = _mm_packs_epi32(a, b);
    const __m128i cd = _mm_packs_epi32(c, d);
    odd = _mm_min_epi16(odd, _mm_min_epi16(ab, cd));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bins + i), _mm_min_epu8(_mm_packus_epi16(ab, cd), top));
  }
  for (; i + 4 <= n; i += 4)
  {
    const __m128i a = _mm_packs_epi32(Bins4(values + i, copy + i, low, scale), _mm_setzero_si128());
    odd = _mm_min_epi16(odd, a);
    const int four = _mm_cvtsi128_si32(_mm_min_epu8(_mm_packus_epi16(a, a), top));
    std::memcpy(bins + i, &four, sizeof four);
  }
  CRunResult result = {n, -1};
  const bool vectorExact = _mm_movemask_epi8(_mm_cmpeq_epi16(odd, _mm_set1_epi16(kOddBin))) == 0;
  const bool tailExact = ScalarTail(rule, values, i, n, copy, bins);
  if (!vectorExact || !tailExact)
    ExactBins(rule, values, n, bins, result);
  return result;
}

__attribute__((target("avx2"), always_inline)) inline __m256i Bins8(const float* values, float* copy, __m256 low,
                                                                    __m256 scale)
{
  const __m256 x = _mm256_loadu_ps(values);
  _mm256_storeu_ps(copy, x);
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(x, low), scale), _mm256_set1_ps(0.5f)));
}

__attribute__((target("avx2"))) CRunResult RunAVX2(const CBinRule& rule, const float* values, int n, float* copy,
                                                   std::uint8_t* bins)
{
  const __m256 low = _mm256_set1_ps(rule.low);
  const __m256 scale = _mm256_set1_ps(rule.scale);
  const __m256i top = _mm256_set1_epi8(static_cast<char>(TopBin(rule)));
  // The packs work within 128-bit halves; this puts the runs of four back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  __m256i odd = _mm256_setzero_si256(); // minimum of the packed bins
  int i = 0;
  for (; i + 32 <= n; i += 32)
  {
    const __m256i a = Bins8(values + i, copy + i, low, scale);
    const __m256i b = Bins8(values + i + 8, copy + i + 8, low, scale);
    const __m256i c = Bins8(values + i + 16, copy + i + 16, low, scale);
    const __m256i d = Bins8(values + i + 24, copy + i + 24, low, scale);
    const __m256i ab = _mm256_packs_epi32(a, b);
    const __m256i cd = _mm256_packs_epi32(c, d);
    odd = _mm256_min_epi16(odd, _mm256_min_epi16(ab, cd));
    const __m256i packed = _mm256_min_epu8(_mm256_packus_epi16(ab, cd), top);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins + i), _mm256_permutevar8x32_epi32(packed, order));
  }
  for (; i + 8 <= n; i += 8)
  {
    const __m256i a = _mm256_packs_epi32(Bins8(values + i, copy + i, low, scale), _mm256_setzero_si256());
    odd = _mm256_min_epi16(odd, a);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_min_epu8(_mm256_packus_epi16(a, a), top), order);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bins + i), _mm256_castsi256_si128(packed));
  }
  CRunResult result = {n, -1};
  const __m256i oddLanes = _mm256_cmpeq_epi16(odd, _mm256_set1_epi16(kOddBin));
  const bool vectorExact = _mm256_testz_si256(oddLanes, oddLanes) != 0;
  const bool tailExact = ScalarTail(rule, values, i, n, copy, bins);
  _mm256_zeroupper();
  if (!vectorExact || !tailExact)
    ExactBins(rule, values, n, bins, result);
  return result;
}

// The newest crossing among values[0 .. last], one at a time.
__attribute__((always_inline)) inline int NewestCrossingFrom(const float* values, int last, float previous, float level,
                                                             int direction)
{
  for (int j = last; j >= 0; --j)
  {
    if (Crossed(j == 0 ? previous : values[j - 1], values[j], level, direction))
      return j;
  }
  return -1;
}

__attribute__((target("avx2"))) int NewestCrossingAVX2(const float* values, int n, float previous, float level,
                                                       int direction)
{
  const __m256 threshold = _mm256_set1_ps(level);
  int i = n - 8;
  int found = -1;
  for (; i >= 1; i -= 8)
  {
    const __m256 value = _mm256_loadu_ps(values + i);
    const __m256 before = _mm256_loadu_ps(values + i - 1);
    const __m256 crossed =
        direction == DirectionUp
            ? _mm256_and_ps(_mm256_cmp_ps(before, threshold, _CMP_LE_OQ), _mm256_cmp_ps(value, threshold, _CMP_GT_OQ))
            : _mm256_and_ps(_mm256_cmp_ps(before, threshold, _CMP_GE_OQ), _mm256_cmp_ps(value, threshold, _CMP_LT_OQ));
    const int mask = _mm256_movemask_ps(crossed);
    if (mask != 0)
    {
      found = i + 31 - __builtin_clz(static_cast<unsigned>(mask));
      break;
    }
  }
  if (found < 0)
    found = NewestCrossingFrom(values, i + 7, previous, level, direction);
  _mm256_zeroupper();
  return found;
}

} // namespace

CRunResult ProcessRun(const CBinRule& rule, const float* values, int n, float* copy, std::uint8_t* bins)
{
  if (n <= 0)
    return {0, -1};
  if (g_useAVX2.load(std::memory_order_relaxed))
    return RunAVX2(rule, values, n, copy, bins);
  return RunSSE2(rule, values, n, copy, bins);
}

int FindNewestCrossing(const float* values, int n, float previous, float level, int direction)
{
  if (n >= 16 && g_useAVX2.load(std::memory_order_relaxed))
    return NewestCrossingAVX2(values, n, previous, level, direction);
  const __m128 threshold = _mm_set1_ps(level);
  int i = n - 4;
  for (; i >= 1; i -= 4)
  {
    const __m128 value = _mm_loadu_ps(values + i);
    const __m128 before = _mm_loadu_ps(values + i - 1);
    const __m128 crossed = direction == DirectionUp
                               ? _mm_and_ps(_mm_cmple_ps(before, threshold), _mm_cmpgt_ps(value, threshold))
                               : _mm_and_ps(_mm_cmpge_ps(before, threshold), _mm_cmplt_ps(value, threshold));
    const int mask = _mm_movemask_ps(crossed);
    if (mask != 0)
      return i + 31 - __builtin_clz(static_cast<unsigned>(mask));
  }
  return NewestCrossingFrom(values, i + 3, previous, level, direction);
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
