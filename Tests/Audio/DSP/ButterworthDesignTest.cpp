/*
 * Checks the recursive filter cascade, the Butterworth low-pass and all-pass designs, the two-band
 * crossover and the bank that allocates crossovers. Cascades are sized first and given
 * coefficients second; only then do Process or Split run samples through the second-order sections
 * and, for odd orders, one first-order stage. Designs are judged in two ways: Response evaluates
 * the stored coefficients as a formula, and MeasuredResponse runs real samples through Process.
 * Coefficients and running state share the same section objects, so several tests check which of
 * the two an operation keeps, copies or clears.
 */
#include "Zentu/Audio/DSP/ButterworthDesign.h"
#include "Zentu/Audio/DSP/CrossoverBank.h"
#include "Zentu/Audio/DSP/FilterCascade.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

using Zentu::Audio::DSP::Algorithm::TButterworthCrossover;
using Zentu::Audio::DSP::Algorithm::TButterworthFilter;
using Zentu::Audio::DSP::Algorithm::TCrossoverBank;
using Zentu::Audio::DSP::Algorithm::TFiltersCascade;

using Cascade = TFiltersCascade<float>;
using Butterworth = TButterworthFilter<float>;
using Crossover = TButterworthCrossover<float>;
using Complex = std::complex<double>;

const double kPi = 3.14159265358979323846;

// H(e^jw) of the active sections and the odd stage, from the stored coefficients, with the
// feedback coefficients added: H = (b0 + b1 z^-1 + b2 z^-2) / (1 - a1 z^-1 - a2 z^-2).
Complex Response(const Cascade& cascade, double w)
{
  // One sample of delay at angle w is a turn by -w on the unit circle.
  const Complex z1 = std::polar(1.0, -w);
  const Complex z2 = z1 * z1;
  Complex h = 1.0;
  for (int k = 0; k < cascade.GetActiveCount(); ++k)
  {
    const Cascade::CSection& s = cascade.GetSection(k);
    h *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2);
  }
  // A stage that does not run may hold zeros, which would turn the whole product into 0.
  if (cascade.IsOddStage())
  {
    const Cascade::CFirstOrderSection& f = cascade.GetFirstOrder();
    h *= (f.b0 + f.b1 * z1) / (1.0 - f.a1 * z1);
  }
  return h;
}

// The DFT at w of the cascade's impulse response, run through Process.
Complex MeasuredResponse(Cascade& cascade, double w, int length = 8192)
{
  // Sums the first length samples, so the response must have decayed by then. It also changes the
  // filter's state, so the cascade has to start with a cleared one.
  Complex sum = 0.0;
  for (int n = 0; n < length; ++n)
    sum += static_cast<double>(cascade.Process(n == 0 ? 1.0f : 0.0f)) * std::polar(1.0, -w * n);
  return sum;
}

// Magnitude of the bilinear Butterworth low-pass of this order and cut-off angle.
double ButterworthMagnitude(int order, double wc, double w)
{
  // The bilinear transform maps w to tan(w / 2). At w = wc the ratio is 1, so the magnitude is 1 /
  // sqrt(2) for any order.
  const double ratio = std::tan(w / 2) / std::tan(wc / 2);
  return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2 * order));
}

// The order of the calls matters: SetMaxOrder allocates zeroed sections without raising the active
// count, and SetOrder can activate only what is allocated.
void Size(Cascade& cascade, int order)
{
  cascade.SetMaxOrder(order);
  cascade.SetOrder(order);
}

// Low and high add up to the all-pass only if all three cascades have the same order.
void SizeCrossover(Crossover& crossover, int order)
{
  Size(crossover.GetLowPass(), order);
  Size(crossover.GetSecondLowPass(), order);
  Size(crossover.GetAllPass(), order);
}

