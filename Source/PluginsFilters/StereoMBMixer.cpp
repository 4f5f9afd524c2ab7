/*
 * Wires three member filters into one series chain and chooses which of their parameters, outputs
 * and curves the host sees. Both constructors finish in Assemble, so a clone gets the same layout,
 * and the order of calls there fixes the host's numbering.
 */
#include "PluginsFilters/StereoMBMixer.h"

#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"

#include <new>

namespace PluginsFilters {

using namespace Zentu::Audio::DSP;
using namespace Zentu::DataModel::Objects;

namespace {

const IConstProductInfo& MixerProductInfo()
{
  static const Zentu::Core::TNeverDestroyed<CProductInfo> info(
      "Stereo Multiband Mixer", "1.0", "Copyright (c) Ostrel",
      "Multiband stereo mixer with master strip and spectrum analyser");
  return info.Get();
}

} // namespace

CStereoMBMixer::CStereoMBMixer()
{
  Assemble();
}

// The chain base starts empty instead of being copied; Assemble then fills it with this object's
// own members, not those of other.
CStereoMBMixer::CStereoMBMixer(const CStereoMBMixer& other)
  : IFilter(), CFilterChain(), m_core(other.m_core), m_master(), m_analyzer(other.m_analyzer)
{
  Assemble();
}

CStereoMBMixer::~CStereoMBMixer() = default;

IFilter* CStereoMBMixer::Clone() const
{
  try
  {
    return new CStereoMBMixer(*this);
  }
  catch (const std::bad_alloc&)
  {
    // Only a failed allocation becomes null, so callers must check for it.
    return nullptr;
  }
}

int CStereoMBMixer::GetTailLength() const
{
  // Tails of 100, 0 and 4096 samples give 4096, not 4196.
  int tail = m_core.GetTailLength();
  if (m_master.GetTailLength() > tail)
    tail = m_master.GetTailLength();
  if (m_analyzer.GetTailLength() > tail)
    tail = m_analyzer.GetTailLength();
  return tail;
}

void CStereoMBMixer::Assemble()
{
  SetProductInfo(MixerProductInfo());

  AddFilter(m_core);
  AddAllInputParams();
  AddAllOutputParams();
  AddAllCurves();

  // The exposure calls below pick from the filter added last, so each group must stay behind its
  // AddFilter.
  AddFilter(m_master);
  AddInputParam(CStereoMixerChannel::ParamGain);
  // The master can only narrow the image.
  const CParamInfo spread("Spread", ParamTypeContinuous, -100.0f, 0.0f, 0.0f, "%", "");
  AddInputParam(CStereoMixerChannel::ParamSpread, &spread);
  AddInputParam(CStereoMixerChannel::ParamResetMax);
  AddAllOutputParams();

  AddFilter(m_analyzer);
  AddAnalysisParam();
  // The analyser's own curve numbers; its curve 1 stays hidden.
  AddCurve(0);
  AddCurve(2);
}

} // namespace PluginsFilters
