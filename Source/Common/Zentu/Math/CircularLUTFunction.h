#pragma once

// TCircularLUTFunction: a spline lookup table written as a ring, one sample at a time, and read
// as a function from a movable origin: with the table over [min, max], x = min reads ring
// position `start` and x = max reads start + N - 1 (wrapping). The positions from the end
// marker forward to the write index were overwritten after the origin was chosen and read
// flat, as the oldest sample still in the ring. The owner picks the origin at each display
// refresh: flow (start = end = write), loop (start = 0, end = write) or FindTrigger.
//
// Threads: Push runs on the audio thread; Evaluate may run on another thread and reads the
// write index afresh (published after the sample). Origin changes, SetCount, Reset and
// DeSerialize belong to the owner's thread. Push allocates nothing and takes no lock.
//
// Its samples are also offered as exact ranges over argument intervals (ISampledFunction), read
// with the same origin and flat stretch as Evaluate, so that a display can show every peak.
//
// A copy remembers which table it was made from and how many samples that table had taken:
// CopyFrom then brings it up to date by copying only the samples pushed since, the same bytes
// as a whole assignment gives. Any other change to either table (an assignment, a size, the
// bounds, a reset, a read of the table for writing) makes the next CopyFrom copy everything.
//
// TDeprecatedCircularLUTFunction: the older circular table, whose origin is an offset in
// argument units; kept so saved data that holds one can still be read.

#include "Zentu/Containers/Count.h"
#include "Zentu/Core/ProcessorFeatures.h"
#include "Zentu/Math/Function.h"
#include "Zentu/Math/LUTFunction.h"
#include "Zentu/Math/LookupTableNames.h"
#include "Zentu/Math/SampledFunction.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace Zentu {
namespace Math {

// Class ids, defined with the registrations (LookupTableFunctions.cpp).
template <class T>
struct TCircularLUTFunctionClassId;
template <>
struct TCircularLUTFunctionClassId<CSplineLookupTable>
{
  static const char* Get();
};
template <class T>
struct TDeprecatedCircularLUTFunctionClassId;
template <>
struct TDeprecatedCircularLUTFunctionClassId<CSplineLookupTable>
{
  static const char* Get();
};

// The lowest and highest of n samples, NaN left out: the comparisons (and minps, maxps) keep
// the running value. MinMax goes on from a running low and high in a fixed order of lanes, so
// that its two kernels keep the same one of two equal extremes (0 and -0): the AVX2 one holds
// in its eight lanes what the SSE2 one holds in its two pairs and folds them in the same order.
// Scan starts from nothing and gives MinMax's bits.
namespace SampleScan {

// The switch AllowAVX2 sets.
inline std::atomic<bool>& AVX2Allowed()
{
  static std::atomic<bool> allowed{true};
  return allowed;
}

// False keeps every query on the SSE2 kernel (tests compare the two); any thread.
inline void AllowAVX2(bool allow)
{
  AVX2Allowed().store(allow, std::memory_order_relaxed);
}

inline bool UseAVX2()
{
  return AVX2Allowed().load(std::memory_order_relaxed) && Core::ProcessorHasAVX2();
}

// Four lanes into low and high, as a scan of the lanes in order does it: a later lane (or lane
// over low and high) takes the place only of a strictly higher, lower value.
__attribute__((always_inline)) inline void Fold(__m128 lo, __m128 hi, float& low, float& high)
{
  // Lane 0 against 1 and 2 against 3, then the two winners: the earlier lane wins a tie.
  lo = _mm_min_ps(_mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 3, 0, 1)), lo);
  hi = _mm_max_ps(_mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 3, 0, 1)), hi);
  const float l = _mm_cvtss_f32(_mm_min_ss(_mm_movehl_ps(lo, lo), lo));
  const float h = _mm_cvtss_f32(_mm_max_ss(_mm_movehl_ps(hi, hi), hi));
  low = l < low ? l : low;
  high = h > high ? h : high;
}

__attribute__((always_inline)) inline void Tail(const float* x, int i, int n, float& low, float& high)
{
  for (; i < n; ++i)
  {
    low = x[i] < low ? x[i] : low;
    high = x[i] > high ? x[i] : high;
  }
}

struct CSSE2
{
  static constexpr bool kWide = false;

  static void MinMax(const float* x, int n, float& low, float& high)
  {
    int i = 0;
    if (n >= 8)
    {
      // Two running pairs, so that one comparison need not wait for the one before.
      __m128 lo = _mm_set1_ps(low);
      __m128 hi = _mm_set1_ps(high);
      __m128 lo2 = lo;
      __m128 hi2 = hi;
      for (; i + 8 <= n; i += 8)
      {
        const __m128 v = _mm_loadu_ps(x + i);
        const __m128 v2 = _mm_loadu_ps(x + i + 4);
        lo = _mm_min_ps(v, lo);
        hi = _mm_max_ps(v, hi);
        lo2 = _mm_min_ps(v2, lo2);
        hi2 = _mm_max_ps(v2, hi2);
      }
      for (; i + 4 <= n; i += 4)
      {
        const __m128 v = _mm_loadu_ps(x + i);
        lo = _mm_min_ps(v, lo);
        hi = _mm_max_ps(v, hi);
      }
      // Neither pair ever holds NaN.
      Fold(_mm_min_ps(lo2, lo), _mm_max_ps(hi2, hi), low, high);
    }
    Tail(x, i, n, low, high);
  }

