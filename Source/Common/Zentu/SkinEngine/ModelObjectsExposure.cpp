/*
 * Copies the contents of one model's object dictionary into another model under prefixed names.
 * Both entry points first take a list of names and object pointers from the source, then walk that
 * list and add to the target. ExposeObjects adds the same dynamic objects directly, while
 * ExposeObjectsWithProxies hands each one to CProxyExposer, which finds its kind, asks the filter
 * for use flags and adds a new proxy of that kind. A failed addition does not stop the walk or
 * undo earlier ones; it only turns the result false.
 */
#include "Zentu/SkinEngine/ModelObjectsExposure.h"

#include "Zentu/DataModel/CaptureValueMTProxy.h"
#include "Zentu/DataModel/ObjectMTProxy.h"
#include "Zentu/DataModel/Objects/ValueHolders.h"
#include "Zentu/SkinEngine/InterfaceObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zentu {
namespace SkinEngine {
namespace {

using DataModel::Objects::CParamFloatValueHolder;
using DataModel::Objects::CStringValueHolder;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;

using CSurfaceProxy =
    DataModel::TObjectMTProxy<ICaptureSurface, IConstCaptureSurface, IConstSurfaceInfo, Math::IBinaryFunction>;
using CConstSurfaceProxy =
    DataModel::TConstObjectMTProxy<IConstCaptureSurface, IConstSurfaceInfo, Math::IBinaryFunction>;
using CCurveProxy = DataModel::TObjectMTProxy<ICaptureCurve, IConstCaptureCurve, IConstCurveInfo, Math::IFunction>;
using CConstCurveProxy = DataModel::TConstObjectMTProxy<IConstCaptureCurve, IConstCurveInfo, Math::IFunction>;
using CParamProxy =
    DataModel::TCaptureValueMTProxy<ICaptureParam, IConstCaptureParam, IConstParamInfo, float, CParamFloatValueHolder>;
using CConstParamProxy =
    DataModel::TConstCaptureValueMTProxy<IConstCaptureParam, IConstParamInfo, float, CParamFloatValueHolder>;
using CStringProxy = DataModel::TCaptureValueMTProxy<ICaptureString, IConstCaptureString, IConstStringInfo, char const*,
                                                     CStringValueHolder>;
using CConstStringProxy =
    DataModel::TConstCaptureValueMTProxy<IConstCaptureString, IConstStringInfo, char const*, CStringValueHolder>;

constexpr int kAllUses = UseFlags::kRegister | UseFlags::kInfo | UseFlags::kDefault;

struct CNamedObject
{
  std::string name;
  Runtime::IDynamicObject* object;
};

std::vector<CNamedObject> NamedObjects(ISkinModel& source)
{
  // The dot is added only after a non-empty id: source "eq" with key "gain" gives "eq.gain", while
  // an empty id gives plain "gain" and not ".gain".
  std::string prefix = source.GetId();
  if (!prefix.empty())
    prefix += '.';
  std::vector<CNamedObject> named;
  ISkinDynamicObjectsDictionary& objects = source.GetObjects();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.CreateIdIterator());
  // Each name is built as a string of its own, so it stays valid after the iterator is gone. The
  // list is complete before the caller adds anything, so no addition happens while the dictionary
  // is being iterated.
  for (ids->First(); !ids->IsDone(); ids->Next())
    named.push_back({prefix + ids->Get(), objects.Get(ids->Get())});
  return named;
}

class CProxyExposer
{
public:
  CProxyExposer(ISkinModel& target, const ISkinModelExposure* filter, System::IThreadInvoker& reader,
                System::IThreadInvoker& owner)
    : m_target(target), m_filter(filter), m_reader(reader), m_owner(owner)
  {
  }

