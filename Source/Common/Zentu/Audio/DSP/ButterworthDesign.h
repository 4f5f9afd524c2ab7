#pragma once

// Butterworth design over TFiltersCascade: the low-pass (bilinear sections of the Butterworth
// pole pairs, Q = 1 / (2 sin theta)), the all-pass that shares its poles, and the two-way
// Linkwitz-Riley crossover: low = the low-pass applied twice, high = all-pass - low, so the two
// outputs always sum to the all-pass of the input.
//
// Angles are normalised cut-offs w = 2 pi f / sample rate. Redesigning replaces coefficients
// only, so a cut-off can move while audio runs. Threads: one filter instance's audio thread;
// Design, DesignAllPass, Process and Split allocate nothing.

#include "Zentu/Audio/DSP/FilterCascade.h"

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class T>
class TButterworthFilter : public TFiltersCascade<T>
{
public:
  explicit TButterworthFilter(int order = 4) : TFiltersCascade<T>(order) {}

  // Only the all-pass sharing the Butterworth poles of angle w, on this cascade's own sections
  // (the compensation all-passes of a multiband split).
  void DesignAllPass(float w);
};

template <class T>
class TButterworthCrossover
{
public:
  using Filter = TButterworthFilter<T>;

  // Three filters of order 0; the owner sizes them (SetMaxOrder, SetOrder) before designing.
  TButterworthCrossover() : m_lowPass(0), m_lowPass2(0), m_allPass(0) {}

  // Designs the low-pass and the all-pass for angle w and gives the second low-pass the
  // low-pass coefficients (its own state is kept).
  void Design(float w);

  // One sample into the low and the high band (filters run as low-pass, second low-pass,
  // all-pass). A high result whose float exponent field is 0 becomes 0.
  void Split(T x, T& low, T& high)
  {
    const T lowValue = m_lowPass2.Process(m_lowPass.Process(x));
    const T allPassValue = m_allPass.Process(x);
    low = lowValue;
    high = static_cast<T>(FlushCascadeSample(static_cast<float>(allPassValue - lowValue)));
  }

  Filter& GetLowPass() { return m_lowPass; }
  const Filter& GetLowPass() const { return m_lowPass; }
  Filter& GetSecondLowPass() { return m_lowPass2; }
  const Filter& GetSecondLowPass() const { return m_lowPass2; }
  Filter& GetAllPass() { return m_allPass; }
  const Filter& GetAllPass() const { return m_allPass; }

private:
  Filter m_lowPass;
  Filter m_lowPass2;
  Filter m_allPass;
};

extern template class TButterworthFilter<float>;
extern template class TButterworthCrossover<float>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
