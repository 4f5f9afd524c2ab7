/*
 * Widens or narrows each stereo frame, applies gain and pan, and meters the result. ProcessBlock
 * loads the settings into slots, walks both streams frame by frame and hands each frame to Kernel,
 * which uses the effective gain that UpdateEffectiveGain derives from slot 0. Code that changes
 * slot 0 must therefore refresh that gain before the next frame. UpdateOutputs reads the same slot
 * and the two envelope followers to publish curves and dB readings.
 */
#include "PluginsFilters/StereoMixerChannel.h"

#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/CoreUtilities/Collection.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/Math/Interpolators.h"
#include "Zentu/Math/LookupTable.h"

#include <cmath>
#include <new>

namespace PluginsFilters {

using namespace Zentu::Audio::DSP;
using namespace Zentu::DataModel::Objects;

namespace {

using CParamInfoCollection =
    Zentu::CoreUtilities::TCollection<CParamInfo, IConstParamInfo, Zentu::Containers::IVector<IConstParamInfo>>;
using CCurveInfoCollection =
    Zentu::CoreUtilities::TCollection<CCurveInfo, IConstCurveInfo, Zentu::Containers::IVector<IConstCurveInfo>>;
using CdBTable = Zentu::Core::TLookupTable<float, Zentu::Core::TLinearInterpolator<float, float>>;

constexpr int kdBTablePoints = 2048;

IParamValueToText* SignedOneDecimal()
{
  return new CParamValueToText("%+.1f", "{value}");
}

CParamInfo Continuous(const char* name, float min, float max, const char* unit)
{
  return CParamInfo(name, ParamTypeContinuous, min, max, 0.0f, unit, "", SignedOneDecimal());
}

const IConstParamInfos& ChannelInputParamInfos()
{
  // The entries must follow EParam, because ReadValueSet and SetParameters pick values by that
  // index.
  static const CParamInfo* const infos = new const CParamInfo[CStereoMixerChannel::ParamCount]{
      Continuous("Gain", -60.0f, 60.0f, "dB"),
      Continuous("Spread", -100.0f, 100.0f, "%"),
      Continuous("Pan", -100.0f, 100.0f, "%"),
      CParamInfo("Reset Max", ParamTypePlainSwitch, 0.0f, 1.0f, 0.0f, "", ""),
  };
  static const Zentu::Core::TNeverDestroyed<CParamInfoCollection> collection(CStereoMixerChannel::ParamCount, infos);
  return collection.Get();
}

const IConstParamInfos& ChannelOutputParamInfos()
{
  // Three readings for the left side come before three for the right. UpdateOutputs relies on this
  // layout when it adds 1 and 2 to a channel's base index.
  static const CParamInfo* const infos = new const CParamInfo[CStereoMixerChannel::OutputCount]{
      Continuous("Peak(L)", -60.0f, 0.0f, "dB"),      Continuous("Peak Hold(L)", -60.0f, 0.0f, "dB"),
      Continuous("Max Peak(L)", -60.0f, 10.0f, "dB"), Continuous("Peak(R)", -60.0f, 0.0f, "dB"),
      Continuous("Peak Hold(R)", -60.0f, 0.0f, "dB"), Continuous("Max Peak(R)", -60.0f, 10.0f, "dB"),
  };
  static const Zentu::Core::TNeverDestroyed<CParamInfoCollection> collection(CStereoMixerChannel::OutputCount, infos);
  return collection.Get();
}

CCurveInfo GainCurveInfo(const char* name)
{
  // A linear gain of -60 to +60 dB over the audio band.
  const CParamInfo x("Frequency", ParamTypeContinuous, 20.0f, 22000.0f, 20.0f, "Hz", "");
  // The bounds are factors: 20 * log10(0.001) = -60 and 20 * log10(1000) = +60.
  const CParamInfo y("Gain", ParamTypeContinuous, 0.001f, 1000.0f, 1.0f, "dB", "");
  return CCurveInfo(name, x, y);
}

const IConstCurveInfos& ChannelCurveInfos()
{
  static const CCurveInfo* const infos = new const CCurveInfo[CStereoMixerChannel::CurveCount]{
      GainCurveInfo("Frequency Response (Gain)"),
      GainCurveInfo("Frequency Response (Gain) 1"),
      GainCurveInfo("Frequency Response (Gain) 2"),
  };
  static const Zentu::Core::TNeverDestroyed<CCurveInfoCollection> collection(CStereoMixerChannel::CurveCount, infos);
  return collection.Get();
}

float TwentyLog10(float x)
{
  return 20.0f * std::log10(x);
}

// -60 .. 0 dB, the peak and peak-hold readings.
const CdBTable& dBTable()
{
  // The range has to start above 0, where log10 has no finite value.
  static const Zentu::Core::TNeverDestroyed<CdBTable> table(kdBTablePoints, &TwentyLog10, 0.001f, 1.0f);
  return table.Get();
}

// 0 .. +10 dB, the maximum peak above full scale.
const CdBTable& dBPlusTable()
{
  // 10^0.5 is about 3.162, which is +10 dB, the top of the Max Peak range.
  static const Zentu::Core::TNeverDestroyed<CdBTable> table(kdBTablePoints, &TwentyLog10, 1.0f,
                                                            static_cast<float>(std::pow(10.0, 0.5)));
  return table.Get();
}

} // namespace

CStereoMixerChannel::CStereoMixerChannel()
  : m_curves(CurveCount), m_curvesDirty(CurveCount), m_outputValues(OutputCount)
{
  SetInputParamInfos(ChannelInputParamInfos());
  SetOutputParamInfos(ChannelOutputParamInfos());
  SetCurveInfos(ChannelCurveInfos());
  // Built here so that the audio thread never builds them.
  dBTable();
  dBPlusTable();
  PointCurves();
}

// The copy builds its own m_curves, since the source's pointers lead into the source object and
// would dangle once it is gone. The walker's copied pointers are set again by ProcessBlock before
// it uses them.
CStereoMixerChannel::CStereoMixerChannel(const CStereoMixerChannel& other)
  : IFilter(),
    CBaseCoreDSPFilter(other),
    m_walker(other.m_walker),
    m_peak(other.m_peak),
    m_hold(other.m_hold),
    m_resetMax(other.m_resetMax),
    m_effectiveGain(other.m_effectiveGain),
    m_curves(CurveCount),
    m_curvesDirty(other.m_curvesDirty),
    m_outputValues(other.m_outputValues)
{
  // The settings travel with the copy, so that its effective gain and its slots agree.
  for (int slot = 0; slot < kSlots; ++slot)
  {
    m_gain[slot] = other.m_gain[slot];
    m_spread[slot] = other.m_spread[slot];
    m_pan[slot] = other.m_pan[slot];
  }
  PointCurves();
}

CStereoMixerChannel::~CStereoMixerChannel() = default;

// Only running out of memory becomes a null result, which the caller has to check; other
// exceptions pass through.
IFilter* CStereoMixerChannel::Clone() const
{
  try
  {
    return new CStereoMixerChannel(*this);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

const IConstProductInfo& CStereoMixerChannel::GetProductInfo() const
{
  static const Zentu::Core::TNeverDestroyed<CProductInfo> info("Stereo Channel Strip", "1", "Copyright (c) Ostrel", "");
  return info.Get();
}

const IProcessInfo& CStereoMixerChannel::GetProcessInfo() const
{
  static const Zentu::Core::TNeverDestroyed<CProcessInfo> info(kStreams, kStreams);
  return info.Get();
}

// Fills the list with the addresses of this object's own functions, so each constructor has to
// call it.
void CStereoMixerChannel::PointCurves()
{
  auto& pointers = m_curves.GetPointers();
  for (int i = 0; i < CurveCount; ++i)
    pointers[i] = &m_curveFunctions[i];
}

void CStereoMixerChannel::ReadValueSet(const IConstParamsValues& values, int slot)
{
  if (values.GetCount() != ParamCount)
    return;
  // For the step sets the dB step becomes a factor: the gain ramps linearly in dB.
  m_gain[slot] = std::pow(10.0f, 0.05f * values.GetValue(ParamGain));
  // Percent becomes a fraction: -50 gives -0.5. In a step set this is an increment to add, whereas
  // the gain step is a factor to multiply by.
  m_spread[slot] = 0.01f * values.GetValue(ParamSpread);
  m_pan[slot] = 0.01f * values.GetValue(ParamPan);
}

void CStereoMixerChannel::UpdateEffectiveGain()
{
  // The divisor cancels the largest boost that spread and pan can cause. With gain 1, pan 0.5 and
  // spread 0 it gives 1 / 1.5 = 0.667, so Kernel scales left by 0.5 * 0.667 = 0.333 and right by
  // 1.5 * 0.667 = 1.
  m_effectiveGain = m_gain[0] / ((1.0f + std::fabs(m_pan[0])) * (1.0f + std::fabs(m_spread[0])));
}

void CStereoMixerChannel::SetParameters(const IConstParamsValues& values)
{
  // Values sent this early are dropped, not stored, so they have to be sent again once the rate is
  // known.
  if (GetSampleRate() == 0.0)
    return;
  ReadValueSet(values, 0);
  if (values.GetCount() > ParamResetMax)
  {
    // Switching on and switching off both clear the maximum. Repeating the same value does not, so
    // sending it with every block is harmless to the reading.
    const bool reset = values.GetValue(ParamResetMax) > 0.5f;
    if (reset != m_resetMax)
    {
      m_resetMax = reset;
      m_peak.ClearMemory();
    }
  }
  UpdateEffectiveGain();
}

int CStereoMixerChannel::GetTailLength() const
{
  const int peak = m_peak.GetTailLength();
  const int hold = m_hold.GetTailLength();
  return peak > hold ? peak : hold;
}

void CStereoMixerChannel::OnSampleRateChanged(bool&)
{
  // Times are in samples. At 44100 Hz the hold lasts 66150, rounded to the nearest sample, and the
  // fall times are 35280 and 26460.
  const double rate = GetSampleRate();
  m_hold.SetTimes(static_cast<int>(1.5 * rate + 0.5), static_cast<float>(0.8 * rate));
  m_peak.SetTimes(0, static_cast<float>(0.6 * rate));
}

void CStereoMixerChannel::Reset()
{
  m_peak.Reset();
  m_hold.Reset();
}

inline void CStereoMixerChannel::Kernel()
{
  const float l = m_walker.frame[Left];
  const float r = m_walker.frame[Right];
  const float s = m_spread[0];
  const float p = m_pan[0];
  // At s = -1 both sides become l + r; at s = 1 they become l - r and r - l. Both are formed from
  // l and r before the frame is overwritten.
  const float l1 = l - s * r;
  const float r1 = r - s * l;
  m_walker.frame[Left] = (1.0f - p) * m_effectiveGain * l1;
  m_walker.frame[Right] = (1.0f + p) * m_effectiveGain * r1;

  // The meters see the finished frame. The hold follower is fed the peak envelopes, not the
  // samples, so m_peak has to run first.
  m_peak.Process(m_walker.frame);
  m_peak.UpdateMemory(Left);
  m_peak.UpdateMemory(Right);
  const float peaks[kStreams] = {m_peak.GetEnvelope(Left), m_peak.GetEnvelope(Right)};
  m_hold.Process(peaks);
}

void CStereoMixerChannel::ProcessBlock(IAudioStreams* inputs, IAudioStreams* outputs, int sampleCount,
                                       const IParamsVariations* variations)
{
  if (inputs == nullptr || outputs == nullptr || inputs->GetCount() < kStreams || outputs->GetCount() < kStreams)
    return;

  // Set 0 holds the values for the first frame, set 1 their change per frame and set 2 the change
  // of that change. Further sets are ignored; without sets, slot 0 stays where the last block left
  // it.
  int sets = variations != nullptr ? variations->GetCount() : 0;
  if (sets > kSlots)
    sets = kSlots;
  for (int s = 1; s < sets; ++s)
    ReadValueSet(variations->Get(s), s);
  if (sets > 0)
    SetParameters(variations->Get(0));

  CSampleWalker& w = m_walker;
  for (int c = 0; c < kStreams; ++c)
  {
    const IAudioStream* in = inputs->Get(c);
    w.input[c] = in->GetData();
    w.inputStride[c] = in->GetStride();
    w.inputPosition[c] = 0;
    IAudioStream* out = outputs->Get(c);
    w.output[c] = out->GetData();
    w.outputStride[c] = out->GetStride();
    if (w.output[c] == nullptr)
    {
      // A stream that cannot be written (silence) takes nothing.
      w.output[c] = &w.sink;
      w.outputStride[c] = 0;
    }
    w.outputPosition[c] = 0;
  }
  // A missing input leaves the outputs unwritten, but the settings above have already been taken
  // over.
  for (int c = 0; c < kStreams; ++c)
    if (w.input[c] == nullptr)
      return;

  for (int j = 0; j < sampleCount; ++j)
  {
    // Both inputs are read before either output is written, so a stream may be processed in place.
    for (int c = 0; c < kStreams; ++c)
      w.frame[c] = w.input[c][w.inputPosition[c]];
    Kernel();
    for (int c = 0; c < kStreams; ++c)
    {
      w.output[c][w.outputPosition[c]] = w.frame[c];
      w.inputPosition[c] += w.inputStride[c];
      w.outputPosition[c] += w.outputStride[c];
    }
    if (sets > 1)
    {
      // Steps advance before the values they drive.
      for (int k = sets - 2; k >= 0; --k)
      {
        // With spread slots 0, 0.1 and 0.01, the first frame uses 0, then step and value both
        // become 0.11, and after the second frame they are 0.12 and 0.23. The last slot stays
        // constant.
        m_gain[k] *= m_gain[k + 1];
        m_spread[k] += m_spread[k + 1];
        m_pan[k] += m_pan[k + 1];
      }
      UpdateEffectiveGain();
    }
  }
}

void CStereoMixerChannel::UpdateOutputs()
{
  const float gain = m_gain[0];
  const float pan = m_pan[0];
  // Spread is left out here. Gain 2 and pan 0.5 give 2 for the gain, 0.5 * 2 / 1.5 = 0.667 for the
  // left and 1.5 * 2 / 1.5 = 2 for the right.
  const float values[CurveCount] = {gain, (1.0f - pan) * gain / (1.0f + std::fabs(pan)),
                                    (1.0f + pan) * gain / (1.0f + std::fabs(pan))};
  for (int i = 0; i < CurveCount; ++i)
  {
    // An unchanged value raises no flag, so steady settings cause no redraw requests.
    if (m_curveFunctions[i].GetValue() != values[i])
    {
      m_curveFunctions[i].SetValue(values[i]);
      m_curvesDirty.GetElements()[i].SetDirty();
    }
  }

  const CdBTable& dB = dBTable();
  const CdBTable& dBPlus = dBPlusTable();
  for (int c = 0; c < kStreams; ++c)
  {
    const int base = c == Left ? OutputPeakL : OutputPeakR;
    const float memory = m_peak.GetMemory(c);
    m_outputValues.SetValue(base, dB.Evaluate(m_peak.GetEnvelope(c)));
    m_outputValues.SetValue(base + 1, dB.Evaluate(m_hold.GetEnvelope(c)));
    // The maximum can pass full scale, so its size picks the table: 0.5 reads about -6 dB from the
    // first, 2.0 about +6 dB from the second.
    m_outputValues.SetValue(base + 2, memory <= 1.0f ? dB.Evaluate(memory) : dBPlus.Evaluate(memory));
  }
}

} // namespace PluginsFilters
