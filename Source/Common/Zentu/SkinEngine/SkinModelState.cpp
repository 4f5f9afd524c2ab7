/*
 * Takes the values of a skin model's persistent objects into a CState, writes that state to a data
 * stream, reads it back and applies it to a model. Saving runs from CSkinModel::Serialize through
 * GetState to CState::Serialize, which hands each list to a TListWriter. Loading goes the other
 * way through TListReader, which skips what it cannot read and notes it, so that SetState can tell
 * an object the state does not name from one whose entry was lost. SetState depends on its order:
 * collection counts, then defaults, then the stored values.
 */
#include "Zentu/SkinEngine/SkinModelState.h"

#include "Zentu/Containers/Iterator.h"
#include "Zentu/Serialization/DataStream.h"
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/Serialization/SerializationKeys.h"
#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinLimits.h"
#include "Zentu/System/Interruption.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace Zentu {
namespace SkinEngine {

namespace Serial = Serialization;

namespace {

namespace StateKeys {
constexpr const char* kVersion = "version";
constexpr const char* kState = "state";
constexpr const char* kParamStates = "paramStates";
constexpr const char* kCurveStates = "curveStates";
constexpr const char* kSurfaceStates = "surfaceStates";
constexpr const char* kStringStates = "stringStates";
constexpr const char* kCollectionCountStates = "collectionCountStates";
constexpr const char* kParamPrefix = "param";
constexpr const char* kCurvePrefix = "curve";
constexpr const char* kSurfacePrefix = "surface";
constexpr const char* kStringPrefix = "string";
constexpr const char* kCollectionPrefix = "collection";
// Ends the identifier of a collection's count entry, as in "cells.count". It is six characters
// long, and SetState cuts six characters to get the collection's identifier back, so the two must
// change together. CountName uses the constant of the same name from Serial::Keys, which is a
// different one.
constexpr const char* kCountSuffix = ".count";
constexpr int kCurrentVersion = 2;
} // namespace StateKeys

Core::CCharString ItemName(const char* prefix, int index)
{
  Core::CCharString name;
  name.Format("%s%d", prefix, index);
  return name;
}

Core::CCharString CountName(const char* prefix)
{
  Core::CCharString name(prefix);
  name.Append(Serial::Keys::kCountSuffix);
  return name;
}

// Value entries always read back; function entries only when their function does.
template <class T>
bool IsWritable(const TNamedStateValue<T>&)
{
  return true;
}

template <class F>
bool IsWritable(const TNamedStateFunction<F>& entry)
{
  return CanBeReadBack(entry.GetFunction());
}

// Writes a list as its count followed by numbered entries. It holds a reference to the caller's
// vector and the caller's prefix pointer, so both must outlive it; CState::Serialize uses it as a
// temporary inside one WriteObject call.
template <class E>
class TListWriter : public virtual Serial::ISerialize
{
public:
  TListWriter(const std::vector<E>& entries, const char* prefix) : m_entries(entries), m_prefix(prefix) {}

  bool Serialize(Serial::IWriteDataStream& out) const override
  {
    // The writable entries are collected first because the count goes out before them and the
    // numbers must have no gap. With entries A, B and C where B's function does not read back, the
    // count is 2 and A and C become items 0 and 1; a gap could make TListReader end the list
    // early.
    std::vector<const E*> written;
    for (const E& entry : m_entries)
      if (IsWritable(entry))
        written.push_back(&entry);
    const int count = static_cast<int>(written.size());
    bool result = out.WriteInt(CountName(m_prefix).GetString(), count);
    // The write stands before "&& result", so the remaining entries are still written after one
    // has failed.
    for (int i = 0; i < count; ++i)
      result = out.WriteObject(ItemName(m_prefix, i).GetString(), *written[static_cast<std::size_t>(i)]) && result;
    return result;
  }

private:
  const std::vector<E>& m_entries;
  const char* m_prefix;
};

// Reads the entries one by one: one that cannot be read is skipped and noted, the others stay.
// The list ends at its first missing entry, so a corrupt count cannot keep it reading.
template <class E>
class TListReader : public virtual Serial::IDeSerialize
{
public:
  TListReader(std::vector<E>& entries, const char* prefix, std::vector<std::string>& skipped,
              std::vector<std::string>& skippedNames)
    : m_entries(entries), m_prefix(prefix), m_skipped(skipped), m_skippedNames(skippedNames)
  {
  }

