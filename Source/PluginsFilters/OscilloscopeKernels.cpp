#include "PluginsFilters/OscilloscopeKernels.h"

#include "Zentu/Core/ProcessorFeatures.h"

#include <immintrin.h>

#include <atomic>
#include <cstdint>

namespace PluginsFilters {
namespace OscilloscopeKernels {

namespace {

const bool kHasAVX2 = Zentu::Core::ProcessorHasAVX2();

std::atomic<bool> g_allowAVX2{true};

__attribute__((always_inline)) inline int ScalarBin(const CBinRule& rule, float value)
{
  const float clamped = value > rule.high ? rule.high : (value < rule.low ? rule.low : value);
  return static_cast<int>((clamped - rule.low) * rule.scale + 0.5f);
}

__attribute__((always_inline)) inline bool Crossed(float before, float value, float level, int direction)
{
  return direction == DirectionUp ? (before <= level && value > level) : (before >= level && value < level);
}

// The bins of values[i .. n-1] one at a time; false at a NaN. Inlined into each vector path, so
// that the AVX2 path does not run legacy SSE code with the upper halves still in use.
__attribute__((always_inline)) inline bool ScalarBins(const CBinRule& rule, const float* values, int i, int n,
                                                      std::uint8_t* bins)
{
  for (; i < n; ++i)
  {
    const float x = values[i];
    if (x != x)
      return false;
    bins[i] = static_cast<std::uint8_t>(ScalarBin(rule, x));
  }
  return true;
}

// The vector paths clamp in the bin domain: (int)((value - low) * scale + 0.5f) is monotonic in
// the value, so clamping its result to [0, top] gives the bin of the clamped value. NaN,
// infinities and results beyond int all convert to INT_MIN, which sends the run to the exact
// path.
inline int TopBin(const CBinRule& rule)
{
  return static_cast<int>((rule.high - rule.low) * rule.scale + 0.5f);
}

inline __m128i Bins4(const float* values, __m128 low, __m128 scale, __m128i& odd)
{
  const __m128 x = _mm_loadu_ps(values);
  const __m128i bins = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(x, low), scale), _mm_set1_ps(0.5f)));
  odd = _mm_or_si128(odd, _mm_cmpeq_epi32(bins, _mm_set1_epi32(INT32_MIN)));
  return bins;
}

// All n bins, or false when a value needs the exact path (the bins written are then
// meaningless).
bool BinsSSE2(const CBinRule& rule, const float* values, int n, std::uint8_t* bins)
{
  const __m128 low = _mm_set1_ps(rule.low);
  const __m128 scale = _mm_set1_ps(rule.scale);
  const __m128i top = _mm_set1_epi16(static_cast<short>(TopBin(rule)));
  const __m128i zero = _mm_setzero_si128();
  __m128i odd = _mm_setzero_si128();
  int i = 0;
  for (; i + 16 <= n; i += 16)
  {
    const __m128i a = Bins4(values + i, low, scale, odd);
    const __m128i b = Bins4(values + i + 4, low, scale, odd);
    const __m128i c = Bins4(values + i + 8, low, scale, odd);
    const __m128i d = Bins4(values + i + 12, low, scale, odd);
    const __m128i ab = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), top);
    const __m128i cd = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(c, d), zero), top);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bins + i), _mm_packus_epi16(ab, cd));
  }
  if (_mm_movemask_epi8(odd) != 0)
    return false;
  return ScalarBins(rule, values, i, n, bins);
}

__attribute__((target("avx2"))) inline __m256i Bins8(const float* values, __m256 low, __m256 scale, __m256i& odd)
{
  const __m256 x = _mm256_loadu_ps(values);
  const __m256i bins =
      _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(x, low), scale), _mm256_set1_ps(0.5f)));
  odd = _mm256_or_si256(odd, _mm256_cmpeq_epi32(bins, _mm256_set1_epi32(INT32_MIN)));
  return bins;
}

__attribute__((target("avx2"))) bool BinsAVX2(const CBinRule& rule, const float* values, int n, std::uint8_t* bins)
{
  const __m256 low = _mm256_set1_ps(rule.low);
  const __m256 scale = _mm256_set1_ps(rule.scale);
  const __m256i top = _mm256_set1_epi16(static_cast<short>(TopBin(rule)));
  const __m256i zero = _mm256_setzero_si256();
  // The packs work within 128-bit halves; this puts the four runs of eight back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  __m256i odd = _mm256_setzero_si256();
  int i = 0;
  for (; i + 32 <= n; i += 32)
  {
    const __m256i a = Bins8(values + i, low, scale, odd);
    const __m256i b = Bins8(values + i + 8, low, scale, odd);
    const __m256i c = Bins8(values + i + 16, low, scale, odd);
    const __m256i d = Bins8(values + i + 24, low, scale, odd);
    const __m256i ab = _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(a, b), zero), top);
    const __m256i cd = _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(c, d), zero), top);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bins + i),
                        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order));
  }
  const bool exact = _mm256_testz_si256(odd, odd) != 0 && ScalarBins(rule, values, i, n, bins);
  _mm256_zeroupper();
  return exact;
}

} // namespace

int ComputeBins(const CBinRule& rule, const float* values, int n, std::uint8_t* bins, int& newestNaN)
{
  newestNaN = -1;
  if (n <= 0)
    return 0;
  // Below one AVX2 step the SSE2 path does the same work without switching register widths.
  const bool whole = n >= 32 && IsAVX2InUse() ? BinsAVX2(rule, values, n, bins) : BinsSSE2(rule, values, n, bins);
  if (whole)
    return n;
  int written = 0;
  for (int i = 0; i < n; ++i)
  {
    const float x = values[i];
    if (x == x)
      bins[written++] = static_cast<std::uint8_t>(ScalarBin(rule, x));
    else
      newestNaN = i;
  }
  return written;
}

namespace {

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

int FindNewestCrossing(const float* values, int n, float previous, float level, int direction)
{
  if (n >= 16 && IsAVX2InUse())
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
  g_allowAVX2.store(allow, std::memory_order_relaxed);
}

bool IsAVX2InUse()
{
  return kHasAVX2 && g_allowAVX2.load(std::memory_order_relaxed);
}

} // namespace OscilloscopeKernels
} // namespace PluginsFilters
