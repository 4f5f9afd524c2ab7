/*
 * Turns audio input into spectrum curves without producing audio. Parameter values are converted
 * from user units into samples, ratios and frame sizes and handed alike to one FFT analyser per
 * channel; blocks then push samples into the analysers, and UpdateOutputData flags the curves
 * whose analyser has new output. Parameter infos, curve infos, curve pointers and dirty flags are
 * separate lists tied together only by index, so their orders must change together. A sample rate
 * and then SetParameters must come before the analysers have frames to fill.
 */
#include "Zentu/Audio/DSP/FrequencyAnalyzerFilter.h"

#include "Zentu/Audio/DSP/DSPHelpers.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/Math/Function.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::ParamTypeContinuous;
using DataModel::Objects::ParamTypeStepped;

// Lowest level in dB, used for the analysers' floor and the lower end of the Level curve. The Min
// Level parameter repeats -200 as a literal, so change both together.
constexpr float kFloor = -200.0f;
// Frame sizes are chosen for this rate; other rates scale them to keep the resolution in Hz.
constexpr long double kReferenceRate = 44100.0L;
// Exponents of the frame size 2^(value + 4) that a parameter may reach: 2 to 65536 samples.
constexpr int kSmallestExponent = 1;
constexpr int kLargestExponent = 16;
// Upper bound after scaling by the rate: 65536 samples at sixteen times 44.1 kHz gives exactly
// 2^20.
constexpr std::int64_t kLargestFrame = std::int64_t(1) << 20;

void AddParam(CBaseCoreDSPFilter::CParamInfos& infos, const CParamInfo& info)
{
  const int index = infos.GetCount();
  infos.SetCount(index + 1, false);
  infos.GetElements()[index].CopyFrom(info);
}

// The order must follow EParam, because SetParameters looks up both values and defaults by that
// index. The Resolution value is an exponent less 4: 4 stands for 2^8 = 256 samples, the default 8
// for 4096 and 10 for 16384.
void FillParamInfos(CBaseCoreDSPFilter::CParamInfos& infos)
{
  AddParam(infos, CParamInfo("Resolution", ParamTypeStepped, 4.0f, 10.0f, 8.0f, "samples",
                             "Frame length of the analysis at 44.1 kHz",
                             new DataModel::Objects::CEnumToText("256;512;1024;2048;4096;8192;16384", 4)));
  AddParam(infos, CParamInfo("Update Rate", ParamTypeContinuous, 0.0f, 100.0f, 100.0f, "%",
                             "How often the spectrum is refreshed"));
  AddParam(infos, CParamInfo("Rise Time", ParamTypeContinuous, 0.0f, 1000.0f, 20.0f, "ms",
                             "Time for the level to rise 10 dB, times two"));
  AddParam(infos, CParamInfo("Fall Time", ParamTypeContinuous, 0.0f, 10000.0f, 1000.0f, "ms",
                             "Time for the level to fall 10 dB, times two"));
  AddParam(infos, CParamInfo("Peak Decay", ParamTypeContinuous, 0.0f, 100.0f, 10.0f, "dB/s",
                             "Speed at which the peak hold falls"));
  AddParam(infos, CParamInfo("Min Level", ParamTypeContinuous, -200.0f, 0.0f, -120.0f, "dB",
                             "Bins below this level show the floor"));
  AddParam(infos, CParamInfo("Auto Threshold", ParamTypeContinuous, 0.0f, 100.0f, 0.0f, "%",
                             "Threshold placed between the floor and the strongest bin"));
}

// Channel i owns entries 2i (level) and 2i + 1 (peak), the layout that PointCurves and
// UpdateOutputData also use. Two channels give "Spectrum (1)", "Spectrum Peak (1)", "Spectrum
// (2)", "Spectrum Peak (2)"; a single channel gets no number.
void FillCurveInfos(CBaseCoreDSPFilter::CCurveInfos& infos, int channels)
{
  const CParamInfo frequency("Frequency", ParamTypeContinuous, 0.0f, 22050.0f, 0.0f, "Hz");
  const CParamInfo level("Level", ParamTypeContinuous, kFloor, 0.0f, kFloor, "dB");
  infos.SetCount(2 * channels, false);
  for (int i = 0; i < channels; ++i)
  {
    const std::string suffix = channels > 1 ? " (" + std::to_string(i + 1) + ")" : std::string();
    infos.GetElements()[2 * i].CopyFrom(CCurveInfo(("Spectrum" + suffix).c_str(), frequency, level));
    infos.GetElements()[2 * i + 1].CopyFrom(CCurveInfo(("Spectrum Peak" + suffix).c_str(), frequency, level));
  }
}

