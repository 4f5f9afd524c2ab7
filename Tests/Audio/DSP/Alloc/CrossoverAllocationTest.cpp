// The crossover road of a multiband split must not touch the heap once its banks exist:
// redesigning, reordering within the allocated order, splitting, all-passing and copying
// coefficients, and evaluating the response curves built from them. Links zentu_alloc_counter.

#include "Support/AllocationCounter/AllocationCounter.h"

#include "Zentu/Audio/DSP/CrossoverBank.h"
#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Audio/DSP/TodBFunction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Zentu::Audio::DSP::Algorithm;
using ZentuTest::CAllocationScope;

TEST(CrossoverAllocation, SplitRedesignAndResponsesAllocateNothing)
{
  TCrossoverBank<float> bank(8, 4);
  TCrossoverBank<float> other(8, 4);
  CFilterCascadeGainResponse response;
  response.biquads.Resize(4, true);
  response.useOddStage = true;
  const CTodBFunction todB;

  float sink = 0;
  // The banks and the response are sized before this point, so their own allocations are not
  // counted.
  CAllocationScope scope;
  for (int block = 0; block < 8; ++block)
  {
    // The eight blocks run through the orders 1 to 8, once each.
    const int order = 1 + block % 8;
    // The active counts alternate between 3 and 2 crossovers, and between 2 and 1 all-passes
    // below.
    bank.SetActiveCrossoverCount(3 - block % 2);
    bank.SetActiveAllPassCount(2 - block % 2);
    for (int k = 0; k < bank.GetActiveCrossoverCount(); ++k)
    {
      TButterworthCrossover<float>& crossover = bank.GetCrossover(k);
      crossover.GetLowPass().SetOrder(order);
      crossover.GetSecondLowPass().SetOrder(order);
      crossover.GetAllPass().SetOrder(order);
      // Design comes after the orders are set, so it works for the new ones. Its argument runs
      // from 0.05 to 0.45 over the test.
      crossover.Design(0.05f * static_cast<float>(k + 1 + block));
      TButterworthCrossover<float>& copy = other.GetCrossover(k);
      TFiltersCascade<float>::CopyCoefficients(copy.GetLowPass(), crossover.GetLowPass());
      TFiltersCascade<float>::CopyCoefficients(copy.GetAllPass(), crossover.GetAllPass());
    }
    for (int k = 0; k < bank.GetActiveAllPassCount(); ++k)
    {
      bank.GetAllPass(k).SetOrder(order);
      bank.GetAllPass(k).DesignAllPass(0.1f * static_cast<float>(k + 1));
    }
    for (int n = 0; n < 256; ++n)
    {
      float x = std::sin(0.01f * static_cast<float>(n + block * 256));
      for (int k = 0; k < bank.GetActiveCrossoverCount(); ++k)
      {
        float low = 0, high = 0;
        bank.GetCrossover(k).Split(x, low, high);
        sink += low;
        // Each crossover splits what the one before left above its low band; the last high part
        // feeds the all-passes.
        x = high;
      }
      for (int k = 0; k < bank.GetActiveAllPassCount(); ++k)
        sink += bank.GetAllPass(k).Process(x);
    }
    for (float f : {20.0f, 1000.0f, 20000.0f})
      sink += todB.Evaluate(response.Evaluate(f));
  }
  EXPECT_EQ(scope.GetCount(), 0u);
  // Using the sum keeps the computations from being optimised away, and an infinity or NaN in any
  // result would show up here.
  EXPECT_TRUE(std::isfinite(sink));
}

} // namespace
