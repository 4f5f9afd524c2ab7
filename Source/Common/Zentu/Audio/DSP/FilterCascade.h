#pragma once

// TFiltersCascade: second-order sections in series, then an optional first-order section.
// Samples enter and leave as T; coefficients, states and arithmetic are double. Feedback
// coefficients are stored with the sign under which they are added:
//   y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2        (second order)
//   y = b0 x + b1 x1 + a1 y1                        (first order)
// Every section output below 2^-1021 in magnitude (or not finite) is flushed to 0, so decaying
// tails never reach denormal arithmetic and a stray NaN or infinity does not latch in the state.
//
// Threads: one filter instance's audio thread. Process allocates nothing. SetMaxOrder allocates.
// The cascade owns its section array; it is not copyable.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

// Flushes a double whose exponent field is 0 or 1 (|y| < 2^-1021), and non-finite values, to 0.
inline double FlushCascadeValue(double y)
{
  const double magnitude = std::fabs(y);
  return (magnitude >= 2.0 * DBL_MIN && magnitude <= DBL_MAX) ? y : 0.0;
}

// Flushes a float whose exponent field is 0 (zero or subnormal) to 0.
inline float FlushCascadeSample(float y)
{
  return std::fabs(y) < FLT_MIN ? 0.0f : y;
}

template <class T>
class TFiltersCascade
{
public:
  using SampleType = T;

  // One second-order section: coefficients, then the state.
  struct CSection
  {
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double x1 = 0.0;
    double x2 = 0.0;
    double y1 = 0.0;
    double y2 = 0.0;
  };

  // The first-order section: coefficients, then the state (last input, last output).
  struct CFirstOrderSection
  {
    double b0 = 0.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
  };

  // order / 2 sections (all zero), the first-order section in use when the order is odd.
  // A negative order counts as 0.
  explicit TFiltersCascade(int order = 0);
  virtual ~TFiltersCascade();

  TFiltersCascade(const TFiltersCascade&) = delete;
  TFiltersCascade& operator=(const TFiltersCascade&) = delete;

  // Replaces the section array with order / 2 zeroed sections. The odd flag is kept; the active
  // count is kept but never left above the new capacity. Follow with SetOrder.
  void SetMaxOrder(int order);

  // Angle step pi / order; active sections min(capacity, order / 2). Sections that become
  // active start from a zero state (their coefficients are kept); the first-order state is
  // cleared when the odd stage switches on.
  void SetOrder(int order);

  // One sample through the active sections, then the first-order section when in use.
  T Process(T x)
  {
    double in = static_cast<double>(x);
    CSection* section = m_sections.get();
    for (const CSection* end = section + m_active; section != end; ++section)
    {
      double y = section->b1 * section->x1 + section->b2 * section->x2 + section->a1 * section->y1 +
                 section->a2 * section->y2 + section->b0 * in;
      y = FlushCascadeValue(y);
      section->x2 = section->x1;
      section->x1 = in;
      section->y2 = section->y1;
      section->y1 = y;
      in = y;
    }
    if (m_oddStage)
    {
      double y = m_first.b1 * m_first.x1 + m_first.a1 * m_first.y1 + m_first.b0 * in;
      y = FlushCascadeValue(y);
      m_first.x1 = in;
      m_first.y1 = y;
      in = y;
    }
    return static_cast<T>(FlushCascadeSample(static_cast<float>(in)));
  }

  // Copies b0, b1, b2, a1, a2 of the first min(destination active, source active) sections,
  // then, when the destination's odd stage is on, the first-order b0, b1, a1. States stay.
  static void CopyCoefficients(TFiltersCascade& destination, const TFiltersCascade& source);

  bool IsOddStage() const { return m_oddStage; }
  int GetCapacity() const { return m_capacity; }
  int GetActiveCount() const { return m_active; }
  // pi / order: the spacing of the Butterworth pole angles (infinite for order 0).
  double GetAngleStep() const { return m_angleStep; }

  // Section k, 0 <= k < GetCapacity().
  CSection& GetSection(int k) { return m_sections[k]; }
  const CSection& GetSection(int k) const { return m_sections[k]; }
  CFirstOrderSection& GetFirstOrder() { return m_first; }
  const CFirstOrderSection& GetFirstOrder() const { return m_first; }

private:
  bool m_oddStage = false;
  std::unique_ptr<CSection[]> m_sections;
  CFirstOrderSection m_first;
  std::int32_t m_capacity = 0;
  std::int32_t m_active = 0;
  double m_angleStep = std::numeric_limits<double>::infinity();
};

extern template class TFiltersCascade<float>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
