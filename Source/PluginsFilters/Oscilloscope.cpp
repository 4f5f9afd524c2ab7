#include "PluginsFilters/Oscilloscope.h"

#include "PluginsFilters/OscilloscopeTables.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"

#include <new>

namespace PluginsFilters {

using namespace Zentu::Audio::DSP;

namespace {

// Far above any real sample rate; keeps every count and its conversion defined.
constexpr double kMaxSampleCount = 16777216.0;

// (int)value for a count of samples: 0 for NaN and values below 1, capped above.
int ToSampleCount(double value)
{
  if (!(value >= 0.0))
    return 0;
  if (value > kMaxSampleCount)
    return static_cast<int>(kMaxSampleCount);
  return static_cast<int>(value);
}

// The "Delay" range; a value that is not a number takes the default, 0.
float ClampDelayMs(float ms)
{
  if (!(ms >= 0.0f))
    return 0.0f;
  return ms > COscilloscope::kMaxDelayMs ? COscilloscope::kMaxDelayMs : ms;
}

int ViewModeOf(float value)
{
  if (value <= 0.5f)
    return COscilloscope::ViewModeFlow;
  if (value <= 1.5f)
    return COscilloscope::ViewModeLoop;
  return COscilloscope::ViewModeTrigger; // NaN too
}

} // namespace

COscilloscope::COscilloscope() : m_curves(CurveCount), m_dirty(CurveCount)
{
  SetInputParamInfos(GetOscilloscopeParamInfos());
  SetCurveInfos(GetOscilloscopeCurveInfos());
  InitRanges();
}

COscilloscope::COscilloscope(const COscilloscope& other)
  : IFilter(),
    CBaseCoreDSPFilter(other),
    m_newData(other.m_newData),
    m_waveform(other.m_waveform),
    m_delay(other.m_delay),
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

COscilloscope::~COscilloscope() = default;

IFilter* COscilloscope::Clone() const
{
  try
  {
    return new COscilloscope(*this);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

const Zentu::DataModel::Objects::IConstProductInfo& COscilloscope::GetProductInfo() const
{
  static const Zentu::DataModel::Objects::CProductInfo info("Oscilloscope", "2.0", "Copyright (c) Ostrel",
                                                            "Audio Oscilloscope");
  return info;
}

const IProcessInfo& COscilloscope::GetProcessInfo() const
{
  static const CProcessInfo info(1, 0);
  return info;
}

int COscilloscope::GetTailLength() const
{
  return m_waveform.GetCount();
}

void COscilloscope::InitRanges()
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

void COscilloscope::SetParameters(const IConstParamsValues& values)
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

void COscilloscope::UpdateDelay()
{
  const int delay = ToSampleCount(static_cast<double>(m_delayMs) * GetSampleRate() * 0.001);
  // The line holds at least 300 ms; a delay of its whole size would read the newest sample.
  const int longest = m_delayLine.GetMask();
  m_delay = delay < longest ? delay : longest;
}

void COscilloscope::OnSampleRateChanged(bool&)
{
  const double rate = GetSampleRate();
  const int samples = ToSampleCount(rate + 0.5);
  m_waveform.SetCount(samples);
  m_dataSync.SetSampleRate(rate);
  m_histogram.SetWindow(samples);
  m_delayLine.SetSize(ToSampleCount(rate * 0.3 + 0.5));
  UpdateDelay();
}

void COscilloscope::Reset()
{
  m_waveform.Reset();
  m_newData = false;
  m_dataSync.DataRead();
  m_histogram.Clear();
  m_delayLine.Fill(0.0f);
  m_track = CTriggerTrack();
  m_track.valid = m_viewMode == ViewModeTrigger;
}

template <bool Track>
inline void COscilloscope::PushWaveform(float value)
{
  if (Track)
  {
    const float level = m_triggerValue;
    const float previous = m_track.previous;
    const bool crossed = m_triggerDirection == TriggerUp ? (previous <= level && value > level)
                                                         : (previous >= level && value < level);
    if (crossed)
      m_track.crossing = m_track.pushes;
    m_track.previous = value;
  }
  m_waveform.Push(value);
  ++m_track.pushes;
}

template <bool Track>
void COscilloscope::Capture(const float* samples, int stride, int count)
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
      m_track.lastNaN = m_track.pushes - 1; // not counted; the trigger search must see it
    }
  }
  m_delayLine.SetIndex(index);
}

void COscilloscope::ProcessBlock(IAudioStreams* inputs, IAudioStreams*, int sampleCount,
                                 const IParamsVariations* variations)
{
  if (inputs == nullptr || inputs->GetCount() <= 0)
    return;
  if (variations != nullptr && variations->GetCount() > 0)
    SetParameters(variations->Get(0));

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

void COscilloscope::SkipSamples(int count)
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
void COscilloscope::PlaceTrigger()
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

void COscilloscope::UpdateOutputData()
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

} // namespace PluginsFilters
