#pragma once

// The oscilloscope as it was written before its capture worked a run of samples at a time: one
// sample after the other through the delay line, the waveform's Push and the histogram's Add.
// Kept as the reference that the block-wise filter must match bit for bit.

#include "PluginsFilters/OscilloscopeTables.h"
#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"
#include "Zentu/Audio/DSP/MidSideFromStereoFilter.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"

#include <algorithm>
#include "Zentu/Audio/DSP/StereoFromMonoFilter.h"
#include "Zentu/Containers/PointersValueVector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Dirty.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/Math/CircularBuffer.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/Histogram.h"

#include <cstdint>
#include <new>

namespace ZentuTest {

using namespace Zentu::Audio::DSP;
using PluginsFilters::GetOscilloscopeCurveInfos;
using PluginsFilters::GetOscilloscopeParamInfos;

class CReferenceOscilloscope : public CBaseCoreDSPFilter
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

  CReferenceOscilloscope();
  // Copies the capture, the settings and the data pacing's refresh rate; the delay line starts
  // empty and the clone must be given a sample rate before it processes.
  CReferenceOscilloscope(const CReferenceOscilloscope& other);
  CReferenceOscilloscope& operator=(const CReferenceOscilloscope&) = delete;
  ~CReferenceOscilloscope() override;

  IFilter* Clone() const override;
  const Zentu::DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
  // Values 0 to 4: view mode, sync, delay (ms), trigger value, trigger direction. Missing
  // values keep the current setting.
  void SetParameters(const IConstParamsValues& values) override;
  // One input ("In"), no output.
  const IProcessInfo& GetProcessInfo() const override;
  // One second of samples once a sample rate is set.
  int GetTailLength() const override;
  IOutputDataSync* GetOutputDataSync() override { return &m_dataSync; }
  const IOutputCurves& GetOutputCurves() const override { return m_curves; }
  IDirtyFlags& GetOutputCurvesDirty() override { return m_dirty; }

  int GetViewMode() const { return m_viewMode; }
  bool GetSync() const { return m_sync; }
  float GetDelayMs() const { return m_delayMs; }
  int GetDelay() const { return m_delay; }
  float GetTriggerValue() const { return m_triggerValue; }
  int GetTriggerDirection() const { return m_triggerDirection; }
  const CWaveform& GetWaveform() const { return m_waveform; }
  const CHistogram& GetHistogram() const { return m_histogram; }
  const CDelayLine& GetDelayLine() const { return m_delayLine; }

protected:
  void SkipSamples(int count) override;
  void UpdateOutputData() override;
  void OnSampleRateChanged(bool& resetParams) override;
  void Reset() override;
  void ProcessBlock(IAudioStreams* inputs, IAudioStreams* outputs, int sampleCount,
                    const IParamsVariations* variations) override;

private:
  // The most recent crossing of the trigger value, followed sample by sample while the view
  // mode is Trigger, so that a display update does not have to scan the whole ring. Samples
  // are numbered by their push since the last reset; ring position = number modulo size.
  struct CTriggerTrack
  {
    std::int64_t pushes = 0;    // samples pushed since the last reset
    std::int64_t crossing = -1; // number of the first sample past the newest crossing, -1: none
    std::int64_t lastNaN = -1;  // number of the newest sample that is not a number, -1: none
    float previous = 0.0f;      // the sample pushed last (the cleared ring holds zeros)
    bool valid = false;         // crossing follows the current trigger value and direction
  };

  void InitRanges();
  void UpdateDelay();
  template <bool Track>
  void Capture(const float* samples, int stride, int count);
  template <bool Track>
  void PushWaveform(float value);
  void PlaceTrigger();

