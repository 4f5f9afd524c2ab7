#include "PluginsFilters/Oscilloscope.h"

#include "PluginsFilters/OscilloscopeKernels.h"
#include "PluginsFilters/OscilloscopeTables.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"

#include <algorithm>
#include <cstring>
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

// Samples taken at a time; bounds the work buffers on the stack.
constexpr int kRun = 512;

// n values into the ring from position first on (wrapping); n is at most the ring's size.
void CopyIntoRing(float* ring, int mask, int first, const float* values, int n)
{
  first &= mask;
  const int head = std::min(n, mask + 1 - first);
  std::memcpy(ring + first, values, sizeof(float) * static_cast<std::size_t>(head));
  std::memcpy(ring, values + head, sizeof(float) * static_cast<std::size_t>(n - head));
}

void CopyFromRing(const float* ring, int mask, int first, float* values, int n)
{
  first &= mask;
  const int head = std::min(n, mask + 1 - first);
  std::memcpy(values, ring + first, sizeof(float) * static_cast<std::size_t>(head));
  std::memcpy(values + head, ring, sizeof(float) * static_cast<std::size_t>(n - head));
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
    m_tailDelay(other.m_tailDelay),
    m_track(other.m_track),
    m_counter(other.m_counter),
    m_ringsWritten(other.m_ringsWritten)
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
  // Never destroyed, as the tables: process() may still run at exit.
  static const Zentu::Core::TNeverDestroyed<Zentu::DataModel::Objects::CProductInfo> info(
      "Oscilloscope", "2.0", "Copyright (c) Ostrel", "Audio Oscilloscope");
  return info.Get();
}

const IProcessInfo& COscilloscope::GetProcessInfo() const
{
  static const Zentu::Core::TNeverDestroyed<CProcessInfo> info(1, 0);
  return info.Get();
}

int COscilloscope::GetTailLength() const
{
  return m_waveform.GetCount() + m_tailDelay;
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
  m_counter.SetBins(kHistogramBins); // forgets what was counted, as the histogram's table does
  m_countsChanged = false;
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
  m_tailDelay = std::max(m_tailDelay, m_delay);
}

void COscilloscope::OnSampleRateChanged(bool&)
{
  const double rate = GetSampleRate();
  const int samples = ToSampleCount(rate + 0.5);
  m_waveform.SetCount(samples);
  m_dataSync.SetSampleRate(rate);
  if (samples > 0 && samples == m_histogram.GetWindow() && !m_ringsWritten)
    m_histogram.GetTable().Zero(); // its window is empty already
  else
    m_histogram.SetWindow(samples);
  m_counter.SetWindow(samples);
  m_delayLine.SetSize(ToSampleCount(rate * 0.3 + 0.5));
  m_lineBehind = 0; // the waveform no longer holds what the line missed
  UpdateDelay();
}

void COscilloscope::Reset()
{
  // Rings that took no sample since they were last emptied (an instance being set up resets
  // them twice) are not emptied again: that would cost more than a short render itself.
  if (m_ringsWritten)
  {
    m_waveform.Reset();
    m_histogram.Clear();
    m_delayLine.Fill(0.0f);
    m_ringsWritten = false;
  }
  else
  {
    m_histogram.GetTable().Zero();
  }
  m_newData = false;
  m_dataSync.DataRead();
  m_counter.Clear();
  m_countsChanged = false;
  m_lineBehind = 0;
  m_track = CTriggerTrack();
  m_track.valid = m_viewMode == ViewModeTrigger;
  m_tailDelay = m_delay; // the line holds nothing from before
  // Silent blocks are skipped once the rings hold nothing but silence; emptied, they no longer do
  // (an empty histogram shows no bar where silence shows one at 0), so the tail is played again.
  ClearSilenceCounter();
}

