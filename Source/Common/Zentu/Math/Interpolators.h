#pragma once

// Interpolators of the lookup tables. Each reads the table's storage around a position p
// measured in entries from entry 0, p in [0, N-1], and says how many guard copies it needs
// around the entries: LeadingGuards before entry 0 and TrailingGuards after entry N-1, so
// reads at the ends never test an index. All arithmetic is single precision (T = X = float).

namespace Zentu {
namespace Core {

// Value of the nearest entry; half way rounds up.
template <class T, class X>
struct TNearestInterpolator
{
  static constexpr int LeadingGuards = 0;
  static constexpr int TrailingGuards = 0;
  static constexpr bool FillsGuardAtMax = false;

  static T Read(const T* storage, X p) { return storage[static_cast<int>(p + static_cast<X>(0.5))]; }
};

// Straight line between the two neighbouring entries; at p = N-1 the trailing guard is read
// with weight 0.
template <class T, class X>
struct TLinearInterpolator
{
  static constexpr int LeadingGuards = 0;
  static constexpr int TrailingGuards = 1;
  // Fill samples the function at max into the guard (the guard is read with weight 0).
  static constexpr bool FillsGuardAtMax = true;

  static T Read(const T* storage, X p)
  {
    const int i = static_cast<int>(p);
    const T y0 = storage[i];
    return y0 + (storage[i + 1] - y0) * static_cast<T>(p - static_cast<X>(i));
  }
};

// Monotone-preserving cubic through four neighbouring entries (Hermite form whose slopes are
// the harmonic means of the neighbouring differences, or 0 at a local extremum), so a
// monotone run of entries never overshoots.
template <class T, class X>
struct TConstrainedSplineInterpolator
{
  static constexpr int LeadingGuards = 1;
  static constexpr int TrailingGuards = 2;
  static constexpr bool FillsGuardAtMax = false;

  static T Read(const T* storage, X p) { return Interpolate(storage, p + static_cast<X>(1.0)); }

  // u is a storage position (entry k sits at storage index k + 1); reads storage
  // [trunc(u) - 1, trunc(u) + 2].
  static T Interpolate(const T* d, X u)
  {
    const int i = static_cast<int>(u);
    const T t = static_cast<T>(u - static_cast<X>(i));
    const T ym1 = d[i - 1];
    const T y0 = d[i];
    const T y1 = d[i + 1];
    const T y2 = d[i + 2];
    const T D = y1 - y0;
    const T twoThirds = static_cast<T>(2.0f / 3.0f);

    T m1 = 0;
    const T a1 = y2 - y1;
    if (a1 * D > 0)
      m1 = 3 * ((a1 * D * twoThirds) / (y2 - y0));

    T m0 = 0;
    const T a0 = y0 - ym1;
    if (a0 * D > 0)
      m0 = 3 * ((a0 * D * twoThirds) / (y1 - ym1));

    const T t2 = t * t;
    const T t3 = t2 * t;
    return y0 + m0 * t + (3 * D - 2 * m0 - m1) * t2 + (m0 + m1 - 2 * D) * t3;
  }
};

} // namespace Core
} // namespace Zentu
