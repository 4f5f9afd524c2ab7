#pragma once

// A node of a tree of named objects walked by name at run time. CDynamicObject is the
// general-purpose container node: names mapped to held children. Built and read by the thread
// that owns the tree; no lock.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/CoreUtilities/CharStringHash.h"
#include "Zentu/Runtime/TypeInfo.h"

#include <memory>
#include <unordered_map>

namespace Zentu {
namespace Runtime {

class IDynamicObject
{
public:
  virtual const IRTTypeInfo& GetTypeInfo() const = 0;
  // The child held under name (exact, case-sensitive), or null.
  virtual const IDynamicObject* GetObject(const char* name) const = 0;
  virtual IDynamicObject* GetObject(const char* name) = 0;
  virtual ~IDynamicObject() = default;
};

class CDynamicObject : public virtual IDynamicObject
{
public:
  using Holder = Core::TOwnership<IDynamicObject>;

  static const char* StaticTypeName() { return "CDynamicObject"; }
  static const char* StaticClassId() { return "{333790A5-1B99-4191-9302-B44A3503D4E4}"; }

  CDynamicObject() = default;
  CDynamicObject(const CDynamicObject&) = delete;
  CDynamicObject& operator=(const CDynamicObject&) = delete;
  // Destroys every holder, deleting the owned children.
  ~CDynamicObject() override;

  const IRTTypeInfo& GetTypeInfo() const override;
  const IDynamicObject* GetObject(const char* name) const override;
  IDynamicObject* GetObject(const char* name) override;

  // Takes the holder. When the name is already present (or the holder is null) the existing
  // entry stays, the given holder is destroyed at once (with its child when owned) and false is
  // returned. Children are never removed before the container dies.
  bool AddObject(const char* name, Holder* holder);

private:
  std::unordered_map<Core::CCharString, std::unique_ptr<Holder>, CoreUtilities::CCharStringHash,
                     CoreUtilities::CCharStringEquals>
      m_objects;
};

} // namespace Runtime
} // namespace Zentu
