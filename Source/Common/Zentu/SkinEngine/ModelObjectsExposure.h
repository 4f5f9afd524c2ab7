#pragma once

// Showing the objects of one model in another: a model-only skin file gets the plug-in's objects
// directly, a skin window gets the objects of the model thread's models through proxies that
// cross between the two threads.

#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"

namespace Zentu {
namespace SkinEngine {

// Each object of source is named "<source id>.<key>" (just "<key>" when the source id is empty).
// A null filter admits every object. Both return true when every addition succeeded; the source
// must not change during the call.

// Adds the admitted objects (those whose curve usage is not 0) to target's objects, not owned.
bool ExposeObjects(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* filter);

// Adds a thread-crossing proxy of each parameter, string, curve and surface the filter admits
// for its kind, owned by target, with the filter's use flags (all three without a filter or for
// a string). The proxies read on target's thread and reach the source on source's thread.
// False, adding nothing, when either model has no thread invoker.
bool ExposeObjectsWithProxies(ISkinModel& target, ISkinModel& source, const ISkinModelExposure* filter);

} // namespace SkinEngine
} // namespace Zentu