  bool m_newData = false;
  CWaveform m_waveform;
  int m_delay = 0;
  int m_tailDelay = 0; // the longest delay since the last block of audio
  COutputDataSync m_dataSync;
  CHistogram m_histogram;
  CDelayLine m_delayLine;
  Zentu::Containers::TPointersValueVector<const Zentu::Math::IFunction> m_curves;
  Zentu::CoreUtilities::TDynamicCollection<Zentu::Core::CDirty, Zentu::Core::IDirty> m_dirty;
  int m_viewMode = ViewModeFlow;
  bool m_sync = false;
  float m_triggerValue = 0.0f;
  int m_triggerDirection = TriggerUp;
  // The "Delay" value in milliseconds, kept so the delay follows a change of sample rate.
  float m_delayMs = 0.0f;
  CTriggerTrack m_track;
};

namespace ReferenceDetail {

// Far above any real sample rate; keeps every count and its conversion defined.
constexpr double kMaxSampleCount = 16777216.0;

// (int)value for a count of samples: 0 for NaN and values below 1, capped above.
inline int ToSampleCount(double value)
{
  if (!(value >= 0.0))
    return 0;
  if (value > kMaxSampleCount)
    return static_cast<int>(kMaxSampleCount);
  return static_cast<int>(value);
}

// The "Delay" range; a value that is not a number takes the default, 0.
inline float ClampDelayMs(float ms)
{
  if (!(ms >= 0.0f))
    return 0.0f;
  return ms > CReferenceOscilloscope::kMaxDelayMs ? CReferenceOscilloscope::kMaxDelayMs : ms;
}

inline int ViewModeOf(float value)
{
  if (value <= 0.5f)
    return CReferenceOscilloscope::ViewModeFlow;
  if (value <= 1.5f)
    return CReferenceOscilloscope::ViewModeLoop;
  return CReferenceOscilloscope::ViewModeTrigger; // NaN too
}

} // namespace ReferenceDetail

using namespace ReferenceDetail;

inline CReferenceOscilloscope::CReferenceOscilloscope() : m_curves(CurveCount), m_dirty(CurveCount)
{
  SetInputParamInfos(GetOscilloscopeParamInfos());
  SetCurveInfos(GetOscilloscopeCurveInfos());
  InitRanges();
}

inline CReferenceOscilloscope::CReferenceOscilloscope(const CReferenceOscilloscope& other)
  : IFilter(),
    CBaseCoreDSPFilter(other),
    m_newData(other.m_newData),
    m_waveform(other.m_waveform),
    m_delay(other.m_delay),
    m_tailDelay(other.m_tailDelay),
    m_histogram(other.m_histogram),
    m_curves(CurveCount),
    m_dirty(other.m_dirty),
    m_viewMode(other.m_viewMode),
    m_sync(other.m_sync),
    m_triggerValue(other.m_triggerValue),
    m_triggerDirection(other.m_triggerDirection),
    m_delayMs(other.m_delayMs),
    m_track(other.m_track)
{
  m_dataSync.SetRefreshRate(other.m_dataSync.GetRefreshRate());
  InitRanges();
}

inline CReferenceOscilloscope::~CReferenceOscilloscope() = default;

