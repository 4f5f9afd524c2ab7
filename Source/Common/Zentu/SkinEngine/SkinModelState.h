#pragma once

// The saved values of a skin model's persistent objects: parameters, curves, surfaces, strings
// and collection counts, each under the object's identifier ("<id>.count" for collections).
// Written as "version" 2 and the lists "paramStates", "curveStates", "surfaceStates",
// "stringStates" and "collectionCountStates"; each list holds "<prefix>Count" and the entries
// "<prefix>0", "<prefix>1", ... with "name" and "value". GetState lists the entries in byte order
// of the identifiers, so equal models give equal texts. A plain value: not shared between threads.

#include "Zentu/Core/CharString.h"
#include "Zentu/Math/Function.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include <memory>
#include <string>
#include <vector>

namespace Zentu {
namespace SkinEngine {

// A (name, value) entry of a list; T is float, int or CCharString (text).
template <class T>
class TNamedStateValue : public virtual Serialization::ISerializable
{
public:
  TNamedStateValue() = default;
  TNamedStateValue(const char* name, T value) : m_name(name), m_value(std::move(value)) {}

  const char* GetName() const { return m_name.GetString(); }
  const T& GetValue() const { return m_value; }
  void SetValue(T value) { m_value = std::move(value); }

  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // "name" and "value" must both be read; a text entry whose name was read takes "" for a
  // missing "value".
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  Core::CCharString m_name;
  T m_value{};
};

// A (name, function) entry; the entry owns its function (or holds none).
template <class F>
class TNamedStateFunction : public virtual Serialization::ISerializable
{
public:
  TNamedStateFunction() = default;
  // Takes function (may be null).
  TNamedStateFunction(const char* name, F* function) : m_name(name), m_function(function) {}

  const char* GetName() const { return m_name.GetString(); }
  // Null when the entry holds no function.
  const F* GetFunction() const { return m_function.get(); }

  // "value" is the polymorphic member: "isNull", then "type" and "content" when there is a function.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // True only when the name was read and a function was created and read.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  Core::CCharString m_name;
  std::unique_ptr<F> m_function;
};

// How a stored persistent parameter reads, whether or not a skin that has it is loaded: a rule
// of the plug-in's for the values that views beside the editor share with it.
class IStoredParamReading
{
public:
  virtual ~IStoredParamReading() = default;
  // The value the state takes for the value stored under id.
  virtual float Read(const char* id, float stored) const = 0;
};

class CSkinModel::CState : public virtual Serialization::ISerializable
{
public:
  using CParamEntry = TNamedStateValue<float>;
  using CCurveEntry = TNamedStateFunction<Math::IFunction>;
  using CSurfaceEntry = TNamedStateFunction<Math::IBinaryFunction>;
  using CStringEntry = TNamedStateValue<Core::CCharString>;
  using CCollectionEntry = TNamedStateValue<int>;

  CState() = default;
  CState(const CState&) = delete;
  CState& operator=(const CState&) = delete;
  ~CState() override = default;

  // Empties the five lists.
  void Clear();

  void AddParam(const char* name, float value);
  // Takes the function (may be null).
  void AddCurve(const char* name, Math::IFunction* function);
  void AddSurface(const char* name, Math::IBinaryFunction* function);
  void AddString(const char* name, const char* text);
  void AddCollectionCount(const char* name, int count);

  const std::vector<CParamEntry>& GetParams() const { return m_params; }
  const std::vector<CCurveEntry>& GetCurves() const { return m_curves; }
  const std::vector<CSurfaceEntry>& GetSurfaces() const { return m_surfaces; }
  const std::vector<CStringEntry>& GetStrings() const { return m_strings; }
  const std::vector<CCollectionEntry>& GetCollectionCounts() const { return m_collectionCounts; }

  // The AND of the six writes. A curve or surface entry whose function could not be read back
  // (none, no class id, or a form that does not read) is left out, and the list numbered without it.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // Empties the lists, then reads them; "collectionCountStates" only from "version" 2 on. An
  // entry that cannot be read is skipped (GetSkippedEntries says which) and the rest of its list
  // is still read; a list ends at its first missing entry. False when a list or an entry could
  // not be read: what was read is kept all the same. An identifier a list names more than once
  // reads as its last entry, as applying the state in order would leave it.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;
  // Takes every parameter's value as reading reads it.
  void ReadParams(const IStoredParamReading& reading);

  // The entries the last read skipped: "<item key>" and, when it was read, " ('<name>')".
  const std::vector<std::string>& GetSkippedEntries() const { return m_skipped; }
  // The names of the skipped entries that could be read: their objects are left as they are.
  const std::vector<std::string>& GetSkippedNames() const { return m_skippedNames; }
  // Whether every entry of the list was read (true for a state that was not read); only then are
  // the objects of that kind that the state does not name reset to their defaults.
  bool AreParamsComplete() const { return m_complete[kParams]; }
  bool AreCurvesComplete() const { return m_complete[kCurves]; }
  bool AreStringsComplete() const { return m_complete[kStrings]; }

private:
  enum EList
  {
    kParams,
    kCurves,
    kSurfaces,
    kStrings,
    kCollectionCounts,
    kListCount
  };

  std::vector<CParamEntry> m_params;
  std::vector<CCurveEntry> m_curves;
  std::vector<CSurfaceEntry> m_surfaces;
  std::vector<CStringEntry> m_strings;
  std::vector<CCollectionEntry> m_collectionCounts;
  std::vector<std::string> m_skipped;
  std::vector<std::string> m_skippedNames;
  bool m_complete[kListCount] = {true, true, true, true, true};
};

// Whether the function's saved form reads back into a function (a round trip in memory).
bool CanBeReadBack(const Math::IFunction* function);
bool CanBeReadBack(const Math::IBinaryFunction* function);

} // namespace SkinEngine
} // namespace Zentu
