/*
 * Stands in for a real filter so that a test can see what reached it and work out its output by
 * hand. The constructor turns a CSetup into parameter, curve and channel descriptions. Process and
 * ProcessSilence note the call and the stream pointers and hand over to the base class, while the
 * sample arithmetic sits in ProcessBlock. A test sets factor and offset before a block and reads
 * the recorded fields after it. Stages given the same journal append to it in turn, so its order
 * is the order of calls across them.
 */
#pragma once

// A configurable sub-filter for the aggregate and chain tests: any channel counts, parameters
// "<name>.p<i>" with defaults 10 + i, a tail and a latency, constant output curves with dirty
// flags and one output parameter. Output channel c is input channel c times `factor` plus
// `offset`. It writes its calls ("<name>:Process", "<name>:ProcessSilence") to a shared journal
// and remembers what it last received.

#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/Math/ConstantFunction.h"

#include <memory>
#include <string>
#include <vector>

namespace ZentuTest {

class CChainTestStage : public Zentu::Audio::DSP::CBaseCoreDSPFilter
{
public:
  using IAudioStreams = Zentu::Audio::DSP::IAudioStreams;
  using IParamsVariations = Zentu::Audio::DSP::IParamsVariations;
  using CProcessData = Zentu::Audio::DSP::CProcessData;
  using CParamInfo = Zentu::DataModel::Objects::CParamInfo;

  // The defaults describe a plain mono stage. With outputs = 0 the stage becomes an analyser:
  // ProcessBlock then writes no channel and only adds to inputSum.
  struct CSetup
  {
    std::string name;
    int inputs = 1;
    int outputs = 1;
    int params = 0;
    int tail = 0;
    int latency = 0;
    int curves = 0;
  };

  // The journal is not owned and must outlive the stage and its copies, which write to the same
  // vector. Null turns logging off.
  explicit CChainTestStage(const CSetup& setup, std::vector<std::string>* journal = nullptr)
    : m_setup(setup),
      m_processInfo(setup.inputs, setup.outputs),
      m_journal(journal),
      m_outputValues(1),
      m_curveValues(setup.curves),
      m_curvesDirty(setup.curves)
  {
    for (int i = 0; i < setup.params; ++i)
    {
      // A stage named "a" with params = 2 gets "a.p0" with default 10 and "a.p1" with default 11.
      const std::string name = setup.name + ".p" + std::to_string(i);
      AppendInfo(InputParamInfos(), CParamInfo(name.c_str(), 2, 0.0f, 100.0f, 10.0f + static_cast<float>(i)));
    }
    AppendInfo(OutputParamInfos(), CParamInfo((setup.name + ".level").c_str(), 2, 0.0f, 1.0f, 0.0f));
    for (int i = 0; i < setup.curves; ++i)
    {
      const std::string name = setup.name + ".curve" + std::to_string(i);
      Zentu::DataModel::Objects::CCurveInfo info(name.c_str(), CParamInfo(), CParamInfo());
      // Slot i exists only once the count is i + 1, so the collection has to grow before the copy.
      CurveInfos().SetCount(i + 1, false);
      CurveInfos().GetElements()[i].CopyFrom(info);
      // Curve i starts as the constant 100 * (i + 1), that is 100, 200, 300, so curves can be told
      // apart by value. The function lives on the heap, so the raw pointer taken from it stays
      // valid when m_functions grows.
      m_functions.emplace_back(new Zentu::Math::CConstantFunction(100.0f * static_cast<float>(i + 1)));
      m_curveValues.GetPointers()[i] = m_functions.back().get();
    }
    SetTailLength(setup.tail);
    SetLatency(setup.latency);
  }

  // IFilter is a virtual base, so the most derived class has to initialise it. The curve pointers
  // are built anew for the copy's own functions; copied pointers would refer to the other stage's.
  // Recorded fields such as inputSum and lastParameters start afresh, while factor, offset and the
  // journal carry over.
  CChainTestStage(const CChainTestStage& other)
    : IFilter(),
      CBaseCoreDSPFilter(other),
      factor(other.factor),
      offset(other.offset),
      m_setup(other.m_setup),
      m_processInfo(other.m_processInfo),
      m_journal(other.m_journal),
      m_outputValues(other.m_outputValues),
      m_curveValues(other.m_setup.curves),
      m_curvesDirty(other.m_curvesDirty)
  {
    for (int i = 0; i < m_setup.curves; ++i)
    {
      // Reading the current constant keeps a value that was changed with SetCurveValue.
      m_functions.emplace_back(
          new Zentu::Math::CConstantFunction(other.m_functions[static_cast<std::size_t>(i)]->GetValue()));
      m_curveValues.GetPointers()[i] = m_functions.back().get();
    }
  }

  // The caller owns the returned stage.
  IFilter* Clone() const override { return new CChainTestStage(*this); }

  const Zentu::DataModel::Objects::IConstProductInfo& GetProductInfo() const override
  {
    // One static object serves every stage whatever its setup, so the returned reference outlives
    // the stage.
    static const Zentu::DataModel::Objects::CProductInfo info("Stage", "1.0", "", "");
    return info;
  }
  const Zentu::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

  // Only records the values in index order. Neither factor nor offset follows them, so parameters
  // never alter the output here.
  void SetParameters(const Zentu::Audio::DSP::IConstParamsValues& values) override
  {
    lastParameters.clear();
    for (int i = 0; i < values.GetCount(); ++i)
      lastParameters.push_back(values.GetValue(i));
  }