  // MinMax from nothing (INFINITY, -INFINITY).
  static void Scan(const float* x, int n, float& low, float& high)
  {
    low = INFINITY;
    high = -INFINITY;
    MinMax(x, n, low, high);
  }
};

struct CAVX2
{
  static constexpr bool kWide = true;

  __attribute__((target("avx2"))) static inline void MinMax(const float* x, int n, float& low, float& high)
  {
    int i = 0;
    if (n >= 8)
    {
      // Lanes 0-3 are the SSE2 kernel's first pair, lanes 4-7 its second.
      __m256 lo = _mm256_set1_ps(low);
      __m256 hi = _mm256_set1_ps(high);
      for (; i + 16 <= n; i += 16)
      {
        const __m256 v = _mm256_loadu_ps(x + i);
        const __m256 v2 = _mm256_loadu_ps(x + i + 8);
        lo = _mm256_min_ps(v2, _mm256_min_ps(v, lo));
        hi = _mm256_max_ps(v2, _mm256_max_ps(v, hi));
      }
      if (i + 8 <= n)
      {
        const __m256 v = _mm256_loadu_ps(x + i);
        lo = _mm256_min_ps(v, lo);
        hi = _mm256_max_ps(v, hi);
        i += 8;
      }
      __m128 lo4 = _mm256_castps256_ps128(lo);
      __m128 hi4 = _mm256_castps256_ps128(hi);
      if (i + 4 <= n)
      {
        const __m128 v = _mm_loadu_ps(x + i);
        lo4 = _mm_min_ps(v, lo4);
        hi4 = _mm_max_ps(v, hi4);
        i += 4;
      }
      Fold(_mm_min_ps(_mm256_extractf128_ps(lo, 1), lo4), _mm_max_ps(_mm256_extractf128_ps(hi, 1), hi4), low, high);
    }
    Tail(x, i, n, low, high);
  }

  // Eight samples at a into lo, hi and eight at b into lo2, hi2.
  __attribute__((target("avx2"), always_inline)) static inline void Take(const float* a, const float* b, __m256& lo,
                                                                         __m256& hi, __m256& lo2, __m256& hi2)
  {
    const __m256 v = _mm256_loadu_ps(a);
    const __m256 v2 = _mm256_loadu_ps(b);
    lo = _mm256_min_ps(v, lo);
    hi = _mm256_max_ps(v, hi);
    lo2 = _mm256_min_ps(v2, lo2);
    hi2 = _mm256_max_ps(v2, hi2);
  }

  // MinMax from nothing, in any order first: the lowest and highest values are the same
  // whatever the order, and so are their bits unless they are zero, when the order decides
  // between 0 and -0 and MinMax is asked.
  __attribute__((target("avx2"))) static inline void Scan(const float* x, int n, float& low, float& high)
  {
    low = INFINITY;
    high = -INFINITY;
    if (n < 8)
    {
      Tail(x, 0, n, low, high);
      return;
    }
    __m256 lo = _mm256_set1_ps(INFINITY);
    __m256 hi = _mm256_set1_ps(-INFINITY);
    __m256 lo2 = lo;
    __m256 hi2 = hi;
    if (n > 32)
    {
      // Thirty-two at a time, the last thirty-two overlapping the ones before: a pixel
      // column's worth ends in one step, whatever its remainder. Samples seen twice change no
      // extreme.
      int i = 0;
      do
      {
        Take(x + i, x + i + 8, lo, hi, lo2, hi2);
        Take(x + i + 16, x + i + 24, lo, hi, lo2, hi2);
        i += 32;
      } while (i + 32 < n);
      Take(x + n - 32, x + n - 24, lo, hi, lo2, hi2);
      Take(x + n - 16, x + n - 8, lo, hi, lo2, hi2);
    }
    else if (n >= 16)
    {
      Take(x, x + 8, lo, hi, lo2, hi2);
      Take(x + n - 16, x + n - 8, lo, hi, lo2, hi2);
    }
    else
    {
      // The first eight and the last eight.
      Take(x, x + n - 8, lo, hi, lo2, hi2);
    }
    // The highest as the lowest of the negated, so that one fold takes both: lows in the
    // lower half, negated highs in the upper. No lane holds NaN.
    const __m256 lows = _mm256_min_ps(lo2, lo);
    const __m256 negatedHighs = _mm256_xor_ps(_mm256_max_ps(hi2, hi), _mm256_set1_ps(-0.0f));
    __m256 m = _mm256_min_ps(_mm256_permute2f128_ps(lows, negatedHighs, 0x20),
                             _mm256_permute2f128_ps(lows, negatedHighs, 0x31));
    m = _mm256_min_ps(_mm256_permute_ps(m, _MM_SHUFFLE(2, 3, 0, 1)), m);
    m = _mm256_min_ps(_mm256_permute_ps(m, _MM_SHUFFLE(1, 0, 3, 2)), m);
    low = _mm256_cvtss_f32(m);
    high = -_mm_cvtss_f32(_mm256_extractf128_ps(m, 1));
    if ((_mm256_movemask_ps(_mm256_cmp_ps(m, _mm256_setzero_ps(), _CMP_EQ_OQ)) & 0x11) != 0)
    {
      low = INFINITY;
      high = -INFINITY;
      MinMax(x, n, low, high);
    }
  }
};

} // namespace SampleScan

