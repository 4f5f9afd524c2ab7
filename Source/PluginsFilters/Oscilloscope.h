#pragma once

// The product's own analysis filter: one audio channel in, no audio out, and two curves for the
// display: "Waveform", the last second of the (optionally delayed) signal, and "Histogram", the
// distribution of the sample values over that second.
//
// Threads: everything runs on the host's audio thread, serialised by the caller. The display
// evaluates the two curves and clears the dirty flags without a lock; the waveform's end
// marker hides samples written after the last UpdateOutputs. Capturing allocates nothing,
// takes no lock and makes no virtual call; all storage is sized in SetSampleRate.
//
// Samples are taken a run at a time: one pass copies them into the waveform's ring and writes
// their histogram bins into the counter's ring, where they are counted as integers; with a
// delay they go through the delay line first. The histogram's table is brought up to date at
// each UpdateOutputs, which is when the display reads it, and so is the trigger crossing.

#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Dirty.h"
#include "Zentu/Math/CircularBuffer.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/Histogram.h"
#include "Zentu/Math/WindowBinCounter.h"

#include <cstdint>

namespace PluginsFilters {

class COscilloscope : public Zentu::Audio::DSP::CBaseCoreDSPFilter
{
public:
  using CWaveform = Zentu::Math::CCircularLUTFunction;
  using CHistogram = Zentu::Math::CHistogram;
  using CDelayLine = Zentu::Core::TCircularBuffer<float>;

  // Items of "View Mode".
  enum EViewMode
  {
    ViewModeFlow = 0,
    ViewModeLoop = 1,
    ViewModeTrigger = 2
  };

  // Items of "Trigger Direction": the waveform's own direction constants.
  enum ETriggerDirection
  {
    TriggerUp = CWaveform::Up,
    TriggerDown = CWaveform::Down
  };

  // Input parameters, in host order.
  enum EParam
  {
    ParamViewMode = 0,
    ParamSync,
    ParamDelay,
    ParamTriggerValue,
    ParamTriggerDirection,
    ParamCount
  };

  // Output curves.
  enum ECurve
  {
    CurveWaveform = 0,
    CurveHistogram,
    CurveCount
  };

  static constexpr float kMaxDelayMs = 300.0f;
  static constexpr int kHistogramBins = 151;

  COscilloscope();
  // Copies the capture, the settings and the data pacing's refresh rate; the delay line starts
  // empty and the clone must be given a sample rate before it processes.
  COscilloscope(const COscilloscope& other);
  COscilloscope& operator=(const COscilloscope&) = delete;
  ~COscilloscope() override;

  Zentu::Audio::DSP::IFilter* Clone() const override;
  const Zentu::DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
  // Values 0 to 4: view mode, sync, delay (ms), trigger value, trigger direction. Missing
  // values keep the current setting.
  void SetParameters(const Zentu::Audio::DSP::IConstParamsValues& values) override;
  // One input ("In"), no output.
  const Zentu::Audio::DSP::IProcessInfo& GetProcessInfo() const override;
  // One second of samples once a sample rate is set, plus the delay: silence has to pass the delay
  // line before the waveform and the histogram hold nothing else. A delay shortened during the
  // tail still counts, as samples already read through it were older than the silence.
  int GetTailLength() const override;
  // The own type, so that a container that knows it checks the pacing without a virtual call.
  Zentu::Audio::DSP::COutputDataSync* GetOutputDataSync() override { return &m_dataSync; }
  const Zentu::Audio::DSP::IOutputCurves& GetOutputCurves() const override { return m_curves; }
  Zentu::Audio::DSP::IDirtyFlags& GetOutputCurvesDirty() override { return m_dirty; }

  // The block entry for an owner that knows this type (the stereo adapter): the same as Process
  // on a block whose inputs are this one stream (none when null) and whose outputs are empty,
  // without the stream lists and the virtual calls.
  void ProcessInputStream(const Zentu::Audio::DSP::IAudioStream* input, int sampleCount,
                          const Zentu::Audio::DSP::IParamsVariations* variations)
  {
    ClearSilenceCounter();
    if (input != nullptr)
      ProcessStream(input, sampleCount, variations);
  }

