#pragma once

// The oscilloscope's block kernel: one pass over a run of samples copies them into the
// waveform's ring, computes their histogram bins and, in trigger mode, finds the newest trigger
// crossing. SSE2 everywhere; AVX2 where the processor has it, chosen at run time once per run.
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

// A crossing of level between the sample before and a sample: up, before <= level < sample;
// down, before >= level > sample. previous is the sample before the run.
struct CCrossingRule
{
  float level;
  int direction;
  float previous;
};

struct CRunResult
{
  int binCount;       // bins written
  int newestNaN;      // index of the last NaN in the run, -1: none
  int newestCrossing; // index of the newest sample past a crossing, -1: none or not asked
};

// Copies values[0 .. n-1] to copy[] and writes their bins to bins[] in order, NaN skipped; with
// a crossing rule, finds the newest crossing too. The three arrays must not overlap.
CRunResult ProcessRun(const CBinRule& rule, const CCrossingRule* crossing, const float* values, int n, float* copy,
                      std::uint8_t* bins);

// Whether the AVX2 path may be used where the processor has it (on by default); off forces the
// SSE2 path, to compare the two.
void AllowAVX2(bool allow);
bool IsAVX2InUse();

} // namespace OscilloscopeKernels
} // namespace PluginsFilters