// The frame length for exponent value v at rate fs: 2^(trunc(v) + 4) scaled from 44.1 kHz and
// rounded to a power of two. Out-of-range values and rates are held within 2 .. 2^20 samples.
int FrameSize(float value, double rate)
{
  // Held to a small range first, since converting a float too large for an int is undefined.
  const float held = std::min(std::max(value, -64.0f), 64.0f);
  const int exponent = std::min(std::max(static_cast<int>(held) + 4, kSmallestExponent), kLargestExponent);
  // Value 8 gives exponent 12, so 4096 samples at 44.1 kHz and 8192 at 88.2 kHz; the bin spacing
  // in Hz stays the same. The added 0.5 makes the later cast round to nearest.
  long double samples = static_cast<long double>(std::int64_t(1) << exponent) * rate * (1.0L / kReferenceRate) + 0.5L;
  // Limited while still floating point, so that an extreme rate cannot overflow the cast to int.
  samples = std::min(std::max(samples, 1.0L), static_cast<long double>(kLargestFrame));
  return std::max(NearestPowerOfTwo(static_cast<int>(samples)), 2);
}

// Frames per transform length, so that about 1 + 0.095 * value transforms complete per second.
int Overlap(int frameSize, float value, double rate)
{
  const double perSecond = 1.0 + static_cast<double>(0.095f * value);
  // At 44.1 kHz and 100 % the target is 10.5 transforms per second: 16384 samples give 3.9,
  // rounded to 4, while 4096 samples give 0.98, raised to 1. Short frames therefore complete more
  // transforms than the target.
  const double frames = std::trunc(std::max(frameSize * perSecond / rate, 1.0) + 0.5);
  // Never more frames than samples; the comparison is made in double, so only a value that fits is
  // cast.
  return frames < frameSize ? static_cast<int>(frames) : frameSize;
}

} // namespace

// A negative count becomes zero, which leaves valid empty arrays. The later members are sized from
// m_count, so it must stay declared before them in the class.
CSpectrumAnalyzer::CSpectrumAnalyzer(int channels)
  : m_processInfo(std::max(channels, 0), 0),
    m_count(std::max(channels, 0)),
    m_analyzers(new Algorithm::CFFTAnalyzer[static_cast<std::size_t>(m_count)]),
    m_curves(2 * m_count),
    m_curvesDirty(2 * m_count)
{
  FillParamInfos(InputParamInfos());
  FillCurveInfos(CurveInfos(), m_count);
  for (int i = 0; i < m_count; ++i)
  {
    m_analyzers[i].SetAllowShrink(false);
    m_analyzers[i].SetFloor(kFloor);
    m_analyzers[i].SetGain(1.0f);
    m_analyzers[i].SetSlope(0.0f);
  }
  PointCurves();
}

// The curve list is only sized here, not copied: the source's pointers lead to the source's own
// tables and would dangle once it is deleted. PointCurves fills the list with this object's
// tables.
CSpectrumAnalyzer::CSpectrumAnalyzer(const CSpectrumAnalyzer& other)
  : IFilter(),
    CBaseCoreDSPFilter(other),
    m_processInfo(other.m_processInfo),
    m_count(other.m_count),
    m_analyzers(new Algorithm::CFFTAnalyzer[static_cast<std::size_t>(other.m_count)]),
    m_curves(other.m_curves.GetCount()),
    m_curvesDirty(other.m_curvesDirty)
{
  for (int i = 0; i < m_count; ++i)
    m_analyzers[i] = other.m_analyzers[i];
  PointCurves();

  SeedRandom();
  // One draw serves every channel, so the channels of this copy share the same offset.
  const float offset = RandomInRange(0.0f, 1.0f);
  for (int i = 0; i < m_count; ++i)
  {
    Algorithm::CFFTAnalyzer& analyzer = m_analyzers[i];
    analyzer.SetAllowShrink(false);
    // Marked dirty only when the floor really changes, so copied tables that already fit are not
    // refreshed for nothing.
    if (analyzer.GetFloor() != kFloor)
    {
      analyzer.SetFloor(kFloor);
      analyzer.SetDirty(true);
    }
    analyzer.SetPhaseOffset(offset);
  }
}

CSpectrumAnalyzer::~CSpectrumAnalyzer() = default;

// The pointers stay good for the filter's life because the analyser array is allocated once, in
// the constructor, and never replaced.
void CSpectrumAnalyzer::PointCurves()
{
  auto& pointers = m_curves.GetPointers();
  for (int i = 0; i < m_count; ++i)
  {
    pointers[2 * i] = &m_analyzers[i].GetLevelTable();
    pointers[2 * i + 1] = &m_analyzers[i].GetPeakTable();
  }
}

const DataModel::Objects::IConstProductInfo& CSpectrumAnalyzer::GetProductInfo() const
{
  static const Core::TNeverDestroyed<DataModel::Objects::CProductInfo> info("Spectrum Analyzer", "1.0",
                                                                            "Zentu DSP framework", "Spectrum Analyzer");
  return info.Get();
}