TEST(FiltersCascadeTest, ConstructionFollowsTheOrder)
{
  struct Case
  {
    int order;
    bool odd;
    int sections;
  };
  // Order 7 gives 7 / 2 = 3 sections plus the odd stage. Order -3 counts as 0 and must not set the
  // odd flag, although -3 % 2 is not 0.
  for (const Case& c : {Case{0, false, 0}, Case{1, true, 0}, Case{4, false, 2}, Case{7, true, 3}, Case{-3, false, 0}})
  {
    Cascade cascade(c.order);
    EXPECT_EQ(cascade.IsOddStage(), c.odd) << c.order;
    EXPECT_EQ(cascade.GetCapacity(), c.sections) << c.order;
    EXPECT_EQ(cascade.GetActiveCount(), c.sections) << c.order;
    // For order 0 the step is pi / 0, infinity. The negative order lands here too, so it is
    // clamped before the division; pi / -3 would be finite.
    if (c.order > 0)
      EXPECT_DOUBLE_EQ(cascade.GetAngleStep(), kPi / c.order);
    else
      EXPECT_TRUE(std::isinf(cascade.GetAngleStep()));
  }
  Butterworth byDefault;
  EXPECT_EQ(byDefault.GetActiveCount(), 2);
  EXPECT_FALSE(byDefault.IsOddStage());
}

TEST(FiltersCascadeTest, OrderZeroPassesTheInputAndCrossoverGivesAllLow)
{
  Cascade cascade(0);
  for (float x : {0.5f, -1.25f, 3.0f})
    EXPECT_EQ(cascade.Process(x), x);

  Crossover crossover;
  // A crossover that was not sized has no sections to fill, so the input passes unchanged. Low
  // plus high equals the all-pass output, here x itself, which leaves 0 for high.
  crossover.Design(0.3f);
  for (float x : {0.5f, -1.25f})
  {
    float low = 0, high = 1;
    crossover.Split(x, low, high);
    EXPECT_EQ(low, x);
    EXPECT_EQ(high, 0.0f);
  }
}

TEST(FiltersCascadeTest, ProcessComputesTheStoredDifferenceEquation)
{
  // Order 3 is one second-order section followed by the first-order stage.
  Cascade cascade(3);
  Cascade::CSection& s = cascade.GetSection(0);
  s.b0 = 0.5;
  s.b1 = 0.25;
  s.b2 = -0.125;
  s.a1 = 0.5;
  s.a2 = -0.25;
  Cascade::CFirstOrderSection& f = cascade.GetFirstOrder();
  f.b0 = 2.0;
  f.b1 = -1.0;
  f.a1 = 0.5;

  const float input[] = {1.0f, 0.0f, -2.0f, 0.5f, 0.0f, 0.0f};
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, fx = 0, fy = 0;
  for (float x : input)
  {
    // Coefficients and inputs are short binary fractions, so the sums are exact in double and can
    // be compared for equality. The first sample gives y = 0.5 * 1 = 0.5 and out = 2 * 0.5 = 1.
    const double y = 0.25 * x1 + -0.125 * x2 + 0.5 * y1 + -0.25 * y2 + 0.5 * x;
    // The older value moves before the newer one is overwritten; the other way round both would
    // hold x.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    const double out = -1.0 * fx + 0.5 * fy + 2.0 * y;
    fx = y;
    fy = out;
    EXPECT_EQ(cascade.Process(x), static_cast<float>(out));
  }
}

TEST(FiltersCascadeTest, ResultsBelowTheDenormalLimitAreFlushed)
{
  Cascade cascade(2);
  cascade.GetSection(0).b0 = std::ldexp(1.0, -1022); // exponent field 1
  EXPECT_EQ(cascade.Process(1.0f), 0.0f);
  // The state is flushed along with the output, so no denormal is left to circulate in the
  // feedback.
  EXPECT_EQ(cascade.GetSection(0).y1, 0.0);

  // One power of two higher is the first value kept. The other coefficients are still 0, so the
  // previous input does not mix in.
  cascade.GetSection(0).b0 = std::ldexp(1.0, -1021); // kept as a double, zero as a float
  EXPECT_EQ(cascade.Process(1.0f), 0.0f);
  EXPECT_EQ(cascade.GetSection(0).y1, std::ldexp(1.0, -1021));

  Cascade passThrough(2);
  passThrough.GetSection(0).b0 = 1.0;
  // FLT_MIN / 4 is 2^-128, far above the double limit of 2^-1021, so the check on the double alone
  // would not turn it into 0.
  EXPECT_EQ(passThrough.Process(FLT_MIN / 4), 0.0f); // a subnormal float leaves as 0
  EXPECT_EQ(passThrough.Process(FLT_MIN), FLT_MIN);
}

