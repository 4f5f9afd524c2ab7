#pragma once

// TMultibandFromFilterBase<F> turns a filter F into a multiband filter: every input channel is
// split into bands by Linkwitz-Riley crossovers, one F runs per band behind a bypass cross-fade
// and a mute fade, and the bands are summed back through all-passes that compensate the phase
// of the later crossovers, so that with every band untouched the output is the input through
// the all-passes of the active crossovers (flat magnitude).
//
// Parameters: B blocks of Q = P + 5 values (P: F's parameter count); block i holds
//   0      block 0: the number of active bands N; block i >= 1: the order of crossover i - 1
//   1 .. 3 band i bypass, mute, solo (on above 0.5)
//   4 ..   band i's own parameters, in F's order
//   P + 4  the frequency of crossover i in Hz, the upper edge of band i (unused in the last block)
// Outputs: every band filter's output values and strings, band 0 first.
//
// Threads: processing, SetParameters and UpdateOutputs run on the audio thread, serialised by
// the caller; the display reads outputs, curves and dirty flags without a lock. Block
// processing allocates nothing once the work buffers have reached the largest block.

#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/BandResponses.h"
#include "Zentu/Audio/DSP/CrossFader.h"
#include "Zentu/Audio/DSP/CrossoverBank.h"
#include "Zentu/Audio/DSP/Filter.h"
#include "Zentu/Audio/DSP/FilterBypassManager.h"
#include "Zentu/Audio/DSP/FilterOutputsFace.h"
#include "Zentu/Audio/DSP/LegacyPresets.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/Containers/StoredValueVector.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Dirty.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"
#include "Zentu/Math/Function.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zentu {
namespace Audio {
namespace DSP {

template <class F>
class TMultibandFromFilterBase : public CFilterOutputsFace
{
public:
  using CBank = Algorithm::TCrossoverBank<float>;
  using CParamInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
  using CStringInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
  using CCurveInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
  using CSurfaceInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
  using CDirtyFlags = CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty>;
  using COutputCurves = Containers::TPointersValueVector<const Math::IFunction>;

  // Offsets in a parameter block.
  enum EOffset
  {
    OffsetCountOrOrder = 0,
    OffsetBypass = 1,
    OffsetMute = 2,
    OffsetSolo = 3,
    OffsetFilter = 4
  };
  static constexpr int kCoreValues = 5; // per block, beside F's own
  static constexpr int kMaxRampSets = 3;

  TMultibandFromFilterBase& operator=(const TMultibandFromFilterBase&) = delete;
  ~TMultibandFromFilterBase() override = default;

  IFilter* Clone() const override = 0;
  const DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return m_bands[0]->GetProductInfo(); }
  void SetSampleRate(double rate, bool& resetParams) override;
  // Shrinks the work streams to nothing and lets every band release its own buffers.
  void ReleaseBuffers() override;

  const IConstParamInfos& GetInputParamInfos() const override { return m_inputInfos; }
  IParamInfos& GetInputParamInfos() override { return m_inputInfos; }
  // values: all B x Q values (a shorter vector is ignored).
  void SetParameters(const IConstParamsValues& values) override;

  const IProcessInfo& GetProcessInfo() const override { return m_bands[0]->GetProcessInfo(); }
  // The largest over the band filters.
  int GetTailLength() const override;
  int GetLatency() const override;

  void Process(const CProcessData& data) override;
  bool ProcessSilence(const CProcessData& data) override;

  IOutputDataSync* GetOutputDataSync() override { return m_bands[0]->GetOutputDataSync(); }
  // Rebuilds the band responses after a design change, then gathers the bands' outputs.
  void UpdateOutputs() override;

  const ILegacyPresets& GetLegacyPresets() const override
  {
    // Never destroyed, as the other filters' empty ones: process() may still run at exit.
    static const Core::TNeverDestroyed<CLegacyPresets> empty;
    return empty.Get();
  }

