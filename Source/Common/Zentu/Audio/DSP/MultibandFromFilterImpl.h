/*
 * Splits each input channel into frequency bands, runs one filter per active band and sums the
 * results. SetParameters, and Process or ProcessSilence when a block brings value sets, go through
 * ApplyCoreValues, which stores switches, orders and angles and then calls Design. RunBands does
 * the audio work: Split peels the low part off m_remainder, the bypass manager runs the band, the
 * fader mutes it and Recombine adds it to the output. The work streams and m_bandVariations are
 * shared by all bands, so bands run one after another in ascending order. m_hadSignal tells the
 * next block whether tails may still ring.
 */
#pragma once

// Member definitions of TMultibandFromFilterBase; included by MultibandFromFilter.h only.

namespace Zentu {
namespace Audio {
namespace DSP {

namespace MultibandDetail {

// Cut-off angles are kept inside (0, pi): a frequency of 0, below 0, at or above half the
// sample rate (or not a number) would give an unstable or meaningless design.
constexpr float kMinAngle = 1.0e-5f;
constexpr float kMaxAngle = 3.08f;
// A band input is silent when no sample's magnitude is above this (the bypass manager's test).
constexpr float kSilenceThreshold = 0.01f;

// The order is rebuilt from the stage counts, as 2 active stages plus the odd one give order 5. It
// is set before the coefficients are copied, so that both cascades have the same stages by then.
template <class Cascade>
void CopyFilter(Cascade& destination, const Cascade& source)
{
  destination.SetOrder(2 * source.GetActiveCount() + (source.IsOddStage() ? 1 : 0));
  Cascade::CopyCoefficients(destination, source);
}

// Copies coefficients only and leaves the orders alone. Both crossovers must already have the same
// order, which holds because Design sets each order in every bank.
template <class Crossover>
void CopyCrossoverCoefficients(Crossover& destination, const Crossover& source)
{
  using Filter = typename Crossover::Filter;
  Filter::CopyCoefficients(destination.GetLowPass(), source.GetLowPass());
  Filter::CopyCoefficients(destination.GetSecondLowPass(), source.GetSecondLowPass());
  Filter::CopyCoefficients(destination.GetAllPass(), source.GetAllPass());
}

} // namespace MultibandDetail

// The count is clamped in the initialisers because m_bands[0] is read without a check elsewhere.
// No band is active until the first parameters have been applied.
template <class F>
TMultibandFromFilterBase<F>::TMultibandFromFilterBase(const F& prototype, int bandCount, int maxOrder)
  : m_bandCount(bandCount < 1 ? 1 : bandCount),
    m_inputChannels(prototype.GetProcessInfo().GetInputs().GetCount()),
    m_outputChannels(prototype.GetProcessInfo().GetOutputs().GetCount()),
    m_outputSurfaces(0),
    m_bandParamCount(prototype.GetInputParamInfos().GetCount()),
    m_maxOrder(maxOrder < 0 ? 0 : maxOrder),
    m_maxBands(bandCount < 1 ? 1 : bandCount)
{
  for (int b = 0; b < m_bandCount; ++b)
  {
    m_bands.emplace_back(new F(prototype));
    m_bypass.emplace_back(new CFilterBypassManager());
  }
  m_faders.resize(static_cast<std::size_t>(m_bandCount));
  for (auto& angles : m_angles)
    angles.assign(static_cast<std::size_t>(m_bandCount), 0.0f);
  // Must come after the bands are made, since Setup sums up their output counts.
  Setup();
}

// m_outputCurves takes over only the number of curves, not the pointers, so the owner of the copy
// has to enter its own curves; the source's would tie the copy to the source's lifetime.
template <class F>
TMultibandFromFilterBase<F>::TMultibandFromFilterBase(const TMultibandFromFilterBase& other)
  : IFilter(),
    CFilterOutputsFace(other),
    m_bandCount(other.m_bandCount),
    m_inputChannels(other.m_inputChannels),
    m_outputChannels(other.m_outputChannels),
    m_faders(other.m_faders),
    m_inputInfos(other.m_inputInfos),
    m_outputInfos(other.m_outputInfos),
    m_stringInfos(other.m_stringInfos),
    m_curveInfos(other.m_curveInfos),
    m_surfaceInfos(other.m_surfaceInfos),
    m_outputCurves(other.m_outputCurves.GetCount()),
    m_outputSurfaces(0),
    m_activeBands(other.m_activeBands),
    m_hadSignal(other.m_hadSignal),
    m_angleFactor(other.m_angleFactor),
    m_sampleRate(other.m_sampleRate),
    m_bandParamCount(other.m_bandParamCount),
    m_maxOrder(other.m_maxOrder),
    m_maxBands(other.m_maxBands)
{
  for (int b = 0; b < m_bandCount; ++b)
  {
    m_bands.emplace_back(new F(*other.m_bands[static_cast<std::size_t>(b)]));
    m_bypass.emplace_back(new CFilterBypassManager(*other.m_bypass[static_cast<std::size_t>(b)]));
  }
  for (int s = 0; s < kMaxRampSets; ++s)
    m_angles[s] = other.m_angles[s];
  // Frequencies in Hz, orders and m_designed travel together: a later SetSampleRate on the copy
  // can then redesign without new parameters.
  m_frequencies = other.m_frequencies;
  m_orders = other.m_orders;
  m_designed = other.m_designed;
  // Setup creates the banks that CopyDesigns fills, and its resizes keep the vectors copied above,
  // which already have one entry per band. The responses built inside Setup come from undesigned
  // banks, hence the second build below.
  Setup();
  CopyDesigns(other);
  if (!m_banks.empty())
    m_responses.Build(*m_banks[0], m_sampleRate);
}

// Shared end of both constructors. It appends to m_banks, so it may run only once per object.
template <class F>
void TMultibandFromFilterBase<F>::Setup()
{
  m_remainder.SetCount(m_inputChannels, true);
  m_bandInputs.SetCount(m_inputChannels, true);
  m_bandOutputs.SetCount(m_outputChannels, true);
  for (auto& angles : m_angles)
    angles.resize(static_cast<std::size_t>(m_bandCount), 0.0f);
  m_frequencies.resize(static_cast<std::size_t>(m_bandCount), 0.0f);
  m_orders.resize(static_cast<std::size_t>(m_bandCount), 0);
  for (int c = 0; c < m_inputChannels; ++c)
    m_banks.emplace_back(new CBank(m_maxOrder, m_maxBands));
  if (!m_banks.empty())
    m_responses.Build(*m_banks[0], m_sampleRate);
  m_responseChanged = true;
  GatherBandOutputs();
  // Hands over the addresses of this object's own members. A copy needs this call as well, so that
  // its outputs refer to itself and not to its source.
  SetOutputParts({&m_outputInfos, &m_outputValues, &m_stringInfos, &m_outputStrings, &m_curveInfos, &m_outputCurves,
                  &EmptyDirtyFlags(), &m_surfaceInfos, &m_outputSurfaces, &EmptyDirtyFlags()});
}

// Copies orders, coefficients and active counts bank by bank, bounded by the smaller of the two
// sizes at each level. Needs the banks from Setup.
template <class F>
void TMultibandFromFilterBase<F>::CopyDesigns(const TMultibandFromFilterBase& other)
{
  // A copy sounds like its source at once, without waiting for its parameters again.
  const std::size_t banks = m_banks.size() < other.m_banks.size() ? m_banks.size() : other.m_banks.size();
  for (std::size_t c = 0; c < banks; ++c)
  {
    CBank& bank = *m_banks[c];
    const CBank& source = *other.m_banks[c];
    for (int k = 0; k < bank.GetCrossoverCount() && k < source.GetCrossoverCount(); ++k)
    {
      auto& crossover = bank.GetCrossover(k);
      const auto& from = source.GetCrossover(k);
      MultibandDetail::CopyFilter(crossover.GetLowPass(), from.GetLowPass());
      MultibandDetail::CopyFilter(crossover.GetSecondLowPass(), from.GetSecondLowPass());
      MultibandDetail::CopyFilter(crossover.GetAllPass(), from.GetAllPass());
    }
    for (int k = 0; k < bank.GetAllPassCount() && k < source.GetAllPassCount(); ++k)
      MultibandDetail::CopyFilter(bank.GetAllPass(k), source.GetAllPass(k));
    bank.SetActiveCrossoverCount(source.GetActiveCrossoverCount());
    bank.SetActiveAllPassCount(source.GetActiveAllPassCount());
  }
}

// Counts first, then copies the values one after another. With 3 bands of 2 output values each,
// band 1 fills indices 2 and 3.
template <class F>
void TMultibandFromFilterBase<F>::GatherBandOutputs()
{
  int values = 0;
  int strings = 0;
  for (const auto& band : m_bands)
  {
    values += band->GetOutputParamsValues().GetCount();
    strings += band->GetOutputStrings().GetCount();
  }
  // Resized only when the total changes, so that the regular calls from UpdateOutputs leave the
  // storage in place.
  if (m_outputValues.GetCount() != values)
    m_outputValues.Resize(values, false);
  if (m_outputStrings.GetCount() != strings)
    m_outputStrings.GetStorage().Resize(strings, false);

  int value = 0;
  int string = 0;
  for (const auto& band : m_bands)
  {
    const IConstParamsValues& bandValues = band->GetOutputParamsValues();
    for (int i = 0; i < bandValues.GetCount(); ++i)
      m_outputValues.SetValue(value++, bandValues.GetValue(i));
    const IOutputStrings& bandStrings = band->GetOutputStrings();
    for (int i = 0; i < bandStrings.GetCount(); ++i)
      m_outputStrings.SetValue(string++, bandStrings.GetValue(i));
  }
}

// The factor 2 * pi / rate turns Hz into radians per sample: 1000 Hz at 48 kHz becomes about
// 0.131. resetParams is passed on by reference, so a band filter can also request the reset
// handled at the end.
template <class F>
void TMultibandFromFilterBase<F>::SetSampleRate(double rate, bool& resetParams)
{
  m_sampleRate = rate;
  m_hadSignal = false;
  m_angleFactor = rate > 0.0 ? static_cast<float>(2.0 * 3.14159265358979323846 / rate) : 0.0f;
  for (auto& band : m_bands)
    band->SetSampleRate(rate, resetParams);
  // Read again after the bands know the rate, because the block size and thus every parameter
  // index depends on this count.
  m_bandParamCount = m_bands[0]->GetInputParamInfos().GetCount();

  // One over the number of samples in 10 ms: 1 / 480 at 48 kHz. A rate of zero or below gives 0
  // instead of a division by zero.
  const float step = rate > 0.0 ? static_cast<float>(1.0 / (rate * static_cast<double>(0.01f))) : 0.0f;
  for (auto& bypass : m_bypass)
  {
    bypass->SetSampleRate(rate);
    bypass->SetStep(step);
  }
  for (auto& fader : m_faders)
    fader.SetSampleRate(rate);

  // Without m_designed there are no applied frequencies or orders to design from. On a reset this
  // is skipped, as SetParameters designs anyway.
  if (!resetParams && m_designed)
  {
    // The crossovers keep their frequencies in Hz across a change of rate.
    for (std::size_t k = 0; k < m_frequencies.size(); ++k)
      m_angles[0][k] = m_frequencies[k] * m_angleFactor;
    Design();
    m_responseChanged = true;
  }
  // Goes through SetParameters so that bands, switches and crossovers all start from the defaults.
  // The info list must cover the whole layout, or HoldsLayout turns the defaults away.
  if (resetParams)
  {
    const int count = m_inputInfos.GetCount();
    CParamsValues defaults(count);
    for (int i = 0; i < count; ++i)
      defaults.SetValue(i, m_inputInfos.Get(i)->GetDefault());
    SetParameters(defaults);
  }
}

// The next processed block sizes the streams again through SizeWork and so allocates once more.
template <class F>
void TMultibandFromFilterBase<F>::ReleaseBuffers()
{
  for (CWorkStreams* streams : {&m_remainder, &m_bandInputs, &m_bandOutputs})
    for (int c = 0; c < streams->GetCount(); ++c)
      streams->GetElements()[c].Resize(0, true);
  for (auto& band : m_bands)
    band->ReleaseBuffers();
}

// The final block's frequency is not needed, so one value may be missing. With 3 bands of 2
// parameters a block has 7 values and the layout 21; the last index read is 19, so 20 values are
// enough.
template <class F>
bool TMultibandFromFilterBase<F>::HoldsLayout(const IConstParamsValues& values) const
{
  // The last value read is the last band's last own parameter.
  return values.GetCount() >= m_bandCount * GetBlockSize() - 1;
}

// A single short set rejects them all, because the sets are indexed later without further checks.
// Null then means that the parameters stay constant over the block.
template <class F>
const IParamsVariations* TMultibandFromFilterBase<F>::UsableVariations(const IParamsVariations* variations) const
{
  if (variations == nullptr || variations->GetCount() == 0)
    return nullptr;
  for (int s = 0; s < variations->GetCount(); ++s)
    if (!HoldsLayout(variations->Get(s)))
      return nullptr;
  return variations;
}

// The negated comparison is also true for a value that is not a number, which a plain "less than"
// would let through to the design.
template <class F>
float TMultibandFromFilterBase<F>::Angle(float value) const
{
  if (!(value >= MultibandDetail::kMinAngle))
    return MultibandDetail::kMinAngle;
  return value > MultibandDetail::kMaxAngle ? MultibandDetail::kMaxAngle : value;
}

// Rounds to the nearest order, 2.4 to 2 and 3.6 to 4. Both limits are tested before the cast,
// since converting a value that is not a number or does not fit an int is undefined.
template <class F>
int TMultibandFromFilterBase<F>::Order(float value) const
{
  if (!(value >= 0.0f))
    return 0;
  if (value >= static_cast<float>(m_maxOrder))
    return m_maxOrder;
  return static_cast<int>(value + 0.5f);
}

// Each band sees only its own slice, both ends included. With 2 parameters per band, band 1 gets
// indices 11 and 12 (7 + 4 up to 12).
template <class F>
void TMultibandFromFilterBase<F>::SetParameters(const IConstParamsValues& values)
{
  if (!HoldsLayout(values))
    return;
  const int q = GetBlockSize();
  for (int i = 0; i < m_bandCount; ++i)
  {
    const int first = i * q + OffsetFilter;
    const CConstParamsValuesDeMux own(values, first, first + m_bandParamCount - 1);
    m_bands[static_cast<std::size_t>(i)]->SetParameters(own);
  }
  ApplyCoreValues(values);
}

// Applies everything that is not a band filter's own parameter. The caller must have checked the
// layout with HoldsLayout.
template <class F>
void TMultibandFromFilterBase<F>::ApplyCoreValues(const IConstParamsValues& values)
{
  const int q = GetBlockSize();
  // Solo works across bands, so it has to be known whether one is set before the first band is
  // decided.
  bool anySolo = false;
  for (int i = 0; i < m_bandCount && !anySolo; ++i)
    anySolo = values.GetValue(i * q + OffsetSolo) > 0.5f;

  for (int i = 0; i < m_bandCount; ++i)
  {
    const bool solo = values.GetValue(i * q + OffsetSolo) > 0.5f;
    const bool mute = values.GetValue(i * q + OffsetMute) > 0.5f;
    const bool bypass = values.GetValue(i * q + OffsetBypass) > 0.5f;
    // Mute wins over solo: a band with both on is silent. With only band 0 soloed, every other
    // band is silent. A silent band is bypassed and faded out as well.
    const bool silent = mute || (anySolo && !solo);
    m_bypass[static_cast<std::size_t>(i)]->SetBypass(bypass || silent);
    m_faders[static_cast<std::size_t>(i)].SetMuted(silent);
  }

  // A crossover's two values lie side by side across a block border. With blocks of 7, crossover 0
  // has its frequency at index 6 and its order at index 7. Inactive crossovers are stored too, so
  // that raising the band count finds their settings.
  for (int i = 0; i + 1 < m_bandCount; ++i)
  {
    const std::size_t slot = static_cast<std::size_t>(i);
    m_frequencies[slot] = values.GetValue((i + 1) * q - 1);
    m_angles[0][slot] = m_frequencies[slot] * m_angleFactor;
    m_orders[slot] = Order(values.GetValue((i + 1) * q + OffsetCountOrOrder));
  }

  // Between 1 and the bands the banks were made for.
  const float count = values.GetValue(OffsetCountOrOrder);
  // The count is cut, not rounded: 3.9 gives 3 bands. Anything below 1 or not a number keeps 1,
  // and large values are caught before the cast.
  const int limit = m_bandCount < m_maxBands ? m_bandCount : m_maxBands;
  int active = 1;
  if (count >= static_cast<float>(limit))
    active = limit;
  else if (count >= 1.0f)
    active = static_cast<int>(count);
  m_activeBands = active;

  // N bands need N - 1 crossovers and N - 2 compensating all-passes: 4 bands take 3 and 2, while 1
  // or 2 bands need no all-pass.
  for (auto& bank : m_banks)
  {
    bank->SetActiveCrossoverCount(active - 1);
    bank->SetActiveAllPassCount(active > 2 ? active - 2 : 0);
  }

  Design();
  m_designed = true;
  m_responseChanged = true;
}

// Uses only angle set 0. Angle clamps a local copy, so m_angles keeps the requested value.
// Crossovers above the active count keep their former design until they become active, when
// ApplyCoreValues calls this again.
template <class F>
void TMultibandFromFilterBase<F>::Design()
{
  const int active = m_activeBands;
  for (int k = 0; k + 1 < active; ++k)
  {
    const int order = m_orders[static_cast<std::size_t>(k)];
    const float angle = Angle(m_angles[0][static_cast<std::size_t>(k)]);
    for (auto& bank : m_banks)
    {
      auto& crossover = bank->GetCrossover(k);
      crossover.GetLowPass().SetOrder(order);
      crossover.GetSecondLowPass().SetOrder(order);
      crossover.GetAllPass().SetOrder(order);
      // All-pass k - 1 must have the same order as its source before the coefficients are copied
      // below.
      if (k > 0)
        bank->GetAllPass(k - 1).SetOrder(order);
      crossover.Design(angle);
      // Compensation all-pass k - 1 carries crossover k's all-pass.
      if (k > 0)
        CBank::AllPass::CopyCoefficients(bank->GetAllPass(k - 1), crossover.GetAllPass());
    }
  }
}

// Has to run before anything writes to the work streams, because Split and Recombine index their
// raw data up to sampleCount without a check.
template <class F>
void TMultibandFromFilterBase<F>::SizeWork(int sampleCount)
{
  for (CWorkStreams* streams : {&m_remainder, &m_bandInputs, &m_bandOutputs})
    for (int c = 0; c < streams->GetCount(); ++c)
      streams->GetElements()[c].Resize(sampleCount, false);
}

// Without value sets the list is emptied, otherwise the band would see those of the band or block
// before it.
template <class F>
void TMultibandFromFilterBase<F>::BuildBandVariations(int band, const IParamsVariations* variations)
{
  if (variations == nullptr)
  {
    m_bandVariations.Resize(0, false);
    return;
  }
  m_bandVariations.CopySubRange(*variations, band * GetBlockSize() + OffsetFilter, m_bandParamCount);
  m_bandVariations.Compact();
}

// Set 0 holds the start value, set 1 the change per sample and set 2 the change of that change;
// further sets are ignored. The result is the highest non-zero set plus one, so 0 or 1 means a
// constant frequency. Split advances the angles in place, so Recombine has to read them afresh to
// start from the block's beginning again.
template <class F>
int TMultibandFromFilterBase<F>::ReadAngleRamp(int k, const IParamsVariations* variations)
{
  if (variations == nullptr)
    return 0;
  const int sets = variations->GetCount() < kMaxRampSets ? variations->GetCount() : kMaxRampSets;
  const int index = (k + 1) * GetBlockSize() - 1;
  const std::size_t slot = static_cast<std::size_t>(k);
  int order = 0;
  for (int s = 0; s < sets; ++s)
  {
    m_angles[s][slot] = variations->Get(s).GetValue(index) * m_angleFactor;
    if (m_angles[s][slot] != 0.0f)
      order = s + 1;
  }
  return order;
}

// Runs from the highest set down, so each set adds the already advanced one above it. Angles 0.1,
// 0.01, 0.002 become 0.112, 0.012, 0.002 and then 0.126, 0.014, 0.002. Nothing happens for an
// order below 2.
template <class F>
void TMultibandFromFilterBase<F>::AdvanceAngle(int k, int rampOrder)
{
  const std::size_t slot = static_cast<std::size_t>(k);
  for (int s = rampOrder - 2; s >= 0; --s)
    m_angles[s][slot] += m_angles[s + 1][slot];
}

// The low part becomes band k's input, and the high part replaces the remainder, from which
// crossover k + 1 then takes its share. Samples form the outer loop so that all channels pass a
// given sample with the same coefficients while the frequency moves.
template <class F>
void TMultibandFromFilterBase<F>::Split(int k, int sampleCount, const IParamsVariations* variations)
{
  const int ramp = ReadAngleRamp(k, variations);
  const int channels = m_inputChannels;
  for (int j = 0; j < sampleCount; ++j)
  {
    for (int c = 0; c < channels; ++c)
    {
      float* remainder = m_remainder.GetElements()[c].GetData();
      float* band = m_bandInputs.GetElements()[c].GetData();
      float low;
      float high;
      m_banks[static_cast<std::size_t>(c)]->GetCrossover(k).Split(remainder[j], low, high);
      band[j] = low;
      remainder[j] = high;
    }
    if (ramp > 1)
    {
      AdvanceAngle(k, ramp);
      // The angle moves on every sample, but the costly design is done only after every second one
      // (j = 1, 3, 5). The clamp is not written back, so a ramp that leaves the valid range still
      // returns at the right time.
      if ((j & 1) != 0)
      {
        // Bank 0 is designed; the other channels take its coefficients.
        auto& designed = m_banks[0]->GetCrossover(k);
        designed.Design(Angle(m_angles[0][static_cast<std::size_t>(k)]));
        for (std::size_t c = 1; c < m_banks.size(); ++c)
          MultibandDetail::CopyCrossoverCoefficients(m_banks[c]->GetCrossover(k), designed);
      }
    }
  }
}

// Adds band k + 1 to the sum of bands 0 to k. That sum never went through crossover k + 1, so
// all-pass k, which carries this crossover's phase, is applied to it first. With 3 bands, the
// first call gives allPass0(band 0) + band 1 and the second adds band 2 plainly, since no later
// crossover is left.
template <class F>
void TMultibandFromFilterBase<F>::Recombine(int k, int sampleCount, const IParamsVariations* variations,
                                            IAudioStreams& outputs)
{
  const int channels = m_outputChannels;
  if (channels == 0)
    return;
  const int ramp = ReadAngleRamp(k, variations);
  for (int j = 0; j < sampleCount; ++j)
  {
    for (int c = 0; c < channels; ++c)
    {
      IAudioStream& out = *outputs.Get(c);
      float* data = out.GetData();
      if (data == nullptr)
        continue;
      // The caller's streams may be interleaved and need the stride, whereas the work streams are
      // indexed directly. The cast comes first so that the product is not computed as int.
      float& sum = data[static_cast<std::ptrdiff_t>(j) * out.GetStride()];
      const float band = m_bandOutputs.GetElements()[c].GetData()[j];
      float y = sum + band;
      // There is one bank per input channel. Output channels beyond that have no all-pass and are
      // summed directly.
      if (static_cast<std::size_t>(c) < m_banks.size())
      {
        CBank& bank = *m_banks[static_cast<std::size_t>(c)];
        if (k < bank.GetActiveAllPassCount())
          y = bank.GetAllPass(k).Process(sum) + band;
      }
      sum = Algorithm::FlushCascadeSample(y);
    }
    if (ramp > 1)
    {
      AdvanceAngle(k, ramp);
      if ((j & 1) != 0 && k > 0)
      {
        auto& designed = m_banks[0]->GetAllPass(k - 1);
        designed.DesignAllPass(Angle(m_angles[0][static_cast<std::size_t>(k)]));
        for (std::size_t c = 1; c < m_banks.size(); ++c)
          CBank::AllPass::CopyCoefficients(m_banks[c]->GetAllPass(k - 1), designed);
      }
    }
  }
}

// Stops at the first sample above the threshold, which is 40 dB below full scale. A block of no
// samples counts as silent.
template <class F>
bool TMultibandFromFilterBase<F>::IsSilent(const CWorkStreams& streams, int sampleCount) const
{
  for (int c = 0; c < streams.GetCount(); ++c)
  {
    const float* data = streams.GetElements()[c].GetData();
    for (int j = 0; j < sampleCount; ++j)
      if (std::fabs(data[j]) > MultibandDetail::kSilenceThreshold)
        return false;
  }
  return true;
}

// The caller passes signal as false; it becomes true as soon as one band was processed normally or
// reports from its silent run that it still gives signal. It is not reset here.
template <class F>
void TMultibandFromFilterBase<F>::RunBands(const CProcessData& data, const IParamsVariations* variations,
                                           bool silentInput, bool& signal)
{
  const int n = data.sampleCount;
  const int active = m_activeBands;
  for (int i = 0; i < active; ++i)
  {
    const std::size_t b = static_cast<std::size_t>(i);
    // The last band takes whatever lies above the last crossover. With one active band there is no
    // split, and the whole input reaches band 0.
    if (i < active - 1)
      Split(i, n, variations);
    else
      CopyStreams(m_remainder, m_bandInputs, n);

    BuildBandVariations(i, variations);
    CProcessData band;
    band.inputs = &m_bandInputs;
    band.outputs = &m_bandOutputs;
    band.sampleCount = n;
    band.variations = &m_bandVariations;
    band.reserved = data.reserved;
    // Silent input alone is not enough: the crossovers can still ring, so each band's own input is
    // tested before the cheaper silent call is used.
    if (silentInput && IsSilent(m_bandInputs, n))
    {
      if (m_bypass[b]->ProcessSilence(band, *m_bands[b]))
        signal = true;
    }
    else
    {
      m_bypass[b]->Process(band, *m_bands[b]);
      signal = true;
    }

    // The fade comes after the bypass manager, so muting also covers the unfiltered signal of a
    // bypassed band.
    m_faders[b].Process(m_bandOutputs, m_outputChannels, n);
    // Band 0 overwrites the outputs, so they need no clearing beforehand. Later bands build on
    // what is there.
    if (i == 0)
      CopyStreams(m_bandOutputs, *data.outputs, n);
    else
      Recombine(i - 1, n, variations, *data.outputs);
  }
}

// Missing streams or too few channels end the call before any state changes. Switches, orders and
// the band count follow the first value set for the whole block, while crossover frequencies move
// within it.
template <class F>
void TMultibandFromFilterBase<F>::Process(const CProcessData& data)
{
  if (data.inputs == nullptr || data.outputs == nullptr || data.inputs->GetCount() < m_inputChannels ||
      data.outputs->GetCount() < m_outputChannels)
    return;
  const int n = data.sampleCount > 0 ? data.sampleCount : 0;
  // Makes the next ProcessSilence send zeros through the full chain, so that the tails of this
  // block are heard.
  m_hadSignal = true;
  SizeWork(n);
  // The whole input is copied before the first output sample is written, so inputs and outputs may
  // share the same buffers.
  CopyStreams(*data.inputs, m_remainder, n);
  const IParamsVariations* variations = UsableVariations(data.variations);
  if (variations != nullptr)
    ApplyCoreValues(variations->Get(0));
  if (m_activeBands < 1)
    return;
  CProcessData block = data;
  block.sampleCount = n;
  bool signal = false;
  RunBands(block, variations, false, signal);
}

// Returns whether the outputs may still carry signal. Value sets are applied in silent blocks too,
// so that changes made during a pause are in force when sound returns.
template <class F>
bool TMultibandFromFilterBase<F>::ProcessSilence(const CProcessData& data)
{
  const IParamsVariations* variations = UsableVariations(data.variations);
  if (variations != nullptr)
    ApplyCoreValues(variations->Get(0));
  const int n = data.sampleCount > 0 ? data.sampleCount : 0;

  if (m_hadSignal)
  {
    if (data.outputs == nullptr || data.outputs->GetCount() < m_outputChannels)
      return false;
    SizeWork(n);
    ZeroStreams(m_remainder);
    CProcessData block = data;
    block.sampleCount = n;
    bool signal = false;
    if (m_activeBands >= 1)
      RunBands(block, variations, true, signal);
    // The first block in which no band gives signal clears the flag; from then on calls take the
    // short path below, without crossovers, until Process sets it again.
    m_hadSignal = signal;
    return signal;
  }

  // Every band's tail has run out: keep the bands' clocks going on silence, output silence.
  SizeWork(n);
  for (int i = 0; i < m_activeBands; ++i)
  {
    const std::size_t b = static_cast<std::size_t>(i);
    BuildBandVariations(i, variations);
    CProcessData band;
    band.outputs = &m_bandOutputs;
    band.sampleCount = n;
    band.variations = &m_bandVariations;
    band.reserved = data.reserved;
    m_bypass[b]->ProcessSilence(band, *m_bands[b]);
  }
  if (data.outputs != nullptr)
    ZeroStreams(*data.outputs);
  return false;
}

// Changes only raise m_responseChanged, so many parameter changes between two calls cost a single
// rebuild. An owner that needs IsResponseChanged must ask before this call, which clears it.
template <class F>
void TMultibandFromFilterBase<F>::UpdateOutputs()
{
  if (m_responseChanged)
  {
    if (!m_banks.empty())
      m_responses.Build(*m_banks[0], m_sampleRate);
    m_responseChanged = false;
  }
  // The bands must refresh their outputs first, because GatherBandOutputs only copies what they
  // hold.
  for (auto& band : m_bands)
    band->UpdateOutputs();
  GatherBandOutputs();
}

// The bands run side by side, so their tails overlap and do not add up: 100, 400 and 250 give 400.
// Inactive bands count as well, so the result does not depend on the active count.
template <class F>
int TMultibandFromFilterBase<F>::GetTailLength() const
{
  int tail = 0;
  for (const auto& band : m_bands)
    if (band->GetTailLength() > tail)
      tail = band->GetTailLength();
  return tail;
}

// As with the tail, all bands are asked, so changing the number of active bands does not change
// the reported latency.
template <class F>
int TMultibandFromFilterBase<F>::GetLatency() const
{
  int latency = 0;
  for (const auto& band : m_bands)
    if (band->GetLatency() > latency)
      latency = band->GetLatency();
  return latency;
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
