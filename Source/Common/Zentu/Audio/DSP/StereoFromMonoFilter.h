#pragma once

// TStereoFromMonoFilter<F>: a stereo filter made of two mono filters F, the left and the right
// channel. Both get the same sample rate and parameters, each its own channel of audio; their
// outputs are presented as one filter whose info names carry " (L)" or " (R)", the left
// channel's entries first. No signal processing of its own.
//
// Threads: the caller's (the host's audio thread for processing), serialised, no lock. Per block
// it builds four one-stream vectors on the stack and allocates nothing.

#include "Zentu/Audio/DSP/Filter.h"
#include "Zentu/Audio/DSP/FilterOutputsFace.h"
#include "Zentu/Audio/DSP/MonoToStereoInfo.h"
#include "Zentu/Audio/DSP/OutputDataSyncMux.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Containers/VectorMux.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"
#include "Zentu/Math/FunctionValuesMux.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

namespace Zentu {
namespace Audio {
namespace DSP {

namespace StereoDetail {

// count views of one element.
template <class T>
class TRepeatedVector : public Containers::IConstVector<T>
{
public:
  TRepeatedVector(const T* element, int count) : m_element(element), m_count(element != nullptr ? count : 0) {}
  int GetCount() const override { return m_count; }
  const T* Get(int) const override { return m_element; }

private:
  const T* m_element;
  int m_count;
};

// A process description with count copies of a channel's first input and first output.
class CRepeatedProcessInfo : public IProcessInfo
{
public:
  CRepeatedProcessInfo(const IProcessInfo& channel, int inputCount, int outputCount)
    : m_inputs(channel.GetInputs().GetCount() > 0 ? channel.GetInputs().Get(0) : nullptr, inputCount),
      m_outputs(channel.GetOutputs().GetCount() > 0 ? channel.GetOutputs().Get(0) : nullptr, outputCount)
  {
  }
  const Containers::IConstVector<IInputInfo>& GetInputs() const override { return m_inputs; }
  const Containers::IConstVector<IOutputInfo>& GetOutputs() const override { return m_outputs; }

private:
  TRepeatedVector<IInputInfo> m_inputs;
  TRepeatedVector<IOutputInfo> m_outputs;
};

// Whether T has the direct block entry of a one-input filter: ProcessInputStream(stream or null,
// sample count, variations), the same as Process on that one stream and no outputs.
template <class T, class = void>
struct THasInputStreamEntry : std::false_type
{
};

template <class T>
struct THasInputStreamEntry<T, std::void_t<decltype(std::declval<T&>().ProcessInputStream(
                                   std::declval<const IAudioStream*>(), 0, std::declval<const IParamsVariations*>()))>>
  : std::true_type
{
};

// Two streams as a block's channel list; a null stream is a missing channel.
class CStreamPair : public IAudioStreams
{
public:
  CStreamPair(IAudioStream* first, IAudioStream* second) : m_streams{first, second} {}
  int GetCount() const override { return 2; }
  const IAudioStream* Get(int index) const override { return m_streams[index]; }
  IAudioStream* Get(int index) override { return m_streams[index]; }

private:
  IAudioStream* m_streams[2];
};

// Stream channel of a block, or null when the block has no such channel.
inline IAudioStream* Channel(IAudioStreams* streams, int channel)
{
  return streams != nullptr && channel < streams->GetCount() ? streams->Get(channel) : nullptr;
}

} // namespace StereoDetail

template <class F>
class TStereoFromMonoFilter : public CFilterOutputsFace
{
public:
  using CParamInfos = TMonoToStereoInfo<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
  using CStringInfos = TMonoToStereoInfo<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
  using CCurveInfos = TMonoToStereoInfo<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
  using CSurfaceInfos = TMonoToStereoInfo<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;

  TStereoFromMonoFilter()
    : m_outputValues(m_left.GetOutputParamsValues(), m_right.GetOutputParamsValues()),
      m_stereoInputCount(2 * m_left.GetProcessInfo().GetInputs().GetCount()),
      m_stereoOutputCount(2 * m_left.GetProcessInfo().GetOutputs().GetCount()),
      m_processInfo(
          StereoDetail::CRepeatedProcessInfo(m_left.GetProcessInfo(), m_stereoInputCount, m_stereoOutputCount)),
      m_dataSync(m_left, m_right)
  {
    Build();
  }