TEST(FiltersCascadeTest, NonFiniteInputDoesNotLatchInTheState)
{
  Butterworth filter(5);
  Crossover design;
  SizeCrossover(design, 5);
  design.Design(0.2f);
  // Only the coefficients are taken over; the filter runs on its own state.
  Cascade::CopyCoefficients(filter, design.GetLowPass());

  // Fills the state with sound first, so that the bad sample meets a running filter.
  for (int n = 0; n < 50; ++n)
    filter.Process(std::sin(0.3f * static_cast<float>(n)));
  // Each output feeds the following ones, so a single NaN stored in the state would stay there for
  // good.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
  {
    EXPECT_TRUE(std::isfinite(filter.Process(bad)));
    float last = 1;
    for (int n = 0; n < 2000; ++n)
    {
      last = filter.Process(0.0f);
      ASSERT_TRUE(std::isfinite(last)) << n;
    }
    EXPECT_EQ(last, 0.0f); // decayed to silence, flushed to exactly 0
  }
}

TEST(FiltersCascadeTest, SetOrderClearsOnlyNewlyActiveStatesAndFollowsPoleAngles)
{
  Cascade cascade(6);
  for (int k = 0; k < 3; ++k)
  {
    // Coefficients and state get different marks, so the checks below can tell which of them was
    // cleared.
    cascade.GetSection(k).b0 = 1.0;
    cascade.GetSection(k).x1 = cascade.GetSection(k).y1 = 7.0;
  }
  cascade.SetOrder(2);
  EXPECT_EQ(cascade.GetActiveCount(), 1);
  EXPECT_EQ(cascade.GetSection(2).y1, 7.0); // left out, kept
  // Order 5 runs two sections. Section 0 never stopped and keeps its state; section 1 comes back
  // with history from before the pause, so it must start from 0.
  cascade.SetOrder(5);
  EXPECT_EQ(cascade.GetActiveCount(), 2);
  EXPECT_EQ(cascade.GetSection(0).y1, 7.0);
  EXPECT_EQ(cascade.GetSection(1).y1, 0.0);
  EXPECT_EQ(cascade.GetSection(1).x1, 0.0);
  EXPECT_EQ(cascade.GetSection(1).b0, 1.0); // coefficients kept
  EXPECT_TRUE(cascade.IsOddStage());

  cascade.GetFirstOrder().x1 = cascade.GetFirstOrder().y1 = 3.0;
  cascade.SetOrder(5); // still odd: state kept
  EXPECT_EQ(cascade.GetFirstOrder().y1, 3.0);
  cascade.SetOrder(4);
  cascade.SetOrder(3); // odd again: cleared
  EXPECT_EQ(cascade.GetFirstOrder().y1, 0.0);

  // Above the capacity only the allocated sections run, the angles follow the order.
  cascade.SetOrder(12);
  // Order 12 would need 6 sections, but construction with order 6 allocated 3. The filter is then
  // no full design of that order.
  EXPECT_EQ(cascade.GetActiveCount(), 3);
  EXPECT_DOUBLE_EQ(cascade.GetAngleStep(), kPi / 12);
}

TEST(FiltersCascadeTest, SetMaxOrderNeverLeavesMoreActiveSectionsThanAllocated)
{
  Cascade cascade(8);
  // Shrinking from 4 sections to 1 must lower the active count too, or Process would run past the
  // storage.
  cascade.SetMaxOrder(2);
  EXPECT_EQ(cascade.GetCapacity(), 1);
  EXPECT_EQ(cascade.GetActiveCount(), 1);
  cascade.GetSection(0).b0 = 1.0;
  EXPECT_EQ(cascade.Process(0.5f), 0.5f); // one section, no overrun

  // Growing replaces the sections, so even section 0 loses its coefficients. SetOrder and a new
  // design have to follow.
  cascade.SetMaxOrder(6); // fresh zero sections, active count as it was
  EXPECT_EQ(cascade.GetCapacity(), 3);
  EXPECT_EQ(cascade.GetActiveCount(), 1);
  EXPECT_EQ(cascade.GetSection(0).b0, 0.0);
}

