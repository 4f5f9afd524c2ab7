/*
 * Drives a filter through its life with fixed sequences of overridable steps: a sample rate
 * change, a block with signal, a block of silence and a refresh of the outputs. Process and
 * ProcessSilence share one counter of silent samples, which decides whether the filter still has
 * to run to play out its tail. A derived filter supplies the signal work in ProcessBlock and fills
 * the info collections, while the getters here answer with shared empty objects for outputs it
 * lacks.
 */
#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"

#include "Zentu/Audio/DSP/LegacyPresets.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/Containers/StoredValueVector.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/DataModel/Dirty.h"
#include "Zentu/Math/Function.h"

#include <limits>

namespace Zentu {
namespace Audio {
namespace DSP {

namespace {

using DataModel::Objects::IConstParamInfo;

// Shared by every filter, never modified; made on first use and never destroyed: a host that
// calls exit() while its audio thread is inside a filter's process still finds them whole after
// the process's exit handlers have run.
const CParamsValues& EmptyParamsValues()
{
  static const Core::TNeverDestroyed<CParamsValues> empty(0);
  return empty.Get();
}

const IOutputStrings& EmptyStrings()
{
  static const Core::TNeverDestroyed<Containers::TValueVector<const char*, Core::CCharString>> empty;
  return empty.Get();
}

const IOutputCurves& EmptyCurves()
{
  static const Core::TNeverDestroyed<Containers::TPointersValueVector<Math::IFunction>> empty(0);
  return empty.Get();
}

const IOutputSurfaces& EmptySurfaces()
{
  static const Core::TNeverDestroyed<Containers::TPointersValueVector<Math::IBinaryFunction>> empty(0);
  return empty.Get();
}

using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;

// Not const because GetOutputCurvesDirty hands out a writable reference; filters that do not
// override that getter all receive this same object.
IDirtyFlags& EmptyCurvesDirty()
{
  static Core::TNeverDestroyed<CDirtyFlags> empty;
  return empty.Get();
}

IDirtyFlags& EmptySurfacesDirty()
{
  static Core::TNeverDestroyed<CDirtyFlags> empty;
  return empty.Get();
}

const ILegacyPresets& EmptyLegacyPresets()
{
  static const Core::TNeverDestroyed<CLegacyPresets> empty;
  return empty.Get();
}

// Sizes the collection to the source first, then copies element by element. Each source entry
// below the count is dereferenced, so none may be null.
template <class Collection, class Source>
void CopyInfos(Collection& collection, const Source& source)
{
  const int count = source.GetCount();
  collection.SetCount(count, true);
  for (int i = 0; i < count; ++i)
    collection.GetElements()[i].CopyFrom(*source.Get(i));
}

} // namespace

void CBaseCoreDSPFilter::SetSampleRate(double rate, bool& resetParams)
{
  m_sampleRate = rate;
  // Runs after the rate is stored, so an override can read the new rate through GetSampleRate. The
  // flag is the caller's own variable, so the caller also sees what the override leaves in it.
  OnSampleRateChanged(resetParams);
  if (resetParams)
  {
    const IConstParamInfos& infos = GetInputParamInfos();
    CParamsValues defaults(infos.GetCount());
    for (int i = 0; i < infos.GetCount(); ++i)
      defaults.SetValue(i, infos.Get(i)->GetDefault());
    // Goes through the virtual SetParameters, before Reset and UpdateOutputs, so that both run
    // with the defaults already applied.
    SetParameters(defaults);
  }
  m_silenceCounter = 0;
  Reset();
  UpdateOutputs();
}

void CBaseCoreDSPFilter::Process(const CProcessData& data)
{
  // Any block that arrives here restarts the tail, even one without inputs or outputs.
  m_silenceCounter = 0;
  if (data.inputs != nullptr && data.outputs != nullptr)
    ProcessBlock(data.inputs, data.outputs, data.sampleCount, data.variations);
  OnBlockProcessed(data);
}

bool CBaseCoreDSPFilter::ProcessSilence(const CProcessData& data)
{
  if (data.outputs == nullptr)
    return false;

  // With a tail of 1000 and blocks of 512, the counter goes 0, 512, 1024: two blocks are processed
  // and return true, and the third is skipped. The test is made once per block, so the last
  // processed block may run past the tail. A tail of 0 skips from the first silent block.
  const std::int64_t tail = GetTailLength();
  if (m_silenceCounter < tail)
  {
    m_silenceCounter += data.sampleCount;
    // The channel count comes from the process info, as data.inputs is not read on this path. The
    // object lives on the stack for this call, so ProcessBlock must not keep a pointer to it.
    CEmptyStreams silence(GetProcessInfo().GetInputs().GetCount(), data.sampleCount);
    ProcessBlock(&silence, data.outputs, data.sampleCount, data.variations);
    return true;
  }

  // ProcessBlock, which normally applies the parameter values, does not run here; without this
  // step, changes made during silence would be lost.
  if (data.variations != nullptr && data.variations->GetCount() > 0)
    SetParameters(data.variations->Get(0));
  SkipSamples(data.sampleCount);
  ZeroStreams(*data.outputs);
  // Stops counting before the sum could overflow. Counting goes on past the tail, so a tail length
  // raised later is compared with all the silence so far.
  if (data.sampleCount < std::numeric_limits<std::int64_t>::max() - m_silenceCounter)
    m_silenceCounter += data.sampleCount;
  return false;
}

void CBaseCoreDSPFilter::UpdateOutputs()
{
  BeginOutputsUpdate();
  UpdateOutputData();
}

const IConstParamsValues& CBaseCoreDSPFilter::GetOutputParamsValues() const
{
  return EmptyParamsValues();
}

const IOutputStrings& CBaseCoreDSPFilter::GetOutputStrings() const
{
  return EmptyStrings();
}

const IOutputCurves& CBaseCoreDSPFilter::GetOutputCurves() const
{
  return EmptyCurves();
}

IDirtyFlags& CBaseCoreDSPFilter::GetOutputCurvesDirty()
{
  return EmptyCurvesDirty();
}

const IOutputSurfaces& CBaseCoreDSPFilter::GetOutputSurfaces() const
{
  return EmptySurfaces();
}

IDirtyFlags& CBaseCoreDSPFilter::GetOutputSurfacesDirty()
{
  return EmptySurfacesDirty();
}

const ILegacyPresets& CBaseCoreDSPFilter::GetLegacyPresets() const
{
  return EmptyLegacyPresets();
}

void CBaseCoreDSPFilter::SkipSamples(int) {}
void CBaseCoreDSPFilter::BeginOutputsUpdate() {}
void CBaseCoreDSPFilter::UpdateOutputData() {}
void CBaseCoreDSPFilter::OnSampleRateChanged(bool&) {}
void CBaseCoreDSPFilter::Reset() {}
void CBaseCoreDSPFilter::OnBlockProcessed(const CProcessData&) {}
// With this default the output samples are left unwritten, both in Process and while
// ProcessSilence plays the tail.
void CBaseCoreDSPFilter::ProcessBlock(IAudioStreams*, IAudioStreams*, int, const IParamsVariations*) {}

void CBaseCoreDSPFilter::SetInputParamInfos(const IConstParamInfos& source)
{
  CopyInfos(m_inputParamInfos, source);
}

void CBaseCoreDSPFilter::SetOutputParamInfos(const IConstParamInfos& source)
{
  CopyInfos(m_outputParamInfos, source);
}

void CBaseCoreDSPFilter::SetStringInfos(const IConstStringInfos& source)
{
  CopyInfos(m_stringInfos, source);
}

void CBaseCoreDSPFilter::SetCurveInfos(const IConstCurveInfos& source)
{
  CopyInfos(m_curveInfos, source);
}

void CBaseCoreDSPFilter::SetSurfaceInfos(const IConstSurfaceInfos& source)
{
  CopyInfos(m_surfaceInfos, source);
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