template <class T>
class TCircularLUTFunction : public virtual IFunction, public virtual Containers::ICount, public ISampledFunction
{
public:
  using Table = T;

  // Trigger directions.
  static constexpr int Up = 0;   // a rising crossing
  static constexpr int Down = 1; // a falling crossing

  static const char* StaticClassId() { return TCircularLUTFunctionClassId<T>::Get(); }

  TCircularLUTFunction() = default;

  TCircularLUTFunction(const TCircularLUTFunction& other)
    : Containers::IConstCount(),
      Containers::ICount(),
      ISampledFunction(),
      m_function(other.m_function),
      m_start(other.m_start),
      m_write(other.m_write.load(std::memory_order_acquire)),
      m_size(other.m_size),
      m_end(other.m_end),
      m_source(other.SourceMark())
  {
    m_source.ownRevision = m_revision;
    m_source.ownPushes = m_pushes;
  }

  TCircularLUTFunction& operator=(const TCircularLUTFunction& other)
  {
    if (this != &other)
    {
      m_function = other.m_function;
      m_start = other.m_start;
      m_write.store(other.m_write.load(std::memory_order_acquire), std::memory_order_release);
      m_size = other.m_size;
      m_end = other.m_end;
      ++m_revision;
      m_source = other.SourceMark();
      m_source.ownRevision = m_revision;
      m_source.ownPushes = m_pushes;
    }
    return *this;
  }

  // The same as an assignment from other; when this was last made a copy of other and neither
  // changed since but by other's pushes, only the samples other took since are copied (with the
  // guards, the origin, the end marker and the write index). Allocates nothing when the two
  // tables are of one size. Answers how many entries it copied: the whole ring's count when it
  // copied everything.
  int CopyFrom(const TCircularLUTFunction& other)
  {
    if (this == &other)
      return 0;
    const std::uint64_t taken = other.m_pushes - m_source.pushes;
    const int size = m_size;
    const bool follows = m_source.table == other.m_identity && m_source.address == &other &&
                         m_source.revision == other.m_revision &&
                         m_source.ownRevision == m_revision && m_source.ownPushes == m_pushes &&
                         other.m_pushes >= m_source.pushes && size == other.m_size && size > 0 &&
                         ReadTable().GetStorageSize() == other.ReadTable().GetStorageSize();
    if (!follows || taken >= static_cast<std::uint64_t>(size))
    {
      *this = other;
      return m_size;
    }
    const int n = static_cast<int>(taken);
    CopyRecent(other, n);
    m_source.pushes = other.m_pushes;
    return n;
  }

  // Brings this copy of a table up to sibling, another copy of the same table made later: when
  // neither changed since they were made, only the samples the table took between the two
  // copies are taken from sibling. Either way this then stands as a copy of that table as of
  // sibling's, so that a later CopyFrom of the table takes only what it took after sibling was
  // made. Answers how many entries it copied, as CopyFrom.
  int FollowSibling(const TCircularLUTFunction& sibling)
  {
    if (this == &sibling)
      return 0;
    const SSourceMark& theirs = sibling.m_source;
    const bool siblingFollows = theirs.table != 0 && theirs.ownRevision == sibling.m_revision &&
                                theirs.ownPushes == sibling.m_pushes;
    if (!siblingFollows)
    {
      *this = sibling;
      return m_size;
    }
    const int size = m_size;
    const bool follows = m_source.table == theirs.table && m_source.address == theirs.address &&
                         m_source.revision == theirs.revision && m_source.ownRevision == m_revision &&
                         m_source.ownPushes == m_pushes && theirs.pushes >= m_source.pushes &&
                         theirs.pushes - m_source.pushes < static_cast<std::uint64_t>(size) &&
                         size == sibling.m_size && size > 0 &&
                         ReadTable().GetStorageSize() == sibling.ReadTable().GetStorageSize();
    int copied = 0;
    if (follows)
    {
      copied = static_cast<int>(theirs.pushes - m_source.pushes);
      CopyRecent(sibling, copied);
    }
    else
    {
      *this = sibling;
      copied = m_size;
    }
    m_source = theirs;
    m_source.ownRevision = m_revision;
    m_source.ownPushes = m_pushes;
    return copied;
  }

  ~TCircularLUTFunction() override = default;

  int GetCount() const override { return m_size; }

