/*
 * Supplies audio blocks and parameter sets in the form that a filter's Process and SetParameters
 * take. CStereoBlock owns the samples of all four channels, and Data wraps them in a CProcessData
 * that only points into the block, so the block must outlive every use of it. Values and
 * Variations turn literal numbers into the parameter containers, and DbToFactor gives the linear
 * factor to expect for a gain in decibels.
 */
#pragma once

// Stereo blocks and value sets for the mixer family's tests.

#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/Filter.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

namespace ZentuTest {

namespace MixerDSP = Zentu::Audio::DSP;

// Two input and two output channels of n samples, stride 1.
class CStereoBlock
{
public:
  explicit CStereoBlock(int n) : m_n(n), m_in(4, std::vector<float>(static_cast<size_t>(n), 0.0f))
  {
    for (int c = 0; c < 2; ++c)
    {
      m_inStreams[c].Set(m_in[static_cast<size_t>(c)].data(), n);
      m_outStreams[c].Set(m_in[static_cast<size_t>(c + 2)].data(), n);
    }
  }
  // A copy's streams would still point at the samples of the block it came from.
  CStereoBlock(const CStereoBlock&) = delete;
  CStereoBlock& operator=(const CStereoBlock&) = delete;

  int GetLength() const { return m_n; }
  float& In(int channel, int j) { return m_in[static_cast<size_t>(channel)][static_cast<size_t>(j)]; }
  float& Out(int channel, int j) { return m_in[static_cast<size_t>(channel + 2)][static_cast<size_t>(j)]; }
  // Change the samples only: resizing the vector could move them and leave the streams pointing at
  // freed memory.
  std::vector<float>& InVector(int channel) { return m_in[static_cast<size_t>(channel)]; }
  std::vector<float>& OutVector(int channel) { return m_in[static_cast<size_t>(channel + 2)]; }

  void FillIn(const std::function<float(int channel, int j)>& signal)
  {
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < m_n; ++j)
        In(c, j) = signal(c, j);
  }
  void FillOut(float value)
  {
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < m_n; ++j)
        Out(c, j) = value;
  }

  // Returns a fresh description on each call, so a test may swap its streams without changing the
  // block.
  MixerDSP::CProcessData Data(const MixerDSP::IParamsVariations* variations = nullptr)
  {
    MixerDSP::CProcessData data;
    data.inputs = &m_inputs;
    data.outputs = &m_outputs;
    data.sampleCount = m_n;
    data.variations = variations;
    return data;
  }

private:
  int m_n;
  std::vector<std::vector<float>> m_in; // in L, in R, out L, out R
  MixerDSP::CAudioStream m_inStreams[2];
  MixerDSP::CAudioStream m_outStreams[2];
  MixerDSP::CAudioStreams m_inputs{m_inStreams, 2};
  MixerDSP::CAudioStreams m_outputs{m_outStreams, 2};
};

inline MixerDSP::CParamsValues Values(std::initializer_list<float> values)
{
  MixerDSP::CParamsValues result(static_cast<int>(values.size()));
  int i = 0;
  for (float v : values)
    result.SetValue(i++, v);
  return result;
}

// Value sets from rows of values (set 0 first).
inline MixerDSP::CDynamicParamsVariations Variations(std::initializer_list<std::initializer_list<float>> sets)
{
  // The first row sets the initial width; each set is then resized to its own row, so rows may
  // differ in length.
  const int valueCount = sets.size() > 0 ? static_cast<int>(sets.begin()->size()) : 0;
  MixerDSP::CDynamicParamsVariations result(static_cast<int>(sets.size()), valueCount);
  int s = 0;
  for (const auto& set : sets)
  {
    MixerDSP::CDynamicParamsValues& target = result.GetSet(s++);
    target.Resize(static_cast<int>(set.size()), true);
    int i = 0;
    for (float v : set)
      target.SetValue(i++, v);
  }
  return result;
}

// For example, 20 dB gives 10 and -20 dB gives 0.1.
inline float DbToFactor(float dB)
{
  return std::pow(10.0f, 0.05f * dB);
}

} // namespace ZentuTest
