#pragma once

// Single properties of model objects published as parameters (value wrappers), so that widgets,
// links and formulas can read or drive them by identifier: "<id>.enabled", "<id>.mode",
// "<id>.paused", "<id>.count", "<id>.reverse", "<id>.refresh_time_ms" and the model's "alive".
//
// Each creation function copies the property's info into a new wrapper and returns its face;
// the caller owns the result (normally by handing it to the model). The info is named by the
// full identifier given. Owners must outlive the wrapper or disconnect it first.

#include "Zentu/DataModel/CaptureValueWrapper.h"

namespace Zentu {
namespace Containers {
class ICount;
class IConstCount;
} // namespace Containers
namespace Core {
class IConstEnable;
class IEnable;
class IRefreshTime;
} // namespace Core
namespace DataModel {
class IReverse;
class IConstCollection;
class ICollection;
namespace Objects {
class CCaptureParamLink;
class CCaptureParamConnection;
class CCurveFromParamOverTime;
class CCaptureSurfaceFromCurveOverTime;
} // namespace Objects
} // namespace DataModel

namespace SkinEngine {

// Property words; published as id + "." + word ("alive" alone).
namespace PropertyWords {
constexpr const char* kAlive = "alive";
constexpr const char* kEnabled = "enabled";
constexpr const char* kMode = "mode";
constexpr const char* kPaused = "paused";
constexpr const char* kCount = "count";
constexpr const char* kReverse = "reverse";
constexpr const char* kRefreshTime = "refresh_time_ms";
} // namespace PropertyWords

// id + "." + prefix + word (a null prefix counts as "").
Core::CCharString MakePropertyId(const char* id, const char* prefix, const char* word);

// Read-only; follows the owner's enable events. Switch "asleep;alive", 0..1, default 0.
DataModel::IConstParamWrapper* CreateAliveStateParam(Core::IConstEnable& model, const char* name);

// Follows the owner's enable events. Switch "disabled;enabled", default the current state.
DataModel::IParamWrapper* CreateEnabledStateParam(Core::IEnable& owner, const char* name);

// Difference mode; no owner events. Switch "normal;diff", default the current mode.
DataModel::IParamWrapper* CreateModeParam(DataModel::Objects::CCaptureParamLink& link, const char* name);
DataModel::IParamWrapper* CreateModeParam(DataModel::Objects::CCaptureParamConnection& connection, const char* name);

// Paused state of a recorder; no owner events. Switch "running;paused", default the current state.
DataModel::IParamWrapper* CreatePausedStateParam(DataModel::Objects::CCurveFromParamOverTime& recorder,
                                                 const char* name);
DataModel::IParamWrapper* CreatePausedStateParam(DataModel::Objects::CCaptureSurfaceFromCurveOverTime& recorder,
                                                 const char* name);

// Item count of a COLLECTION; follows the collection's changed event. List, minCount..maxCount,
// default the given (clamped) count, since the items come only at linking time. A written count
// is kept inside minCount..maxCount.
DataModel::IParamWrapper* CreateCollectionCountParam(DataModel::ICollection& collection, const char* name, int minCount,
                                                     int maxCount, int defaultCount);

// Item count of a FOREACH, read-only; follows its changed event. List, 0..2^31, default the
// current count.
DataModel::IConstParamWrapper* CreateForEachCountParam(DataModel::IConstCollection& collection, const char* name);

// Follows the owner's reverse events. Switch "normal;reverse", default the current state.
DataModel::IParamWrapper* CreateReverseStateParam(DataModel::IReverse& owner, const char* name);

// Refresh time in ms; no owner events. List, unit "ms", 0..1000000, default the current time:
// create it before applying a new refresh time.
DataModel::IParamWrapper* CreateRefreshTimeParam(Core::IRefreshTime& owner, const char* name);

} // namespace SkinEngine
} // namespace Zentu