  // Ring size and table count n. Positions that no longer fit go back to 0; the owner resets
  // the table afterwards anyway. The size follows the table only once it is resized, so a
  // failed allocation leaves Push within the old table.
  void SetCount(int n) override
  {
    GetTable().SetCount(n);
    m_size = GetTable().GetCount();
    KeepInRange();
  }

  void SetMin(float min) { GetTable().SetMin(min); }
  void SetMax(float max) { GetTable().SetMax(max); }

  // The table for writing: whatever the caller does with it, copies made so far no longer
  // follow this table sample by sample.
  T& GetTable()
  {
    ++m_revision;
    return m_function.GetTable();
  }
  const T& GetTable() const { return m_function.GetTable(); }

  // Appends one sample at the write index. The two trailing guards follow the last entry.
  void Push(float value)
  {
    int one = 1;
    if (float* to = ReservePush(one))
    {
      *to = value;
      CommitPush(1);
    }
  }

  // n Push calls in one: the values are copied a run at a time, up to the ring's end, and the
  // write index is published once per run.
  void PushBlock(const float* values, int n)
  {
    while (n > 0)
    {
      int run = n;
      float* to = ReservePush(run);
      if (to == nullptr)
        return;
      std::copy(values, values + run, to);
      CommitPush(run);
      values += run;
      n -= run;
    }
  }

  // Room for pushing values in place: where the next value goes, with n lowered to how many
  // may follow it before the ring wraps. Null when the ring has no size, n then unchanged.
  float* ReservePush(int& n)
  {
    const int size = m_size;
    if (size <= 0)
      return nullptr;
    const int write = m_write.load(std::memory_order_relaxed);
    n = n < size - write ? n : size - write;
    return m_function.GetTable().GetData() + T::LeadingGuards + write;
  }

  // Publishes the n values written where ReservePush pointed, as n Push calls would.
  void CommitPush(int n)
  {
    m_pushes += static_cast<std::uint64_t>(n);
    const int write = m_write.load(std::memory_order_relaxed) + n;
    if (write < m_size)
      m_write.store(write, std::memory_order_release);
    else
      WrapWriteIndex();
  }

  // Every stored value (guards included) = 0; start and write index = 0. The end marker stays.
  void Reset()
  {
    GetTable().Zero();
    m_start = 0;
    m_write.store(0, std::memory_order_release);
  }

  // Moves the origin to the most recent crossing of threshold in the given direction, so the
  // last sample before the crossing sits at x = max. A newest sample exactly on the level
  // counts as below it for Up and above it for Down, so a signal resting on the level shows
  // the same view as one a hair beside it. No crossing in the ring: as the flow mode.
  void FindTrigger(float threshold, int direction)
  {
    const int size = m_size;
    if (size <= 0)
      return;
    const float* entries = ReadTable().GetData() + T::LeadingGuards;
    const int write = m_write.load(std::memory_order_relaxed);
    int i = write - 1 < 0 ? write - 1 + size : write - 1;
    const float newest = entries[i];
    int count = 0;
    const auto stepBack = [&]() {
      i = i == 0 ? size - 1 : i - 1;
      ++count;
    };
    if (direction == Up)
    {
      if (newest > threshold)
      {
        while (count <= size && entries[i] > threshold)
          stepBack();
      }
      else
      {
        while (count <= size && entries[i] <= threshold)
          stepBack();
        while (count <= size && entries[i] > threshold)
          stepBack();
      }
    }
    else
    {
      if (newest < threshold)
      {
        while (count <= size && entries[i] < threshold)
          stepBack();
      }
      else
      {
        while (count <= size && entries[i] >= threshold)
          stepBack();
        while (count <= size && entries[i] < threshold)
          stepBack();
      }
    }
    const int origin = count >= size ? write : (i + 1 == size ? 0 : i + 1);
    m_start = origin;
    m_end = origin;
  }

  float Evaluate(float x) const override
  {
    const int size = m_size;
    const T& table = GetTable();
    if (size <= 0 || table.GetCount() != size)
      return 0.0f;
    float pos = table.Position(x) + static_cast<float>(m_start);
    if (pos >= static_cast<float>(size))
      pos -= static_cast<float>(size);
    const float last = static_cast<float>(size - 1);
    if (pos > last)
      pos = last;
    const float* t = table.GetData();
    const int write = m_write.load(std::memory_order_acquire);
    const int end = m_end;
    bool flat = false;
    if (end > write)
      flat = pos >= static_cast<float>(end) || pos < static_cast<float>(write);
    else if (end < write)
      flat = pos >= static_cast<float>(end) && pos < static_cast<float>(write);
    if (flat)
      return t[write + T::LeadingGuards];
    return T::Interpolator::Interpolate(t, pos + 1.0f);
  }

  SSampleRange GetSampleRange(float from, float to) const override
  {
    const CRingView ring = View();
    if (ring.size <= 0)
      return SSampleRange{0.0f, 0.0f, 0.0f, 0.0f, 0};
    return ring.Range(from, to);
  }

