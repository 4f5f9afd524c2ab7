/*
 * Computes the frequency-response curves of a multiband filter through a graph of linked function
 * objects. Both constructors call Allocate, which sizes the arrays, and then Wire, which links
 * band curve and crossover response into a product, products into a sum for the totals, and both
 * through the dB conversion into an output curve. UpdateOutputs later swaps only the inputs of the
 * products and carries the bands' dirty flags over to the output curves. The links are raw
 * pointers to array elements and members, so the arrays must not be reallocated after wiring.
 */
#pragma once

// The multiband mixer core: the multiband filter over a band filter F (the stereo channel strip)
// with frequency-response curves in dB. Curves 0 .. K2 - 1 are totals, the sum over the bands of
// each band's crossover response times a curve of its filter; then, per kind, one curve per band
// (that band's crossover response times its filter's curve). A muted or inactive band shows the
// dB floor (-200 dB), a bypassed band its crossover shape alone.
//
// Threads: as every filter. UpdateOutputs (audio thread) re-points the products and rewrites the
// crossover coefficients; the display evaluates the curves and clears their dirty flags without
// a lock. Nothing is allocated after construction.

#include "Zentu/Audio/DSP/MultibandFromFilter.h"
#include "Zentu/Audio/DSP/TodBFunction.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/Math/FunctionsComposition.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/FunctionsOperation.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace PluginsFilters {

// F must supply a curve info for each output curve used here: BuildDefaultInfos dereferences the
// info at the same index without a check.
template <class F>
class TMBMixerCore : public Zentu::Audio::DSP::TMultibandFromFilterBase<F>
{
  using Base = Zentu::Audio::DSP::TMultibandFromFilterBase<F>;
  using CProduct = Zentu::Math::TFunctionsOperation<&Zentu::Math::FunctionsLibrary::Product>;
  using CSum = Zentu::Math::TFunctionsOperation<&Zentu::Math::FunctionsLibrary::Sum>;
  using CComposition = Zentu::Math::CFunctionsComposition;
  using CDirtyFlags = typename Base::CDirtyFlags;

public:
  static constexpr int kDefaultBands = 4;
  static constexpr int kDefaultMaxOrder = 8;

  // A first instance built from scratch: bandCount copies of the prototype, crossovers up to
  // maxOrder, the default parameter layout and one total and one per-band curve of the band
  // filter's curve 0 (none when F has no curve).
  explicit TMBMixerCore(const F& prototype = F(), int bandCount = kDefaultBands, int maxOrder = kDefaultMaxOrder);
  // Copies kinds, indexes and infos and wires its own curves.
  TMBMixerCore(const TMBMixerCore& other);
  // The curve graph points into the instance's own members, so a memberwise assignment would link
  // one instance to another's products.
  TMBMixerCore& operator=(const TMBMixerCore&) = delete;
  ~TMBMixerCore() override = default;

  Zentu::Audio::DSP::IFilter* Clone() const override;
  const Zentu::DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
  void UpdateOutputs() override;
  Zentu::Audio::DSP::IDirtyFlags& GetOutputCurvesDirty() override { return m_curvesDirty; }

  // Band b of per-band kind i is output curve GetFirstPerBandCurve() + i * bands + b. With one
  // total and four bands, curve 0 is the total and curves 1 to 4 are the bands.
  int GetPerBandKinds() const { return m_perBandKinds; }
  int GetTotalKinds() const { return m_totalKinds; }
  int GetFirstPerBandCurve() const { return m_firstPerBandCurve; }

private:
  void BuildDefaultInfos(const F& prototype, int maxOrder);
  void Allocate();
  void Wire();
  const Zentu::Math::IFunction& BandCurve(int band, int index) const;
  const Zentu::Math::IFunction* BandResponse(int band) const;
  void Repoint(CProduct& product, int band, int curveIndex);
  bool TakeBandDirty(int band, int index, bool clear);

  int m_perBandKinds = 0;
  int m_totalKinds = 0;
  int m_firstPerBandCurve = 0;
  // Entry i is the index, among the band filter's own curves, that per-band kind i shows;
  // m_totalIndexes does the same for the totals.
  std::vector<int> m_perBandIndexes;
  std::vector<int> m_totalIndexes;
  CDirtyFlags m_curvesDirty;
  std::unique_ptr<CProduct[]> m_perBandProducts; // kind i, band b at i x B + b
  std::unique_ptr<CProduct[]> m_totalProducts;   // band b, kind j at b + j x B
  std::unique_ptr<CSum[]> m_totals;
  std::unique_ptr<CComposition[]> m_compositions; // one per output curve
  // One converter serves every composition of this instance.
  Zentu::Audio::DSP::Algorithm::CTodBFunction m_dB;
};