void COscilloscope::Capture(const float* samples, int stride, int count)
{
  m_ringsWritten = true;
  // Usually the samples go straight into the rings: with no delay the line is rebuilt from the
  // waveform when read.
  const int mask = m_delayLine.GetMask();
  if ((m_delay & mask) == 0 && mask < m_waveform.GetCount() && stride == 1 && m_counter.IsCounting())
  {
    m_lineBehind = std::min(m_lineBehind + std::min(count, mask + 1), mask + 1);
    m_delayLine.SetIndex(m_delayLine.GetIndex() + (count & mask));
    CaptureRun<true>(samples, count);
    return;
  }
  CaptureThroughLine(samples, stride, count);
}

void COscilloscope::CaptureThroughLine(const float* samples, int stride, int count)
{
  float* line = m_delayLine.GetData();
  const int mask = m_delayLine.GetMask();
  const int delay = m_delay & mask; // a clone keeps its delay before its line has a size
  const bool deferLine = delay == 0 && mask < m_waveform.GetCount();
  if (!deferLine)
    CatchUpDelayLine();
  float gathered[kRun];
  float delayed[kRun];
  // A run must not overwrite a cell that one of its own samples still has to read.
  const int longest = std::min(kRun, mask + 1 - delay);
  int index = m_delayLine.GetIndex();
  while (count > 0)
  {
    const int n = std::min(count, longest);
    const float* x = samples;
    if (stride != 1)
    {
      for (int k = 0; k < n; ++k)
        gathered[k] = samples[static_cast<std::ptrdiff_t>(k) * stride];
      x = gathered;
    }
    if (deferLine)
      m_lineBehind = std::min(m_lineBehind + n, mask + 1);
    else
      CopyIntoRing(line, mask, index + 1, x, n);
    if (delay > 0)
      CopyFromRing(line, mask, index + 1 - delay, delayed, n);
    index = (index + n) & mask;
    CaptureRun<false>(delay > 0 ? delayed : x, n);
    samples += static_cast<std::ptrdiff_t>(n) * stride;
    count -= n;
  }
  m_delayLine.SetIndex(index);
}

template <bool InPlace>
void COscilloscope::CaptureRun(const float* x, int n)
{
  const CHistogram::Table& table = m_histogram.GetTable();
  const OscilloscopeKernels::CBinRule rule = {table.GetMin(), table.GetMax(), table.GetScale()};
  // In place, both rings take the samples; otherwise one may not be sized yet.
  float spareCopy[InPlace ? 1 : kRun];
  std::uint8_t spareBins[InPlace ? 1 : kRun];
  while (n > 0)
  {
    int k = n;
    float* copy = m_waveform.ReservePush(k);
    std::uint8_t* bins = m_counter.Reserve(k);
    if (!InPlace && (copy == nullptr || bins == nullptr))
      k = std::min(k, kRun);
    const OscilloscopeKernels::CRunResult run = OscilloscopeKernels::ProcessRun(
        rule, x, k, InPlace || copy != nullptr ? copy : spareCopy, InPlace || bins != nullptr ? bins : spareBins);
    if (InPlace || copy != nullptr)
      m_waveform.CommitPush(k);
    if (InPlace || bins != nullptr)
      m_counter.Commit(run.binCount);
    if (run.newestNaN >= 0)
      m_track.lastNaN = m_track.pushes + run.newestNaN; // in no bin; the trigger search must see it
    m_countsChanged = m_countsChanged || run.binCount > 0;
    m_track.pushes += k;
    x += k;
    n -= k;
  }
}

void COscilloscope::ProcessBlock(IAudioStreams* inputs, IAudioStreams*, int sampleCount,
                                 const IParamsVariations* variations)
{
  if (inputs == nullptr || inputs->GetCount() <= 0)
    return;
  ProcessStream(static_cast<const IAudioStreams*>(inputs)->Get(0), sampleCount, variations);
}

