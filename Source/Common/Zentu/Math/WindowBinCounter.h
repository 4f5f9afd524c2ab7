#pragma once

// CWindowBinCounter: how often each bin (a byte, at most 255 bins) occurs among the W most
// recent values, for a histogram fed a block at a time. Adding costs one integer increment per
// value; the counts of the window are worked out only when asked for.
//
// Each bin has a running total of every value added since the last Clear, kept in four lanes
// so that neighbouring values of one bin do not wait on each other's store. Every kSpacing
// values the summed totals are saved; the totals as they stood W values ago come from the
// nearest saved set, corrected by at most kSpacing / 2 values still in the ring of recent bins
// (up to kSpacing - 1 when no set was saved after that point yet). Totals wrap modulo 2^32, and
// so do their differences, which are the counts.
//
// Threads: Add runs on the audio thread: no allocation, no lock, no system call. GetCounts
// reads only; the owner serialises it with Add. SetBins and SetWindow allocate.

#include <cstdint>
#include <memory>

namespace Zentu {
namespace Math {

class CWindowBinCounter
{
public:
  static constexpr int kMaxBins = 255;
  // A value that takes its place in the window but counts in no bin (a sample that is not a
  // number): above every bin.
  static constexpr std::uint8_t kNoBin = kMaxBins;
  static constexpr int kSpacing = 512;

  CWindowBinCounter() = default;
  CWindowBinCounter(const CWindowBinCounter& other);
  CWindowBinCounter& operator=(const CWindowBinCounter& other);
  ~CWindowBinCounter() = default;

  // n bins (clamped to 0 .. kMaxBins), everything counted so far forgotten.
  void SetBins(int n);
  int GetBins() const { return m_bins; }

  // Counts the n most recent values from now on; everything counted so far is forgotten.
  void SetWindow(int n);
  int GetWindow() const { return m_window; }

  // Forgets every value; bins and window stay.
  void Clear();

  // Counts n values by their bins; each must be below GetBins() or be kNoBin. Nothing is counted
  // while the window is 0.
  void Add(const std::uint8_t* bins, int n);

  // Whether Add counts anything.
  bool IsCounting() const { return m_counting; }

  // Room for the bins of the next values, to be written in place and then counted by Commit:
  // where the next bin goes, with n lowered to how many may follow it there (at least 1 when n
  // was). Null while nothing is counted (no window or no bins), n then unchanged.
  std::uint8_t* Reserve(int& n)
  {
    if (!IsCounting())
      return nullptr;
    // The ring's size is a multiple of kSpacing: its end is never before the next saved set.
    const int room = kSpacing - static_cast<int>(m_added & (kSpacing - 1));
    n = n < room ? n : room;
    return m_ring.get() + (m_added & m_ringMask);
  }
  // Counts the n bins written where Reserve pointed; n at most what Reserve allowed.
  void Commit(int n);

  // Values added since the last Clear.
  std::int64_t GetAdded() const { return m_added; }

  // The count of each bin among the last W values, into counts[0 .. GetBins() - 1].
  void GetCounts(float* counts) const;

  // Whether the AVX2 sums may be used where the processor has it (on by default); off forces
  // the SSE2 ones, to compare the two. Process-wide.
  static void AllowAVX2(bool allow);

private:
  // The totals as they stood after `value` values are the returned saved set (null: all 0) plus,
  // or minus when subtract is set, the correction counted into `lanes`.
  const std::uint32_t* CountCorrection(std::int64_t value, std::uint32_t* lanes, bool& subtract) const;
  void SaveTotals();
  void Allocate(int bins, int window);

  int m_bins = 0;
  int m_stride = 0; // m_bins rounded up to whole vectors, the distance between saved sets
  int m_window = 0;
  bool m_counting = false; // bins, window and the storage for them
  std::int64_t m_added = 0;
  std::unique_ptr<std::uint8_t[]> m_ring; // the bin of value k at k & m_ringMask
  int m_ringMask = 0;
  std::unique_ptr<std::uint32_t[]> m_lanes;
  std::unique_ptr<std::uint32_t[]> m_saved; // set s (after s * kSpacing values) at s & m_savedMask
  int m_savedMask = 0;
};

} // namespace Math
} // namespace Zentu