template <class F>
TMBMixerCore<F>::TMBMixerCore(const F& prototype, int bandCount, int maxOrder)
  : Zentu::Audio::DSP::IFilter(), Base(prototype, bandCount, maxOrder)
{
  if (prototype.GetOutputCurves().GetCount() > 0)
  {
    m_perBandKinds = 1;
    m_totalKinds = 1;
    m_perBandIndexes.assign(1, 0);
    m_totalIndexes.assign(1, 0);
  }
  // The kinds and index lists must be set by now: the three calls below take their counts and
  // curve numbers from them.
  m_firstPerBandCurve = m_totalKinds;
  BuildDefaultInfos(prototype, maxOrder);
  Allocate();
  Wire();
}

// IFilter is a virtual base, so this most derived class has to initialise it. The graph is built
// anew because the pointers in other's graph lead to other's bands and arrays.
template <class F>
TMBMixerCore<F>::TMBMixerCore(const TMBMixerCore& other)
  : Zentu::Audio::DSP::IFilter(),
    Base(other),
    m_perBandKinds(other.m_perBandKinds),
    m_totalKinds(other.m_totalKinds),
    m_firstPerBandCurve(other.m_firstPerBandCurve),
    m_perBandIndexes(other.m_perBandIndexes),
    m_totalIndexes(other.m_totalIndexes)
{
  Allocate();
  Wire();
}

template <class F>
Zentu::Audio::DSP::IFilter* TMBMixerCore<F>::Clone() const
{
  // Running out of memory becomes a null result the caller has to check; any other exception
  // passes through.
  try
  {
    return new TMBMixerCore(*this);
  }
  catch (const std::bad_alloc&)
  {
    return nullptr;
  }
}

template <class F>
const Zentu::DataModel::Objects::IConstProductInfo& TMBMixerCore<F>::GetProductInfo() const
{
  static const Zentu::Core::TNeverDestroyed<Zentu::DataModel::Objects::CProductInfo> info("Multiband Mixer", "1.0",
                                                                                          "Copyright (c) Ostrel", "");
  return info.Get();
}

// Each band owns a block of q inputs: slot 0, three switches, the p parameters of the band filter,
// then a crossover frequency at p + 4, so q must be at least p + 5. Crossover n is split over two
// blocks: its frequency is in block n - 1 and its order in block n.
template <class F>
void TMBMixerCore<F>::BuildDefaultInfos(const F& prototype, int maxOrder)
{
  using namespace Zentu::DataModel::Objects;
  const int bands = this->GetBandCount();
  const int p = this->GetBandParamCount();
  const int q = this->GetBlockSize();
  const int orders = maxOrder < 0 ? 0 : maxOrder;
  Zentu::Core::CCharString name;

  auto& inputs = this->InputParamInfos();
  inputs.SetCount(bands * q, true);
  for (int i = 0; i < bands; ++i)
  {
    CParamInfo* block = &inputs.GetElements()[i * q];
    // No crossover lies below the first band, so its slot 0 is free to carry the number of bands
    // in use.
    if (i == 0)
    {
      const float bandsDefault = bands < 3 ? static_cast<float>(bands) : 3.0f;
      block[0] = CParamInfo("Bands", ParamTypeStepped, 1.0f, static_cast<float>(bands), bandsDefault, "", "",
                            new CParamValueToText("%.0f", "{value}"));
    }
    else
    {
      name.Format("Crossover %d Order", i);
      // The default must stay within the range: a maximum order of 8 gives 4, a maximum of 2 gives
      // 2.
      const float orderDefault = orders < 4 ? static_cast<float>(orders) : 4.0f;
      block[0] = CParamInfo(name.GetString(), ParamTypeStepped, 0.0f, static_cast<float>(orders), orderDefault, "", "",
                            new CParamValueToText("%.0f", "{value}"));
    }
    const char* switches[] = {"Bypass", "Mute", "Solo"};
    for (int s = 0; s < 3; ++s)
    {
      name.Format("Band %d %s", i + 1, switches[s]);
      block[1 + s] = CParamInfo(name.GetString(), ParamTypePlainSwitch, 0.0f, 1.0f, 0.0f, "", "");
    }
    for (int k = 0; k < p; ++k)
    {
      const IConstParamInfo& own = *prototype.GetInputParamInfos().Get(k);
      block[4 + k].CopyFrom(own);
      name.Format("Band %d %s", i + 1, own.GetName());
      block[4 + k].StoreName(name.GetString());
    }
    // Spread over three decades from 20 Hz: 200 and 2000 Hz for three bands.
    const float frequency = static_cast<float>(std::floor(20.0 * std::pow(10.0, 3.0 * (i + 1) / bands) + 0.5));
    // Four bands give defaults of 112, 632, 3557 and 20000 Hz; the last band's exponent is exactly
    // 3, so its value is the top of the range.
    name.Format("Crossover %d Frequency", i + 1);
    block[p + 4] = CParamInfo(name.GetString(), ParamTypeContinuous, 20.0f, 20000.0f, frequency, "Hz", "",
                              new CParamValueToText("%.0f", "{value}"));
  }

  auto& outputs = this->OutputParamInfos();
  const auto& own = prototype.GetOutputParamInfos();
  outputs.SetCount(bands * own.GetCount(), true);
  for (int b = 0; b < bands; ++b)
    for (int k = 0; k < own.GetCount(); ++k)
    {
      CParamInfo& info = outputs.GetElements()[b * own.GetCount() + k];
      info.CopyFrom(*own.Get(k));
      name.Format("Band %d %s", b + 1, own.Get(k)->GetName());
      info.StoreName(name.GetString());
    }

  auto& curves = this->CurveInfos();
  curves.SetCount(m_totalKinds + m_perBandKinds * bands, true);
  // Shared Y axis of all curves, replacing that of the band filter's curve; only the X axis is
  // taken over from the source.
  const CParamInfo gain("Gain", ParamTypeContinuous, -60.0f, 60.0f, 0.0f, "dB", "");
  for (int j = 0; j < m_totalKinds; ++j)
  {
    const IConstCurveInfo& source = *prototype.GetCurveInfos().Get(m_totalIndexes[j]);
    curves.GetElements()[j] = CCurveInfo(source.GetName(), source.GetXInfo(), gain);
  }
  for (int i = 0; i < m_perBandKinds; ++i)
    for (int b = 0; b < bands; ++b)
    {
      const IConstCurveInfo& source = *prototype.GetCurveInfos().Get(m_perBandIndexes[i]);
      name.Format("Band %d %s", b + 1, source.GetName());
      curves.GetElements()[m_firstPerBandCurve + i * bands + b] = CCurveInfo(name.GetString(), source.GetXInfo(), gain);
    }
}