  // The channels are copied; the lists and views are rebuilt over the copies.
  TStereoFromMonoFilter(const TStereoFromMonoFilter& other)
    : IFilter(),
      CFilterOutputsFace(other),
      m_left(other.m_left),
      m_right(other.m_right),
      m_outputValues(m_left.GetOutputParamsValues(), m_right.GetOutputParamsValues()),
      m_stereoInputCount(other.m_stereoInputCount),
      m_stereoOutputCount(other.m_stereoOutputCount),
      m_processInfo(other.m_processInfo),
      m_dataSync(m_left, m_right)
  {
    Build();
  }

  TStereoFromMonoFilter& operator=(const TStereoFromMonoFilter&) = delete;
  ~TStereoFromMonoFilter() override = default;

  IFilter* Clone() const override
  {
    try
    {
      return new TStereoFromMonoFilter(*this);
    }
    catch (const std::bad_alloc&)
    {
      return nullptr;
    }
  }

  const DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return m_left.GetProductInfo(); }

  void SetSampleRate(double rate, bool& resetParams) override
  {
    m_left.SetSampleRate(rate, resetParams);
    m_right.SetSampleRate(rate, resetParams);
  }

  void ReleaseBuffers() override
  {
    m_left.ReleaseBuffers();
    m_right.ReleaseBuffers();
  }

  void ReserveBuffers(int maxSampleCount) override
  {
    m_left.ReserveBuffers(maxSampleCount);
    m_right.ReserveBuffers(maxSampleCount);
  }

  const IConstParamInfos& GetInputParamInfos() const override
  {
    return static_cast<const F&>(m_left).GetInputParamInfos();
  }
  IParamInfos& GetInputParamInfos() override { return m_left.GetInputParamInfos(); }

  void SetParameters(const IConstParamsValues& values) override
  {
    m_left.SetParameters(values);
    m_right.SetParameters(values);
  }

  const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
  int GetTailLength() const override { return std::max(m_left.GetTailLength(), m_right.GetTailLength()); }
  int GetLatency() const override { return std::max(m_left.GetLatency(), m_right.GetLatency()); }

  void Process(const CProcessData& data) override
  {
    if constexpr (StereoDetail::THasInputStreamEntry<F>::value)
    {
      if (m_stereoOutputCount == 0)
      {
        // The block's channel list is asked once for both channels.
        IAudioStream* left = nullptr;
        IAudioStream* right = nullptr;
        if (m_stereoInputCount > 0 && data.inputs != nullptr)
        {
          const int channels = data.inputs->GetCount();
          left = channels > 0 ? data.inputs->Get(0) : nullptr;
          right = channels > 1 ? data.inputs->Get(1) : nullptr;
        }
        ProcessInputStreams(left, right, data.sampleCount, data.variations);
        return;
      }
    }
    ProcessChannel(m_left, data, 0);
    ProcessChannel(m_right, data, 1);
  }

  // The block entry for an owner that knows this type (the mid/side adapter): the same as
  // Process on a block whose inputs are these two streams (a null one is a missing channel) and
  // whose outputs are empty, without the stream lists.
  __attribute__((always_inline)) void ProcessInputStreams(IAudioStream* left, IAudioStream* right, int sampleCount,
                                                          const IParamsVariations* variations)
  {
    if constexpr (StereoDetail::THasInputStreamEntry<F>::value)
    {
      if (m_stereoOutputCount == 0)
      {
        const bool inputs = m_stereoInputCount > 0;
        m_left.ProcessInputStream(inputs ? left : nullptr, sampleCount, variations);
        m_right.ProcessInputStream(inputs ? right : nullptr, sampleCount, variations);
        return;
      }
    }
    StereoDetail::CStreamPair inputs(left, right);
    CProcessData data;
    data.inputs = &inputs;
    data.sampleCount = sampleCount;
    data.variations = variations;
    ProcessChannel(m_left, data, 0);
    ProcessChannel(m_right, data, 1);
  }

