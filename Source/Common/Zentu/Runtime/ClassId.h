#pragma once

// The class id (or interface id) of a type: a GUID text in braces, compared as a plain
// case-sensitive string. A type gives its id either through a static member
//   static const char* StaticClassId();
// or through a specialisation of TClassId (the way for interfaces that must stay pure).

namespace Zentu {
namespace Runtime {

template <class T>
struct TClassId
{
  static const char* Get() { return T::StaticClassId(); }
};

} // namespace Runtime
} // namespace Zentu