  // The ring is looked at once for all intervals.
  void GetSampleRanges(const float* edges, int count, SSampleRange* ranges) const override
  {
    const CRingView ring = View();
    if (ring.size <= 0)
      std::fill(ranges, ranges + count, SSampleRange{0.0f, 0.0f, 0.0f, 0.0f, 0});
    else if (SampleScan::UseAVX2())
      ring.RangesAVX2(edges, count, ranges);
    else
      ring.template Ranges<SampleScan::CSSE2>(edges, count, ranges);
  }

  IFunction* Clone() const override { return new TCircularLUTFunction(*this); }
  const char* GetTypeId() const override { return StaticClassId(); }

  // The table function's "table", then "offset" = start. Both are attempted.
  bool Serialize(Serialization::IWriteDataStream& out) const override
  {
    const bool table = m_function.Serialize(out);
    const bool offset = out.WriteInt(TableKeys::kOffset, m_start);
    return table && offset;
  }

  // "table", then "offset" (an origin outside the ring fails and is ignored); the size follows
  // the table. Write index and end marker stay, brought inside the ring when needed.
  bool DeSerialize(const Serialization::IReadDataStream& in) override
  {
    ++m_revision;
    const bool table = m_function.DeSerialize(in);
    m_size = GetTable().GetCount();
    int offset = 0;
    bool hasOffset = in.ReadInt(TableKeys::kOffset, offset);
    if (hasOffset && (offset < 0 || offset >= m_size))
      hasOffset = false;
    else if (hasOffset)
      m_start = offset;
    KeepInRange();
    return table && hasOffset;
  }

  int GetStart() const { return m_start; }
  int GetEnd() const { return m_end; }
  int GetWriteIndex() const { return m_write.load(std::memory_order_acquire); }

  // Origin and end marker, set by the owner for the flow and loop modes (wrapped into the
  // ring).
  void SetStart(int start) { m_start = Wrap(start); }
  void SetEnd(int end) { m_end = Wrap(end); }

private:
  // The samples as Evaluate reads them, k = 0 at min, for one query: the write index is read once.
  struct CRingView
  {
    const float* entries;
    int size;
    int start;
    int write;
    int end;
    float min;
    float scale;

    // The sample position of an argument, unclamped but kept within one sample of the ring.
    float Relative(float x) const
    {
      const float r = (x - min) * scale;
      if (!(r > -1.0f))
        return -1.0f;
      return r < static_cast<float>(size) ? r : static_cast<float>(size);
    }

    bool IsFlat(int p) const
    {
      if (end > write)
        return p >= end || p < write;
      return end < write && p >= end && p < write;
    }

    int Ring(int k) const { return k + start >= size ? k + start - size : k + start; }

    float Sample(int k) const
    {
      const int p = Ring(k);
      return entries[IsFlat(p) ? write : p];
    }

    // The straight line between the samples around r, r held within the ring.
    float Linear(float r) const
    {
      const float last = static_cast<float>(size - 1);
      r = r > 0.0f ? (r < last ? r : last) : 0.0f;
      const int k = static_cast<int>(r);
      const float f = r - static_cast<float>(k);
      const float v0 = Sample(k);
      if (f == 0.0f)
        return v0;
      return v0 + (Sample(k + 1) - v0) * f;
    }

    // The samples a <= k < b of an interval (reversed a < k <= b), a and b its bounds as
    // Relative gives them. The open end still takes the sample on the bound it reaches: a
    // mapping that stops at the bound must not lose that sample.
    struct CSpan
    {
      float a;
      float b;
      bool reversed;
      int k0;
      int k1;
    };

    CSpan Span(float ra, float rb, bool reversed) const
    {
      const float a = reversed ? rb : ra;
      const float b = reversed ? ra : rb;
      const float last = static_cast<float>(size - 1);
      const float k0f = reversed && a > 0.0f ? std::floor(a) + 1.0f : std::ceil(a);
      const float k1f = !reversed && b < last ? std::ceil(b) : std::floor(b) + 1.0f;
      return CSpan{a, b, reversed, std::clamp(static_cast<int>(k0f), 0, size),
                   std::clamp(static_cast<int>(k1f), 0, size)};
    }

    SSampleRange Range(float from, float to) const
    {
      const bool reversed = to < from;
      return Read(Span(Relative(from), Relative(to), reversed));
    }

    __attribute__((noinline)) SSampleRange Read(const CSpan& span) const
    {
      const int k0 = span.k0;
      const int k1 = span.k1;
      if (k0 >= k1)
      {
        const float middle = Linear(0.5f * (span.a + span.b));
        return SSampleRange{middle, middle, middle, middle, 0};
      }
      SSampleRange range{Sample(span.reversed ? k1 - 1 : k0), 0.0f, 0.0f, Sample(span.reversed ? k0 : k1 - 1), k1 - k0};
      if (__builtin_expect(std::isunordered(range.first, range.last), 0))
        return NumbersRead(span, range);
      Extremes(k0, k1, range.low, range.high);
      return range;
    }

