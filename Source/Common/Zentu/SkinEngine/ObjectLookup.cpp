/*
 * Turns identifiers into typed interface pointers in two steps: the dictionary finds the object,
 * then the object is asked for the interface under an id string. The typed getters differ only in
 * the interface type and the kind word they pass; LookUp supplies the interface id and casts the
 * untyped result back. Either step can fail, and both failures end in null after an attempt to log
 * the reason.
 */
#include "Zentu/SkinEngine/ObjectLookup.h"

namespace Zentu {
namespace SkinEngine {

namespace {

void LogLookupError(ISkinDynamicObjectsDictionary& dictionary, const char* id, const char* kindWord)
{
  Core::IMessageLog* log = dictionary.GetMessageLog();
  // Without a log the null result is the only sign of the failure.
  if (log == nullptr)
    return;
  Core::CCharString message(id);
  // A null kindWord marks a missing object. For id "Gain" and kindWord "curve" the text becomes
  // "Gain: Unknown curve identifier (wrong object type)."
  if (kindWord == nullptr)
  {
    message.Append(": Unknown identifier (object does not exist).");
  }
  else
  {
    message.Append(": Unknown ");
    message.Append(kindWord);
    message.Append(" identifier (wrong object type).");
  }
  log->Log(Core::IMessageLog::kError, message.GetString(), 0);
}

} // namespace

// LookUp casts the returned void* straight to T*, which adjusts no address, so GetInterface must
// supply a pointer to exactly the type that interfaceId stands for.
void* LookUpInterface(const char* id, ISkinDynamicObjectsDictionary& dictionary, const char* interfaceId,
                      const char* kindWord)
{
  Runtime::IDynamicObject* object = dictionary.Get(id);
  if (object == nullptr)
  {
    LogLookupError(dictionary, id, nullptr);
    return nullptr;
  }
  // An object that does not implement IInterfaceObject counts as one of the wrong type, the same
  // as one that returns null for the interface.
  auto* interfaces = dynamic_cast<IInterfaceObject*>(object);
  void* found = interfaces == nullptr ? nullptr : interfaces->GetInterface(interfaceId);
  if (found == nullptr)
    LogLookupError(dictionary, id, kindWord);
  return found;
}

ICaptureParam* GetParam(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<ICaptureParam>(id, dictionary, KindWords::kParam);
}

// Asks for the read-only interface under its own id; there is no fallback to the writable one that
// GetParam requests.
IConstCaptureParam* GetConstParam(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<IConstCaptureParam>(id, dictionary, KindWords::kConstParam);
}

ICaptureCurve* GetCurve(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<ICaptureCurve>(id, dictionary, KindWords::kCurve);
}

IConstCaptureCurve* GetConstCurve(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<IConstCaptureCurve>(id, dictionary, KindWords::kConstCurve);
}

ICaptureSurface* GetSurface(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<ICaptureSurface>(id, dictionary, KindWords::kSurface);
}

IConstCaptureSurface* GetConstSurface(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<IConstCaptureSurface>(id, dictionary, KindWords::kConstSurface);
}

ICaptureString* GetString(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<ICaptureString>(id, dictionary, KindWords::kString);
}

IConstCaptureString* GetConstString(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<IConstCaptureString>(id, dictionary, KindWords::kConstString);
}

DataModel::ICollection* GetCollection(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<DataModel::ICollection>(id, dictionary, KindWords::kCollection);
}

DataModel::IConstCollection* GetConstCollection(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<DataModel::IConstCollection>(id, dictionary, KindWords::kConstCollection);
}

DataModel::Objects::IConstParamInfo* GetParamInfo(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<DataModel::Objects::IConstParamInfo>(id, dictionary, KindWords::kParamInfo);
}

DataModel::Objects::IConstAction* GetAction(const char* id, ISkinDynamicObjectsDictionary& dictionary)
{
  return LookUp<DataModel::Objects::IConstAction>(id, dictionary, KindWords::kAction);
}

} // namespace SkinEngine
} // namespace Zentu