// A null stream is silence.
void COscilloscope::ProcessStream(const IAudioStream* stream, int sampleCount, const IParamsVariations* variations)
{
  if (variations != nullptr && variations->GetCount() > 0)
    SetParameters(variations->Get(0));
  if (GetSilenceCounter() == 0)
    m_tailDelay = m_delay; // a block of audio: the tail starts afresh

  static const float silence = 0.0f;
  const float* samples = stream != nullptr ? stream->GetData() : nullptr;
  int stride = stream != nullptr ? stream->GetStride() : 0;
  if (samples == nullptr)
  {
    samples = &silence;
    stride = 0;
  }
  const int count = sampleCount > 0 ? sampleCount : 0;
  Capture(samples, stride, count);
  m_dataSync.AddSamples(count);
  m_newData = count != 0;
}

void COscilloscope::SkipSamples(int count)
{
  if (count <= 0)
    return;
  m_ringsWritten = true;
  m_dataSync.AddSamples(count);
  CatchUpDelayLine(); // before the waveform stops mirroring the input
  static const float zeros[kRun] = {};
  for (int left = count; left > 0; left -= kRun)
    m_waveform.PushBlock(zeros, std::min(left, kRun));
  m_track.pushes += count;
}

void COscilloscope::CatchUpDelayLine() const
{
  if (m_lineBehind <= 0)
    return;
  const float* entries = m_waveform.GetTable().GetData() + CWaveform::Table::LeadingGuards;
  const int size = m_waveform.GetCount();
  float* line = m_delayLine.GetData();
  const int mask = m_delayLine.GetMask();
  const int index = m_delayLine.GetIndex();
  int from = m_waveform.GetWriteIndex();
  for (int k = 0; k < m_lineBehind; ++k)
  {
    from = from == 0 ? size - 1 : from - 1;
    line[(index - k) & mask] = entries[from];
  }
  m_lineBehind = 0;
}

void COscilloscope::PublishCounts()
{
  if (!m_countsChanged)
    return;
  m_countsChanged = false;
  m_counter.GetCounts(m_histogram.GetTable().GetData() + CHistogram::Table::LeadingGuards);
}

// Same origin as the waveform's FindTrigger, without scanning the whole ring on every update:
// only the samples pushed since the last update are searched, newest first, unless the crossing
// was not followed (new trigger settings, mode change) or a sample that is not a number is still
// in the ring (the full scan stops at it).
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
    track.searched = track.pushes;
    track.valid = true;
    return;
  }
  FollowCrossings();
  const std::int64_t distance = track.crossing < 0 ? 0 : track.pushes - track.crossing;
  const int origin = distance >= 1 && distance < size ? static_cast<int>(track.crossing % size) : write;
  m_waveform.SetStart(origin);
  m_waveform.SetEnd(origin);
}

// The newest crossing among the samples pushed since the last search. A crossing at the oldest
// sample of the ring or before it does not place the origin, so the ring always holds the
// sample before each one searched.
void COscilloscope::FollowCrossings()
{
  CTriggerTrack& track = m_track;
  const int size = m_waveform.GetCount();
  const int fresh = static_cast<int>(std::min<std::int64_t>(track.pushes - track.searched, size - 1));
  track.searched = track.pushes;
  if (fresh <= 0)
    return;
  const float* ring = GetWaveform().GetTable().GetData() + CWaveform::Table::LeadingGuards;
  const int write = m_waveform.GetWriteIndex();
  // The fresh samples end just before the write index: after the wrap first, then before it.
  const int recent = std::min(fresh, write);
  if (recent > 0)
  {
    const int first = write - recent;
    const int found = OscilloscopeKernels::FindNewestCrossing(
        ring + first, recent, ring[first > 0 ? first - 1 : size - 1], m_triggerValue, m_triggerDirection);
    if (found >= 0)
    {
      track.crossing = track.pushes - recent + found;
      return;
    }
  }
  const int older = fresh - recent;
  if (older > 0)
  {
    const int first = size - older;
    const int found = OscilloscopeKernels::FindNewestCrossing(ring + first, older, ring[first - 1], m_triggerValue,
                                                              m_triggerDirection);
    if (found >= 0)
      track.crossing = track.pushes - fresh + found;
  }
}

void COscilloscope::UpdateOutputData()
{
  PublishCounts();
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