// For four bands and one kind of each sort this makes 5 dirty flags, 4 + 4 products, one sum of 4
// terms and 5 compositions. With no kinds the arrays are empty and there are no output curves.
template <class F>
void TMBMixerCore<F>::Allocate()
{
  const int bands = this->GetBandCount();
  const int curves = m_totalKinds + m_perBandKinds * bands;
  m_curvesDirty.SetCount(curves, true);
  m_perBandProducts.reset(new CProduct[static_cast<std::size_t>(m_perBandKinds * bands)]);
  for (int i = 0; i < m_perBandKinds * bands; ++i)
    m_perBandProducts[i].SetCount(2);
  m_totalProducts.reset(new CProduct[static_cast<std::size_t>(m_totalKinds * bands)]);
  for (int i = 0; i < m_totalKinds * bands; ++i)
    m_totalProducts[i].SetCount(2);
  m_totals.reset(new CSum[static_cast<std::size_t>(m_totalKinds)]);
  for (int j = 0; j < m_totalKinds; ++j)
    m_totals[j].SetCount(bands);
  m_compositions.reset(new CComposition[static_cast<std::size_t>(curves)]);
  for (int c = 0; c < curves; ++c)
    m_compositions[c].SetCount(2);
  this->OutputCurves().GetPointers().Resize(curves, true);
}

// An index the band filter does not have yields the constant one, the neutral factor, which leaves
// the crossover shape alone. Callers keep the address of the result, so it must refer to a lasting
// object, not a temporary.
template <class F>
const Zentu::Math::IFunction& TMBMixerCore<F>::BandCurve(int band, int index) const
{
  const auto& curves = this->GetBand(band).GetOutputCurves();
  if (index >= 0 && index < curves.GetCount())
    return curves.GetValue(index);
  return Zentu::Audio::DSP::CBandResponses::One();
}

// Null when the crossover has no response for this band; Wire and Repoint hand it on as it is.
template <class F>
const Zentu::Math::IFunction* TMBMixerCore<F>::BandResponse(int band) const
{
  const auto& responses = this->GetBandResponses();
  return band < responses.GetBandCount() ? &responses.GetBandResponse(band) : nullptr;
}