    // Read's range when a sample at either end is NaN: the first and the last that are numbers
    // stand for them; nothing but NaN (low NaN) gives all four NaN.
    __attribute__((noinline, cold)) SSampleRange NumbersRead(const CSpan& span, SSampleRange range) const
    {
      Extremes(span.k0, span.k1, range.low, range.high);
      if (std::isnan(range.low))
      {
        range.first = range.last = range.low;
        return range;
      }
      const int step = span.reversed ? -1 : 1;
      int k = span.reversed ? span.k1 - 1 : span.k0;
      while (std::isnan(range.first))
        range.first = Sample(k += step);
      k = span.reversed ? span.k0 : span.k1 - 1;
      while (std::isnan(range.last))
        range.last = Sample(k -= step);
      return range;
    }

    // A stretch of k between ring positions where nothing changes: the ring does not wrap and
    // the flat stretch neither starts nor ends inside, so its samples lie side by side in
    // entries (at p = k + offset) unless it is flat.
    struct CRun
    {
      int from;
      int to;
      int offset;
      bool flat;
    };

    // The run holding k, 0 <= k < size.
    __attribute__((noinline)) CRun RunAt(int k) const
    {
      const auto unring = [this](int p) { return p - start >= 0 ? p - start : p - start + size; };
      const int bounds[3] = {size - start, unring(end), unring(write)};
      CRun run{0, size, 0, false};
      for (int bound : bounds)
      {
        if (bound <= k && bound > run.from)
          run.from = bound;
        if (bound > k && bound < run.to)
          run.to = bound;
      }
      const int p = Ring(run.from);
      run.offset = p - run.from;
      run.flat = IsFlat(p);
      return run;
    }

    // The spans of a block of intervals e[i] .. e[i + 1], worked out ahead of their samples.
    static constexpr int kBlock = 256;
    struct CSpans
    {
      float a[kBlock];
      float b[kBlock];
      int k0[kBlock];
      int k1[kBlock];
      int reversed[kBlock];
    };

    // Intervals i .. count - 1.
    void Spans(const float* e, int i, int count, CSpans& spans) const
    {
      for (; i < count; ++i)
      {
        const bool reversed = e[i + 1] < e[i];
        const CSpan span = Span(Relative(e[i]), Relative(e[i + 1]), reversed);
        spans.a[i] = span.a;
        spans.b[i] = span.b;
        spans.k0[i] = span.k0;
        spans.k1[i] = span.k1;
        spans.reversed[i] = reversed;
      }
    }

    __attribute__((target("avx2"), always_inline)) static inline __m256
    Relative8(__m256 x, __m256 origin, __m256 factor, __m256 below, __m256 beyond)
    {
      const __m256 r = _mm256_mul_ps(_mm256_sub_ps(x, origin), factor);
      return _mm256_blendv_ps(below, _mm256_min_ps(r, beyond), _mm256_cmp_ps(r, below, _CMP_GT_OQ));
    }

