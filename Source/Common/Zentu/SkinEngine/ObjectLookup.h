#pragma once

// Typed identifier lookups: find an identifier in a dictionary and ask the object for the
// interface of one kind. A missing identifier or an object of another kind gives null and, when
// the dictionary has a message log, an error in fixed words:
//   "<id>: Unknown identifier (object does not exist)."
//   "<id>: Unknown <kind word> identifier (wrong object type)."

#include "Zentu/SkinEngine/DynamicObjectsDictionary.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/ModelObjectTypes.h"

namespace Zentu {
namespace SkinEngine {

// The kind words of the messages.
namespace KindWords {
constexpr const char* kParam = "parameter";
constexpr const char* kConstParam = "read only parameter";
constexpr const char* kCurve = "curve";
constexpr const char* kConstCurve = "read only curve";
constexpr const char* kSurface = "surface";
constexpr const char* kConstSurface = "read only surface";
constexpr const char* kString = "string";
constexpr const char* kConstString = "read only string";
constexpr const char* kCollection = "collection";
constexpr const char* kConstCollection = "read only collection";
constexpr const char* kParamInfo = "parameter info";
constexpr const char* kAction = "action";
} // namespace KindWords

// The untyped step behind every lookup: the interface under interfaceId, or null with the
// messages above (kindWord names the kind).
void* LookUpInterface(const char* id, ISkinDynamicObjectsDictionary& dictionary, const char* interfaceId,
                      const char* kindWord);

template <class T>
T* LookUp(const char* id, ISkinDynamicObjectsDictionary& dictionary, const char* kindWord)
{
  return static_cast<T*>(LookUpInterface(id, dictionary, TInterfaceId<T>::Get(), kindWord));
}

ICaptureParam* GetParam(const char* id, ISkinDynamicObjectsDictionary& dictionary);
IConstCaptureParam* GetConstParam(const char* id, ISkinDynamicObjectsDictionary& dictionary);
ICaptureCurve* GetCurve(const char* id, ISkinDynamicObjectsDictionary& dictionary);
IConstCaptureCurve* GetConstCurve(const char* id, ISkinDynamicObjectsDictionary& dictionary);
ICaptureSurface* GetSurface(const char* id, ISkinDynamicObjectsDictionary& dictionary);
IConstCaptureSurface* GetConstSurface(const char* id, ISkinDynamicObjectsDictionary& dictionary);
ICaptureString* GetString(const char* id, ISkinDynamicObjectsDictionary& dictionary);
IConstCaptureString* GetConstString(const char* id, ISkinDynamicObjectsDictionary& dictionary);
DataModel::ICollection* GetCollection(const char* id, ISkinDynamicObjectsDictionary& dictionary);
DataModel::IConstCollection* GetConstCollection(const char* id, ISkinDynamicObjectsDictionary& dictionary);
DataModel::Objects::IConstParamInfo* GetParamInfo(const char* id, ISkinDynamicObjectsDictionary& dictionary);
DataModel::Objects::IConstAction* GetAction(const char* id, ISkinDynamicObjectsDictionary& dictionary);

} // namespace SkinEngine
} // namespace Zentu
