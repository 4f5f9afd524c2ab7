/*
 * Drives several sub-filters from one merged parameter list and collects their outputs into merged
 * lists. Building appends an item per sub-filter, then entries that pair a description list with
 * an index, while each item's mappers record which merged input feeds which parameter. At run time
 * SetParameters and BuildItemVariations follow those mappers inward through shared scratch
 * storage, and UpdateOutputs follows the source tables outward. Sources are held as item
 * positions, but descriptions and curves are held as addresses, so a copy must re-point them after
 * cloning its items.
 */
#include "Zentu/Audio/DSP/AggregateFilter.h"

#include "Zentu/Audio/DSP/LegacyPresets.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/Math/Function.h"

#include <algorithm>
#include <unordered_map>

namespace Zentu {
namespace Audio {
namespace DSP {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;

// Block variations carry at most three sets (values, increments, increments of those).
constexpr int kMaxVariationSets = 3;

// Returns the position of the new element, which the caller stores in a merged entry as the index
// into this collection.
template <class Collection, class Element>
int AppendElement(Collection& collection, const Element& element)
{
  // The count before growth is the new slot: with 3 elements, the new one goes to index 3 and the
  // count becomes 4.
  const int index = collection.GetCount();
  collection.SetCount(index + 1, false);
  collection.GetElements()[index] = element;
  return index;
}

// Adds a merged entry that refers to element `index` of `source` without copying the description,
// so `source` must stay alive as long as the entry is used. The returned position is the merged
// index seen by callers.
template <class Mapper, class Source>
int AppendEntry(Mapper& mapper, Source* source, int index)
{
  auto& items = mapper.GetItems();
  const int entry = items.GetSize();
  items.Resize(entry + 1, false);
  items[entry].source = source;
  items[entry].index = index;
  return entry;
}

// Re-points every entry of a copied merged list from the source aggregate's objects to the
// copy's: `table` maps each source vector to its counterpart.
template <class Mapper, class Vector>
void RepointEntries(Mapper& mapper, const std::unordered_map<const void*, Vector*>& table)
{
  auto& items = mapper.GetItems();
  for (int i = 0; i < items.GetSize(); ++i)
  {
    // The lookup compares addresses only. An entry whose source is not in the table keeps its old
    // pointer, so the caller has to list each vector that entries may refer to.
    const auto found = table.find(items[i].source);
    if (found != table.end())
      items[i].source = found->second;
  }
}

} // namespace

// --- CFilterItem ---------------------------------------------------------------------------

CAggregateFilter::CFilterItem::CFilterItem(const CFilterItem& other)
  : analysisParam(other.analysisParam),
    bypass(other.bypass != nullptr ? new CFilterBypassManager(*other.bypass) : nullptr),
    mappers(other.mappers)
{
  // The second argument hands the clone over to this item, unlike AddFilter, which passes false
  // for a filter it only borrows.
  if (other.filter.Get() != nullptr)
    filter.Set(other.filter->Clone(), true);
}

// Leaves this item with its own clone of the filter and its own bypass manager, sharing neither
// with `other`.
CAggregateFilter::CFilterItem& CAggregateFilter::CFilterItem::operator=(const CFilterItem& other)
{
  // Without this test, self-assignment would replace the filter and the bypass manager with copies
  // of themselves for nothing.
  if (this == &other)
    return *this;
  analysisParam = other.analysisParam;
  mappers = other.mappers;
  filter.Set(other.filter.Get() != nullptr ? other.filter->Clone() : nullptr, true);
  // The new manager is made before the old one is deleted, so `bypass` still points to a live
  // object if the allocation throws.
  CFilterBypassManager* copied = other.bypass != nullptr ? new CFilterBypassManager(*other.bypass) : nullptr;
  delete bypass;
  bypass = copied;
  return *this;
}

// Only the raw bypass pointer needs deleting by hand; `filter` is released, if owned, by its
// ownership wrapper.
CAggregateFilter::CFilterItem::~CFilterItem()
{
  delete bypass;
}

// --- CAggregateFilter ----------------------------------------------------------------------

CAggregateFilter::CAggregateFilter()
  : m_itemVariations(kMaxVariationSets, 0), m_processInfo(new CProcessInfo(0, 0)), m_productInfo("", "", "", "")
{
  m_items.reserve(4);
  // The list was constructed with the largest number of sets and now goes back to none in use;
  // AddFilter gives the sets their value storage.
  m_itemVariations.Resize(0, false);
  NameOutputParts();
}

// Hands the base class the addresses of this object's own merged lists. Both constructors call it,
// since a copy must name its own members and not those of the object it was copied from.
void CAggregateFilter::NameOutputParts()
{
  SetOutputParts({&m_outputParams, &m_outputValues, &m_strings, &m_stringValues, &m_curves, &m_curveValues,
                  &m_curvesDirty, &m_surfaces, &m_surfaceValues, &m_surfacesDirty});
}

// Copies the lists first, while their entries still point into `other`, then clones the items and
// redirects the entries. The steps in the body depend on their order: Repoint and the two
// refreshes read m_items, so the clones must exist by then.
CAggregateFilter::CAggregateFilter(const CAggregateFilter& other)
  : IFilter(),
    CFilterOutputsFace(other),
    m_itemValues(other.m_itemValues),
    m_itemVariations(other.m_itemVariations),
    m_ownParamInfos(other.m_ownParamInfos),
    m_ownStringInfos(other.m_ownStringInfos),
    m_ownCurveInfos(other.m_ownCurveInfos),
    m_ownSurfaceInfos(other.m_ownSurfaceInfos),
    m_processInfo(new CProcessInfo(*other.m_processInfo)),
    m_productInfo(other.m_productInfo),
    m_fadeTime(other.m_fadeTime),
    m_inputParams(other.m_inputParams),
    m_outputParams(other.m_outputParams),
    m_outputParamSources(other.m_outputParamSources),
    m_outputValues(other.m_outputValues),
    m_strings(other.m_strings),
    m_stringSources(other.m_stringSources),
    m_stringValues(other.m_stringValues),
    m_curves(other.m_curves),
    m_curveSources(other.m_curveSources),
    m_curveValues(other.m_curveValues),
    m_surfaces(other.m_surfaces),
    m_surfaceSources(other.m_surfaceSources),
    m_surfaceValues(other.m_surfaceValues),
    m_curvesDirty(other.m_curvesDirty),
    m_surfacesDirty(other.m_surfacesDirty)
{
  // The copied variations list keeps only its used sets; give it the full working capacity.
  m_itemVariations.Resize(kMaxVariationSets, false);
  m_itemVariations.SetValuesCount(m_itemValues.GetCount());
  m_itemVariations.Resize(0, false);

  m_items.reserve(std::max<std::size_t>(4, other.m_items.size()));
  // Clones are added in the same order, because Repoint pairs items by position and the copied
  // source tables refer to items by number.
  for (const auto& item : other.m_items)
    m_items.emplace_back(new CFilterItem(*item));
  // Redirects the descriptions only. The curve and surface value pointers still lead to the
  // source's sub-filters until the refresh calls below replace them.
  Repoint(other);
  NameOutputParts();
  RefreshCurves();
  RefreshSurfaces();
}

CAggregateFilter::~CAggregateFilter() = default;

// Builds one table per kind of list, from each vector of `other` to its counterpart here, then
// rewrites the merged entries with it. The aggregate's own collections come first in the tables,
// because entries added with a custom description refer to them and not to a sub-filter.
void CAggregateFilter::Repoint(const CAggregateFilter& other)
{
  std::unordered_map<const void*, IParamInfos*> inputs{{&other.m_ownParamInfos, &m_ownParamInfos}};
  std::unordered_map<const void*, IParamInfos*> outputs{{&other.m_ownParamInfos, &m_ownParamInfos}};
  std::unordered_map<const void*, IStringInfos*> strings{{&other.m_ownStringInfos, &m_ownStringInfos}};
  std::unordered_map<const void*, ICurveInfos*> curves{{&other.m_ownCurveInfos, &m_ownCurveInfos}};
  std::unordered_map<const void*, ISurfaceInfos*> surfaces{{&other.m_ownSurfaceInfos, &m_ownSurfaceInfos}};
  for (std::size_t i = 0; i < m_items.size(); ++i)
  {
    IFilter* source = other.m_items[i]->filter.Get();
    IFilter* copy = m_items[i]->filter.Get();
    if (source == nullptr || copy == nullptr)
      continue;
    // emplace keeps an existing key, so if two sub-filters return the same vector, the first
    // pairing stands.
    inputs.emplace(&source->GetInputParamInfos(), &copy->GetInputParamInfos());
    outputs.emplace(&source->GetOutputParamInfos(), &copy->GetOutputParamInfos());
    strings.emplace(&source->GetStringInfos(), &copy->GetStringInfos());
    curves.emplace(&source->GetCurveInfos(), &copy->GetCurveInfos());
    surfaces.emplace(&source->GetSurfaceInfos(), &copy->GetSurfaceInfos());
  }
  RepointEntries(m_inputParams, inputs);
  RepointEntries(m_outputParams, outputs);
  RepointEntries(m_strings, strings);
  RepointEntries(m_curves, curves);
  RepointEntries(m_surfaces, surfaces);
}

void CAggregateFilter::SetProductInfo(const DataModel::Objects::IConstProductInfo& info)
{
  m_productInfo = DataModel::Objects::CProductInfo(info);
}

const ILegacyPresets& CAggregateFilter::GetLegacyPresets() const
{
  // Never destroyed, as the other filters' empty ones: process() may still run at exit.
  static const Core::TNeverDestroyed<CLegacyPresets> empty;
  return empty.Get();
}

// --- Building --------------------------------------------------------------------------------

void CAggregateFilter::AddFilter(IFilter& filter)
{
  std::unique_ptr<CFilterItem> item(new CFilterItem());
  item->filter.Set(&filter, false);
  // The cast selects the const overload of GetInputParamInfos.
  const IConstParamInfos& infos = static_cast<const IFilter&>(filter).GetInputParamInfos();
  const int count = infos.GetCount();
  item->mappers.Resize(count, true);
  for (int i = 0; i < count; ++i)
  {
    // Until AddInputParam routes it, each parameter is driven by its constant, which starts as the
    // default.
    item->mappers[i].source = -1;
    item->mappers[i].value = infos.Get(i)->GetDefault();
  }
  m_items.push_back(std::move(item));

  // The scratch values only grow here, so they end up sized for the sub-filter with the most
  // parameters, and SetParameters later needs no more than that.
  if (count > m_itemValues.GetCount())
    m_itemValues.Resize(count, false);
  // Every set the block path may use gets its storage now, so that the block path never does.
  const int sets = m_itemVariations.GetCount();
  m_itemVariations.Resize(kMaxVariationSets, false);
  m_itemVariations.SetValuesCount(m_itemValues.GetCount());
  m_itemVariations.Resize(sets, false);

  // Inputs and outputs are widened separately: a 2-in 2-out filter followed by a 1-in 4-out one
  // gives 2 in and 4 out. The description is rebuilt only when one of the two changes.
  const IProcessInfo& process = filter.GetProcessInfo();
  const int inputs = std::max(m_processInfo->GetInputs().GetCount(), process.GetInputs().GetCount());
  const int outputs = std::max(m_processInfo->GetOutputs().GetCount(), process.GetOutputs().GetCount());
  if (inputs != m_processInfo->GetInputs().GetCount() || outputs != m_processInfo->GetOutputs().GetCount())
    m_processInfo.reset(new CProcessInfo(inputs, outputs));
}

// A description changes only what is shown for the parameter: the entry then refers to a copy in
// m_ownParamInfos, while the routing still leads to the same sub-filter parameter. Publishing a
// parameter again adds another entry and moves the routing to it.
void CAggregateFilter::AddInputParam(int parameter, const CParamInfo* description)
{
  CFilterItem* item = LastItem();
  if (item == nullptr || parameter < 0 || parameter >= item->mappers.GetSize())
    return;
  int entry;
  if (description != nullptr)
    entry = AppendEntry(m_inputParams, &m_ownParamInfos, AppendElement(m_ownParamInfos, *description));
  else
    entry = AppendEntry(m_inputParams, &item->filter->GetInputParamInfos(), parameter);
  // Links the parameter to its merged position; from here on its constant serves only when the
  // incoming list is too short.
  item->mappers[parameter].source = entry;
}

// Keeps m_outputParams, m_outputParamSources and m_outputValues parallel: position j in each
// describes the same merged output.
void CAggregateFilter::AddOutputParam(int parameter, const CParamInfo* description)
{
  CFilterItem* item = LastItem();
  if (item == nullptr || parameter < 0 || parameter >= item->filter->GetOutputParamInfos().GetCount())
    return;
  if (description != nullptr)
    AppendEntry(m_outputParams, &m_ownParamInfos, AppendElement(m_ownParamInfos, *description));
  else
    AppendEntry(m_outputParams, &item->filter->GetOutputParamInfos(), parameter);
  const int entry = m_outputParamSources.GetSize();
  m_outputParamSources.Resize(entry + 1, false);
  // The item is stored by number, not by pointer, so this table stays valid when the aggregate is
  // copied.
  m_outputParamSources[entry].item = GetItemCount() - 1;
  m_outputParamSources[entry].index = parameter;
  // The value storage does not keep its values when it grows: read them all again.
  m_outputValues.Resize(entry + 1, false);
  for (int j = 0; j <= entry; ++j)
  {
    const COutputSource& source = m_outputParamSources[j];
    const IConstParamsValues& values = m_items[static_cast<std::size_t>(source.item)]->filter->GetOutputParamsValues();
    // An output that is described but has no value yet reads as 0.
    m_outputValues.SetValue(j, source.index < values.GetCount() ? values.GetValue(source.index) : 0.0f);
  }
}

// Publishes the curve by address: the merged list points at the function held by the sub-filter
// and copies nothing. The curve therefore needs both a description and a current value, and is
// ignored if either is absent.
void CAggregateFilter::AddCurve(int curve, const CCurveInfo* description)
{
  CFilterItem* item = LastItem();
  if (item == nullptr)
    return;
  IFilter& filter = *item->filter;
  const IOutputCurves& values = filter.GetOutputCurves();
  if (curve < 0 || curve >= filter.GetCurveInfos().GetCount() || curve >= values.GetCount())
    return;
  if (description != nullptr)
    AppendEntry(m_curves, &m_ownCurveInfos, AppendElement(m_ownCurveInfos, *description));
  else
    AppendEntry(m_curves, &filter.GetCurveInfos(), curve);
  const int entry = m_curveSources.GetSize();
  m_curveSources.Resize(entry + 1, false);
  m_curveSources[entry].item = GetItemCount() - 1;
  m_curveSources[entry].index = curve;
  m_curveValues.GetPointers().Resize(entry + 1, false);
  m_curveValues.GetPointers()[entry] = &values.GetValue(curve);
  m_curvesDirty.SetCount(entry + 1, false);
  IDirtyFlags& dirty = filter.GetOutputCurvesDirty();
  // A change already pending in the sub-filter is moved to the merged flag, so the first reader of
  // the merged list sees it.
  if (curve < dirty.GetCount() && dirty.Get(curve)->IsDirty())
  {
    m_curvesDirty.GetElements()[entry].SetDirty();
    dirty.Get(curve)->ClearDirty();
  }
}

// Entries are appended in parameter order, so they are contiguous: a filter with 3 parameters
// added after 5 existing entries gets merged inputs 5, 6 and 7.
void CAggregateFilter::AddAllInputParams()
{
  CFilterItem* item = LastItem();
  if (item == nullptr)
    return;
  const int count = item->mappers.GetSize();
  for (int i = 0; i < count; ++i)
    AddInputParam(i);
}

void CAggregateFilter::AddAllOutputParams()
{
  CFilterItem* item = LastItem();
  if (item == nullptr)
    return;
  const int count = item->filter->GetOutputParamInfos().GetCount();
  for (int i = 0; i < count; ++i)
    AddOutputParam(i);
}

// Can add fewer entries than there are descriptions, since AddCurve skips a curve without a value.
void CAggregateFilter::AddAllCurves()
{
  CFilterItem* item = LastItem();
  if (item == nullptr)
    return;
  const int count = item->filter->GetCurveInfos().GetCount();
  for (int i = 0; i < count; ++i)
    AddCurve(i);
}

// The switch becomes a merged input but gets no mapper, so its value goes to the bypass manager
// through ApplySwitch and is not passed to the sub-filter as a parameter.
void CAggregateFilter::AddAnalysisParam()
{
  CFilterItem* item = LastItem();
  if (item == nullptr || item->analysisParam >= 0)
    return;
  if (item->bypass == nullptr)
    item->bypass = new CFilterBypassManager();
  const CParamInfo analysis("Analysis", DataModel::Objects::ParamTypeSwitch, 0.0f, 1.0f, 1.0f, nullptr, nullptr,
                            new DataModel::Objects::CEnumToText("Off;On"));
  item->analysisParam = AppendEntry(m_inputParams, &m_ownParamInfos, AppendElement(m_ownParamInfos, analysis));
}

// --- Filter operations -----------------------------------------------------------------------

void CAggregateFilter::SetSampleRate(double rate, bool& resetParams)
{
  // The same resetParams reference goes to each sub-filter in turn; the aggregate does not change
  // it itself.
  for (const auto& item : m_items)
  {
    if (item->filter.Get() != nullptr)
      item->filter->SetSampleRate(rate, resetParams);
    if (item->bypass != nullptr)
    {
      item->bypass->SetSampleRate(rate);
      item->bypass->SetFadeTime(m_fadeTime);
    }
  }
}

void CAggregateFilter::ReleaseBuffers()
{
  for (const auto& item : m_items)
  {
    if (item->filter.Get() != nullptr)
      item->filter->ReleaseBuffers();
  }
}

// Off is 0 and On is 1, so 0.0 bypasses the sub-filter, while 0.5 and above keep it active. When
// the list is too short to hold the switch, the bypass keeps its present state.
void CAggregateFilter::ApplySwitch(CFilterItem& item, const IConstParamsValues& values)
{
  if (item.analysisParam >= 0 && item.bypass != nullptr && item.analysisParam < values.GetCount())
    item.bypass->SetBypass(values.GetValue(item.analysisParam) < 0.5f);
}

// Gathers each sub-filter's parameters from the merged list. With mappers {source 4} and {source
// -1, value 0.3}, the sub-filter receives values[4] and 0.3.
void CAggregateFilter::SetParameters(const IConstParamsValues& values)
{
  const int available = values.GetCount();
  for (const auto& item : m_items)
  {
    if (item->filter.Get() == nullptr)
      continue;
    ApplySwitch(*item, values);
    const int count = item->mappers.GetSize();
    // One scratch list serves all items in turn, so it is resized to show this sub-filter exactly
    // its own number of parameters.
    m_itemValues.Resize(count, false);
    for (int i = 0; i < count; ++i)
    {
      const CFilterParamMapper& mapper = item->mappers[i];
      const bool routed = mapper.source >= 0 && mapper.source < available;
      m_itemValues.SetValue(i, routed ? values.GetValue(mapper.source) : mapper.value);
    }
    item->filter->SetParameters(m_itemValues);
  }
}

// Reorders the block's sets, indexed by merged input, into sets indexed by the item's own
// parameters. Returning early on null leaves the switch as SetParameters last set it. The result
// is a member shared by all items, so a sub-filter must use it before the next item's is built.
const IParamsVariations* CAggregateFilter::BuildItemVariations(int index, const IParamsVariations* variations)
{
  if (variations == nullptr)
    return nullptr;
  CFilterItem& item = *m_items[static_cast<std::size_t>(index)];
  const int sets = variations->GetCount();
  const int count = item.mappers.GetSize();
  // Storage was prepared for kMaxVariationSets sets, which is the most a block is expected to
  // carry.
  m_itemVariations.Resize(sets, false);
  m_itemVariations.SetValuesCount(count);
  // Set 0 holds the actual values, the others hold increments, so only set 0 can tell whether the
  // switch is on.
  if (sets > 0)
    ApplySwitch(item, variations->Get(0));
  for (int i = 0; i < count; ++i)
  {
    const CFilterParamMapper& mapper = item.mappers[i];
    for (int j = 0; j < sets; ++j)
    {
      const IConstParamsValues& set = variations->Get(j);
      float value;
      // An unrouted parameter must stay constant over the block: a value of 0.7 with three sets
      // becomes 0.7, 0, 0. Repeating 0.7 in the later sets would make it ramp.
      if (mapper.source >= 0 && mapper.source < set.GetCount())
        value = set.GetValue(mapper.source);
      else
        value = j == 0 ? mapper.value : 0.0f;
      m_itemVariations.GetSet(j).SetValue(i, value);
    }
  }
  m_itemVariations.Compact();
  return &m_itemVariations;
}

// Fetches the curve addresses again, as a sub-filter may return a different function object after
// an update, and a fresh copy still holds those of its source.
void CAggregateFilter::RefreshCurves()
{
  const int count = m_curveSources.GetSize();
  for (int j = 0; j < count; ++j)
  {
    const COutputSource& source = m_curveSources[j];
    IFilter* filter = m_items[static_cast<std::size_t>(source.item)]->filter.Get();
    if (filter == nullptr)
      continue;
    const IOutputCurves& values = filter->GetOutputCurves();
    if (source.index < values.GetCount())
      m_curveValues.GetPointers()[j] = &values.GetValue(source.index);
  }
}

void CAggregateFilter::RefreshSurfaces()
{
  const int count = m_surfaceSources.GetSize();
  for (int j = 0; j < count; ++j)
  {
    const COutputSource& source = m_surfaceSources[j];
    IFilter* filter = m_items[static_cast<std::size_t>(source.item)]->filter.Get();
    if (filter == nullptr)
      continue;
    const IOutputSurfaces& values = filter->GetOutputSurfaces();
    if (source.index < values.GetCount())
      m_surfaceValues.GetPointers()[j] = &values.GetValue(source.index);
  }
}

namespace {

// Moves a sub-filter's dirty flag onto the merged one.
void TakeDirty(IDirtyFlags& from, int index, Core::CDirty& to)
{
  // The merged flag is set before the sub-filter's is cleared, so the change is always marked in
  // at least one place. A clean source leaves the merged flag alone, which keeps an earlier change
  // that has not been read yet.
  if (index < from.GetCount() && from.Get(index)->IsDirty())
  {
    to.SetDirty();
    from.Get(index)->ClearDirty();
  }
}

} // namespace

// Sub-filters update first, because everything below reads the results they have just produced.
void CAggregateFilter::UpdateOutputs()
{
  for (const auto& item : m_items)
  {
    if (item->filter.Get() != nullptr)
      item->filter->UpdateOutputs();
  }

  for (int j = 0; j < m_outputParamSources.GetSize(); ++j)
  {
    const COutputSource& source = m_outputParamSources[j];
    IFilter* filter = m_items[static_cast<std::size_t>(source.item)]->filter.Get();
    if (filter == nullptr)
      continue;
    const IConstParamsValues& values = filter->GetOutputParamsValues();
    // An output the sub-filter does not currently provide keeps its last merged value.
    if (source.index < values.GetCount())
      m_outputValues.SetValue(j, values.GetValue(source.index));
  }

  for (int j = 0; j < m_stringSources.GetSize(); ++j)
  {
    const COutputSource& source = m_stringSources[j];
    IFilter* filter = m_items[static_cast<std::size_t>(source.item)]->filter.Get();
    if (filter == nullptr)
      continue;
    const IOutputStrings& values = filter->GetOutputStrings();
    if (source.index < values.GetCount())
      m_stringValues.SetValue(j, values.GetValue(source.index));
  }

  // Pointers are renewed before the flags move, so a curve marked dirty already leads to its
  // current function.
  RefreshCurves();
  for (int j = 0; j < m_curveSources.GetSize(); ++j)
  {
    IFilter* filter = m_items[static_cast<std::size_t>(m_curveSources[j].item)]->filter.Get();
    if (filter != nullptr)
      TakeDirty(filter->GetOutputCurvesDirty(), m_curveSources[j].index, m_curvesDirty.GetElements()[j]);
  }

  // Surfaces follow the same order as curves: addresses first, then flags.
  RefreshSurfaces();
  for (int j = 0; j < m_surfaceSources.GetSize(); ++j)
  {
    IFilter* filter = m_items[static_cast<std::size_t>(m_surfaceSources[j].item)]->filter.Get();
    if (filter != nullptr)
      TakeDirty(filter->GetOutputSurfacesDirty(), m_surfaceSources[j].index, m_surfacesDirty.GetElements()[j]);
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
