/*
 * Computes Butterworth filter coefficients from a cutoff w, an angle in radians per sample, with
 * one second-order section per pole pair and a first-order stage when the order is odd. The
 * crossover design fills a low-pass, an all-pass with the same poles and a second low-pass with
 * identical coefficients. Order, section counts and angle step must be set beforehand, as they are
 * read here and not changed.
 */
#include "Zentu/Audio/DSP/ButterworthDesign.h"

#include <cmath>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class T>
void TButterworthFilter<T>::DesignAllPass(float w)
{
  const double s = std::sin(static_cast<double>(w));
  const double c = std::cos(static_cast<double>(w));
  const double step = this->GetAngleStep();
  for (int k = 0; k < this->GetActiveCount(); ++k)
  {
    const double theta = (k + 0.5) * step;
    const double alpha = s * std::sin(theta);
    const double a0 = 1.0 + alpha;
    const double r = 1.0 / a0;
    typename TFiltersCascade<T>::CSection& section = this->GetSection(k);
    section.b0 = (1.0 - alpha) * r;
    section.b1 = -2.0 * c * r;
    // The product is 1 up to rounding. The numerator is the denominator in reverse order, which
    // gives a gain of 1 at every frequency.
    section.b2 = r * a0;
    // Feedback coefficients are stored negated, to be added in the recursion.
    section.a1 = -section.b1;
    section.a2 = -section.b0;
  }
  if (this->IsOddStage())
  {
    typename TFiltersCascade<T>::CFirstOrderSection& first = this->GetFirstOrder();
    // The divisor falls to 0 as w reaches pi, so w has to stay below it.
    first.b0 = (s - c - 1.0) / (1.0 + c + s);
    first.b1 = 1.0;
    first.a1 = -first.b0;
  }
}

template <class T>
void TButterworthCrossover<T>::Design(float w)
{
  const double s = std::sin(static_cast<double>(w));
  const double c = std::cos(static_cast<double>(w));
  const double step = m_lowPass.GetAngleStep();
  // The all-pass shares the low-pass poles section by section; it is written only as far as it
  // has sections.
  const int allPassSections = m_allPass.GetCapacity();
  for (int k = 0; k < m_lowPass.GetActiveCount(); ++k)
  {
    const double theta = (k + 0.5) * step;
    const double alpha = s * std::sin(theta);
    const double a0 = 1.0 + alpha;
    const double r = 1.0 / a0;
    typename Filter::CSection& low = m_lowPass.GetSection(k);
    // For w = pi/2 and alpha = 0.5, r is 0.6667, giving b1 = 0.6667, b0 = b2 = 0.3333, a1 = 0 and
    // a2 = -0.3333. The gain at 0 Hz is 1.3333 / (1 + 0.3333) = 1.
    low.b1 = r * (1.0 - c);
    low.b0 = low.b1 * 0.5;
    low.b2 = low.b0;
    low.a1 = r * (2.0 * c);
    low.a2 = (alpha - 1.0) * r;
    if (k < allPassSections)
    {
      typename Filter::CSection& all = m_allPass.GetSection(k);
      all.b0 = -low.a2;
      all.b1 = -low.a1;
      all.b2 = r * a0;
      all.a1 = low.a1;
      all.a2 = low.a2;
    }
  }
  if (m_lowPass.IsOddStage())
  {
    const double g = 1.0 / (1.0 + c + s);
    typename Filter::CFirstOrderSection& low = m_lowPass.GetFirstOrder();
    low.b0 = s * g;
    low.b1 = low.b0;
    low.a1 = (1.0 + c - s) * g;
    typename Filter::CFirstOrderSection& all = m_allPass.GetFirstOrder();
    all.b0 = (s - c - 1.0) * g;
    all.b1 = 1.0;
    all.a1 = low.a1;
  }
  // Must come last, once the first low-pass is complete, or the two would differ.
  Filter::CopyCoefficients(m_lowPass2, m_lowPass);
}

// The member definitions are visible in this source file alone, so another sample type needs its
// own instantiation here.
template class TButterworthFilter<float>;
template class TButterworthCrossover<float>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
