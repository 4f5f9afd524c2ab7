#pragma once

// Registration of published properties in a skin model: each property is created only when the
// skin uses its identifier (its parameter use flags are not 0), and is then handed to the model,
// which owns it, lists it among its disconnectable objects and publishes the sub-objects its
// flags ask for. Every function returns the result of the model's add, true when nothing is
// published; a failed add (duplicate identifier) is logged by the model's dictionary.

#include "Zentu/SkinEngine/PublishedProperties.h"
#include "Zentu/SkinEngine/SkinModel.h"

namespace Zentu {
namespace SkinEngine {

// Writable: create(name) returns a new IParamWrapper*.
template <class Create>
bool PublishParamProperty(ISkinModel& model, const char* name, Create create)
{
  const int flags = model.GetExposure().GetParamUseFlags(name);
  if (flags == 0)
    return true;
  DataModel::IParamWrapper* wrapper = create(name);
  return model.AddParam(name, wrapper, flags, 1);
}

// Read-only: create(name) returns a new IConstParamWrapper*.
template <class Create>
bool PublishConstParamProperty(ISkinModel& model, const char* name, Create create)
{
  const int flags = model.GetExposure().GetParamUseFlags(name);
  if (flags == 0)
    return true;
  DataModel::IConstParamWrapper* wrapper = create(name);
  return model.AddConstParam(name, wrapper, flags, 1);
}

// "alive": the model's enabled state, read-only; once used it is added with the flags 7.
bool PublishAliveState(CSkinModel& model);

// id + "." + prefix + "enabled" / "reverse" (a null prefix counts as "").
bool PublishEnabledState(ISkinModel& model, const char* id, const char* prefix, Core::IEnable& owner);
bool PublishReverseState(ISkinModel& model, const char* id, const char* prefix, DataModel::IReverse& owner);
// id + ".refresh_time_ms": publish before applying the element's refresh time.
bool PublishRefreshTime(ISkinModel& model, const char* id, Core::IRefreshTime& owner);
// id + ".mode".
bool PublishMode(ISkinModel& model, const char* id, DataModel::Objects::CCaptureParamLink& link);
bool PublishMode(ISkinModel& model, const char* id, DataModel::Objects::CCaptureParamConnection& connection);
// id + ".paused".
bool PublishPausedState(ISkinModel& model, const char* id, DataModel::Objects::CCurveFromParamOverTime& recorder);
bool PublishPausedState(ISkinModel& model, const char* id,
                        DataModel::Objects::CCaptureSurfaceFromCurveOverTime& recorder);
// id + ".count" of a COLLECTION (writable) and of a FOREACH (read-only).
bool PublishCollectionCount(ISkinModel& model, const char* id, DataModel::ICollection& collection, int minCount,
                            int maxCount, int count);
bool PublishForEachCount(ISkinModel& model, const char* id, DataModel::IConstCollection& collection);

} // namespace SkinEngine
} // namespace Zentu