  // The stream pointers are kept for comparing addresses, to tell whether a stage was given the
  // chain's inputs or its outputs. They dangle once the caller's streams are gone.
  void Process(const CProcessData& data) override
  {
    Log("Process");
    lastInputs = data.inputs;
    lastOutputs = data.outputs;
    CBaseCoreDSPFilter::Process(data);
  }

  bool ProcessSilence(const CProcessData& data) override
  {
    Log("ProcessSilence");
    lastInputs = data.inputs;
    lastOutputs = data.outputs;
    return CBaseCoreDSPFilter::ProcessSilence(data);
  }

  const Zentu::Audio::DSP::IConstParamsValues& GetOutputParamsValues() const override { return m_outputValues; }
  const Zentu::Audio::DSP::IOutputCurves& GetOutputCurves() const override { return m_curveValues; }
  Zentu::Audio::DSP::IDirtyFlags& GetOutputCurvesDirty() override { return m_curvesDirty; }

  // The index must lie in 0 to curves - 1; it is not checked.
  void SetCurveDirty(int index) { m_curvesDirty.GetElements()[index].SetDirty(); }
  // Changes the constant only. The dirty flag stays as it was, so a test that needs it raised also
  // calls SetCurveDirty.
  void SetCurveValue(int index, float value) { m_functions[static_cast<std::size_t>(index)]->SetValue(value); }
  void SetOutputValue(float value) { m_outputValues.SetValue(0, value); }
  const std::string& GetName() const { return m_setup.name; }

  float factor = 1.0f;
  float offset = 0.0f;
  std::vector<float> lastParameters;
  // The variations of the last block: one vector per set.
  std::vector<std::vector<float>> lastVariations;
  // Tells a null variations pointer from one with zero sets, since both leave lastVariations
  // empty.
  bool lastHadVariations = false;
  const IAudioStreams* lastInputs = nullptr;
  const IAudioStreams* lastOutputs = nullptr;
  // Sum of input channel 0 over every processed block (what an analyser saw).
  double inputSum = 0.0;
  int updates = 0;

protected:
  void UpdateOutputData() override { ++updates; }

  // Works sample by sample and channel c depends on input channel c alone, so inputs and outputs
  // may be the same streams. The chain tests rely on this when a stage runs in place.
  void ProcessBlock(IAudioStreams* inputs, IAudioStreams* outputs, int sampleCount,
                    const IParamsVariations* variations) override
  {
    lastHadVariations = variations != nullptr;
    lastVariations.clear();
    if (variations != nullptr)
    {
      for (int j = 0; j < variations->GetCount(); ++j)
      {
        // The values are copied out, so lastVariations[j][i] stays readable after the call as
        // value i of set j.
        std::vector<float> set;
        for (int i = 0; i < variations->Get(j).GetCount(); ++i)
          set.push_back(variations->Get(j).GetValue(i));
        lastVariations.push_back(set);
      }
    }
    // The sum is taken before anything is written; in place, the loop below would already have
    // changed channel 0.
    if (inputs->GetCount() > 0)
    {
      const Zentu::Audio::DSP::IAudioStream& in = *static_cast<const IAudioStreams*>(inputs)->Get(0);
      for (int k = 0; k < sampleCount; ++k)
        inputSum += in.GetData()[k * in.GetStride()];
    }
    // The smallest of three counts wins: the setup's outputs, the output streams and the input
    // streams. A 1-in, 1-out stage given two-channel streams writes channel 0 and leaves channel 1
    // as it was.
    const int channels = m_setup.outputs < outputs->GetCount() ? m_setup.outputs : outputs->GetCount();
    for (int c = 0; c < channels && c < inputs->GetCount(); ++c)
    {
      const Zentu::Audio::DSP::IAudioStream& in = *static_cast<const IAudioStreams*>(inputs)->Get(c);
      Zentu::Audio::DSP::IAudioStream& out = *outputs->Get(c);
      for (int k = 0; k < sampleCount; ++k)
        out.GetData()[k * out.GetStride()] = in.GetData()[k * in.GetStride()] * factor + offset;
    }
  }

private:
  // A template, so that the input and the output parameter collections can share it. The old count
  // is the index of the new slot: with 2 entries it grows to 3 and fills slot 2.
  template <class Collection>
  static void AppendInfo(Collection& collection, const CParamInfo& info)
  {
    const int index = collection.GetCount();
    collection.SetCount(index + 1, false);
    collection.GetElements()[index].CopyFrom(info);
  }

  void Log(const char* call)
  {
    if (m_journal != nullptr)
      m_journal->push_back(m_setup.name + ":" + call);
  }

  CSetup m_setup;
  Zentu::Audio::DSP::CProcessInfo m_processInfo;
  // Not owned; null when nothing is to be logged.
  std::vector<std::string>* m_journal;
  Zentu::Audio::DSP::CParamsValues m_outputValues;
  // Owns the functions that m_curveValues points to. Declared before it, so it is destroyed after
  // it.
  std::vector<std::unique_ptr<Zentu::Math::CConstantFunction>> m_functions;
  Zentu::Containers::TPointersValueVector<Zentu::Math::IFunction> m_curveValues;
  Zentu::CoreUtilities::TDynamicCollection<Zentu::Core::CDirty, Zentu::Core::IDirty> m_curvesDirty;
};

} // namespace ZentuTest