// Links the graph without regard to bypass, mute or the number of active bands; Repoint applies
// those. All curves start dirty so that they get drawn once.
template <class F>
void TMBMixerCore<F>::Wire()
{
  const int bands = this->GetBandCount();
  auto& pointers = this->OutputCurves().GetPointers();
  for (int i = 0; i < m_perBandKinds; ++i)
    for (int b = 0; b < bands; ++b)
    {
      CProduct& product = m_perBandProducts[i * bands + b];
      product.SetFunction(0, &BandCurve(b, m_perBandIndexes[i]));
      product.SetFunction(1, BandResponse(b));
      const int curve = m_firstPerBandCurve + i * bands + b;
      m_compositions[curve].SetFunction(0, &product);
      m_compositions[curve].SetFunction(1, &m_dB);
      pointers[curve] = &m_compositions[curve];
    }
  // Bands are added as linear gains and converted afterwards: two bands at 0.5 each give 1, which
  // is 0 dB.
  for (int j = 0; j < m_totalKinds; ++j)
  {
    for (int b = 0; b < bands; ++b)
    {
      CProduct& product = m_totalProducts[b + j * bands];
      product.SetFunction(0, &BandCurve(b, m_totalIndexes[j]));
      product.SetFunction(1, BandResponse(b));
      m_totals[j].SetFunction(b, &product);
    }
    m_compositions[j].SetFunction(0, &m_totals[j]);
    m_compositions[j].SetFunction(1, &m_dB);
    pointers[j] = &m_compositions[j];
  }
  for (int c = 0; c < m_curvesDirty.GetCount(); ++c)
    m_curvesDirty.GetElements()[c].SetDirty();
}

// Mute wins over bypass, since a zero second factor makes the product zero whatever the first is.
// In a total, such a band simply adds nothing.
template <class F>
void TMBMixerCore<F>::Repoint(CProduct& product, int band, int curveIndex)
{
  using Zentu::Audio::DSP::CBandResponses;
  // A bypassed band shows its crossover shape alone; a muted or unused one the dB floor.
  product.SetFunction(0,
                      this->GetBypassManager(band).IsActive() ? &BandCurve(band, curveIndex) : &CBandResponses::One());
  // Band numbers start at 0: with three active bands out of four, band 3 is silent.
  const bool silent = band >= this->GetActiveBands() || this->GetMuteFader(band).IsMuted();
  product.SetFunction(1, silent ? &CBandResponses::Zero() : BandResponse(band));
}

// Tells whether the band's curve has changed and, if asked, resets its flag. An index outside the
// band's flags counts as unchanged, in line with the constant BandCurve returns for it.
template <class F>
bool TMBMixerCore<F>::TakeBandDirty(int band, int index, bool clear)
{
  auto& flags = this->GetBand(band).GetOutputCurvesDirty();
  if (index < 0 || index >= flags.GetCount() || !flags.Get(index)->IsDirty())
    return false;
  if (clear)
    flags.Get(index)->ClearDirty();
  return true;
}

template <class F>
void TMBMixerCore<F>::UpdateOutputs()
{
  // Read ahead of the base call, so that it reflects the state this update starts from and not one
  // the base update may leave behind.
  const bool changed = this->IsResponseChanged();
  Base::UpdateOutputs();

  const int bands = this->GetBandCount();
  auto& flags = m_curvesDirty.GetElements();
  for (int b = 0; b < bands; ++b)
  {
    for (int i = 0; i < m_perBandKinds; ++i)
    {
      if (changed)
        Repoint(m_perBandProducts[i * bands + b], b, m_perBandIndexes[i]);
      // The band's flag is only read here: a total of the same band curve still has to see it.
      if (changed || TakeBandDirty(b, m_perBandIndexes[i], false))
        flags[m_firstPerBandCurve + i * bands + b].SetDirty();
    }
  }
  // The inner loop has no early exit: after a response change each band's product must be
  // repointed, even once the total is known to be dirty. If only band 1's curve changed, its own
  // curve and the total are marked and the other bands' curves are left as they are.
  for (int j = 0; j < m_totalKinds; ++j)
  {
    bool any = false;
    for (int b = 0; b < bands; ++b)
    {
      if (changed)
        Repoint(m_totalProducts[b + j * bands], b, m_totalIndexes[j]);
      if (TakeBandDirty(b, m_totalIndexes[j], false))
        any = true;
    }
    if (any || changed)
      flags[j].SetDirty();
  }
  // Clearing comes last, when both passes above have seen the flags, and also after a response
  // change, when the first pass skips reading them. An index in both lists is cleared twice
  // without effect.
  for (int b = 0; b < bands; ++b)
  {
    for (int index : m_perBandIndexes)
      TakeBandDirty(b, index, true);
    for (int index : m_totalIndexes)
      TakeBandDirty(b, index, true);
  }
}

} // namespace PluginsFilters
