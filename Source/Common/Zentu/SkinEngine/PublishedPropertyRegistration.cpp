/*
 * Publishes properties of model objects under identifiers built from an element's id and a
 * property word. The functions pass a name and a creating lambda to the registration templates,
 * which call the lambda only if the skin uses that name, so an unused property costs no wrapper.
 * The alive state makes the same check itself because it is added with fixed flags.
 */
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"

#include "Zentu/Core/RefreshTime.h"
#include "Zentu/DataModel/CollectionInterfaces.h"
#include "Zentu/DataModel/LinkInterfaces.h"

namespace Zentu {
namespace SkinEngine {

namespace {

// These replace the flags the skin asked for, which only decide whether the alive state is
// published.
constexpr int kAliveFlags = UseFlags::kRegister | UseFlags::kInfo | UseFlags::kDefault;

// The name is taken by reference: a temporary from MakePropertyId lives until the call ends, so
// the text stays valid while create and the model's add use it.
template <class Create>
bool PublishNamed(ISkinModel& model, const Core::CCharString& name, Create create)
{
  return PublishParamProperty(model, name.GetString(), create);
}

} // namespace

bool PublishAliveState(CSkinModel& model)
{
  const char* name = PropertyWords::kAlive;
  if (model.GetExposure().GetParamUseFlags(name) == 0)
    return true;
  // Converts the model to the interface that the creation function binds its getter and events to.
  Core::IConstEnable& enable = model;
  return model.AddConstParam(name, CreateAliveStateParam(enable, name), kAliveFlags, 1);
}

bool PublishEnabledState(ISkinModel& model, const char* id, const char* prefix, Core::IEnable& owner)
{
  // The lambda runs before this call returns or not at all, so capturing by reference is enough;
  // the owner itself must outlive the wrapper.
  return PublishNamed(model, MakePropertyId(id, prefix, PropertyWords::kEnabled),
                      [&owner](const char* name) { return CreateEnabledStateParam(owner, name); });
}

bool PublishReverseState(ISkinModel& model, const char* id, const char* prefix, DataModel::IReverse& owner)
{
  return PublishNamed(model, MakePropertyId(id, prefix, PropertyWords::kReverse),
                      [&owner](const char* name) { return CreateReverseStateParam(owner, name); });
}

bool PublishRefreshTime(ISkinModel& model, const char* id, Core::IRefreshTime& owner)
{
  // The current refresh time becomes the default when the lambda runs, hence the order the header
  // asks for.
  return PublishNamed(model, MakePropertyId(id, nullptr, PropertyWords::kRefreshTime),
                      [&owner](const char* name) { return CreateRefreshTimeParam(owner, name); });
}

bool PublishMode(ISkinModel& model, const char* id, DataModel::Objects::CCaptureParamLink& link)
{
  return PublishNamed(model, MakePropertyId(id, nullptr, PropertyWords::kMode),
                      [&link](const char* name) { return CreateModeParam(link, name); });
}

bool PublishMode(ISkinModel& model, const char* id, DataModel::Objects::CCaptureParamConnection& connection)
{
  // Links and connections share the word "mode", so both under one id would claim the same
  // identifier.
  return PublishNamed(model, MakePropertyId(id, nullptr, PropertyWords::kMode),
                      [&connection](const char* name) { return CreateModeParam(connection, name); });
}

bool PublishPausedState(ISkinModel& model, const char* id, DataModel::Objects::CCurveFromParamOverTime& recorder)
{
  return PublishNamed(model, MakePropertyId(id, nullptr, PropertyWords::kPaused),
                      [&recorder](const char* name) { return CreatePausedStateParam(recorder, name); });
}

bool PublishPausedState(ISkinModel& model, const char* id,
                        DataModel::Objects::CCaptureSurfaceFromCurveOverTime& recorder)
{
  return PublishNamed(model, MakePropertyId(id, nullptr, PropertyWords::kPaused),
                      [&recorder](const char* name) { return CreatePausedStateParam(recorder, name); });
}

bool PublishCollectionCount(ISkinModel& model, const char* id, DataModel::ICollection& collection, int minCount,
                            int maxCount, int count)
{
  // The bounds and count are captured by reference too, which holds because the lambda is not kept
  // after the call.
  return PublishNamed(model, MakePropertyId(id, nullptr, PropertyWords::kCount), [&](const char* name) {
    return CreateCollectionCountParam(collection, name, minCount, maxCount, count);
  });
}

bool PublishForEachCount(ISkinModel& model, const char* id, DataModel::IConstCollection& collection)
{
  // PublishNamed serves writable wrappers only, so this read-only count goes to the const template
  // directly, with a local that keeps the name alive.
  const Core::CCharString name = MakePropertyId(id, nullptr, PropertyWords::kCount);
  return PublishConstParamProperty(
      model, name.GetString(), [&collection](const char* text) { return CreateForEachCountParam(collection, text); });
}

} // namespace SkinEngine
} // namespace Zentu
