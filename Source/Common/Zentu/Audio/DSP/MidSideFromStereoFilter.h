#pragma once

// Mid/side adapters over a stereo filter F (two inputs).
//
// TMidSideFromStereoFilterBase<F> converts the two input channels L and R into the pair F sees,
// under a control value o: o = -1 passes L and R unchanged, o = 0 gives mid (L + R) / 2 and
// side (R - L) / 2, values between blend. F's outputs, when it has any, are converted back
// with the exact inverse. F's channel labels "(L)" and "(R)" become "(1)" and "(2)". How the
// control is obtained is left to a derived class (SetControlValue).
//
// TMSLRFromStereoFilter<F> adds the parameter "Stereo Mode" ("Stereo;Mid-Side") in front of
// F's parameters and takes the control from it.
//
// Threads: the caller's (the host's audio thread for processing), serialised, no lock. The
// converted inputs grow to the largest block seen and are reused; a block allocates nothing
// once they and the inner value sets have reached their size.

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/Filter.h"
#include "Zentu/Audio/DSP/FilterOutputsFace.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Audio/DSP/StereoToMidSideInfo.h"
#include "Zentu/Containers/VectorMux.h"
#include "Zentu/Core/ProcessorFeatures.h"
#include "Zentu/CoreUtilities/Collection.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Zentu {
namespace Audio {
namespace DSP {

namespace MidSideDetail {

// Samples j to j + 7 under the factors p and m (plus and minus).
__attribute__((target("avx"))) inline void ConvertEight(const float* l, const float* r, float* a, float* b, int j,
                                                        __m256 p, __m256 m)
{
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m256 L = _mm256_loadu_ps(l + j);
  const __m256 R = _mm256_loadu_ps(r + j);
  _mm256_storeu_ps(a + j, _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(p, R), _mm256_mul_ps(m, L)), half));
  _mm256_storeu_ps(b + j, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(m, R), _mm256_mul_ps(p, L)), half));
}

// The same for o = 0, mid/side itself: both factors are then 1, and 1 * x is x bit for bit (a
// NaN keeps its payload, and the sum or difference quiets it as the product would), so the
// products are left out.
__attribute__((target("avx"))) inline void SumDifferenceEight(const float* l, const float* r, float* a, float* b, int j)
{
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m256 L = _mm256_loadu_ps(l + j);
  const __m256 R = _mm256_loadu_ps(r + j);
  _mm256_storeu_ps(a + j, _mm256_mul_ps(_mm256_add_ps(R, L), half));
  _mm256_storeu_ps(b + j, _mm256_mul_ps(_mm256_sub_ps(R, L), half));
}

// Samples first to count - 1 under the factors plus and minus, four at a time with SSE2 and
// then one at a time: the whole block on a processor without AVX, the rest after the eights.
inline void ConvertFrom(const float* l, const float* r, float* a, float* b, int first, int count, float plus,
                        float minus)
{
  const __m128 p = _mm_set1_ps(plus);
  const __m128 m = _mm_set1_ps(minus);
  const __m128 half = _mm_set1_ps(0.5f);
  int j = first;
  for (; j + 4 <= count; j += 4)
  {
    const __m128 L = _mm_loadu_ps(l + j);
    const __m128 R = _mm_loadu_ps(r + j);
    _mm_storeu_ps(a + j, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(p, R), _mm_mul_ps(m, L)), half));
    _mm_storeu_ps(b + j, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(m, R), _mm_mul_ps(p, L)), half));
  }
  for (; j < count; ++j)
  {
    a[j] = (plus * r[j] + minus * l[j]) * 0.5f;
    b[j] = (minus * r[j] - plus * l[j]) * 0.5f;
  }
}

// True when x is exactly 1 (a plain bit compare, cheaper than a float compare with its NaN test).
inline bool IsOne(float x)
{
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits == 0x3f800000u;
}

