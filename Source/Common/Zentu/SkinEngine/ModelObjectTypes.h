/*
 * Binds the generic capture templates to four kinds of value: a float, a text pointer, a function
 * and a binary function. Each kind pairs its value type with one info type and has a read-only and
 * a writable interface, and the wrapper and proxy aliases are built from the same pairs.
 * TInterfaceId then maps the capture interfaces, and a few others such as refresh time, action and
 * collection, to id strings. Wrappers and proxies have no id of their own, so a dynamic object
 * answers for them through the capture interface they implement.
 */
#pragma once

// The kinds of object a skin model holds by identifier, and the interface id under which each
// kind is answered by the dynamic objects of the model's dictionaries. Adding and asking always
// go through TInterfaceId, so an interface is read back as the very type it was stored as.

#include "Zentu/Core/RefreshTime.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/CaptureObjectProxy.h"
#include "Zentu/DataModel/CaptureObjectWrapper.h"
#include "Zentu/DataModel/CollectionInterfaces.h"
#include "Zentu/DataModel/Objects/ActionInterfaces.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/Math/Function.h"

namespace Zentu {
namespace SkinEngine {

using IConstCaptureParam = DataModel::TIConstCaptureObject<float, DataModel::Objects::IConstParamInfo>;
using ICaptureParam = DataModel::TICaptureObject<float, DataModel::Objects::IConstParamInfo>;
using IConstCaptureCurve = DataModel::TIConstCaptureObject<Math::IFunction const&, DataModel::Objects::IConstCurveInfo>;
using ICaptureCurve = DataModel::TICaptureObject<Math::IFunction const&, DataModel::Objects::IConstCurveInfo>;
using IConstCaptureSurface =
    DataModel::TIConstCaptureObject<Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo>;
using ICaptureSurface = DataModel::TICaptureObject<Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo>;
using IConstCaptureString = DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo>;
using ICaptureString = DataModel::TICaptureObject<char const*, DataModel::Objects::IConstStringInfo>;

// Wrappers (also IDisconnect), proxies (also IProxyValueUpdate) and timer proxies (also
// IRefreshTime) of each kind, as the model's add operations take them.
using IConstParamWrapper = DataModel::TIConstCaptureObjectWrapper<float, DataModel::Objects::IConstParamInfo>;
using IParamWrapper = DataModel::TICaptureObjectWrapper<float, DataModel::Objects::IConstParamInfo>;
using IConstParamProxy = DataModel::TIConstCaptureObjectProxy<IConstCaptureParam>;
using IParamProxy = DataModel::TICaptureObjectProxy<IConstCaptureParam, ICaptureParam>;
using IConstParamTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<IConstCaptureParam>;
using IParamTimerProxy = DataModel::TICaptureObjectTimerProxy<IConstCaptureParam, ICaptureParam>;

using IConstCurveWrapper =
    DataModel::TIConstCaptureObjectWrapper<Math::IFunction const&, DataModel::Objects::IConstCurveInfo>;
using IConstCurveProxy = DataModel::TIConstCaptureObjectProxy<IConstCaptureCurve>;
using ICurveProxy = DataModel::TICaptureObjectProxy<IConstCaptureCurve, ICaptureCurve>;
using IConstCurveTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<IConstCaptureCurve>;

using IConstSurfaceWrapper =
    DataModel::TIConstCaptureObjectWrapper<Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo>;
using IConstSurfaceProxy = DataModel::TIConstCaptureObjectProxy<IConstCaptureSurface>;
using ISurfaceProxy = DataModel::TICaptureObjectProxy<IConstCaptureSurface, ICaptureSurface>;
using IConstSurfaceTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<IConstCaptureSurface>;

using IConstStringWrapper = DataModel::TIConstCaptureObjectWrapper<char const*, DataModel::Objects::IConstStringInfo>;
using IStringWrapper = DataModel::TICaptureObjectWrapper<char const*, DataModel::Objects::IConstStringInfo>;
using IConstStringProxy = DataModel::TIConstCaptureObjectProxy<IConstCaptureString>;
using IStringProxy = DataModel::TICaptureObjectProxy<IConstCaptureString, ICaptureString>;
using IConstStringTimerProxy = DataModel::TIConstCaptureObjectTimerProxy<IConstCaptureString>;

namespace InterfaceIds {
// These constants have internal linkage, so two source files may hold the same id at different
// addresses: compare ids by their text, not by pointer. The hex digits mix upper and lower case,
// as in 4fd8 of kConstParam, so an id retyped in another case is a different string to an exact
// comparison.
constexpr const char* kValueChangedEventProvider = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";
// The read-only and the writable interface of a kind have separate ids, because they are separate
// types. An object's answer for one says nothing about the other, so code that needs to write has
// to ask for the writable id.
constexpr const char* kConstParam = "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}";
constexpr const char* kParam = "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}";
constexpr const char* kConstCurve = "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}";
constexpr const char* kCurve = "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}";
constexpr const char* kConstSurface = "{72BCFC64-1048-4321-BA13-3A56808BD2F3}";
constexpr const char* kSurface = "{98B642F9-935C-4f63-94FD-66A23E6E11B2}";
constexpr const char* kConstString = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
constexpr const char* kString = "{1D41C51D-D802-4836-BFC9-14D33EDE6974}";
constexpr const char* kRefreshTime = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";
// Actions have a single id, bound to the const interface, whereas collections below follow the
// read-only and writable pairing of the values.
constexpr const char* kAction = "{4C631B07-8FDD-4987-9124-736B79C0F3E0}";
constexpr const char* kConstCollection = "{678763D0-382C-4946-A1B9-5F13ACD72127}";
constexpr const char* kCollection = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";
// Lets the parameter info be asked for on its own, without going through a capture interface. The
// curve, surface and string infos have no such id.
constexpr const char* kParamInfo = "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}";
} // namespace InterfaceIds

// The interface id of T; only the kinds above have one.
template <class T>
struct TInterfaceId;

// The primary template is declared but not defined, so asking for the id of an unlisted type fails
// to compile instead of giving a wrong id at run time. The match is on the exact type: IParamProxy
// does not pick up the id of ICaptureParam. Type must contain no bare comma, since the
// preprocessor would split it into two arguments, which is why the aliases are passed and not the
// templates they stand for.
#define ZENTU_SKIN_INTERFACE_ID(Type, Id)                                                                              \
  template <>                                                                                                          \
  struct TInterfaceId<Type>                                                                                            \
  {                                                                                                                    \
    static const char* Get() { return Id; }                                                                            \
  };

// Each type may appear once, as a second specialization would not compile. Nothing checks the
// reverse: two types given the same id would build, and an object stored as one could then be read
// back as the other.
ZENTU_SKIN_INTERFACE_ID(Core::IValueChangedEventProvider, InterfaceIds::kValueChangedEventProvider)
ZENTU_SKIN_INTERFACE_ID(IConstCaptureParam, InterfaceIds::kConstParam)
ZENTU_SKIN_INTERFACE_ID(ICaptureParam, InterfaceIds::kParam)
ZENTU_SKIN_INTERFACE_ID(IConstCaptureCurve, InterfaceIds::kConstCurve)
ZENTU_SKIN_INTERFACE_ID(ICaptureCurve, InterfaceIds::kCurve)
ZENTU_SKIN_INTERFACE_ID(IConstCaptureSurface, InterfaceIds::kConstSurface)
ZENTU_SKIN_INTERFACE_ID(ICaptureSurface, InterfaceIds::kSurface)
ZENTU_SKIN_INTERFACE_ID(IConstCaptureString, InterfaceIds::kConstString)
ZENTU_SKIN_INTERFACE_ID(ICaptureString, InterfaceIds::kString)
ZENTU_SKIN_INTERFACE_ID(Core::IRefreshTime, InterfaceIds::kRefreshTime)
ZENTU_SKIN_INTERFACE_ID(DataModel::Objects::IConstAction, InterfaceIds::kAction)
ZENTU_SKIN_INTERFACE_ID(DataModel::IConstCollection, InterfaceIds::kConstCollection)
ZENTU_SKIN_INTERFACE_ID(DataModel::ICollection, InterfaceIds::kCollection)
ZENTU_SKIN_INTERFACE_ID(DataModel::Objects::IConstParamInfo, InterfaceIds::kParamInfo)

#undef ZENTU_SKIN_INTERFACE_ID

} // namespace SkinEngine
} // namespace Zentu