TEST(FiltersCascadeTest, CopyCoefficientsCopiesCommonSectionsAndTheOddStage)
{
  Cascade source(5);
  for (int k = 0; k < 2; ++k)
  {
    Cascade::CSection& s = source.GetSection(k);
    s.b0 = 1 + k;
    s.b1 = 2 + k;
    s.b2 = 3 + k;
    s.a1 = 4 + k;
    s.a2 = 5 + k;
    // A mark in the source's state; it must not turn up in the destination.
    s.y1 = 99;
  }
  // The fields are b0, b1 and a1, followed by the two state values, here 42 and 43.
  source.GetFirstOrder() = {0.1, 0.2, 0.3, 42, 43};

  Cascade destination(5);
  // State that the destination already has must survive the copy, so coefficients can change while
  // it runs.
  destination.GetSection(1).x1 = 11;
  Cascade::CopyCoefficients(destination, source);
  for (int k = 0; k < 2; ++k)
  {
    EXPECT_EQ(destination.GetSection(k).b0, 1 + k);
    EXPECT_EQ(destination.GetSection(k).a2, 5 + k);
    EXPECT_EQ(destination.GetSection(k).y1, 0.0);
  }
  EXPECT_EQ(destination.GetSection(1).x1, 11.0);
  EXPECT_EQ(destination.GetFirstOrder().b0, 0.1);
  EXPECT_EQ(destination.GetFirstOrder().a1, 0.3);
  EXPECT_EQ(destination.GetFirstOrder().x1, 0.0);

  // One section here and two in the source: the smaller count is copied.
  Cascade evenShort(2);
  Cascade::CopyCoefficients(evenShort, source);
  EXPECT_EQ(evenShort.GetSection(0).b2, 3.0);
  EXPECT_EQ(evenShort.GetFirstOrder().b0, 0.0); // destination has no odd stage
}

TEST(ButterworthDesignTest, SectionsAreTheCookbookLowPassAtTheButterworthPoleAngles)
{
  Crossover crossover;
  SizeCrossover(crossover, 4);
  const float w = 0.4f;
  crossover.Design(w);
  const double s = std::sin(static_cast<double>(w));
  const double c = std::cos(static_cast<double>(w));
  for (int k = 0; k < 2; ++k)
  {
    const double theta = (2 * k + 1) * kPi / 8; // pi/8, 3pi/8
    // Each pole pair gets its own Q: about 1.307 for pi/8 and 0.541 for 3pi/8. Together they make
    // the flat fourth-order response, which two equal sections would not.
    const double q = 1 / (2 * std::sin(theta));
    const double alpha = s / (2 * q);
    // All coefficients are divided by a0, so a section needs no separate gain for its own output.
    const double a0 = 1 + alpha;
    const Cascade::CSection& low = crossover.GetLowPass().GetSection(k);
    EXPECT_NEAR(low.b0, (1 - c) / 2 / a0, 1e-15);
    EXPECT_NEAR(low.b1, (1 - c) / a0, 1e-15);
    EXPECT_NEAR(low.b2, (1 - c) / 2 / a0, 1e-15);
    // The cookbook subtracts the feedback terms. Here they are added, so both a1 and a2 are stored
    // with the opposite sign.
    EXPECT_NEAR(low.a1, 2 * c / a0, 1e-15);
    EXPECT_NEAR(low.a2, -(1 - alpha) / a0, 1e-15);
    // The numerator mirrors the denominator: b0 = -a2, b1 = -a1 and b2 = 1. This keeps the
    // magnitude at 1 and changes only the phase.
    const Cascade::CSection& all = crossover.GetAllPass().GetSection(k);
    EXPECT_NEAR(all.b0, (1 - alpha) / a0, 1e-15);
    EXPECT_NEAR(all.b1, -2 * c / a0, 1e-15);
    EXPECT_NEAR(all.b2, 1.0, 1e-15);
    EXPECT_EQ(all.a1, low.a1);
    EXPECT_EQ(all.a2, low.a2);
    // The second low-pass repeats the coefficients but needs its own object, because it filters
    // the first one's output with separate state.
    const Cascade::CSection& second = crossover.GetSecondLowPass().GetSection(k);
    EXPECT_EQ(second.b0, low.b0);
    EXPECT_EQ(second.a2, low.a2);
  }
}

