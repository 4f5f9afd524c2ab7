/*
 * Gives the DSP tests a filter whose output can be worked out by hand and whose hook calls can be
 * read back in order. OnSampleRateChanged sizes the delay line, so it has to run before
 * ProcessBlock indexes that line; Reset then clears it without resizing. ProcessBlock and
 * SkipSamples both advance the data sync, while the gain ramp is loaded by SetParameters and
 * stepped inside ProcessBlock.
 */
#pragma once

// A small filter on the base filter for the DSP tests: one input, one output; the output is the
// input delayed by a number of samples (its tail) and multiplied by the "Gain" parameter, which
// follows the block's ramps sample by sample. It counts its data sync's samples and records the
// hook calls it receives.

#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ParamsRamp.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Containers/Vector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"

#include <string>
#include <vector>

namespace ZentuTest {

namespace DSP = Zentu::Audio::DSP;
namespace Objects = Zentu::DataModel::Objects;

class CDelayGainFilter : public DSP::CBaseCoreDSPFilter
{
public:
  static const Objects::CParamInfo& GainInfo()
  {
    static const Objects::CParamInfo info("Gain", Objects::ParamTypeContinuous, 0.0f, 2.0f, 1.0f);
    return info;
  }

  explicit CDelayGainFilter(int delay) : m_delay(delay), m_gain(1)
  {
    Zentu::CoreUtilities::TDynamicCollection<Objects::CParamInfo, Objects::IConstParamInfo> infos(1);
    infos.GetElements()[0].CopyFrom(GainInfo());
    SetInputParamInfos(infos);
    SetTailLength(delay);
    m_dataSync.SetRefreshRate(50.0);
  }

  // IFilter is a virtual base, so this most derived class has to construct it itself. The copy
  // takes over the delay line, its write position and the gain values; the call log, the counters
  // and the flags start afresh, and of the data sync just the refresh rate is carried over.
  CDelayGainFilter(const CDelayGainFilter& other)
    : DSP::IFilter(),
      DSP::CBaseCoreDSPFilter(other),
      m_delay(other.m_delay),
      m_gain(1),
      m_line(other.m_line),
      m_write(other.m_write)
  {
    m_gain.SetValues(other.m_gain);
    m_dataSync.SetRefreshRate(other.m_dataSync.GetRefreshRate());
  }

  DSP::IFilter* Clone() const override { return new CDelayGainFilter(*this); }

  const Objects::IConstProductInfo& GetProductInfo() const override
  {
    static const Objects::CProductInfo info("Delay Gain", "1.0", "", "test filter");
    return info;
  }

  const DSP::IProcessInfo& GetProcessInfo() const override
  {
    static const DSP::CProcessInfo info(1, 1);
    return info;
  }

  void SetParameters(const DSP::IConstParamsValues& values) override
  {
    Record("SetParameters");
    // -1 records a call that came with no values. The vector keeps one element, so later calls
    // reuse its storage.
    m_lastParameters.assign(1, values.GetCount() > 0 ? values.GetValue(0) : -1.0f);
    m_gain.SetValues(values);
  }

  DSP::IOutputDataSync* GetOutputDataSync() override { return &m_dataSync; }

  float GetGain() const { return m_gain.GetValue(0); }
  // The last input sample of the last block processed.
  float GetLastInput() const { return m_lastInput; }
  const std::vector<float>& GetLastParameters() const { return m_lastParameters; }
  DSP::COutputDataSync& GetDataSync() { return m_dataSync; }

  // Hook calls in order; cleared by the test. Not for the allocation test's steady state.
  std::vector<std::string> m_calls;
  // Recording builds strings in a growing vector and so can allocate; set this to false where
  // allocations are counted.
  bool m_recordCalls = true;
  // When true, OnSampleRateChanged asks for a parameter reset; when false it leaves the caller's
  // flag as it was.
  bool m_setResetFlag = false;
  int m_skipped = 0;
  int m_blocksProcessed = 0;
  float m_lastInput = 0.0f;

protected:
  void OnSampleRateChanged(bool& resetParams) override
  {
    Record("OnSampleRateChanged");
    if (m_setResetFlag)
      resetParams = true;
    // One slot more than the delay, so that the newest sample and the one m_delay samples older
    // fit together. The size depends on m_delay alone, so m_write stays in range.
    m_line.assign(static_cast<std::size_t>(m_delay) + 1, 0.0f);
    m_dataSync.SetSampleRate(GetSampleRate());
  }

  void Reset() override
  {
    Record("Reset");
    std::fill(m_line.begin(), m_line.end(), 0.0f);
    m_write = 0;
    m_dataSync.DataRead();
  }

  void BeginOutputsUpdate() override { Record("BeginOutputsUpdate"); }
  void UpdateOutputData() override { Record("UpdateOutputData"); }
  void OnBlockProcessed(const DSP::CProcessData&) override { Record("OnBlockProcessed"); }

  // Skipped samples count for the data sync, but the delay line and the gain ramp do not move.
  void SkipSamples(int count) override
  {
    Record("SkipSamples");
    m_skipped += count;
    m_dataSync.AddSamples(count);
  }

  void ProcessBlock(DSP::IAudioStreams* inputs, DSP::IAudioStreams* outputs, int sampleCount,
                    const DSP::IParamsVariations* variations) override
  {
    Record("ProcessBlock");
    ++m_blocksProcessed;
    const DSP::IAudioStream& in = *inputs->Get(0);
    DSP::IAudioStream& out = *outputs->Get(0);
    const float* x = in.GetData();
    float* y = out.GetData();
    const long inStride = in.GetStride();
    const long outStride = out.GetStride();
    const int size = static_cast<int>(m_line.size());
    m_gain.Begin(variations);
    for (int k = 0; k < sampleCount; ++k)
    {
      // The input is stored before the output is read, which makes a delay of 0 return the current
      // sample.
      m_line[static_cast<std::size_t>(m_write)] = x[k * inStride];
      // With a delay of 2 the line has 3 slots: at write position 0 the index is -2, wrapped to 1,
      // the slot written two samples earlier.
      int read = m_write - m_delay;
      if (read < 0)
        read += size;
      y[k * outStride] = m_line[static_cast<std::size_t>(read)] * m_gain.GetValue(0);
      m_write = m_write + 1 == size ? 0 : m_write + 1;
      m_gain.Advance();
    }
    // An empty block keeps the previous value; without the test the index would be negative.
    if (sampleCount > 0)
      m_lastInput = x[(sampleCount - 1) * inStride];
    m_dataSync.AddSamples(sampleCount);
  }

private:
  void Record(const char* call)
  {
    if (m_recordCalls)
      m_calls.emplace_back(call);
  }

  int m_delay;
  DSP::CParamsRamp m_gain;
  std::vector<float> m_line;
  int m_write = 0;
  DSP::COutputDataSync m_dataSync;
  std::vector<float> m_lastParameters;
};

} // namespace ZentuTest