  bool DeSerialize(const Serial::IReadDataStream& in) override
  {
    int count = 0;
    // A missing or negative count leaves the length unknown: no entry is read, and the count's key
    // is noted as what was skipped.
    if (!in.ReadInt(CountName(m_prefix).GetString(), count) || count < 0)
    {
      m_skipped.push_back(CountName(m_prefix).GetString());
      return false;
    }
    const auto* entries = dynamic_cast<const Serial::IReadWriteDataStream*>(&in);
    bool result = true;
    int failedInARow = 0;
    for (int i = 0; i < count; ++i)
    {
      const Core::CCharString key = ItemName(m_prefix, i);
      // The interruption is tested before each entry, so a long list can be left midway. At item 3
      // of 10 the note names item 3 and the 10 - 3 - 1 = 6 entries after it; what was read before
      // stays in the list.
      if (System::CInterruption::IsRequested())
      {
        m_skipped.push_back(std::string(key.GetString()) + " and the " + std::to_string(count - i - 1) +
                            " entries after it (interrupted)");
        return false;
      }
      // A stream that cannot tell a missing entry from an unreadable one ends the list after a
      // run of failures instead.
      if ((entries != nullptr && !entries->HasEntry(key.GetString())) ||
          (entries == nullptr && failedInARow >= kMaxFailuresInARow))
      {
        m_skipped.push_back(std::string(key.GetString()) + " and the " + std::to_string(count - i - 1) +
                            " entries after it (missing)");
        return false;
      }
      E entry;
      if (in.ReadObject(key.GetString(), entry))
      {
        m_entries.push_back(std::move(entry));
        failedInARow = 0;
        continue;
      }
      result = false;
      ++failedInARow;
      std::string note = key.GetString();
      // An entry can fail after its name was read. The name then goes to m_skippedNames as well,
      // which lets SetState leave that object's value alone instead of resetting it.
      if (*entry.GetName() != '\0')
      {
        note += std::string(" ('") + entry.GetName() + "')";
        m_skippedNames.emplace_back(entry.GetName());
      }
      m_skipped.push_back(note);
    }
    return result;
  }

private:
  // With 100 announced entries that all fail on such a stream, items 0 to 63 are tried, and at
  // item 64 the list ends with a note for it and the 35 after it. One entry that reads sets the
  // run back to 0.
  static constexpr int kMaxFailuresInARow = 64;

