#pragma once

// The oscilloscope's block kernels: one pass over a run of samples copies them into the
// waveform's ring and computes their histogram bins; a backward scan finds the newest trigger
// crossing. SSE2 everywhere; AVX2 where the processor has it, chosen at run time once per call.
// Results are the same on both paths, bit for bit, as the per-sample rules give them.

#include <cstdint>

namespace PluginsFilters {
namespace OscilloscopeKernels {

// The histogram's bin rule: a value is clamped to [low, high], then its bin is
// (int)((value - low) * scale + 0.5f). The range must give bins 0 to 255.
struct CBinRule
{
  float low;
  float high;
  float scale;
};

// Trigger directions, as the waveform's.
enum EDirection
{
  DirectionUp = 0,
  DirectionDown = 1
};

struct CRunResult
{
  int binCount;  // bins written: one per value
  int newestNaN; // index of the last NaN in the run, -1: none
};

// Copies values[0 .. n-1] to copy[] and writes their bins to bins[] in order, NaN as the
// counter's kNoBin (it keeps its place in the window). The three arrays must not overlap.
CRunResult ProcessRun(const CBinRule& rule, const float* values, int n, float* copy, std::uint8_t* bins);

// The index of the newest i in 0 .. n-1 where the run crosses level between the sample before
// (previous for i = 0) and values[i]: up, before <= level < values[i]; down, before >= level >
// values[i]. -1 when none.
int FindNewestCrossing(const float* values, int n, float previous, float level, int direction);

// Whether the AVX2 path may be used where the processor has it (on by default); off forces the
// SSE2 path, to compare the two.
void AllowAVX2(bool allow);
bool IsAVX2InUse();

} // namespace OscilloscopeKernels
} // namespace PluginsFilters
