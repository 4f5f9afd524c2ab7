/*
 * Turns the low-pass designs of a crossover bank into a small graph of function objects that can
 * be evaluated at a frequency. Build sizes the arrays when the bank's crossover count changes,
 * copies the coefficients into the gains, then links gains to low and high parts and those parts
 * to bands. The links are plain pointers into arrays of the same object, so the arrays must stay
 * in place while a band is in use. The bank has to be designed before Build is called, since later
 * changes to it are not seen until the next Build.
 */
#include "Zentu/Audio/DSP/BandResponses.h"

#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/Math/ConstantFunction.h"

namespace Zentu {
namespace Audio {
namespace DSP {

namespace {

// Operations keep two slots for good: a second slot left null is skipped, so switching a part
// between one and two members never resizes (and never allocates).
constexpr int kSlots = 2;

template <class Operation>
std::unique_ptr<Operation[]> MakeOperations(int count)
{
  std::unique_ptr<Operation[]> operations(new Operation[static_cast<std::size_t>(count)]);
  for (int i = 0; i < count; ++i)
    operations[i].SetCount(kSlots);
  return operations;
}

template <class Operation>
void Point(Operation& operation, const Math::IFunction* first, const Math::IFunction* second)
{
  operation.SetFunction(0, first);
  operation.SetFunction(1, second);
}

} // namespace

// Never destroyed: the responses point at them, and process() may still run at exit.
const Math::IFunction& CBandResponses::One()
{
  static const Core::TNeverDestroyed<Math::CConstantFunction> one(1.0f);
  return one.Get();
}

const Math::IFunction& CBandResponses::Zero()
{
  static const Core::TNeverDestroyed<Math::CConstantFunction> zero(0.0f);
  return zero.Get();
}

// Replaces all four arrays, so earlier links no longer apply and Build must set them again. There
// is one band more than there are crossovers: 3 crossovers give 4 bands, and 0 still give 1.
void CBandResponses::Allocate(int crossovers, int maxSections)
{
  m_gains.reset(new CGain[static_cast<std::size_t>(crossovers)]);
  for (int j = 0; j < crossovers; ++j)
  {
    // Room for the largest design, so that later rebuilds do not allocate.
    m_gains[j].biquads.Resize(maxSections, false);
    m_gains[j].biquads.Resize(0, false);
  }
  m_lowParts = MakeOperations<CProduct>(crossovers);
  m_highParts = MakeOperations<CDifference>(crossovers);
  m_bands = MakeOperations<CProduct>(crossovers + 1);
  m_crossoverCount = crossovers;
  m_bandCount = crossovers + 1;
}

void CBandResponses::SetGain(int j, const Algorithm::TButterworthFilter<float>& lowPass, double sampleRate)
{
  CGain& gain = m_gains[j];
  const bool rate = sampleRate != 0.0;
  const double period = rate ? 1.0 / sampleRate : 0.0;
  gain.useOddStage = lowPass.IsOddStage();
  const int sections = lowPass.GetActiveCount();
  // The cascade follows the active section count, so sections left from a steeper earlier design
  // drop out of the gain.
  gain.biquads.Resize(sections, false);
  for (int k = 0; k < sections; ++k)
  {
    const auto& section = lowPass.GetSection(k);
    Algorithm::CBiquadGain& biquad = gain.biquads[k];
    biquad.inputCoeff0 = section.b0;
    biquad.inputCoeff1 = section.b1;
    biquad.inputCoeff2 = section.b2;
    biquad.outputCoeff1 = section.a1;
    biquad.outputCoeff2 = section.a2;
    if (rate)
      biquad.invSampleRate = period;
  }
  const auto& first = lowPass.GetFirstOrder();
  gain.oddFilter.inputCoeff0 = first.b0;
  gain.oddFilter.inputCoeff1 = first.b1;
  gain.oddFilter.outputCoeff1 = first.a1;
  if (rate)
    gain.oddFilter.invSampleRate = period;
}

void CBandResponses::SetSilentGain(int j, double sampleRate)
{
  // An odd stage with all coefficients 0 and no section: a gain of 0 everywhere.
  CGain& gain = m_gains[j];
  gain.useOddStage = true;
  gain.biquads.Resize(0, false);
  gain.oddFilter.inputCoeff0 = 0.0;
  gain.oddFilter.inputCoeff1 = 0.0;
  gain.oddFilter.outputCoeff1 = 0.0;
  if (sampleRate != 0.0)
    gain.oddFilter.invSampleRate = 1.0 / sampleRate;
}

void CBandResponses::Build(const CBank& bank, double sampleRate)
{
  const int allocated = bank.GetCrossoverCount();
  // The check on m_bands catches the first call for a bank with 0 crossovers, where the counts
  // already match but the single band does not exist yet.
  if (allocated != m_crossoverCount || !m_bands)
  {
    int maxSections = 0;
    if (allocated > 0)
      maxSections = bank.GetCrossover(0).GetLowPass().GetCapacity();
    Allocate(allocated, maxSections);
  }

  const int active = bank.GetActiveCrossoverCount();
  for (int j = 0; j < allocated; ++j)
  {
    if (j < active)
    {
      SetGain(j, bank.GetCrossover(j).GetLowPass(), sampleRate);
      // The same gain in both slots squares it: where G is 0.7071, the low part gives 0.5 and the
      // high part 1 - 0.5 = 0.5.
      Point(m_lowParts[j], &m_gains[j], &m_gains[j]);
      Point(m_highParts[j], &One(), &m_lowParts[j]);
    }
    else
    {
      SetSilentGain(j, sampleRate);
      Point(m_lowParts[j], &m_gains[j], &m_gains[j]);
      // Using One() here would make the high part 1 - 0 = 1; the silent gain alone keeps both
      // outputs of an inactive crossover at 0.
      Point(m_highParts[j], &m_gains[j], nullptr);
    }
  }

  // Without an active crossover the whole signal is in band 0, whose response is then the constant
  // 1.
  Point(m_bands[0], active > 0 ? static_cast<const Math::IFunction*>(&m_lowParts[0]) : &One(), nullptr);
  // With 2 active crossovers, band 0 is low 0, band 1 is high 0 x low 1 and band 2 is high 1.
  // Bands above the active count keep their old links: after a drop from 3 to 1, band 2 still
  // multiplies high 1 by low 2, both now 0.
  for (int c = 1; c < active; ++c)
    Point(m_bands[c], &m_highParts[c - 1], &m_lowParts[c]);
  if (active > 0)
    Point(m_bands[active], &m_highParts[active - 1], nullptr);
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
