#pragma once

// Name-to-text attribute sets: the attributes of an XML element, the variables of a template,
// the values a preprocessor substitutes. Names are case-sensitive and compared byte for byte.
// Null names are ignored by every operation. Not thread-safe.

#include "Zentu/Containers/Iterator.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/CoreUtilities/CharStringHash.h"

#include <unordered_map>

namespace Zentu {
namespace Containers {

class IConstNamedAttributes
{
public:
  // The value's text ("" for an empty value), or null when the name is absent or null.
  virtual const char* GetValue(const char* name) const = 0;
  // New iterators owned by the caller. Both walk the same order, so names and values pair up
  // when advanced together; they must not be used after the set changes.
  virtual IConstValueIterator<const char*>* CreateNameIterator() const = 0;
  virtual IConstValueIterator<const char*>* CreateValueIterator() const = 0;
  virtual ~IConstNamedAttributes() = default;
};

class INamedAttributes : public virtual IConstNamedAttributes
{
public:
  // Replaces the value of a present name; a null value stores "".
  virtual void SetValue(const char* name, const char* value) = 0;
  virtual void Remove(const char* name) = 0;
  virtual void Clear() = 0;
  ~INamedAttributes() override = default;
};

// The in-memory set: private copies of the names, CCharString values. Iteration follows the
// hash table's order, not the order of insertion.
class CNamedAttributes : public virtual INamedAttributes
{
public:
  CNamedAttributes() = default;
  // Copies every pair of the source; the copy is independent of it afterwards.
  explicit CNamedAttributes(const IConstNamedAttributes& source);
  CNamedAttributes(const CNamedAttributes& other);
  CNamedAttributes& operator=(const CNamedAttributes& other);
  ~CNamedAttributes() override;

  const char* GetValue(const char* name) const override;
  IConstValueIterator<const char*>* CreateNameIterator() const override;
  IConstValueIterator<const char*>* CreateValueIterator() const override;

  void SetValue(const char* name, const char* value) override;
  void Remove(const char* name) override;
  void Clear() override;

  int GetCount() const { return static_cast<int>(m_map.size()); }

private:
  using Map =
      std::unordered_map<const char*, Core::CCharString, CoreUtilities::CCharStringHash, CoreUtilities::CCharEquals>;

  void CopyFrom(const IConstNamedAttributes& source);
  void CopyFromOrClear(const IConstNamedAttributes& source);

  Map m_map;
};

} // namespace Containers
} // namespace Zentu