    __attribute__((target("avx2"), always_inline)) static inline __m256i Bound8(__m256 k, __m256i highest)
    {
      return _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(k), _mm256_setzero_si256()), highest);
    }

    // Spans eight intervals at a time, lane by lane the operations of Relative and Span.
    __attribute__((target("avx2"))) void SpansAVX2(const float* e, int count, CSpans& spans) const
    {
      const __m256 origin = _mm256_set1_ps(min);
      const __m256 factor = _mm256_set1_ps(scale);
      const __m256 below = _mm256_set1_ps(-1.0f);
      const __m256 beyond = _mm256_set1_ps(static_cast<float>(size));
      const __m256 last = _mm256_set1_ps(static_cast<float>(size - 1));
      const __m256 zero = _mm256_setzero_ps();
      const __m256 one = _mm256_set1_ps(1.0f);
      const __m256i highest = _mm256_set1_epi32(size);
      int i = 0;
      for (; i + 8 <= count; i += 8)
      {
        const __m256 from = _mm256_loadu_ps(e + i);
        const __m256 to = _mm256_loadu_ps(e + i + 1);
        const __m256 reversed = _mm256_cmp_ps(to, from, _CMP_LT_OQ);
        const __m256 ra = Relative8(from, origin, factor, below, beyond);
        const __m256 rb = Relative8(to, origin, factor, below, beyond);
        const __m256 a = _mm256_blendv_ps(ra, rb, reversed);
        const __m256 b = _mm256_blendv_ps(rb, ra, reversed);
        const __m256 k0 = _mm256_blendv_ps(_mm256_ceil_ps(a), _mm256_add_ps(_mm256_floor_ps(a), one),
                                           _mm256_and_ps(reversed, _mm256_cmp_ps(a, zero, _CMP_GT_OQ)));
        const __m256 k1 = _mm256_blendv_ps(_mm256_add_ps(_mm256_floor_ps(b), one), _mm256_ceil_ps(b),
                                           _mm256_andnot_ps(reversed, _mm256_cmp_ps(b, last, _CMP_LT_OQ)));
        _mm256_storeu_ps(spans.a + i, a);
        _mm256_storeu_ps(spans.b + i, b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(spans.k0 + i), Bound8(k0, highest));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(spans.k1 + i), Bound8(k1, highest));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(spans.reversed + i),
                            _mm256_srli_epi32(_mm256_castps_si256(reversed), 31));
      }
      Spans(e, i, count, spans);
    }

    // Range of each interval edges[i] .. edges[i + 1], as Range gives it. An interval whose
    // samples lie in one stored run, as most pixel columns do, is read straight from it; the
    // same samples either way.
    template <class TScan>
    __attribute__((always_inline)) inline void Ranges(const float* edges, int count, SSampleRange* ranges) const
    {
      CSpans spans;
      CRun run{0, 0, 0, true};
      for (int done = 0; done < count; done += kBlock)
      {
        const int m = count - done < kBlock ? count - done : kBlock;
        if (TScan::kWide)
          SpansAVX2(edges + done, m, spans);
        else
          Spans(edges + done, 0, m, spans);
        SSampleRange* const out = ranges + done;
        for (int i = 0; i < m; ++i)
        {
          // Most columns follow one another inside the run: a loop of their own, with nothing
          // else to keep at hand.
          if (!run.flat)
          {
            i = InRun<TScan>(spans, i, m, run, out);
            if (i == m)
              break;
          }
          const int k0 = spans.k0[i];
          const int k1 = spans.k1[i];
          if (k0 < k1 && (k0 < run.from || k0 >= run.to))
            run = RunAt(k0);
          if (k0 < k1 && k1 <= run.to && !run.flat)
            out[i] = Scanned<TScan>(entries + k0 + run.offset, k1 - k0, spans.reversed[i] != 0);
          else
            out[i] = Read(CSpan{spans.a[i], spans.b[i], spans.reversed[i] != 0, k0, k1});
        }
      }
    }

    // The range of the n > 0 stored samples at x.
    template <class TScan>
    __attribute__((always_inline)) static inline SSampleRange Scanned(const float* x, int n, bool reversed)
    {
      float low;
      float high;
      TScan::Scan(x, n, low, high);
      float first = x[reversed ? n - 1 : 0];
      float last = x[reversed ? 0 : n - 1];
      // One comparison for both: NaN at either end.
      if (__builtin_expect(std::isunordered(first, last), 0))
        return NumbersOf(x, n, reversed, low, high);
      return SSampleRange{first, low, high, last, n};
    }

    // Scanned's range when a sample at either end is NaN: the first and the last that are
    // numbers stand for them; nothing but NaN gives all four NaN.
    __attribute__((always_inline)) static inline SSampleRange NumbersOf(const float* x, int n, bool reversed, float low,
                                                                        float high)
    {
      if (low > high)
        return SSampleRange{NAN, NAN, NAN, NAN, n};
      int i = 0;
      while (x[i] != x[i])
        ++i;
      int j = n - 1;
      while (x[j] != x[j])
        --j;
      return SSampleRange{x[reversed ? j : i], low, high, x[reversed ? i : j], n};
    }

    // Ranges of the intervals from i on while their samples lie in the run, which is not flat;
    // answers the first interval that does not.
    template <class TScan>
    __attribute__((always_inline)) inline int InRun(const CSpans& spans, int i, int m, const CRun& run,
                                                    SSampleRange* out) const
    {
      const float* const base = entries + run.offset;
      const int from = run.from;
      const int to = run.to;
      for (; i < m; ++i)
      {
        const int k0 = spans.k0[i];
        const int k1 = spans.k1[i];
        if (k0 >= k1 || k0 < from || k1 > to)
          break;
        out[i] = Scanned<TScan>(base + k0, k1 - k0, spans.reversed[i] != 0);
      }
      return i;
    }

    __attribute__((target("avx2"))) void RangesAVX2(const float* edges, int count, SSampleRange* ranges) const
    {
      Ranges<SampleScan::CAVX2>(edges, count, ranges);
    }

    // Lowest and highest of samples k0 .. k1 - 1, taken a run of the ring at a time: a run stops
    // where the ring wraps or the flat stretch starts or ends.
    void Extremes(int k0, int k1, float& low, float& high) const
    {
      float lo = INFINITY;
      float hi = -INFINITY;
      for (int k = k0; k < k1;)
      {
        const int p = Ring(k);
        int q = p + (k1 - k);
        q = q < size ? q : size;
        for (int edge : {end, write})
          if (edge > p && edge < q)
            q = edge;
        if (IsFlat(p))
          SampleScan::CSSE2::MinMax(entries + write, 1, lo, hi);
        else
          SampleScan::CSSE2::MinMax(entries + p, q - p, lo, hi);
        k += q - p;
      }
      // Nothing but NaN.
      if (lo > hi)
        lo = hi = NAN;
      low = lo;
      high = hi;
    }
  };

  CRingView View() const
  {
    const T& table = GetTable();
    const int size = m_size;
    if (size <= 0 || table.GetCount() != size)
      return CRingView{nullptr, 0, 0, 0, 0, 0.0f, 0.0f};
    return CRingView{table.GetData() + T::LeadingGuards,
                     size,
                     m_start,
                     m_write.load(std::memory_order_acquire),
                     m_end,
                     table.GetMin(),
                     table.GetScale()};
  }

  // The write index back to 0 after the last entry, the trailing guards following it.
  void WrapWriteIndex()
  {
    const int size = m_size;
    if (size > 1)
    {
      float* t = m_function.GetTable().GetData();
      t[size + 1] = t[size];
      t[size + 2] = t[size];
    }
    m_write.store(0, std::memory_order_release);
  }

  int Wrap(int position) const
  {
    if (m_size <= 0)
      return 0;
    position %= m_size;
    return position < 0 ? position + m_size : position;
  }

  void KeepInRange()
  {
    if (m_start < 0 || m_start >= m_size)
      m_start = 0;
    if (m_end < 0 || m_end >= m_size)
      m_end = 0;
    const int write = m_write.load(std::memory_order_relaxed);
    if (write < 0 || write >= m_size)
      m_write.store(0, std::memory_order_release);
  }

  // Which table a copy was made from, as it stood then, and how this copy stood right after.
  struct SSourceMark
  {
    std::uint64_t table = 0; // the source's identity; 0: none
    const void* address = nullptr; // and where it is: each module numbers its own tables
    std::uint64_t revision = 0;
    std::uint64_t pushes = 0;
    std::uint64_t ownRevision = 0;
    std::uint64_t ownPushes = 0;
  };

  // The table without counting a change (GetTable's writable face counts one).
  const T& ReadTable() const { return m_function.GetTable(); }

  // The n entries other took last (before its write index) with the guards, the origin, the end
  // marker and the write index; the two tables are of one size.
  void CopyRecent(const TCircularLUTFunction& other, int n)
  {
    const int size = m_size;
    const int write = other.m_write.load(std::memory_order_acquire);
    float* to = m_function.GetTable().GetData();
    const float* from = other.ReadTable().GetData();
    const int first = write - n;
    constexpr int lead = T::LeadingGuards;
    if (first >= 0)
    {
      std::copy(from + lead + first, from + lead + write, to + lead + first);
    }
    else
    {
      std::copy(from + lead + first + size, from + lead + size, to + lead + first + size);
      std::copy(from + lead, from + lead + write, to + lead);
    }
    std::copy(from, from + lead, to);
    std::copy(from + lead + size, from + ReadTable().GetStorageSize(), to + lead + size);
    m_start = other.m_start;
    m_end = other.m_end;
    m_write.store(write, std::memory_order_release);
  }

  SSourceMark SourceMark() const
  {
    SSourceMark mark;
    mark.table = m_identity;
    mark.address = this;
    mark.revision = m_revision;
    mark.pushes = m_pushes;
    return mark;
  }

  // A number no other table of the process has had.
  static std::uint64_t NewIdentity()
  {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  TLUTFunction<T> m_function;
  int m_start = 0;
  std::atomic<int> m_write{0};
  int m_size = 0;
  int m_end = 0;
  // Owner's thread only, like the pushes they count.
  std::uint64_t m_identity = NewIdentity();
  std::uint64_t m_revision = 0; // changes other than pushes
  std::uint64_t m_pushes = 0;   // samples pushed since construction
  SSourceMark m_source;
};