// Eight samples at a time where the processor has AVX, then the rest; the same operations lane
// by lane, so the same results.
__attribute__((target("avx"))) inline void ConvertWithAVX(const float* l, const float* r, float* a, float* b, int count,
                                                          float plus, float minus)
{
  int j = 0;
  if (IsOne(plus) && IsOne(minus))
  {
    // Four batches a turn: the loop's own steps are then under a tenth of the work.
    for (; j + 32 <= count; j += 32)
    {
      SumDifferenceEight(l, r, a, b, j);
      SumDifferenceEight(l, r, a, b, j + 8);
      SumDifferenceEight(l, r, a, b, j + 16);
      SumDifferenceEight(l, r, a, b, j + 24);
    }
    for (; j + 8 <= count; j += 8)
      SumDifferenceEight(l, r, a, b, j);
  }
  else
  {
    const __m256 p = _mm256_set1_ps(plus);
    const __m256 m = _mm256_set1_ps(minus);
    for (; j + 16 <= count; j += 16)
    {
      ConvertEight(l, r, a, b, j, p, m);
      ConvertEight(l, r, a, b, j + 8, p, m);
    }
    if (j + 8 <= count)
    {
      ConvertEight(l, r, a, b, j, p, m);
      j += 8;
    }
  }
  _mm256_zeroupper();
  if (j < count)
    ConvertFrom(l, r, a, b, j, count, plus, minus);
}

// The conversion under a control value o that stays put for the block, several samples at a
// time; the same operations in the same order as one sample at a time.
inline void Convert(const float* l, const float* r, float* a, float* b, int count, float o)
{
  const float plus = o + 1.0f;
  const float minus = 1.0f - o;
  if (Core::ProcessorHasAVX())
    ConvertWithAVX(l, r, a, b, count, plus, minus);
  else
    ConvertFrom(l, r, a, b, 0, count, plus, minus);
}

// Whether T has the direct block entry of a two-input filter: ProcessInputStreams(first,
// second, sample count, variations), the same as Process on those two streams and no outputs.
template <class T, class = void>
struct THasStereoInputEntry : std::false_type
{
};

template <class T>
struct THasStereoInputEntry<
    T, std::void_t<decltype(std::declval<T&>().ProcessInputStreams(
           std::declval<IAudioStream*>(), std::declval<IAudioStream*>(), 0, std::declval<const IParamsVariations*>()))>>
  : std::true_type
{
};

} // namespace MidSideDetail

template <class F>
class TMidSideFromStereoFilterBase : public CFilterOutputsFace
{
public:
  using CParamInfos = TStereoToMidSideInfo<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
  using CStringInfos = TStereoToMidSideInfo<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
  using CCurveInfos = TStereoToMidSideInfo<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
  using CSurfaceInfos = TStereoToMidSideInfo<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
  using COwnParams = CoreUtilities::TCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
  using CStreams = CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream>;

  // Control state indexes: the value, its per-sample increment, the increment of that.
  enum
  {
    ControlValue = 0,
    ControlIncrement = 1,
    ControlIncrement2 = 2,
    ControlStateCount = 3
  };

  TMidSideFromStereoFilterBase() : TMidSideFromStereoFilterBase(F()) {}

  // The control state is copied with F, so a clone converts like its source.
  TMidSideFromStereoFilterBase(const TMidSideFromStereoFilterBase& other) : TMidSideFromStereoFilterBase(other.m_inner)
  {
    m_controlIndex = other.m_controlIndex;
    for (int i = 0; i < ControlStateCount; ++i)
      m_control[i] = other.m_control[i];
    SetControlParameter(*other.m_ownParams.Get(0));
  }

  TMidSideFromStereoFilterBase& operator=(const TMidSideFromStereoFilterBase&) = delete;
  ~TMidSideFromStereoFilterBase() override = default;

