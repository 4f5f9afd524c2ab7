/*
 * Wraps single properties of model objects, such as an enabled state, a mode or an item count, as
 * parameters. Each creation function fills a CParamInfo with name, range and default, and binds
 * the owner's getter, its setter where the property is writable, and its change event where one is
 * passed. Apart from the alive state and the collection count, the default is the owner's value at
 * the moment of creation, so the call must come before that value is changed. The collection count
 * goes through a clamping adapter.
 */
#include "Zentu/SkinEngine/PublishedProperties.h"

#include "Zentu/Core/Enable.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/DataModel/CollectionInterfaces.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/Objects/CaptureParamConnection.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/DataModel/Objects/CurveFromParamOverTime.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/SurfaceFromCurveOverTime.h"

namespace Zentu {
namespace SkinEngine {

using DataModel::IConstParamWrapper;
using DataModel::IParamWrapper;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;

namespace {

constexpr int kTypeSwitch = 0;
constexpr int kTypeList = 1;

// The two texts are joined by a semicolon, the one for 0 first. With "disabled;enabled" and value
// true, the range is 0..1 and the default 1.0.
CParamInfo MakeSwitchInfo(const char* name, const char* texts, bool value)
{
  return CParamInfo(name, kTypeSwitch, 0.0f, 1.0f, value ? 1.0f : 0.0f, nullptr, nullptr, new CEnumToText(texts, 0));
}

// A COLLECTION's count as its property writes it: kept inside the declared range, so that a
// link or formula cannot ask the collection for billions of items.
class CClampedCount : public virtual Containers::ICount
{
public:
  // Keeps a reference to the collection, which must therefore outlive this object and the wrapper
  // that holds it.
  CClampedCount(DataModel::ICollection& collection, int minCount, int maxCount)
    : m_collection(collection), m_min(minCount), m_max(maxCount)
  {
  }
  // Reads are not clamped: a count set on the collection by another route shows as it is, even
  // outside the range.
  int GetCount() const override { return m_collection.GetCount(); }
  void SetCount(int count) override
  {
    // With a range of 0..8, a written 10 becomes 8 and a written -3 becomes 0. The lower bound is
    // applied last, so it wins if minCount is above maxCount.
    if (count > m_max)
      count = m_max;
    if (count < m_min)
      count = m_min;
    m_collection.SetCount(count);
  }

private:
  DataModel::ICollection& m_collection;
  int m_min;
  int m_max;
};

// Constructed before the wrapper base that points at it.
struct CClampedCountHolder
{
  CClampedCount clampedCount;
};

// The holder must stay first in the base list: C++ constructs bases in that order and destroys
// them in reverse, so clampedCount is alive for the whole life of the wrapper base that keeps its
// address.
class CCollectionCountWrapper
  : private CClampedCountHolder,
    public DataModel::TCaptureValueWrapper<CClampedCount, DataModel::Objects::IConstParamInfo, CParamInfo, int, int>
{
  using Base =
      DataModel::TCaptureValueWrapper<CClampedCount, DataModel::Objects::IConstParamInfo, CParamInfo, int, int>;

public:
  // Values pass through clampedCount, but the event is the collection's own, so changes that
  // bypass this wrapper are announced too.
  CCollectionCountWrapper(DataModel::ICollection& collection, int minCount, int maxCount)
    : CClampedCountHolder{CClampedCount(collection, minCount, maxCount)},
      Base(&clampedCount, &Containers::IConstCount::GetCount, &Containers::ICount::SetCount, nullptr, nullptr,
           &collection.GetChangedEvent())
  {
  }
};

} // namespace

Core::CCharString MakePropertyId(const char* id, const char* prefix, const char* word)
{
  // No separator follows the prefix: id "a", prefix "b_" and word "enabled" give "a.b_enabled",
  // while a null prefix gives "a.enabled".
  Core::CCharString full(id);
  full.Append(".");
  if (prefix != nullptr)
    full.Append(prefix);
  full.Append(word);
  return full;
}

IConstParamWrapper* CreateAliveStateParam(Core::IConstEnable& model, const char* name)
{
  // The default is a fixed 0, whatever state the model is in now.
  CParamInfo info = MakeSwitchInfo(name, "asleep;alive", false);
  return DataModel::CreateConstParamWrapper(&model, info, &Core::IConstEnable::IsEnabled, &model.GetEnableEvents());
}

IParamWrapper* CreateEnabledStateParam(Core::IEnable& owner, const char* name)
{
  CParamInfo info = MakeSwitchInfo(name, "disabled;enabled", owner.IsEnabled());
  return DataModel::CreateParamWrapper(&owner, info, &Core::IConstEnable::IsEnabled, &Core::IEnable::Enable, nullptr,
                                       nullptr, &owner.GetEnableEvents());
}

IParamWrapper* CreateModeParam(DataModel::Objects::CCaptureParamLink& link, const char* name)
{
  using Link = DataModel::Objects::CCaptureParamLink;
  // No event is passed to the wrapper, so it has no signal for a mode changed directly on the
  // link.
  CParamInfo info = MakeSwitchInfo(name, "normal;diff", link.IsDiffMode());
  return DataModel::CreateParamWrapper(&link, info, &Link::IsDiffMode, &Link::SetDiffMode);
}

IParamWrapper* CreateModeParam(DataModel::Objects::CCaptureParamConnection& connection, const char* name)
{
  using Connection = DataModel::Objects::CCaptureParamConnection;
  CParamInfo info = MakeSwitchInfo(name, "normal;diff", connection.GetMode());
  return DataModel::CreateParamWrapper(&connection, info, &Connection::GetMode, &Connection::SetMode);
}

IParamWrapper* CreatePausedStateParam(DataModel::Objects::CCurveFromParamOverTime& recorder, const char* name)
{
  using Recorder = DataModel::Objects::CCurveFromParamOverTime;
  CParamInfo info = MakeSwitchInfo(name, "running;paused", recorder.IsPaused());
  return DataModel::CreateParamWrapper(&recorder, info, &Recorder::IsPaused, &Recorder::SetPaused);
}

IParamWrapper* CreatePausedStateParam(DataModel::Objects::CCaptureSurfaceFromCurveOverTime& recorder, const char* name)
{
  using Recorder = DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
  CParamInfo info = MakeSwitchInfo(name, "running;paused", recorder.IsPaused());
  return DataModel::CreateParamWrapper(&recorder, info, &Recorder::IsPaused, &Recorder::SetPaused);
}

IParamWrapper* CreateCollectionCountParam(DataModel::ICollection& collection, const char* name, int minCount,
                                          int maxCount, int defaultCount)
{
  // defaultCount only goes into the info; the collection itself is not resized here.
  CParamInfo info(name, kTypeList, static_cast<float>(minCount), static_cast<float>(maxCount),
                  static_cast<float>(defaultCount));
  auto* wrapper = new CCollectionCountWrapper(collection, minCount, maxCount);
  // The wrapper's constructor takes no info, so it is copied in before the caller gets the
  // wrapper.
  wrapper->GetInfo().CopyFrom(info);
  return wrapper;
}

IConstParamWrapper* CreateForEachCountParam(DataModel::IConstCollection& collection, const char* name)
{
  // The upper bound is 2^31 because the largest int, 2147483647, has no exact float and would
  // round to this value anyway.
  CParamInfo info(name, kTypeList, 0.0f, 2147483648.0f, static_cast<float>(collection.GetCount()));
  return DataModel::CreateConstParamWrapper<Containers::IConstCount>(
      &collection, info, &Containers::IConstCount::GetCount, &collection.GetChangedEvent());
}

IParamWrapper* CreateReverseStateParam(DataModel::IReverse& owner, const char* name)
{
  CParamInfo info = MakeSwitchInfo(name, "normal;reverse", owner.IsReversed());
  return DataModel::CreateParamWrapper(&owner, info, &DataModel::IReverse::IsReversed,
                                       &DataModel::IReverse::SetReversed, nullptr, nullptr, &owner.GetReverseEvents());
}

IParamWrapper* CreateRefreshTimeParam(Core::IRefreshTime& owner, const char* name)
{
  // An owner at 40 when this runs gets the default 40. The range is only stated in the info;
  // unlike the collection count, no clamping adapter stands before the setter.
  CParamInfo info(name, kTypeList, 0.0f, 1000000.0f, static_cast<float>(owner.GetRefreshTime()), "ms");
  return DataModel::CreateParamWrapper(&owner, info, &Core::IRefreshTime::GetRefreshTime,
                                       &Core::IRefreshTime::SetRefreshTime);
}

} // namespace SkinEngine
} // namespace Zentu
