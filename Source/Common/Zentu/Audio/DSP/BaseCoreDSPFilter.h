#pragma once

// The common base of single-core filters: holds the sample rate, tail and latency, the info
// collections and the silence counter, implements the block entry points once and hands the
// work to its protected operations (all doing nothing by default). Outputs it does not produce
// are answered with shared empty objects. Block processing allocates nothing here.

#include "Zentu/Audio/DSP/Filter.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"

#include <cstdint>

namespace Zentu {
namespace Audio {
namespace DSP {

class CBaseCoreDSPFilter : public virtual IFilter
{
public:
  using CParamInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
  using CStringInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
  using CCurveInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
  using CSurfaceInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;

  CBaseCoreDSPFilter() = default;
  // Copies every member, the silence counter included.
  CBaseCoreDSPFilter(const CBaseCoreDSPFilter& other) = default;
  CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter&) = delete;
  ~CBaseCoreDSPFilter() override = default;

  // Stores the rate, OnSampleRateChanged, the defaults when the flag is (now) set, clears the
  // silence counter, Reset, UpdateOutputs.
  void SetSampleRate(double rate, bool& resetParams) override;
  void ReleaseBuffers() override {}

  const IConstParamInfos& GetInputParamInfos() const override { return m_inputParamInfos; }
  IParamInfos& GetInputParamInfos() override { return m_inputParamInfos; }
  void SetParameters(const IConstParamsValues&) override {}

  int GetTailLength() const override { return m_tailLength; }
  int GetLatency() const override { return m_latency; }

  // Clears the silence counter, runs ProcessBlock when there are inputs and outputs, then
  // OnBlockProcessed in every case.
  void Process(const CProcessData& data) override;
  // Plays the tail out through ProcessBlock on silent inputs; once it has run out, applies the
  // block's start values, skips the samples and zero-fills the outputs (returns false).
  bool ProcessSilence(const CProcessData& data) override;

  IOutputDataSync* GetOutputDataSync() override { return nullptr; }
  // BeginOutputsUpdate, then UpdateOutputData.
  void UpdateOutputs() override;

  const IConstParamInfos& GetOutputParamInfos() const override { return m_outputParamInfos; }
  IParamInfos& GetOutputParamInfos() override { return m_outputParamInfos; }
  const IConstParamsValues& GetOutputParamsValues() const override;

  const IConstStringInfos& GetStringInfos() const override { return m_stringInfos; }
  IStringInfos& GetStringInfos() override { return m_stringInfos; }
  const IOutputStrings& GetOutputStrings() const override;

  const IConstCurveInfos& GetCurveInfos() const override { return m_curveInfos; }
  ICurveInfos& GetCurveInfos() override { return m_curveInfos; }
  const IOutputCurves& GetOutputCurves() const override;
  IDirtyFlags& GetOutputCurvesDirty() override;

  const IConstSurfaceInfos& GetSurfaceInfos() const override { return m_surfaceInfos; }
  ISurfaceInfos& GetSurfaceInfos() override { return m_surfaceInfos; }
  const IOutputSurfaces& GetOutputSurfaces() const override;
  IDirtyFlags& GetOutputSurfacesDirty() override;

  const ILegacyPresets& GetLegacyPresets() const override;

  double GetSampleRate() const { return m_sampleRate; }
  std::int64_t GetSilenceCounter() const { return m_silenceCounter; }

protected:
  // ProcessSilence, once the tail has run out: count samples were not processed.
  virtual void SkipSamples(int count);
  virtual void BeginOutputsUpdate();
  virtual void UpdateOutputData();
  // Called after the rate is stored; may set or clear the flag.
  virtual void OnSampleRateChanged(bool& resetParams);
  // Drops all signal history.
  virtual void Reset();
  virtual void OnBlockProcessed(const CProcessData& data);
  // The per-block work, which also applies the block's parameter values (set 0 of the list).
  virtual void ProcessBlock(IAudioStreams* inputs, IAudioStreams* outputs, int sampleCount,
                            const IParamsVariations* variations);

  void SetTailLength(int samples) { m_tailLength = samples; }
  // For a block entry of a derived class that bypasses Process.
  void ClearSilenceCounter() { m_silenceCounter = 0; }
  void SetLatency(int samples) { m_latency = samples; }

  // Fill the collections in the constructor, usually from static tables (copies of each info).
  void SetInputParamInfos(const IConstParamInfos& source);
  void SetOutputParamInfos(const IConstParamInfos& source);
  void SetStringInfos(const IConstStringInfos& source);
  void SetCurveInfos(const IConstCurveInfos& source);
  void SetSurfaceInfos(const IConstSurfaceInfos& source);

  CParamInfos& InputParamInfos() { return m_inputParamInfos; }
  CParamInfos& OutputParamInfos() { return m_outputParamInfos; }
  CStringInfos& StringInfos() { return m_stringInfos; }
  CCurveInfos& CurveInfos() { return m_curveInfos; }
  CSurfaceInfos& SurfaceInfos() { return m_surfaceInfos; }

private:
  double m_sampleRate = 0.0;
  int m_tailLength = 0;
  int m_latency = 0;
  CParamInfos m_inputParamInfos;
  CParamInfos m_outputParamInfos;
  CStringInfos m_stringInfos;
  CCurveInfos m_curveInfos;
  CSurfaceInfos m_surfaceInfos;
  std::int64_t m_silenceCounter = 0;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