  // The kinds in order, writable before read-only; an object of no kind is left out.
  bool Expose(const char* name, Runtime::IDynamicObject* object)
  {
    // The first interface that answers decides the proxy, and the rest are not tried. An object
    // may answer both forms of its kind, so testing the read-only one first would give a writable
    // object a read-only proxy.
    if (auto* surface = GetInterface<ICaptureSurface>(object))
      return Add<CSurfaceProxy, ISurfaceProxy>(name, *surface, SurfaceFlags(name), &ISkinModel::AddSurface);
    if (auto* surface = GetInterface<IConstCaptureSurface>(object))
      return Add<CConstSurfaceProxy, IConstSurfaceProxy>(name, *surface, SurfaceFlags(name),
                                                         &ISkinModel::AddConstSurface);
    if (auto* curve = GetInterface<ICaptureCurve>(object))
      return Add<CCurveProxy, ICurveProxy>(name, *curve, CurveFlags(name), &ISkinModel::AddCurve);
    if (auto* curve = GetInterface<IConstCaptureCurve>(object))
      return Add<CConstCurveProxy, IConstCurveProxy>(name, *curve, CurveFlags(name), &ISkinModel::AddConstCurve);
    if (auto* param = GetInterface<ICaptureParam>(object))
      return Add<CParamProxy, IParamProxy>(name, *param, ParamFlags(name), &ISkinModel::AddParam);
    if (auto* param = GetInterface<IConstCaptureParam>(object))
      return Add<CConstParamProxy, IConstParamProxy>(name, *param, ParamFlags(name), &ISkinModel::AddConstParam);
    if (auto* text = GetInterface<ICaptureString>(object))
      return Add<CStringProxy, IStringProxy>(name, *text, StringFlags(name), &ISkinModel::AddString);
    if (auto* text = GetInterface<IConstCaptureString>(object))
      return Add<CConstStringProxy, IConstStringProxy>(name, *text, StringFlags(name), &ISkinModel::AddConstString);
    // Objects of other kinds, such as actions or collections, count as success, so their presence
    // does not make the overall result false.
    return true;
  }

private:
  int ParamFlags(const char* name) const { return m_filter ? m_filter->GetParamUseFlags(name) : kAllUses; }
  int CurveFlags(const char* name) const { return m_filter ? m_filter->GetCurveUseFlags(name) : kAllUses; }
  int SurfaceFlags(const char* name) const { return m_filter ? m_filter->GetSurfaceUseFlags(name) : kAllUses; }
  // For strings the filter is asked only whether the name is used, so the answer is all three
  // flags or none.
  int StringFlags(const char* name) const { return !m_filter || m_filter->IsUsed(name) ? kAllUses : 0; }

  template <class Proxy, class Interface, class Source>
  bool Add(const char* name, Source& source, int flags, bool (ISkinModel::*add)(const char*, Interface*, int, int))
  {
    // Unused objects are skipped before a proxy is allocated, and skipping counts as success.
    if (flags == 0)
      return true;
    auto* proxy = new Proxy(source, m_reader, m_owner);
    // Both template arguments must fit the add operation: Proxy is the concrete class, Interface
    // the type that operation takes. With kByModel the target deletes the proxy, so it must not be
    // deleted here.
    return (m_target.*add)(name, static_cast<Interface*>(proxy), flags, Owned::kByModel);
  }

  ISkinModel& m_target;
  const ISkinModelExposure* m_filter;
  System::IThreadInvoker& m_reader;
  System::IThreadInvoker& m_owner;
};

} // namespace

bool ExposeObjects(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* filter)
{
  bool allAdded = true;
  for (const CNamedObject& named : NamedObjects(source))
  {
    // The filter is asked with the prefixed name, the one the target will know the object by.
    if (filter != nullptr && filter->GetCurveUseFlags(named.name.c_str()) == 0)
      continue;
    // The source keeps ownership, so its objects must stay alive for as long as the target uses
    // them.
    if (!target.GetObjects().Add(named.name.c_str(), named.object, Owned::kByCaller))
      allAdded = false;
  }
  return allAdded;
}

bool ExposeObjectsWithProxies(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* filter)
{
  System::IThreadInvoker* reader = target.GetThreadInvoker();
  System::IThreadInvoker* owner = source.GetThreadInvoker();
  // Checked before the first addition, so this failure leaves the target unchanged, unlike a false
  // result from the loop below.
  if (reader == nullptr || owner == nullptr)
    return false;
  // Both invokers have the same type, so swapping them would compile but make the proxies read on
  // the source's thread.
  CProxyExposer exposer(target, filter, *reader, *owner);
  bool allAdded = true;
  for (const CNamedObject& named : NamedObjects(source))
    if (!exposer.Expose(named.name.c_str(), named.object))
      allAdded = false;
  return allAdded;
}

} // namespace SkinEngine
} // namespace Zentu