  int GetBandCount() const { return m_bandCount; }
  int GetActiveBands() const { return m_activeBands; }
  int GetBandParamCount() const { return m_bandParamCount; }
  int GetBlockSize() const { return m_bandParamCount + kCoreValues; }
  int GetMaxOrder() const { return m_maxOrder; }
  int GetMaxBands() const { return m_maxBands; }
  bool HadSignal() const { return m_hadSignal; }
  F& GetBand(int band) { return *m_bands[static_cast<std::size_t>(band)]; }
  const F& GetBand(int band) const { return *m_bands[static_cast<std::size_t>(band)]; }
  const CFilterBypassManager& GetBypassManager(int band) const { return *m_bypass[static_cast<std::size_t>(band)]; }
  const CCrossFader& GetMuteFader(int band) const { return m_faders[static_cast<std::size_t>(band)]; }
  const CBank& GetBank(int channel) const { return *m_banks[static_cast<std::size_t>(channel)]; }
  const CBandResponses& GetBandResponses() const { return m_responses; }

protected:
  // A first instance: B copies of the prototype, crossover banks for maxOrder; the owner fills
  // the info collections. bandCount and maxOrder are taken as at least 1 and 0.
  TMultibandFromFilterBase(const F& prototype, int bandCount, int maxOrder);
  // Copies the settings, the bands and their managers and the crossover designs; the work
  // buffers start empty and the band responses are built from the copy's own bank.
  TMultibandFromFilterBase(const TMultibandFromFilterBase& other);

  bool IsResponseChanged() const { return m_responseChanged; }
  CParamInfos& InputParamInfos() { return m_inputInfos; }
  CParamInfos& OutputParamInfos() { return m_outputInfos; }
  CStringInfos& StringInfos() { return m_stringInfos; }
  CCurveInfos& CurveInfos() { return m_curveInfos; }
  COutputCurves& OutputCurves() { return m_outputCurves; }
  // Sizes the combined output values and strings to the bands' and copies them.
  void GatherBandOutputs();

private:
  using CWorkStreams = CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>;
  using COutputStrings = Containers::TValueVector<const char*, Core::CCharString>;

  static IDirtyFlags& EmptyDirtyFlags()
  {
    static Core::TNeverDestroyed<CDirtyFlags> empty;
    return empty.Get();
  }

  void Setup();
  void CopyDesigns(const TMultibandFromFilterBase& other);
  // The value sets when every set holds the whole layout, else null.
  const IParamsVariations* UsableVariations(const IParamsVariations* variations) const;
  bool HoldsLayout(const IConstParamsValues& values) const;
  void ApplyCoreValues(const IConstParamsValues& values);
  // Sets the orders and designs the active crossovers and all-passes of every bank.
  void Design();
  void SizeWork(int sampleCount);
  void BuildBandVariations(int band, const IParamsVariations* variations);
  // Re-reads crossover k's angle from the value sets; returns the ramp order.
  int ReadAngleRamp(int k, const IParamsVariations* variations);
  void AdvanceAngle(int k, int rampOrder);
  void Split(int k, int sampleCount, const IParamsVariations* variations);
  void Recombine(int k, int sampleCount, const IParamsVariations* variations, IAudioStreams& outputs);
  void RunBands(const CProcessData& data, const IParamsVariations* variations, bool silentInput, bool& signal);
  bool IsSilent(const CWorkStreams& streams, int sampleCount) const;
  float Angle(float value) const;
  int Order(float value) const;

  std::int32_t m_bandCount;
  std::vector<std::unique_ptr<F>> m_bands;
  std::int32_t m_inputChannels;
  std::int32_t m_outputChannels;
  std::vector<std::unique_ptr<CBank>> m_banks;
  std::vector<std::unique_ptr<CFilterBypassManager>> m_bypass;
  std::vector<CCrossFader> m_faders;
  CBandResponses m_responses;
  CParamInfos m_inputInfos;
  CParamInfos m_outputInfos;
  CStringInfos m_stringInfos;
  CCurveInfos m_curveInfos;
  CSurfaceInfos m_surfaceInfos;
  CDynamicParamsValues m_outputValues;
  COutputStrings m_outputStrings;
  COutputCurves m_outputCurves;
  Containers::TPointersValueVector<const Math::IBinaryFunction> m_outputSurfaces;
  std::vector<float> m_angles[kMaxRampSets];
  std::vector<float> m_frequencies; // crossover frequencies in Hz and orders, as last applied
  std::vector<int> m_orders;
  bool m_designed = false;
  bool m_responseChanged = true;
  std::int32_t m_activeBands = 0;
  bool m_hadSignal = false;
  CWorkStreams m_remainder;
  CWorkStreams m_bandInputs;
  CWorkStreams m_bandOutputs;
  CDynamicParamsVariations m_bandVariations;
  float m_angleFactor = 0.0f;
  double m_sampleRate = 0.0;
  std::int32_t m_bandParamCount;
  std::int32_t m_maxOrder;
  std::int32_t m_maxBands;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu

#include "Zentu/Audio/DSP/MultibandFromFilterImpl.h"