template <class T>
class TDeprecatedCircularLUTFunction : public TLUTFunction<T>
{
public:
  static const char* StaticClassId() { return TDeprecatedCircularLUTFunctionClassId<T>::Get(); }

  TDeprecatedCircularLUTFunction() = default;
  TDeprecatedCircularLUTFunction(const TDeprecatedCircularLUTFunction& other) = default;
  TDeprecatedCircularLUTFunction& operator=(const TDeprecatedCircularLUTFunction& other) = default;
  ~TDeprecatedCircularLUTFunction() override = default;

  // The table read from x + offsetValue, wrapped back once past max.
  float Evaluate(float x) const override
  {
    const T& table = this->GetTable();
    float u = m_offsetValue + x;
    if (u > table.GetMax())
      u = u - (table.GetMax() - table.GetMin());
    return table.Evaluate(u);
  }

  IFunction* Clone() const override { return new TDeprecatedCircularLUTFunction(*this); }
  const char* GetTypeId() const override { return StaticClassId(); }

  bool Serialize(Serialization::IWriteDataStream& out) const override
  {
    const bool table = TLUTFunction<T>::Serialize(out);
    const bool offset = out.WriteFloat(TableKeys::kOffsetValue, m_offsetValue);
    return table && offset;
  }

  bool DeSerialize(const Serialization::IReadDataStream& in) override
  {
    const bool table = TLUTFunction<T>::DeSerialize(in);
    const bool offset = in.ReadFloat(TableKeys::kOffsetValue, m_offsetValue);
    return table && offset;
  }

  float GetOffsetValue() const { return m_offsetValue; }
  void SetOffsetValue(float offsetValue) { m_offsetValue = offsetValue; }

private:
  float m_offsetValue = 0.0f;
};

using CCircularLUTFunction = TCircularLUTFunction<CSplineLookupTable>;
using CDeprecatedCircularLUTFunction = TDeprecatedCircularLUTFunction<CSplineLookupTable>;

} // namespace Math
} // namespace Zentu
