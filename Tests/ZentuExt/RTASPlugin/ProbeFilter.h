#pragma once

// A filter that shows the host adapter's tests what it was handed: per block, whether it ran as
// audio or silence, the parameter sets, and the samples of its inputs. It copies input i to
// output i (or writes nothing when it has no outputs) and publishes settable output values.

#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"

#include <vector>

namespace ZentuTest {

namespace DSP = Zentu::Audio::DSP;
namespace Objects = Zentu::DataModel::Objects;

struct SProbeBlock
{
  bool silent = false;
  int sampleCount = 0;
  // The block's sets, each as its values.
  std::vector<std::vector<float>> sets;
  // Input channel c as the filter read it.
  std::vector<std::vector<float>> inputs;
};

class CProbeFilter : public DSP::CBaseCoreDSPFilter
{
public:
  // Parameters: "Level" (continuous 0..1, default 0.5) and "Mode" (list 0..3, default 1).
  // Output parameters: outputCount "Waveform Peak"-like meters 0..1.
  CProbeFilter(int inputs, int outputs, int outputParams = 0) : m_process(inputs, outputs), m_outputValues(outputParams)
  {
    CParamInfos infos(2);
    infos.GetElements()[0].CopyFrom(Objects::CParamInfo("Level", Objects::ParamTypeContinuous, 0.0f, 1.0f, 0.5f));
    infos.GetElements()[1].CopyFrom(Objects::CParamInfo("Mode", Objects::ParamTypeStepped, 0.0f, 3.0f, 1.0f));
    SetInputParamInfos(infos);
    CParamInfos outputInfos(outputParams);
    for (int i = 0; i < outputParams; ++i)
      outputInfos.GetElements()[i].CopyFrom(
          Objects::CParamInfo("Waveform Peak", Objects::ParamTypeContinuous, 0.0f, 1.0f, 0.0f));
    SetOutputParamInfos(outputInfos);
  }

  DSP::IFilter* Clone() const override { return nullptr; }
  const Objects::IConstProductInfo& GetProductInfo() const override
  {
    static const Objects::CProductInfo info("Probe", "1.0", "", "test filter");
    return info;
  }
  const DSP::IProcessInfo& GetProcessInfo() const override { return m_process; }

  void Process(const DSP::CProcessData& data) override { Record(data, false); }
  bool ProcessSilence(const DSP::CProcessData& data) override
  {
    Record(data, true);
    return false;
  }
  const DSP::IConstParamsValues& GetOutputParamsValues() const override { return m_outputValues; }

  void SetSampleRate(double rate, bool& resetParams) override
  {
    ++sampleRateCalls;
    DSP::CBaseCoreDSPFilter::SetSampleRate(rate, resetParams);
  }

  void SetOutputValue(int index, float value) { m_outputValues.SetValue(index, value); }
  std::vector<SProbeBlock> blocks;
  int sampleRateCalls = 0;
  // Off for long runs: blocks are then processed but not kept.
  bool keepBlocks = true;

private:
  void Record(const DSP::CProcessData& data, bool silent)
  {
    SProbeBlock block;
    block.silent = silent;
    block.sampleCount = data.sampleCount;
    if (data.variations != nullptr)
      for (int s = 0; s < data.variations->GetCount(); ++s)
      {
        const auto& set = data.variations->Get(s);
        block.sets.emplace_back();
        for (int k = 0; k < set.GetCount(); ++k)
          block.sets.back().push_back(set.GetValue(k));
      }
    const int inputs = data.inputs != nullptr ? data.inputs->GetCount() : 0;
    for (int c = 0; c < inputs; ++c)
    {
      const DSP::IAudioStream& in = *data.inputs->Get(c);
      block.inputs.emplace_back();
      for (int k = 0; k < data.sampleCount; ++k)
        block.inputs.back().push_back(in.GetData()[k * in.GetStride()]);
    }
    const int outputs = data.outputs != nullptr ? data.outputs->GetCount() : 0;
    for (int c = 0; c < outputs; ++c)
    {
      DSP::IAudioStream& out = *data.outputs->Get(c);
      for (int k = 0; k < data.sampleCount; ++k)
        out.GetData()[k * out.GetStride()] =
            c < inputs ? block.inputs[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] : 0.0f;
    }
    if (keepBlocks)
      blocks.push_back(block);
  }

  DSP::CProcessInfo m_process;
  DSP::CParamsValues m_outputValues;
};

} // namespace ZentuTest