  std::vector<E>& m_entries;
  const char* m_prefix;
  std::vector<std::string>& m_skipped;
  std::vector<std::string>& m_skippedNames;
};

// Each identifier once, at its last entry's place and with its value.
template <class E>
void KeepLastOfEachName(std::vector<E>& entries)
{
  // Maps a name to the index of its last entry. For a=1, b=2, a=3 it holds a:2 and b:1, so the
  // pass below drops index 0 and leaves b=2, a=3.
  std::map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < entries.size(); ++i)
    last[entries[i].GetName()] = i;
  if (last.size() == entries.size())
    return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (last[entries[i].GetName()] == i)
    {
      // Entries move only to a lower index, so those still to be visited are intact when their
      // names are compared. The test avoids moving an entry onto itself.
      if (kept != i)
        entries[kept] = std::move(entries[i]);
      ++kept;
    }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

bool ReadName(const Serial::IReadDataStream& in, Core::CCharString& name)
{
  char* text = nullptr;
  if (!in.ReadString(Serial::Keys::kName, text))
    return false;
  name.Attach(text);
  return true;
}

bool WriteValue(Serial::IWriteDataStream& out, float value)
{
  return out.WriteFloat(Serial::Keys::kValue, value);
}

bool WriteValue(Serial::IWriteDataStream& out, int value)
{
  return out.WriteInt(Serial::Keys::kValue, value);
}

bool WriteValue(Serial::IWriteDataStream& out, const Core::CCharString& value)
{
  return out.WriteString(Serial::Keys::kValue, value.GetString());
}

bool ReadValue(const Serial::IReadDataStream& in, float& value)
{
  return in.ReadFloat(Serial::Keys::kValue, value);
}

bool ReadValue(const Serial::IReadDataStream& in, int& value)
{
  return in.ReadInt(Serial::Keys::kValue, value);
}

// Returns false for a missing value even though value becomes empty, so the entry still counts as
// not read.
bool ReadValue(const Serial::IReadDataStream& in, Core::CCharString& value)
{
  char* text = nullptr;
  const bool read = in.ReadString(Serial::Keys::kValue, text);
  // A text entry takes "" for a missing value.
  value.Attach(read ? text : nullptr);
  return read;
}

// The polymorphic function member: "isNull", then "type" and "content" for a function that has
// a class id.
class CFunctionWriter : public virtual Serial::ISerialize
{
public:
  explicit CFunctionWriter(const Serial::ITypeSerializable* function) : m_function(function) {}

