#pragma once

// A stereo channel strip: gain, stereo spread and pan (a balance), followed by peak, peak-hold and
// maximum-peak meters of the two outputs. Used as the band filter of the multiband mixer and as
// its master strip.
//
// Threads: processing, SetParameters and UpdateOutputs run on the audio thread, serialised by
// the caller; the display reads the meter values, the three flat gain curves and their dirty
// flags without a lock. The per-sample path is float arithmetic on members only.

#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"
#include "Zentu/Audio/DSP/PeakEnvelopeFollower.h"
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Dirty.h"
#include "Zentu/Math/ConstantFunction.h"

#include <cstddef>

namespace PluginsFilters {

class CStereoMixerChannel : public Zentu::Audio::DSP::CBaseCoreDSPFilter
{
public:
  enum EParam
  {
    ParamGain = 0, // dB, -60 .. 60
    ParamSpread,   // %, -100 (mono sum) .. 100 (side only)
    ParamPan,      // %, -100 (left) .. 100 (right)
    ParamResetMax, // any change clears the maximum-peak memory
    ParamCount
  };

  enum EOutput
  {
    OutputPeakL = 0,
    OutputPeakHoldL,
    OutputMaxPeakL,
    OutputPeakR,
    OutputPeakHoldR,
    OutputMaxPeakR,
    OutputCount
  };

  enum ECurve
  {
    CurveGain = 0,  // the gain
    CurveGainLeft,  // the gain weighted by the pan law for the left output
    CurveGainRight, // and for the right output
    CurveCount
  };

  enum EChannel
  {
    Left = 0,
    Right = 1
  };

  CStereoMixerChannel();
  // Copies the state, the meters and the settings; the curves start again at 0.
  CStereoMixerChannel(const CStereoMixerChannel& other);
  CStereoMixerChannel& operator=(const CStereoMixerChannel&) = delete;
  ~CStereoMixerChannel() override;

  Zentu::Audio::DSP::IFilter* Clone() const override;
  const Zentu::DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
  // Two inputs, two outputs.
  const Zentu::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
  // values: the 4 input parameters; ignored before the first sample rate.
  void SetParameters(const Zentu::Audio::DSP::IConstParamsValues& values) override;
  // The time the slower meter takes to fall 70 dB after its hold.
  int GetTailLength() const override;
  // Publishes the curves and the six meter readings in dB.
  void UpdateOutputs() override;

  const Zentu::Audio::DSP::IConstParamsValues& GetOutputParamsValues() const override { return m_outputValues; }
  const Zentu::Audio::DSP::IOutputCurves& GetOutputCurves() const override { return m_curves; }
  Zentu::Audio::DSP::IDirtyFlags& GetOutputCurvesDirty() override { return m_curvesDirty; }

  // The current slot values (gain as a factor, spread and pan in -1 .. 1) and the effective gain.
  float GetGainFactor() const { return m_gain[0]; }
  float GetSpreadFactor() const { return m_spread[0]; }
  float GetPanFactor() const { return m_pan[0]; }
  float GetEffectiveGain() const { return m_effectiveGain; }
  float GetPeakEnvelope(int channel) const { return m_peak.GetEnvelope(channel); }
  float GetHoldEnvelope(int channel) const { return m_hold.GetEnvelope(channel); }
  float GetMaxPeak(int channel) const { return m_peak.GetMemory(channel); }

protected:
  void OnSampleRateChanged(bool& resetParams) override;
  // Drops the meters' envelopes and hold counters; the maximum and the settings stay.
  void Reset() override;
  void ProcessBlock(Zentu::Audio::DSP::IAudioStreams* inputs, Zentu::Audio::DSP::IAudioStreams* outputs,
                    int sampleCount, const Zentu::Audio::DSP::IParamsVariations* variations) override;

private:
  static constexpr int kStreams = 2;
  static constexpr int kSlots = 3; // values, per-sample steps, steps of the steps

  // The frame in work and, per stream, its sample pointer, stride and running position.
  struct CSampleWalker
  {
    float frame[kStreams] = {0.0f, 0.0f};
    const float* input[kStreams] = {nullptr, nullptr};
    float* output[kStreams] = {nullptr, nullptr};
    int inputStride[kStreams] = {0, 0};
    int outputStride[kStreams] = {0, 0};
    std::ptrdiff_t inputPosition[kStreams] = {0, 0};
    std::ptrdiff_t outputPosition[kStreams] = {0, 0};
    float sink = 0.0f; // takes the writes of an output that cannot be written
  };

  // Reads a set of 4 values into slot i; any other count leaves the slot unchanged.
  void ReadValueSet(const Zentu::Audio::DSP::IConstParamsValues& values, int slot);
  void UpdateEffectiveGain();
  void PointCurves();
  inline void Kernel();

  CSampleWalker m_walker;
  float m_gain[kSlots] = {1.0f, 1.0f, 1.0f};
  float m_spread[kSlots] = {0.0f, 0.0f, 0.0f};
  float m_pan[kSlots] = {0.0f, 0.0f, 0.0f};
  Zentu::Audio::DSP::Algorithm::TMemPeakEnvelopeFollower<float> m_peak;
  Zentu::Audio::DSP::Algorithm::TPeakEnvelopeFollower<float> m_hold;
  bool m_resetMax = false;
  float m_effectiveGain = 1.0f;
  Zentu::Math::CConstantFunction m_curveFunctions[CurveCount];
  Zentu::Containers::TPointersValueVector<const Zentu::Math::IFunction> m_curves;
  Zentu::CoreUtilities::TDynamicCollection<Zentu::Core::CDirty, Zentu::Core::IDirty> m_curvesDirty;
  Zentu::Audio::DSP::CParamsValues m_outputValues;
};

} // namespace PluginsFilters