  const DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return m_inner.GetProductInfo(); }

  // F first; then, when asked, the defaults of every input parameter (control included).
  void SetSampleRate(double rate, bool& resetParams) override
  {
    m_inner.SetSampleRate(rate, resetParams);
    if (!resetParams)
      return;
    const int count = m_inputParamInfos.GetCount();
    CParamsValues defaults(count);
    for (int i = 0; i < count; ++i)
      defaults.SetValue(i, m_inputParamInfos.Get(i)->GetDefault());
    SetParameters(defaults);
  }

  void ReleaseBuffers() override
  {
    for (int i = 0; i < m_converted.GetCount(); ++i)
      m_converted.GetElements()[i].Resize(0, true);
    m_inner.ReleaseBuffers();
  }

  // The converted channels and F's value sets reach their largest size here; their lengths and
  // contents stay as they were.
  void ReserveBuffers(int maxSampleCount) override
  {
    auto& converted = m_converted.GetElements();
    for (int i = 0; i < m_converted.GetCount(); ++i)
    {
      const int length = converted[i].GetLength();
      if (maxSampleCount > length)
      {
        converted[i].Resize(maxSampleCount, false);
        converted[i].Resize(length, false);
      }
    }
    const int sets = m_innerVariations.GetCount();
    m_innerVariations.Resize(ControlStateCount, false);
    m_innerVariations.SetValuesCount(m_inputParamInfos.GetCount() - 1);
    m_innerVariations.Resize(sets, false);
    m_inner.ReserveBuffers(maxSampleCount);
  }

  const IConstParamInfos& GetInputParamInfos() const override { return m_inputParamInfos; }
  IParamInfos& GetInputParamInfos() override { return m_inputParamInfos; }

  // Values 1 on go to F (its own parameters from index 0); value 0 carries the control.
  void SetParameters(const IConstParamsValues& values) override
  {
    const int count = values.GetCount();
    if (count <= 0)
      return;
    m_inner.SetParameters(CConstParamsValuesDeMux(values, 1, count - 1));
    SetControlValue(values, 0);
  }

  const IProcessInfo& GetProcessInfo() const override { return m_inner.GetProcessInfo(); }
  int GetTailLength() const override { return m_inner.GetTailLength(); }
  int GetLatency() const override { return m_inner.GetLatency(); }

  void Process(const CProcessData& data) override
  {
    if constexpr (MidSideDetail::THasStereoInputEntry<F>::value)
    {
      if (m_innerInputs >= kConvertedCount && m_innerOutputs == 0)
      {
        ProcessToStereoEntry(data);
        return;
      }
    }
    ProcessThroughLists(data);
  }

  // The inputs are not converted; the control still follows the block's values, so that a
  // mode change made while the input is silent or the plug-in bypassed takes effect.
  bool ProcessSilence(const CProcessData& data) override
  {
    const int innerOutputs = m_innerOutputs;
    if (innerOutputs > 0 && Count(data.outputs) < innerOutputs)
      return false;
    const int count = data.sampleCount > 0 ? data.sampleCount : 0;
    const int sets = SetCount(data.variations);
    CopyInnerVariations(data.variations, sets);
    CProcessData inner = data;
    inner.variations = &m_innerVariations;
    const bool result = m_inner.ProcessSilence(inner);
    TakeControl(data.variations, sets);
    if (innerOutputs > 0)
      ConvertOutputsBack(*data.outputs, count, sets);
    else
      AdvanceControl(count, sets);
    return result;
  }

  IOutputDataSync* GetOutputDataSync() override { return m_inner.GetOutputDataSync(); }
  void UpdateOutputs() override { m_inner.UpdateOutputs(); }

  const ILegacyPresets& GetLegacyPresets() const override { return m_inner.GetLegacyPresets(); }

  F& GetInner() { return m_inner; }
  const F& GetInner() const { return m_inner; }
  // The control value o in use (-1 left/right, 0 mid/side).
  float GetControl() const { return m_control[ControlValue]; }

protected:
  // Stores control state index (0, 1 or 2) from one value set of the block.
  virtual void SetControlValue(const IConstParamsValues& values, int index) = 0;

  // Entry 0 of the own parameter list, in front of F's parameters.
  void SetControlParameter(const DataModel::Objects::IConstParamInfo& info)
  {
    m_ownParams.Set(0, new DataModel::Objects::CParamInfo(info));
  }

  int m_controlIndex = 0;
  // Starts as the default "Stereo" (o = -1) until the first values arrive.
  float m_control[ControlStateCount] = {-1.0f, 0.0f, 0.0f};