  int GetViewMode() const { return m_viewMode; }
  bool GetSync() const { return m_sync; }
  float GetDelayMs() const { return m_delayMs; }
  int GetDelay() const { return m_delay; }
  float GetTriggerValue() const { return m_triggerValue; }
  int GetTriggerDirection() const { return m_triggerDirection; }
  const CWaveform& GetWaveform() const { return m_waveform; }
  const CHistogram& GetHistogram() const { return m_histogram; }
  const CDelayLine& GetDelayLine() const
  {
    CatchUpDelayLine();
    return m_delayLine;
  }

protected:
  void SkipSamples(int count) override;
  void UpdateOutputData() override;
  void OnSampleRateChanged(bool& resetParams) override;
  void Reset() override;
  void ProcessBlock(Zentu::Audio::DSP::IAudioStreams* inputs, Zentu::Audio::DSP::IAudioStreams* outputs,
                    int sampleCount, const Zentu::Audio::DSP::IParamsVariations* variations) override;

private:
  // The most recent crossing of the trigger value, kept while the view mode is Trigger so that
  // a display update searches only the samples pushed since the last one. Samples are numbered
  // by their push since the last reset; ring position = number modulo size.
  struct CTriggerTrack
  {
    std::int64_t pushes = 0;    // samples pushed since the last reset
    std::int64_t crossing = -1; // number of the first sample past the newest crossing, -1: none
    std::int64_t searched = 0;  // samples before this number have been searched for crossings
    std::int64_t lastNaN = -1;  // number of the newest sample that is not a number, -1: none
    bool valid = false;         // crossing follows the current trigger value and direction
  };

  void InitRanges();
  void UpdateDelay();
  // Every view mode captures alike: trigger crossings are searched at display updates.
  [[gnu::always_inline]] inline void Capture(const float* samples, int stride, int count);
  [[gnu::noinline]] void CaptureThroughLine(const float* samples, int stride, int count);
  template <bool InPlace>
  [[gnu::always_inline]] inline void CaptureRun(const float* samples, int n);
  void ProcessStream(const Zentu::Audio::DSP::IAudioStream* stream, int sampleCount,
                     const Zentu::Audio::DSP::IParamsVariations* variations);
  void PublishCounts();
  void CatchUpDelayLine() const;
  void PlaceTrigger();
  void FollowCrossings();

  bool m_newData = false;
  CWaveform m_waveform;
  int m_delay = 0;
  Zentu::Audio::DSP::COutputDataSync m_dataSync;
  CHistogram m_histogram;
  // With no delay the line is only written when something reads it: its newest m_lineBehind
  // samples are then taken from the waveform, which received the same samples.
  mutable CDelayLine m_delayLine;
  mutable int m_lineBehind = 0;
  Zentu::Containers::TPointersValueVector<const Zentu::Math::IFunction> m_curves;
  Zentu::CoreUtilities::TDynamicCollection<Zentu::Core::CDirty, Zentu::Core::IDirty> m_dirty;
  int m_viewMode = ViewModeFlow;
  bool m_sync = false;
  float m_triggerValue = 0.0f;
  int m_triggerDirection = TriggerUp;
  // The "Delay" value in milliseconds, kept so the delay follows a change of sample rate.
  float m_delayMs = 0.0f;
  // The longest delay in force since the last block that was not silence.
  int m_tailDelay = 0;
  CTriggerTrack m_track;
  // The histogram's counts; its table holds them as of the last UpdateOutputs.
  Zentu::Math::CWindowBinCounter m_counter;
  bool m_countsChanged = false;
  // The waveform, the histogram's window and the delay line took samples since they were last
  // emptied; until then they hold only what emptying them gives.
  bool m_ringsWritten = false;
};

} // namespace PluginsFilters
