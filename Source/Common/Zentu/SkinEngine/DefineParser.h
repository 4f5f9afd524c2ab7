#pragma once

// DEFINE and UNDEFINE: new element names that stand for an existing element ("base_type") with
// default attributes. One parse's definitions; used on the parsing thread only.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Serialization/Serializable.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Zentu::Core {
class IMessageLog;
}

namespace Zentu::SkinEngine {

class CDefineParser : public virtual Serialization::ISerializable
{
public:
  // The log (not owned, may be null) must outlive the parser; without it failures are silent.
  explicit CDefineParser(Core::IMessageLog* log);
  ~CDefineParser() override;
  CDefineParser(const CDefineParser&) = delete;
  CDefineParser& operator=(const CDefineParser&) = delete;

  // Defines name, or replaces the stored attributes of an existing definition (with a warning;
  // a redefinition is not checked again).
  virtual void Define(const char* name, const Containers::IConstNamedAttributes& attributes);
  // Stores a new definition when it has a "base_type" other than its own name; logs otherwise.
  virtual void CreateDefinition(const char* name, const Containers::IConstNamedAttributes& attributes);

  // The "base_type" of name's definition; null when name is not defined or the definition
  // has none. Valid until the definition changes.
  const char* GetBaseType(const char* name) const;
  // Gives the element every default it lacks and returns the definition's "base_type" (null
  // when undefined or when the definition has none).
  const char* ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const;
  void Undefine(const char* name);
  void RemoveAll();

  int GetCount() const { return static_cast<int>(m_definitions.size()); }
  // The stored attributes of a definition, null when undefined.
  const Containers::CNamedAttributes* FindDefinition(const char* name) const;

  // "itemsCount", then "item<i>" objects of {"name", "value": attribute set}.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // Adds the read definitions; stops at the first item that fails.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  void Log(int type, const std::string& text) const;

  Core::IMessageLog* m_log;
  std::unordered_map<std::string, std::unique_ptr<Containers::CNamedAttributes>> m_definitions;
};

} // namespace Zentu::SkinEngine