private:
  static constexpr const char* kFirstLabel = "(1)";
  static constexpr const char* kSecondLabel = "(2)";
  static constexpr int kConvertedCount = 2;

  explicit TMidSideFromStereoFilterBase(const F& inner)
    : m_inner(inner),
      m_inputParamInfosOfInner(static_cast<const F&>(m_inner).GetInputParamInfos(), kFirstLabel, kSecondLabel),
      m_outputParamInfos(static_cast<const F&>(m_inner).GetOutputParamInfos(), kFirstLabel, kSecondLabel),
      m_stringInfos(static_cast<const F&>(m_inner).GetStringInfos(), kFirstLabel, kSecondLabel),
      m_curveInfos(static_cast<const F&>(m_inner).GetCurveInfos(), kFirstLabel, kSecondLabel),
      m_surfaceInfos(static_cast<const F&>(m_inner).GetSurfaceInfos(), kFirstLabel, kSecondLabel),
      m_ownParams(1),
      m_inputParamInfos(&m_ownParams, &m_inputParamInfosOfInner),
      m_converted(kConvertedCount),
      // F's channels are fixed once it exists; the block does not ask again.
      m_innerInputs(m_inner.GetProcessInfo().GetInputs().GetCount()),
      m_innerOutputs(m_inner.GetProcessInfo().GetOutputs().GetCount())
  {
    this->SetOutputParts({&m_outputParamInfos, &m_inner.GetOutputParamsValues(), &m_stringInfos,
                          &m_inner.GetOutputStrings(), &m_curveInfos, &m_inner.GetOutputCurves(),
                          &m_inner.GetOutputCurvesDirty(), &m_surfaceInfos, &m_inner.GetOutputSurfaces(),
                          &m_inner.GetOutputSurfacesDirty()});
  }

  static int Count(const IAudioStreams* streams) { return streams != nullptr ? streams->GetCount() : 0; }

  // Process for an F with two inputs, no output and the direct two-stream entry: the streams go
  // to F without lists.
  void ProcessToStereoEntry(const CProcessData& data)
  {
    if (Count(data.inputs) < m_innerInputs)
      return;
    const int count = data.sampleCount > 0 ? data.sampleCount : 0;
    SizeConverted(count);
    const int sets = SetCount(data.variations);
    const bool passThrough = TakeInputs(data, count, sets);
    CopyInnerVariations(data.variations, sets);
    // A block without sets reaches F without a list (the same to F), which it tests without a
    // virtual call.
    const IParamsVariations* innerSets = sets > 0 ? &m_innerVariations : nullptr;
    if (passThrough)
      m_inner.ProcessInputStreams(data.inputs->Get(0), data.inputs->Get(1), data.sampleCount, innerSets);
    else
      m_inner.ProcessInputStreams(m_converted.Get(0), m_converted.Get(1), data.sampleCount, innerSets);
  }

  // Process for any F, through stream lists; out of line, so that the direct entry stays short.
  __attribute__((noinline)) void ProcessThroughLists(const CProcessData& data)
  {
    const int innerInputs = m_innerInputs;
    const int innerOutputs = m_innerOutputs;
    if ((innerInputs > 0 && Count(data.inputs) < innerInputs) ||
        (innerOutputs > 0 && Count(data.outputs) < innerOutputs))
      return;
    const int count = data.sampleCount > 0 ? data.sampleCount : 0;
    SizeConverted(count);
    const int sets = SetCount(data.variations);
    const bool passThrough = innerInputs > 0 && TakeInputs(data, count, sets);
    CopyInnerVariations(data.variations, sets);
    CProcessData inner = data;
    inner.inputs = passThrough ? data.inputs : &m_converted;
    inner.variations = &m_innerVariations;
    m_inner.F::Process(inner);
    if (innerOutputs > 0)
    {
      TakeControl(data.variations, sets);
      ConvertOutputsBack(*data.outputs, count, sets);
    }
  }

  // The block's control, then its inputs converted for F; true when F can read the block's own
  // inputs instead. Left/right passes through, so that a non-finite sample of one channel (0
  // times infinity) cannot reach the other.
  __attribute__((always_inline)) bool TakeInputs(const CProcessData& data, int count, int sets)
  {
    TakeControl(data.variations, sets);
    const bool passThrough = sets < 2 && m_control[ControlValue] == -1.0f;
    if (!passThrough)
      ConvertInputs(*data.inputs, count, sets);
    return passThrough;
  }

  // How many of the block's value sets carry the control (at most 3).
  static int SetCount(const IParamsVariations* variations)
  {
    const int sets = variations != nullptr ? variations->GetCount() : 0;
    return sets < ControlStateCount ? sets : ControlStateCount;
  }

  // SetControlValue for each of the block's first sets (SetCount of them).
  void TakeControl(const IParamsVariations* variations, int sets)
  {
    for (int i = 0; i < sets; ++i)
      SetControlValue(variations->Get(i), i);
  }

  // Sized in every mode, so that a switch to mid/side allocates nothing.
  void SizeConverted(int count)
  {
    auto& converted = m_converted.GetElements();
    for (int i = 0; i < kConvertedCount; ++i)
      if (converted[i].GetLength() != count)
        converted[i].Resize(count, false);
  }

  // One sample's step of the control ramp, highest order first.
  void StepControl(int sets)
  {
    for (int m = sets - 2; m >= 0; --m)
      m_control[m] += m_control[m + 1];
  }

  void AdvanceControl(int count, int sets)
  {
    if (sets < 2)
      return;
    for (int j = 0; j < count; ++j)
      StepControl(sets);
  }

  void ConvertInputs(IAudioStreams& inputs, int count, int sets)
  {
    const IAudioStream& left = *static_cast<const IAudioStreams&>(inputs).Get(0);
    const IAudioStream& right = *static_cast<const IAudioStreams&>(inputs).Get(1);
    const float* l = left.GetData();
    const float* r = right.GetData();
    const int ls = left.GetStride();
    const int rs = right.GetStride();
    float* a = m_converted.GetElements()[0].GetData();
    float* b = m_converted.GetElements()[1].GetData();
    if (l == nullptr || r == nullptr || a == nullptr || b == nullptr)
      AdvanceControl(count, sets);
    else if (sets >= 2)
      ConvertRamp(l, ls, r, rs, a, b, count, sets);
    else if (ls == 1 && rs == 1)
      MidSideDetail::Convert(l, r, a, b, count, m_control[ControlValue]);
    else
      ConvertStrided(l, ls, r, rs, a, b, count);
  }

  // A steady control through strides (a missing host channel has stride 0).
  void ConvertStrided(const float* l, int ls, const float* r, int rs, float* a, float* b, int count) const
  {
    const float o = m_control[ControlValue];
    const float plus = o + 1.0f;
    const float minus = 1.0f - o;
    for (int j = 0; j < count; ++j, l += ls, r += rs)
    {
      const float L = *l;
      const float R = *r;
      a[j] = (plus * R + minus * L) * 0.5f;
      b[j] = (minus * R - plus * L) * 0.5f;
    }
  }

  // The control ramps: one step per sample. Out of line, so that the steady block stays short.
  __attribute__((noinline)) void ConvertRamp(const float* l, int ls, const float* r, int rs, float* a, float* b,
                                             int count, int sets)
  {
    for (int j = 0; j < count; ++j, l += ls, r += rs)
    {
      const float o = m_control[ControlValue];
      const float L = *l;
      const float R = *r;
      a[j] = ((o + 1.0f) * R + (1.0f - o) * L) * 0.5f;
      b[j] = ((1.0f - o) * R - (o + 1.0f) * L) * 0.5f;
      StepControl(sets);
    }
  }

  void ConvertOutputsBack(IAudioStreams& outputs, int count, int sets)
  {
    IAudioStream& first = *outputs.Get(0);
    IAudioStream& second = *outputs.Get(1);
    float* p = first.GetData();
    float* q = second.GetData();
    const int ps = first.GetStride();
    const int qs = second.GetStride();
    if (p == nullptr || q == nullptr)
    {
      AdvanceControl(count, sets);
      return;
    }
    if (sets < 2 && m_control[ControlValue] == -1.0f)
      return; // left/right: the outputs are F's own
    for (int j = 0; j < count; ++j, p += ps, q += qs)
    {
      const float o = m_control[ControlValue];
      const float a = *p;
      const float b = *q;
      const float reciprocal = 1.0f / (o * o + 1.0f);
      *p = ((1.0f - o) * a - (o + 1.0f) * b) * reciprocal;
      *q = ((1.0f - o) * b + (o + 1.0f) * a) * reciprocal;
      if (sets > 1)
        StepControl(sets);
    }
  }

  // F's value sets: the block's sets without the control parameter, trailing zero sets dropped.
  // sets: SetCount of the block.
  void CopyInnerVariations(const IParamsVariations* variations, int sets)
  {
    if (sets > 0)
      CopyInnerSets(*variations);
    else if (m_innerVariations.GetCount() != 0)
      m_innerVariations.Resize(0, false);
  }

  void CopyInnerSets(const IParamsVariations& variations)
  {
    const int values = variations.Get(0).GetCount() - 1;
    m_innerVariations.CopySubRange(variations, 1, values > 0 ? values : 0);
    m_innerVariations.Compact();
  }

  F m_inner;
  CParamInfos m_inputParamInfosOfInner;
  CParamInfos m_outputParamInfos;
  CStringInfos m_stringInfos;
  CCurveInfos m_curveInfos;
  CSurfaceInfos m_surfaceInfos;
  // Constructed before the mux: taking its interface face needs a live object (virtual bases).
  COwnParams m_ownParams;
  Containers::TVectorMux<DataModel::Objects::IConstParamInfo> m_inputParamInfos;
  CDynamicParamsVariations m_innerVariations;
  CStreams m_converted;
  int m_innerInputs;
  int m_innerOutputs;
};