inline IFilter* CReferenceOscilloscope::Clone() const
{
  try
  {
    return new CReferenceOscilloscope(*this);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

inline const Zentu::DataModel::Objects::IConstProductInfo& CReferenceOscilloscope::GetProductInfo() const
{
  static const Zentu::DataModel::Objects::CProductInfo info("Oscilloscope", "2.0", "Copyright (c) Ostrel",
                                                            "Audio Oscilloscope");
  return info;
}

inline const IProcessInfo& CReferenceOscilloscope::GetProcessInfo() const
{
  static const CProcessInfo info(1, 0);
  return info;
}

inline int CReferenceOscilloscope::GetTailLength() const
{
  return m_waveform.GetCount() + m_tailDelay;
}

inline void CReferenceOscilloscope::InitRanges()
{
  auto& curves = m_curves.GetPointers();
  curves[CurveWaveform] = &m_waveform;
  curves[CurveHistogram] = &m_histogram.GetOutput();
  m_waveform.SetMin(-1.0f);
  m_waveform.SetMax(0.0f);
  m_histogram.SetMin(-1.0f);
  m_histogram.SetMax(1.0f);
  m_histogram.SetCount(kHistogramBins);
}

inline void CReferenceOscilloscope::SetParameters(const IConstParamsValues& values)
{
  const int count = values.GetCount();
  if (count > ParamViewMode)
  {
    const int viewMode = ViewModeOf(values.GetValue(ParamViewMode));
    if (viewMode == ViewModeTrigger && m_viewMode != ViewModeTrigger)
      m_track.valid = false; // crossings were not followed in the other modes
    m_viewMode = viewMode;
  }
  if (count > ParamSync)
  {
    const bool sync = values.GetValue(ParamSync) > 0.5f;
    if (sync != m_sync)
    {
      m_sync = sync;
      Reset();
    }
  }
  if (count > ParamDelay)
  {
    m_delayMs = ClampDelayMs(values.GetValue(ParamDelay));
    UpdateDelay();
  }
  if (count > ParamTriggerValue)
  {
    const float triggerValue = values.GetValue(ParamTriggerValue);
    if (!(triggerValue == m_triggerValue))
      m_track.valid = false;
    m_triggerValue = triggerValue;
  }
  if (count > ParamTriggerDirection)
  {
    const int direction = values.GetValue(ParamTriggerDirection) > 0.5f ? TriggerDown : TriggerUp;
    if (direction != m_triggerDirection)
      m_track.valid = false;
    m_triggerDirection = direction;
  }
}

inline void CReferenceOscilloscope::UpdateDelay()
{
  const int delay = ToSampleCount(static_cast<double>(m_delayMs) * GetSampleRate() * 0.001);
  // The line holds at least 300 ms; a delay of its whole size would read the newest sample.
  const int longest = m_delayLine.GetMask();
  m_delay = delay < longest ? delay : longest;
  m_tailDelay = std::max(m_tailDelay, m_delay);
}

inline void CReferenceOscilloscope::OnSampleRateChanged(bool&)
{
  const double rate = GetSampleRate();
  const int samples = ToSampleCount(rate + 0.5);
  m_waveform.SetCount(samples);
  m_dataSync.SetSampleRate(rate);
  m_histogram.SetWindow(samples);
  m_delayLine.SetSize(ToSampleCount(rate * 0.3 + 0.5));
  UpdateDelay();
}

inline void CReferenceOscilloscope::Reset()
{
  m_waveform.Reset();
  m_newData = false;
  m_dataSync.DataRead();
  m_histogram.Clear();
  m_delayLine.Fill(0.0f);
  m_track = CTriggerTrack();
  m_track.valid = m_viewMode == ViewModeTrigger;
  m_tailDelay = m_delay;
  ClearSilenceCounter(); // the emptied rings fill with silence again
}

template <bool Track>
inline void CReferenceOscilloscope::PushWaveform(float value)
{
  if (Track)
  {
    const float level = m_triggerValue;
    const float previous = m_track.previous;
    const bool crossed =
        m_triggerDirection == TriggerUp ? (previous <= level && value > level) : (previous >= level && value < level);
    if (crossed)
      m_track.crossing = m_track.pushes;
    m_track.previous = value;
  }
  m_waveform.Push(value);
  ++m_track.pushes;
}

template <bool Track>
inline void CReferenceOscilloscope::Capture(const float* samples, int stride, int count)
{
  float* line = m_delayLine.GetData();
  const int mask = m_delayLine.GetMask();
  const int delay = m_delay;
  int index = m_delayLine.GetIndex();
  const CHistogram::Table& bins = m_histogram.GetTable();
  const float low = bins.GetMin();
  const float high = bins.GetMax();
  const float scale = bins.GetScale();
  for (int i = 0; i < count; ++i, samples += stride)
  {
    index = (index + 1) & mask;
    line[index] = *samples;
    const float delayed = line[(index - delay) & mask];
    PushWaveform<Track>(delayed);
    if (delayed == delayed)
    {
      // Infinities clamp into the end bins like any value beyond the range.
      const float clamped = delayed > high ? high : (delayed < low ? low : delayed);
      m_histogram.Add(static_cast<int>((clamped - low) * scale + 0.5f));
    }
    else
    {
      m_histogram.Add(-1);                  // in no bin, but in the window
      m_track.lastNaN = m_track.pushes - 1; // the trigger search must see it
    }
  }
  m_delayLine.SetIndex(index);
}

inline void CReferenceOscilloscope::ProcessBlock(IAudioStreams* inputs, IAudioStreams*, int sampleCount,
                                                 const IParamsVariations* variations)
{
  if (inputs == nullptr || inputs->GetCount() <= 0)
    return;
  if (variations != nullptr && variations->GetCount() > 0)
    SetParameters(variations->Get(0));
  if (GetSilenceCounter() == 0)
    m_tailDelay = m_delay;

  static const float silence = 0.0f;
  const IAudioStream* stream = static_cast<const IAudioStreams*>(inputs)->Get(0);
  const float* samples = stream != nullptr ? stream->GetData() : nullptr;
  int stride = stream != nullptr ? stream->GetStride() : 0;
  if (samples == nullptr)
  {
    samples = &silence;
    stride = 0;
  }
  const int count = sampleCount > 0 ? sampleCount : 0;
  if (m_viewMode == ViewModeTrigger)
    Capture<true>(samples, stride, count);
  else
    Capture<false>(samples, stride, count);
  m_dataSync.AddSamples(count);
  m_newData = count != 0;
}

inline void CReferenceOscilloscope::SkipSamples(int count)
{
  if (count <= 0)
    return;
  m_dataSync.AddSamples(count);
  if (m_viewMode == ViewModeTrigger)
  {
    for (int i = 0; i < count; ++i)
      PushWaveform<true>(0.0f);
  }
  else
  {
    for (int i = 0; i < count; ++i)
      PushWaveform<false>(0.0f);
  }
}

// Same origin as the waveform's FindTrigger, without scanning the ring on every update: the
// scan runs only when the crossing was not followed (new trigger settings, mode change) or
// when a sample that is not a number is still in the ring (the scan stops at it).
inline void CReferenceOscilloscope::PlaceTrigger()
{
  const int size = m_waveform.GetCount();
  if (size <= 0)
    return;
  CTriggerTrack& track = m_track;
  const bool nanInRing = track.lastNaN >= 0 && track.pushes - track.lastNaN <= size;
  const int write = m_waveform.GetWriteIndex();
  if (!track.valid || nanInRing)
  {
    m_waveform.FindTrigger(m_triggerValue, m_triggerDirection);
    int distance = write - m_waveform.GetStart();
    if (distance < 0)
      distance += size;
    track.crossing = distance == 0 ? -1 : track.pushes - distance;
    track.previous = m_waveform.GetTable()[write == 0 ? size - 1 : write - 1];
    track.valid = true;
    return;
  }
  const std::int64_t distance = track.crossing < 0 ? 0 : track.pushes - track.crossing;
  const int origin = distance >= 1 && distance < size ? static_cast<int>(track.crossing % size) : write;
  m_waveform.SetStart(origin);
  m_waveform.SetEnd(origin);
}

inline void CReferenceOscilloscope::UpdateOutputData()
{
  if (!m_newData)
    return;
  m_newData = false;
  const int write = m_waveform.GetWriteIndex();
  switch (m_viewMode)
  {
  case ViewModeLoop:
    m_waveform.SetStart(0);
    m_waveform.SetEnd(write);
    break;
  case ViewModeTrigger:
    PlaceTrigger();
    break;
  default:
    m_waveform.SetStart(write);
    m_waveform.SetEnd(write);
    break;
  }
  m_histogram.Normalise();
  for (int i = 0; i < CurveCount; ++i)
    m_dirty.GetElements()[i].SetDirty();
}

using CReferenceTopFilter = TMSLRFromStereoFilter<TStereoFromMonoFilter<CReferenceOscilloscope>>;

} // namespace ZentuTest
