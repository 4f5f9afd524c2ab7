#pragma once

// Drives the product's top filter as the host adapter does: stereo blocks with the block's
// parameter values, then, when the data sync says a display period has elapsed, DataRead and
// UpdateOutputs. Parameters are given in host order: "Stereo Mode", "View Mode", "Sync",
// "Delay", "Trigger Value", "Trigger Direction".

#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Math/Function.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ZentuTest {

namespace DSP = Zentu::Audio::DSP;

enum EHostParam
{
  HostStereoMode = 0,
  HostViewMode,
  HostSync,
  HostDelay,
  HostTriggerValue,
  HostTriggerDirection,
  HostParamCount
};

class COscilloscopeDriver
{
public:
  using CSignal = std::function<float(long)>;

  explicit COscilloscopeDriver(double rate = 44100.0, int blockSize = 512)
    : m_filter(Zentu::Audio::Plugin::CreatePluginFilter()),
      m_blockSize(blockSize),
      m_variations(1, HostParamCount),
      m_values(HostParamCount, 0.0f)
  {
    m_filter->GetOutputDataSync()->SetRefreshRate(Zentu::Audio::Plugin::GetDefaultOutputRefreshRate());
    SetSampleRate(rate);
    m_left.resize(static_cast<std::size_t>(blockSize));
    m_right.resize(static_cast<std::size_t>(blockSize));
  }

  void SetSampleRate(double rate, bool resetParams = true)
  {
    bool reset = resetParams;
    m_filter->SetSampleRate(rate, reset);
    m_rate = rate;
  }

  // The value is sent with the next block.
  void Set(int parameter, float value)
  {
    m_values[static_cast<std::size_t>(parameter)] = value;
    m_changed = true;
  }

  // Feeds count samples of the two signals (numbered from the driver's own sample counter).
  void Feed(const CSignal& left, const CSignal& right, long count)
  {
    while (count > 0)
    {
      const int n = count < m_blockSize ? static_cast<int>(count) : m_blockSize;
      for (int k = 0; k < n; ++k)
      {
        m_left[static_cast<std::size_t>(k)] = left(m_position + k);
        m_right[static_cast<std::size_t>(k)] = right(m_position + k);
      }
      Block(n, false);
      m_position += n;
      count -= n;
    }
  }

  // count samples of silence through ProcessSilence, as the host sends a silent block.
  void FeedSilence(long count)
  {
    while (count > 0)
    {
      const int n = count < m_blockSize ? static_cast<int>(count) : m_blockSize;
      Block(n, true);
      m_position += n;
      count -= n;
    }
  }

  // Publishes the display data now, as at the end of a display period.
  void Refresh()
  {
    m_filter->GetOutputDataSync()->DataRead();
    m_filter->UpdateOutputs();
    ++m_updates;
  }

  // The curve's value, through the filter's output curves (0 "Waveform (1)" .. 3 "Histogram (2)").
  float Curve(int index, float x) const { return m_filter->GetOutputCurves().GetValue(index).Evaluate(x); }

  // The waveform's value at the k-th sample of the second shown (0 oldest, rate - 1 newest).
  float WaveformAt(int channel, long k) const
  {
    const double n = std::floor(m_rate + 0.5);
    return Curve(2 * channel, static_cast<float>(-1.0 + static_cast<double>(k) / (n - 1.0)));
  }

  DSP::IFilter& Filter() { return *m_filter; }
  PluginsFilters::CStereoOscilloscope& Top() { return dynamic_cast<PluginsFilters::CStereoOscilloscope&>(*m_filter); }
  PluginsFilters::COscilloscope& Channel(int channel)
  {
    auto& stereo = Top().GetInner();
    return channel == 0 ? stereo.GetLeft() : stereo.GetRight();
  }
  long Position() const { return m_position; }
  int Updates() const { return m_updates; }

private:
  void Block(int n, bool silent)
  {
    DSP::CAudioStream inputs[2] = {DSP::CAudioStream(m_left.data(), n), DSP::CAudioStream(m_right.data(), n)};
    DSP::CAudioStreams in(inputs, 2);
    DSP::CAudioStreams out(nullptr, 0);
    DSP::CProcessData data;
    data.inputs = &in;
    data.outputs = &out;
    data.sampleCount = n;
    if (m_changed)
    {
      for (int i = 0; i < HostParamCount; ++i)
        m_variations.GetSet(0).SetValue(i, m_values[static_cast<std::size_t>(i)]);
      m_variations.Resize(1, false);
      m_changed = false;
    }
    else
    {
      m_variations.Resize(0, false);
    }
    data.variations = &m_variations;
    if (silent)
      m_filter->ProcessSilence(data);
    else
      m_filter->Process(data);
    DSP::IOutputDataSync* sync = m_filter->GetOutputDataSync();
    if (sync != nullptr && sync->IsDataReady())
    {
      sync->DataRead();
      m_filter->UpdateOutputs();
      ++m_updates;
    }
  }

  std::unique_ptr<DSP::IFilter> m_filter;
  int m_blockSize;
  double m_rate = 0.0;
  DSP::CDynamicParamsVariations m_variations;
  std::vector<float> m_values;
  bool m_changed = true;
  std::vector<float> m_left;
  std::vector<float> m_right;
  long m_position = 0;
  int m_updates = 0;
};

} // namespace ZentuTest