int CSpectrumAnalyzer::GetTailLength() const
{
  // The first analyser can answer for the others, since SetParameters configures them alike.
  return m_count > 0 ? m_analyzers[0].ComputeTailLength() : 0;
}

void CSpectrumAnalyzer::SetParameters(const IConstParamsValues& values)
{
  const double rate = GetSampleRate();
  // The rate is a divisor below, so zero, negative, NaN and infinite rates leave the current
  // settings untouched.
  if (rate == 0.0 || !(rate > 0.0) || !std::isfinite(rate))
    return;

  float v[kParamCount];
  const IConstParamInfos& infos = GetInputParamInfos();
  for (int i = 0; i < kParamCount; ++i)
  {
    const float value = i < values.GetCount() ? values.GetValue(i) : infos.Get(i)->GetDefault();
    // A NaN would pass through the min/max limits in FrameSize and reach its cast to int, so it
    // has to be replaced here.
    v[i] = std::isfinite(value) ? value : infos.Get(i)->GetDefault();
  }

  const int frameSize = FrameSize(v[kFrameSize], rate);
  const int overlap = Overlap(frameSize, v[kUpdateRate], rate);
  // Milliseconds to samples: 20 ms at 44.1 kHz is 882.
  const float riseSamples = static_cast<float>(v[kRiseTime] * rate * 0.001);
  const float fallSamples = static_cast<float>(v[kFallTime] * rate * 0.001);
  // From dB per second to dB per sample.
  const float peakDecay = static_cast<float>(v[kPeakDecay] / rate);
  // Decibels to a power ratio, hence the factor 0.1: -120 dB becomes 1e-12.
  const float minLevel = std::pow(10.0f, 0.1f * v[kMinLevel]);
  const double autoRatio = 0.01 * static_cast<double>(v[kAutoThreshold]);

  for (int i = 0; i < m_count; ++i)
  {
    Algorithm::CFFTAnalyzer& analyzer = m_analyzers[i];
    analyzer.Configure(riseSamples, fallSamples, overlap, rate, frameSize);
    // Settings are compared before they are stored, so that sending the same minimum level again
    // does not refresh the tables.
    if (minLevel != analyzer.GetMinLevel())
    {
      analyzer.SetMinLevel(minLevel);
      analyzer.SetDirty(true);
    }
    if (!analyzer.IsUsingMinLevel())
    {
      analyzer.SetUseMinLevel(true);
      analyzer.SetDirty(true);
    }
    // Compared before rounding to single precision: a ratio a float cannot hold counts as a
    // change every time, which refreshes the tables at every update.
    if (autoRatio != static_cast<double>(analyzer.GetAutoRatio()))
    {
      analyzer.SetAutoRatio(static_cast<float>(autoRatio));
      analyzer.SetDirty(true);
    }
    if (!analyzer.IsUsingAutoThreshold())
    {
      analyzer.SetUseAutoThreshold(true);
      analyzer.SetDirty(true);
    }
    analyzer.SetPeakDecay(peakDecay);
  }
}

void CSpectrumAnalyzer::OnSampleRateChanged(bool&) {}

void CSpectrumAnalyzer::Reset()
{
  for (int i = 0; i < m_count; ++i)
    m_analyzers[i].Reset();
}

void CSpectrumAnalyzer::UpdateOutputData()
{
  for (int i = 0; i < m_count; ++i)
  {
    // Level and peak come from the same analyser, so new output flags both of its curves.
    if (m_analyzers[i].UpdateOutput())
    {
      m_curvesDirty.GetElements()[2 * i].SetDirty();
      m_curvesDirty.GetElements()[2 * i + 1].SetDirty();
    }
  }
}

void CSpectrumAnalyzer::ProcessBlock(IAudioStreams* inputs, IAudioStreams*, int sampleCount,
                                     const IParamsVariations* variations)
{
  // With too few inputs the whole block is dropped, its parameter values included.
  if (inputs == nullptr || inputs->GetCount() < m_count)
    return;
  // Only value set 0 is used, and before the first sample, so the new settings hold for the entire
  // block; further sets are ignored.
  if (variations != nullptr && variations->GetCount() > 0)
    static_cast<IFilter&>(*this).SetParameters(variations->Get(0));
  const IConstAudioStreams& streams = *inputs;
  for (int i = 0; i < m_count; ++i)
  {
    const IAudioStream& stream = *streams.Get(i);
    const float* data = stream.GetData();
    // A channel without data adds no samples to its analyser; the other channels carry on.
    if (data == nullptr)
      continue;
    const long stride = stream.GetStride();
    Algorithm::CFFTAnalyzer& analyzer = m_analyzers[i];
    for (int k = 0; k < sampleCount; ++k)
      analyzer.AddSample(data[k * stride]);
  }
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Zentu
