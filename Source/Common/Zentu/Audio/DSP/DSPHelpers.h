#pragma once

// Small number helpers of the DSP framework: the C library's random generator seeded and drawn
// in a range, and rounding to a power of two.

namespace Zentu {
namespace Audio {
namespace DSP {

// Seeds the C library generator from the clock (SeedRandomGenerator). Not thread-safe: the
// generator is process-wide.
void SeedRandom();

// A draw of the C library generator scaled to [min, max], both included.
float RandomInRange(float min, float max);

// a rounded to a power of two: up to the next one once a passes three quarters of it, else down
// (100 -> 128, 96 -> 64, 768 -> 512, 769 -> 1024, 1 -> 1). 0 and negative values give 0; values
// above 2^30 give 2^30.
int NearestPowerOfTwo(int a);

} // namespace DSP
} // namespace Audio
} // namespace Zentu