TEST(ButterworthDesignTest, LowPassIsMaximallyFlatWithMinus3dBAtTheCutOff)
{
  for (int order : {1, 2, 3, 4, 5, 8})
  {
    Crossover crossover;
    SizeCrossover(crossover, order);
    const double wc = 2 * kPi * 1000.0 / 44100.0;
    crossover.Design(static_cast<float>(wc));
    const Cascade& low = crossover.GetLowPass();
    // Design receives a float, so the expectation uses the same rounded angle. The rounding of wc
    // alone could exceed the 1e-9 tolerance below.
    const double wcFloat = static_cast<float>(wc);
    // 20 * log10(1 / sqrt(2)) = -3.0103 at the cut-off, whatever the order.
    EXPECT_NEAR(20 * std::log10(std::abs(Response(low, wcFloat))), -3.0103, 1e-4) << order;
    EXPECT_NEAR(std::abs(Response(low, 0.0)), 1.0, 1e-12) << order;
    for (double w : {0.01, 0.1, 0.5, 1.5, 3.0})
      EXPECT_NEAR(std::abs(Response(low, w)), ButterworthMagnitude(order, wcFloat, w), 1e-9) << order << " " << w;
    // All-pass: unit magnitude everywhere.
    for (double w : {0.01, wcFloat, 1.0, 3.0})
      EXPECT_NEAR(std::abs(Response(crossover.GetAllPass(), w)), 1.0, 1e-12) << order << " " << w;
  }
}

TEST(ButterworthDesignTest, ProcessedImpulseResponseMatchesTheDesignedResponse)
{
  // One order with the odd stage and one without.
  for (int order : {3, 4})
  {
    Crossover crossover;
    SizeCrossover(crossover, order);
    crossover.Design(0.3f);
    for (double w : {0.1, 0.3, 1.0})
    {
      const Complex expected = Response(crossover.GetLowPass(), w);
      // A separate probe has cleared state and leaves the crossover's own filters unused.
      Butterworth probe(order);
      Cascade::CopyCoefficients(probe, crossover.GetLowPass());
      const Complex measured = MeasuredResponse(probe, w);
      // Ties the formula in Response to what Process really computes. The tolerance is wider than
      // for the formula tests because Process returns floats.
      EXPECT_NEAR(std::abs(measured - expected), 0.0, 1e-6) << order << " " << w;
    }
  }
}

TEST(ButterworthDesignTest, DesignAllPassMatchesTheCrossoverAllPass)
{
  for (int order : {2, 4, 5})
  {
    Crossover crossover;
    SizeCrossover(crossover, order);
    crossover.Design(0.7f);
    Butterworth allPass(order);
    // Sets up the all-pass directly instead of along with the low-pass; sections must agree to the
    // last bit.
    allPass.DesignAllPass(0.7f);
    for (int k = 0; k < allPass.GetActiveCount(); ++k)
    {
      const Cascade::CSection& a = allPass.GetSection(k);
      const Cascade::CSection& b = crossover.GetAllPass().GetSection(k);
      EXPECT_EQ(a.b0, b.b0);
      EXPECT_EQ(a.b1, b.b1);
      EXPECT_EQ(a.b2, b.b2);
      EXPECT_EQ(a.a1, b.a1);
      EXPECT_EQ(a.a2, b.a2);
    }
    if (allPass.IsOddStage())
    {
      // The odd stage is compared with a tolerance because the two routes may round differently.
      EXPECT_NEAR(allPass.GetFirstOrder().b0, crossover.GetAllPass().GetFirstOrder().b0, 1e-15);
      // With b1 = 1 and a1 = -b0 the stage is (b0 + z^-1) / (1 + b0 z^-1), a first-order all-pass.
      EXPECT_EQ(allPass.GetFirstOrder().b1, 1.0);
      EXPECT_EQ(allPass.GetFirstOrder().a1, -allPass.GetFirstOrder().b0);
    }
    for (double w : {0.05, 0.7, 2.5})
      EXPECT_NEAR(std::abs(Response(allPass, w)), 1.0, 1e-12);
  }
}

TEST(ButterworthDesignTest, DesignWritesNoMoreAllPassSectionsThanAllocated)
{
  Crossover crossover;
  Size(crossover.GetLowPass(), 8);
  Size(crossover.GetSecondLowPass(), 8);
  Size(crossover.GetAllPass(), 2); // fewer sections than the low-pass
  // The low-pass has 4 sections and the all-pass 1, so a loop over the low-pass count must not
  // write all-pass sections 1 to 3.
  crossover.Design(0.5f);
  EXPECT_NE(crossover.GetAllPass().GetSection(0).b0, 0.0);
  EXPECT_EQ(crossover.GetLowPass().GetActiveCount(), 4);
}

