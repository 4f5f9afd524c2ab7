#pragma once

// A complete stereo multiband mixer: the multiband core (a stereo channel strip per band), a
// master strip and a spectrum analyser of the result, run in series as one filter. Exposed, in
// host order: every core parameter, the master's "Gain", "Spread" (narrowing only) and
// "Reset Max", then "Analysis"; outputs: every band's meters, then the master's; curves: the
// core's, then the analyser's two level curves.
//
// Threads: as every filter (see Filter.h). The three members are owned by value and outlive the
// chain's references to them.

#include "PluginsFilters/MBMixerCore.h"
#include "PluginsFilters/StereoMixerChannel.h"
#include "Zentu/Audio/DSP/FilterChain.h"
#include "Zentu/Audio/DSP/FrequencyAnalyzerFilter.h"

namespace PluginsFilters {

class CStereoMBMixer : public Zentu::Audio::DSP::CFilterChain
{
public:
  using CCore = TMBMixerCore<CStereoMixerChannel>;
  using CAnalyzer = Zentu::Audio::DSP::Filters::CSpectrumAnalyzer;

  CStereoMBMixer();
  // Keeps the core's band settings and the analyser's; the master starts again at its defaults.
  CStereoMBMixer(const CStereoMBMixer& other);
  CStereoMBMixer& operator=(const CStereoMBMixer&) = delete;
  ~CStereoMBMixer() override;

  Zentu::Audio::DSP::IFilter* Clone() const override;
  // The longest of the three tails: they play out together, not one after another.
  int GetTailLength() const override;

  const CCore& GetCore() const { return m_core; }
  const CStereoMixerChannel& GetMaster() const { return m_master; }
  const CAnalyzer& GetAnalyzer() const { return m_analyzer; }

private:
  void Assemble();

  CCore m_core;
  CStereoMixerChannel m_master;
  CAnalyzer m_analyzer;
};

} // namespace PluginsFilters