  bool ProcessSilence(const CProcessData& data) override
  {
    const bool left = ProcessSilenceChannel(m_left, data, 0);
    const bool right = ProcessSilenceChannel(m_right, data, 1);
    return left || right;
  }

  IOutputDataSync* GetOutputDataSync() override { return m_dataSync.HasDataSync() ? &m_dataSync : nullptr; }

  void UpdateOutputs() override
  {
    m_left.UpdateOutputs();
    m_right.UpdateOutputs();
    m_outputValues = CConstParamsValuesMux(m_left.GetOutputParamsValues(), m_right.GetOutputParamsValues());
    m_outputCurves.SetSources(&m_left.GetOutputCurves(), &m_right.GetOutputCurves());
  }

  const ILegacyPresets& GetLegacyPresets() const override { return m_left.GetLegacyPresets(); }

  F& GetLeft() { return m_left; }
  F& GetRight() { return m_right; }
  const F& GetLeft() const { return m_left; }
  const F& GetRight() const { return m_right; }

private:
  void Build()
  {
    const F& left = m_left;
    m_outputParamInfos.Merge(left.GetOutputParamInfos());
    m_stringInfos.Merge(left.GetStringInfos());
    m_curveInfos.Merge(left.GetCurveInfos());
    m_surfaceInfos.Merge(left.GetSurfaceInfos());
    m_outputStrings.SetSources(&m_left.GetOutputStrings(), &m_right.GetOutputStrings());
    m_outputCurves.SetSources(&m_left.GetOutputCurves(), &m_right.GetOutputCurves());
    m_outputSurfaces.SetSources(&m_left.GetOutputSurfaces(), &m_right.GetOutputSurfaces());
    m_curvesDirty.SetSources(&m_left.GetOutputCurvesDirty(), &m_right.GetOutputCurvesDirty());
    m_surfacesDirty.SetSources(&m_left.GetOutputSurfacesDirty(), &m_right.GetOutputSurfacesDirty());
    this->SetOutputParts({&m_outputParamInfos, &m_outputValues, &m_stringInfos, &m_outputStrings, &m_curveInfos,
                          &m_outputCurves, &m_curvesDirty, &m_surfaceInfos, &m_outputSurfaces, &m_surfacesDirty});
  }

  void ProcessChannel(F& filter, const CProcessData& data, int channel)
  {
    CAudioStreamToStreams inputs(m_stereoInputCount > 0 ? StereoDetail::Channel(data.inputs, channel) : nullptr);
    CAudioStreamToStreams outputs(m_stereoOutputCount > 0 ? StereoDetail::Channel(data.outputs, channel) : nullptr);
    CProcessData channelData = data;
    channelData.inputs = &inputs;
    channelData.outputs = &outputs;
    filter.F::Process(channelData);
  }

  bool ProcessSilenceChannel(F& filter, const CProcessData& data, int channel)
  {
    CAudioStreamToStreams outputs(m_stereoOutputCount > 0 ? StereoDetail::Channel(data.outputs, channel) : nullptr);
    CProcessData channelData = data;
    channelData.outputs = &outputs;
    return filter.ProcessSilence(channelData);
  }

  F m_left;
  F m_right;
  CParamInfos m_outputParamInfos;
  CStringInfos m_stringInfos;
  CCurveInfos m_curveInfos;
  CSurfaceInfos m_surfaceInfos;
  CConstParamsValuesMux m_outputValues;
  Containers::TConstValueVectorMux<const char*> m_outputStrings;
  Math::CConstFunctionValuesMux m_outputCurves{nullptr, nullptr};
  Containers::TConstValueVectorMux<const Math::IBinaryFunction&> m_outputSurfaces;
  Containers::TVectorMux<Core::IDirty> m_curvesDirty;
  Containers::TVectorMux<Core::IDirty> m_surfacesDirty;
  int m_stereoInputCount;
  int m_stereoOutputCount;
  CProcessInfo m_processInfo;
  TOutputDataSyncMux<F> m_dataSync;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