// The mid/side adapter driven by the parameter "Stereo Mode": 0 "Stereo" (o = -1), 1 "Mid-Side"
// (o = 0); ramps of the parameter blend the conversion sample by sample.
template <class F>
class TMSLRFromStereoFilter : public TMidSideFromStereoFilterBase<F>
{
  using Base = TMidSideFromStereoFilterBase<F>;

public:
  TMSLRFromStereoFilter() { this->SetControlParameter(MakeStereoModeInfo()); }
  TMSLRFromStereoFilter(const TMSLRFromStereoFilter& other) : IFilter(), Base(other) {}
  TMSLRFromStereoFilter& operator=(const TMSLRFromStereoFilter&) = delete;
  ~TMSLRFromStereoFilter() override = default;

  IFilter* Clone() const override
  {
    try
    {
      return new TMSLRFromStereoFilter(*this);
    }
    catch (const std::bad_alloc&)
    {
      return nullptr;
    }
  }

  static DataModel::Objects::CParamInfo MakeStereoModeInfo()
  {
    return DataModel::Objects::CParamInfo("Stereo Mode", DataModel::Objects::ParamTypeSwitch, 0.0f, 1.0f, 0.0f, "",
                                          "Left-Right or Mid-Side",
                                          new DataModel::Objects::CEnumToText("Stereo;Mid-Side", 0));
  }

protected:
  // Set 0 gives o = value - 1; sets 1 and 2 are the increments as they stand.
  void SetControlValue(const IConstParamsValues& values, int index) override
  {
    if (this->m_controlIndex >= values.GetCount() || index < 0 || index >= Base::ControlStateCount)
      return;
    const float value = values.GetValue(this->m_controlIndex);
    this->m_control[index] = index == Base::ControlValue ? value - 1.0f : value;
  }
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