TEST(ButterworthCrossoverTest, BandsSumToTheAllPassAndMeetAtMinus6dB)
{
  for (int order : {2, 3, 4})
  {
    Crossover crossover;
    SizeCrossover(crossover, order);
    Butterworth reference(order); // the crossover's all-pass, run alone
    const float w = 0.25f;
    crossover.Design(w);
    reference.DesignAllPass(w);
    // Takes over the odd stage so that rounding differences between the two designs stay out of
    // the comparison. The assignment copies state as well, so it must happen before the first
    // Split, while that state is still 0.
    if (reference.IsOddStage())
      reference.GetFirstOrder() = crossover.GetAllPass().GetFirstOrder();

    Complex lowSum = 0.0, highSum = 0.0;
    for (int n = 0; n < 8192; ++n)
    {
      const float x = n == 0 ? 1.0f : 0.0f;
      float low = 0, high = 0;
      crossover.Split(x, low, high);
      const float all = reference.Process(x);
      // Holds for each sample, not just for the spectrum: adding the bands gives the input with
      // all-pass phase.
      ASSERT_NEAR(low + high, all, 1e-6f) << order << " " << n;
      // Accumulates the DFT at the crossover angle only, which is where the bands meet.
      lowSum += static_cast<double>(low) * std::polar(1.0, -static_cast<double>(w) * n);
      highSum += static_cast<double>(high) * std::polar(1.0, -static_cast<double>(w) * n);
    }
    // Two low-passes in series give (1 / sqrt(2))^2 = 0.5 at the cut-off, in phase with the
    // all-pass, which leaves the other 0.5 for the high band.
    EXPECT_NEAR(std::abs(lowSum), 0.5, 1e-5) << order; // Linkwitz-Riley: -6 dB each
    EXPECT_NEAR(std::abs(highSum), 0.5, 1e-5) << order;
  }
}

TEST(CrossoverBankTest, AllocatesCrossoversAndAllPassesForTheBands)
{
  struct Case
  {
    int bands;
    int crossovers;
    int allPasses;
  };
  // A bank of n bands has n - 1 crossovers and n - 2 all-passes, neither below 0: 4 bands give 3
  // and 2, while 0 and 1 bands give none.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 1, 0}, Case{4, 3, 2}})
  {
    TCrossoverBank<float> bank(3, c.bands);
    EXPECT_EQ(bank.GetCrossoverCount(), c.crossovers) << c.bands;
    EXPECT_EQ(bank.GetActiveCrossoverCount(), c.crossovers) << c.bands;
    EXPECT_EQ(bank.GetAllPassCount(), c.allPasses) << c.bands;
    EXPECT_EQ(bank.GetActiveAllPassCount(), c.allPasses) << c.bands;
    for (int k = 0; k < c.crossovers; ++k)
    {
      for (const Cascade* f : {static_cast<const Cascade*>(&bank.GetCrossover(k).GetLowPass()),
                               static_cast<const Cascade*>(&bank.GetCrossover(k).GetSecondLowPass()),
                               static_cast<const Cascade*>(&bank.GetCrossover(k).GetAllPass())})
      {
        // Order 3 again means one section and the odd stage, in each of the three filters.
        EXPECT_EQ(f->GetCapacity(), 1);
        EXPECT_EQ(f->GetActiveCount(), 1);
        EXPECT_TRUE(f->IsOddStage());
        // The bank only allocates and activates; the coefficients stay 0 until a design is run.
        EXPECT_EQ(f->GetSection(0).b0, 0.0);
      }
    }
    for (int k = 0; k < c.allPasses; ++k)
      EXPECT_EQ(bank.GetAllPass(k).GetActiveCount(), 1);
  }

  TCrossoverBank<float> bank(4, 4);
  // Active counts are clamped to what is allocated: 9 becomes 3 and -1 becomes 0.
  bank.SetActiveCrossoverCount(9);
  bank.SetActiveAllPassCount(-1);
  EXPECT_EQ(bank.GetActiveCrossoverCount(), 3);
  EXPECT_EQ(bank.GetActiveAllPassCount(), 0);
  // A count within the range is taken as it is, so fewer bands can run without a new allocation
  // size.
  bank.SetActiveCrossoverCount(1);
  EXPECT_EQ(bank.GetActiveCrossoverCount(), 1);
}

} // namespace
