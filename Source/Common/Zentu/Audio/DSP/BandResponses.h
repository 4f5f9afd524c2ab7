#pragma once

// The crossover magnitude responses of a multiband split, as function objects of a frequency in
// Hz: per crossover its Butterworth low-pass gain G, the low output G x G and the high output
// 1 - G x G, and per band the product of its two neighbouring crossover outputs. Built from one
// channel's crossover bank; nothing is sampled.
//
// Threads: built on the audio thread (the owning filter's UpdateOutputs); evaluated by the
// display without a lock. A rebuild after the first one with the same bank only rewrites
// coefficients and pointers: it allocates nothing as long as no cascade grows beyond the order
// the bank was allocated with.

#include "Zentu/Audio/DSP/CrossoverBank.h"
#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"

#include <memory>

namespace Zentu {
namespace Audio {
namespace DSP {

class CBandResponses
{
public:
  using CGain = Algorithm::CFilterCascadeGainResponse;
  using CProduct = Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>;
  using CDifference = Math::TFunctionsOperation<&Math::FunctionsLibrary::Difference>;
  using CBank = Algorithm::TCrossoverBank<float>;

  // All vectors empty.
  CBandResponses() = default;
  // A copy takes nothing of the source: it builds its own from its own bank.
  CBandResponses(const CBandResponses&) : CBandResponses() {}
  CBandResponses& operator=(const CBandResponses&) = delete;
  ~CBandResponses() = default;

  // Rebuilds every response from the bank's designs at the given sample rate (0: the sampling
  // periods are left as they were).
  void Build(const CBank& bank, double sampleRate);

  int GetCrossoverCount() const { return m_crossoverCount; }
  int GetBandCount() const { return m_bandCount; }
  // Crossover j's low-pass gain G, low output G x G and high output 1 - G x G.
  const CGain& GetCrossoverGain(int j) const { return m_gains[j]; }
  const CProduct& GetLowPart(int j) const { return m_lowParts[j]; }
  const CDifference& GetHighPart(int j) const { return m_highParts[j]; }
  // Band b's magnitude response, 0 <= b < GetBandCount().
  const Math::IFunction& GetBandResponse(int b) const { return m_bands[b]; }

  // Shared constants 1 and 0 of the curves.
  static const Math::IFunction& One();
  static const Math::IFunction& Zero();

private:
  void Allocate(int crossovers, int maxSections);
  void SetGain(int j, const Algorithm::TButterworthFilter<float>& lowPass, double sampleRate);
  void SetSilentGain(int j, double sampleRate);

  int m_crossoverCount = 0;
  int m_bandCount = 0;
  std::unique_ptr<CGain[]> m_gains;
  std::unique_ptr<CProduct[]> m_lowParts;
  std::unique_ptr<CDifference[]> m_highParts;
  std::unique_ptr<CProduct[]> m_bands;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