  bool Serialize(Serial::IWriteDataStream& out) const override
  {
    return Serial::CTypeSerializer(m_function).Serialize(out);
  }

private:
  const Serial::ITypeSerializable* m_function;
};

} // namespace

// ---- entries --------------------------------------------------------------------------------

template <class T>
bool TNamedStateValue<T>::Serialize(Serial::IWriteDataStream& out) const
{
  const bool name = out.WriteString(Serial::Keys::kName, m_name.GetString());
  return WriteValue(out, m_value) && name;
}

template <class T>
bool TNamedStateValue<T>::DeSerialize(const Serial::IReadDataStream& in)
{
  const bool name = ReadName(in, m_name);
  // A text entry without a name stops here with its value untouched. A number still reads its
  // value, but the missing name makes the result false all the same.
  if constexpr (std::is_same<T, Core::CCharString>::value)
  {
    if (!name)
      return false;
  }
  return ReadValue(in, m_value) && name;
}

template <class F>
bool TNamedStateFunction<F>::Serialize(Serial::IWriteDataStream& out) const
{
  const bool name = out.WriteString(Serial::Keys::kName, m_name.GetString());
  return out.WriteObject(Serial::Keys::kValue, CFunctionWriter(m_function.get())) && name;
}

template <class F>
bool TNamedStateFunction<F>::DeSerialize(const Serial::IReadDataStream& in)
{
  // Dropped first so that a failed read cannot leave an earlier function in the entry.
  m_function.reset();
  const bool name = ReadName(in, m_name);
  Serial::TRuntimeDeSerializer<F> reader;
  const bool value = in.ReadObject(Serial::Keys::kValue, reader);
  // Ownership passes to the entry only after a complete read; a partly read object is deleted just
  // below. A read that succeeds with a null object leaves no function, so the final test turns the
  // entry down.
  m_function.reset(value ? reader.GetObject() : nullptr);
  if (!value)
    delete reader.GetObject();
  return name && value && m_function != nullptr;
}

template <class F>
bool CanBeReadBackAs(const F* function)
{
  // Without a class id the saved form would have no type to create the function from, so the round
  // trip is not tried.
  if (function == nullptr || function->GetTypeId() == nullptr || *function->GetTypeId() == '\0')
    return false;
  Serial::CMemDataObject saved;
  if (!saved.WriteObject(Serial::Keys::kValue, CFunctionWriter(function)))
    return false;
  F* read = nullptr;
  const bool result = Serial::DeSerializeTypedPointer(saved, Serial::Keys::kValue, read);
  const bool readable = result && read != nullptr;
  // The object may exist even when reading it failed, so it is deleted in both cases.
  delete read;
  return readable;
}

bool CanBeReadBack(const Math::IFunction* function)
{
  return CanBeReadBackAs(function);
}

bool CanBeReadBack(const Math::IBinaryFunction* function)
{
  return CanBeReadBackAs(function);
}

// The member functions of these templates are defined in this file, so the entry types used
// elsewhere must be instantiated here. A new kind of entry needs a line of its own.
template class TNamedStateValue<float>;
template class TNamedStateValue<int>;
template class TNamedStateValue<Core::CCharString>;
template class TNamedStateFunction<Math::IFunction>;
template class TNamedStateFunction<Math::IBinaryFunction>;

// ---- the state ------------------------------------------------------------------------------

void CSkinModel::CState::Clear()
{
  m_params.clear();
  m_curves.clear();
  m_surfaces.clear();
  m_strings.clear();
  m_collectionCounts.clear();
  m_skipped.clear();
  m_skippedNames.clear();
  // A state that was built with the Add methods counts as complete, so SetState resets the
  // parameters, curves and strings it does not name.
  for (bool& complete : m_complete)
    complete = true;
}

void CSkinModel::CState::AddParam(const char* name, float value)
{
  m_params.emplace_back(name, value);
}

void CSkinModel::CState::AddCurve(const char* name, Math::IFunction* function)
{
  m_curves.emplace_back(name, function);
}

void CSkinModel::CState::AddSurface(const char* name, Math::IBinaryFunction* function)
{
  m_surfaces.emplace_back(name, function);
}

void CSkinModel::CState::AddString(const char* name, const char* text)
{
  m_strings.emplace_back(name, Core::CCharString(text));
}

void CSkinModel::CState::AddCollectionCount(const char* name, int count)
{
  m_collectionCounts.emplace_back(name, count);
}

bool CSkinModel::CState::Serialize(Serial::IWriteDataStream& out) const
{
  bool result = out.WriteInt(StateKeys::kVersion, StateKeys::kCurrentVersion);
  result =
      out.WriteObject(StateKeys::kParamStates, TListWriter<CParamEntry>(m_params, StateKeys::kParamPrefix)) && result;
  result =
      out.WriteObject(StateKeys::kCurveStates, TListWriter<CCurveEntry>(m_curves, StateKeys::kCurvePrefix)) && result;
  result =
      out.WriteObject(StateKeys::kSurfaceStates, TListWriter<CSurfaceEntry>(m_surfaces, StateKeys::kSurfacePrefix)) &&
      result;
  result = out.WriteObject(StateKeys::kStringStates, TListWriter<CStringEntry>(m_strings, StateKeys::kStringPrefix)) &&
           result;
  result = out.WriteObject(StateKeys::kCollectionCountStates,
                           TListWriter<CCollectionEntry>(m_collectionCounts, StateKeys::kCollectionPrefix)) &&
           result;
  return result;
}

bool CSkinModel::CState::DeSerialize(const Serial::IReadDataStream& in)
{
  Clear();
  int version = 0;
  // A state without a version counts as version 0 and is read like version 1, without collection
  // counts.
  if (!in.ReadInt(StateKeys::kVersion, version))
    version = 0;
  // The readers fill the members directly and share the two skipped lists, so the notes stand in
  // the order the lists are read below.
  TListReader<CParamEntry> params(m_params, StateKeys::kParamPrefix, m_skipped, m_skippedNames);
  TListReader<CCurveEntry> curves(m_curves, StateKeys::kCurvePrefix, m_skipped, m_skippedNames);
  TListReader<CSurfaceEntry> surfaces(m_surfaces, StateKeys::kSurfacePrefix, m_skipped, m_skippedNames);
  TListReader<CStringEntry> strings(m_strings, StateKeys::kStringPrefix, m_skipped, m_skippedNames);
  m_complete[kParams] = in.ReadObject(StateKeys::kParamStates, params);
  m_complete[kCurves] = in.ReadObject(StateKeys::kCurveStates, curves);
  m_complete[kSurfaces] = in.ReadObject(StateKeys::kSurfaceStates, surfaces);
  m_complete[kStrings] = in.ReadObject(StateKeys::kStringStates, strings);
  // For an older state the flag of the collection counts stays true from Clear, so leaving them
  // out does not make the result false.
  if (version >= 2)
  {
    TListReader<CCollectionEntry> counts(m_collectionCounts, StateKeys::kCollectionPrefix, m_skipped, m_skippedNames);
    m_complete[kCollectionCounts] = in.ReadObject(StateKeys::kCollectionCountStates, counts);
  }
  KeepLastOfEachName(m_params);
  KeepLastOfEachName(m_curves);
  KeepLastOfEachName(m_surfaces);
  KeepLastOfEachName(m_strings);
  KeepLastOfEachName(m_collectionCounts);
  bool result = true;
  for (const bool complete : m_complete)
    result = result && complete;
  return result;
}

void CSkinModel::CState::ReadParams(const IStoredParamReading& reading)
{
  for (CParamEntry& entry : m_params)
    entry.SetValue(reading.Read(entry.GetName(), entry.GetValue()));
}

// ---- taking and applying --------------------------------------------------------------------

namespace {

using CPersistentEntry = std::pair<const char*, const Runtime::IDynamicObject*>;

// The persistent objects in byte order of their identifiers, so a state reads the same for
// equal models.
std::vector<CPersistentEntry> SortedEntries(const ISkinDynamicObjectsDictionary& dictionary)
{
  std::vector<CPersistentEntry> entries;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(dictionary.CreateIdIterator());
  for (ids->First(); !ids->IsDone(); ids->Next())
    entries.emplace_back(ids->Get(), dictionary.Get(ids->Get()));
  std::sort(entries.begin(), entries.end(),
            [](const CPersistentEntry& a, const CPersistentEntry& b) { return std::strcmp(a.first, b.first) < 0; });
  return entries;
}

} // namespace

namespace {

// A restored value stays inside its parameter's range, widened to take the default (a few
// published properties keep their default outside it); NaN and infinities give the default.
float ClampRestored(const DataModel::Objects::IConstParamInfo& info, float value)
{
  const float fallback = info.GetDefault();
  if (!std::isfinite(value))
    return fallback;
  // Taking the smaller and the larger bound accepts a range published the wrong way round. With a
  // range of 0 to 1 and a default of 2 the limits become 0 and 2, so a stored 5 gives 2 and a
  // stored -1 gives 0.
  float low = std::min(info.GetMin(), info.GetMax());
  float high = std::max(info.GetMin(), info.GetMax());
  if (std::isfinite(fallback))
  {
    low = std::min(low, fallback);
    high = std::max(high, fallback);
  }
  if (std::isnan(low) || std::isnan(high))
    return value;
  return std::clamp(value, low, high);
}

} // namespace

// A restored count within its collection's published range, and never above the items a
// collection may have.
int CSkinModel::ClampRestoredCount(const char* countId, int count) const
{
  int low = 0;
  int high = Limits::kMaxCollectionItems;
  if (const ICaptureParam* property = GetInterface<ICaptureParam>(m_objects.Get(countId)))
  {
    const float min = property->GetInfo().GetMin();
    const float max = property->GetInfo().GetMax();
    // The published range is used only when it lies within 0 to kMaxCollectionItems. A NaN bound
    // fails these comparisons, so the casts below get numbers that fit an int. With an accepted
    // range of 1 to 16, a stored 40 gives 16 and a stored 0 gives 1.
    if (min >= 0.0f && min <= max && max <= static_cast<float>(high))
    {
      low = static_cast<int>(min);
      high = static_cast<int>(max);
    }
  }
  return std::clamp(count, low, high);
}

namespace {

void LogUnsavedFunction(Core::IMessageLog* log, const char* id)
{
  if (log != nullptr)
    log->Log(
        Core::IMessageLog::kWarning,
        (std::string(id) + ": its function cannot be saved (it would not read back); the saved state leaves it out.")
            .c_str(),
        0);
}

} // namespace

void CSkinModel::GetState(CState& state) const
{
  state.Clear();
  const std::vector<CPersistentEntry> entries = SortedEntries(m_persistentObjects);
  for (const CPersistentEntry& entry : entries)
  {
    if (const auto* collection = GetInterface<DataModel::ICollection>(entry.second))
    {
      Core::CCharString name(entry.first);
      name.Append(StateKeys::kCountSuffix);
      state.AddCollectionCount(name.GetString(), collection->GetCount());
    }
  }
  for (const CPersistentEntry& entry : entries)
  {
    if (const auto* param = GetInterface<ICaptureParam>(entry.second))
      state.AddParam(entry.first, param->GetValue());
    if (const auto* curve = GetInterface<ICaptureCurve>(entry.second))
    {
      // Tested here as well as in TListWriter, because the writer leaves such an entry out
      // silently, while here the loss can be logged under the object's identifier. The state gets
      // a clone, so later changes to the curve do not reach it.
      if (CanBeReadBack(&curve->GetValue()))
        state.AddCurve(entry.first, curve->GetValue().Clone());
      else
        LogUnsavedFunction(m_objects.GetMessageLog(), entry.first);
    }
    if (const auto* surface = GetInterface<ICaptureSurface>(entry.second))
    {
      if (CanBeReadBack(&surface->GetValue()))
        state.AddSurface(entry.first, surface->GetValue().Clone());
      else
        LogUnsavedFunction(m_objects.GetMessageLog(), entry.first);
    }
    if (const auto* text = GetInterface<IConstCaptureString>(entry.second))
      state.AddString(entry.first, text->GetValue());
  }
}

// Applies a state in phases: the model is disabled and its links paused, the proxies are updated,
// then come the counts, the defaults and the stored values, and the links resume before the model
// is enabled again. A return added in between would leave the model disabled with its links
// paused.
void CSkinModel::SetState(const CState& state)
{
  Enable(false);
  for (std::size_t i = 0; i < m_pausableLinks.size(); ++i)
    m_pausableLinks[i]->SetPaused(true);
  for (std::size_t i = 0; i < m_proxies.size(); ++i)
    m_proxies[i]->UpdateValue();

  // Counts first: a new count creates or destroys the items and their persistent objects.
  for (const CState::CCollectionEntry& entry : state.GetCollectionCounts())
  {
    Core::CCharString id(entry.GetName());
    const int length = id.GetLength();
    // Cuts ".count": "cells.count" has 11 characters, so 5 stay and the collection "cells" is
    // looked up.
    id.Truncate(length > 6 ? length - 6 : 0);
    DataModel::ICollection* collection = SkinEngine::GetCollection(id.GetString(), m_persistentObjects);
    const int count = ClampRestoredCount(entry.GetName(), entry.GetValue());
    if (collection != nullptr && collection->GetCount() != count)
      collection->SetCount(count);
  }

  // Whatever the state does not name goes back to its default.
  // Ordered by identifier, so the resets notify in the same order every time.
  std::map<Core::CCharString, Runtime::IDynamicObject*> unnamed;
  {
    // Collected after the counts were applied, so the map holds the items that exist now and no
    // pointer to one that was destroyed.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(m_persistentObjects.CreateIdIterator());
    for (ids->First(); !ids->IsDone(); ids->Next())
      unnamed.emplace(Core::CCharString(ids->Get()), m_persistentObjects.Get(ids->Get()));
  }
  for (const auto& entry : state.GetParams())
    unnamed.erase(Core::CCharString(entry.GetName()));
  for (const auto& entry : state.GetCurves())
    unnamed.erase(Core::CCharString(entry.GetName()));
  for (const auto& entry : state.GetSurfaces())
    unnamed.erase(Core::CCharString(entry.GetName()));
  for (const auto& entry : state.GetStrings())
    unnamed.erase(Core::CCharString(entry.GetName()));
  for (const auto& entry : state.GetCollectionCounts())
    unnamed.erase(Core::CCharString(entry.GetName()));
  // An entry that could not be read says nothing of its object's value: the object keeps it.
  for (const std::string& name : state.GetSkippedNames())
    unnamed.erase(Core::CCharString(name.c_str()));
  // If one curve entry failed to read, no curve is reset, while parameters that were read whole
  // still are.
  for (auto& entry : unnamed)
  {
    // Only a list read whole tells which objects it does not name.
    if (auto* param = GetInterface<ICaptureParam>(entry.second); param != nullptr && state.AreParamsComplete())
      param->SetValue(param->GetInfo().GetDefault());
    if (auto* curve = GetInterface<ICaptureCurve>(entry.second); curve != nullptr && state.AreCurvesComplete())
      curve->SetValue(curve->GetInfo().GetDefaultFunction());
    if (auto* text = GetInterface<ICaptureString>(entry.second); text != nullptr && state.AreStringsComplete())
      text->SetValue(text->GetInfo().GetDefaultText());
  }

  // A name the model does not have finds no object and is passed over, here and in the three loops
  // below.
  for (const auto& entry : state.GetParams())
  {
    if (ICaptureParam* param = SkinEngine::GetParam(entry.GetName(), m_persistentObjects))
      param->SetValue(ClampRestored(param->GetInfo(), entry.GetValue()));
  }
  for (const auto& entry : state.GetCurves())
  {
    ICaptureCurve* curve = SkinEngine::GetCurve(entry.GetName(), m_persistentObjects);
    if (curve != nullptr && entry.GetFunction() != nullptr)
      curve->SetValue(*entry.GetFunction());
  }
  for (const auto& entry : state.GetSurfaces())
  {
    ICaptureSurface* surface = SkinEngine::GetSurface(entry.GetName(), m_persistentObjects);
    if (surface != nullptr && entry.GetFunction() != nullptr)
      surface->SetValue(*entry.GetFunction());
  }
  for (const auto& entry : state.GetStrings())
  {
    if (ICaptureString* text = SkinEngine::GetString(entry.GetName(), m_persistentObjects))
      text->SetValue(entry.GetValue().GetString());
  }

  for (std::size_t i = 0; i < m_pausableLinks.size(); ++i)
    m_pausableLinks[i]->SetPaused(false);
  Enable(true);
}

bool CSkinModel::Serialize(Serial::IWriteDataStream& out) const
{
  CState state;
  GetState(state);
  return out.WriteObject(StateKeys::kState, state);
}

bool CSkinModel::DeSerialize(const Serial::IReadDataStream& in)
{
  CState state;
  const bool read = in.ReadObject(StateKeys::kState, state);
  Core::IMessageLog* log = m_objects.GetMessageLog();
  // A failed read that yielded nothing leaves the model as it is. A read that succeeded with empty
  // lists goes on to SetState, which puts the parameters, curves and strings back to their
  // defaults.
  const bool nothingRead = state.GetParams().empty() && state.GetCurves().empty() && state.GetSurfaces().empty() &&
                           state.GetStrings().empty() && state.GetCollectionCounts().empty();
  if (!read && nothingRead)
  {
    if (log != nullptr)
      log->Log(Core::IMessageLog::kError, "The saved model state could not be read: no value was restored.", 0);
    return false;
  }
  // What could be read is applied; only what could not is lost, and said.
  if (log != nullptr)
    for (const std::string& skipped : state.GetSkippedEntries())
      log->Log(Core::IMessageLog::kError,
               ("The saved model state entry " + skipped + " could not be read: it was skipped.").c_str(), 0);
  // Reached after a partial read too: with nine parameters read and a tenth skipped, the nine are
  // applied, the tenth keeps its current value, and the result is true.
  SetState(state);
  return true;
}

} // namespace SkinEngine
} // namespace Zentu
