/*
 * Keeps a table from element name to a private copy of its default attributes, and fills those
 * defaults into elements that use the name. Define is the entry for both cases: an unknown name
 * goes through the checks of CreateDefinition, a known one has its set refilled in place.
 * ApplyDefinition then reads the table for each element and hands back the base type to build.
 * Saving and loading wrap each table entry in a temporary CDefinitionItem.
 */
#include "Zentu/SkinEngine/DefineParser.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/Serialization/DataStream.h"
#include "Zentu/Serialization/NamedAttributesSerializer.h"
#include "Zentu/Serialization/VectorSerializer.h"
#include "Zentu/SkinEngine/SkinLanguageNames.h"

#include <cstring>

namespace Zentu::SkinEngine {

namespace {

// Walks names and values with two iterators in step, so it relies on both giving the attributes in
// the same order.
void CopyAttributes(const Containers::IConstNamedAttributes& source, Containers::INamedAttributes& target)
{
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(source.CreateNameIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(source.CreateValueIterator());
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    target.SetValue(names->Get(), values->Get());
}

// One saved definition: its name and its attribute set.
class CDefinitionItem : public virtual Serialization::ISerializable
{
public:
  // The attribute set is borrowed, for reading when saving and for filling when loading, and must
  // outlive the item.
  CDefinitionItem(const char* name, Containers::CNamedAttributes* attributes) : m_name(name), m_attributes(attributes)
  {
  }

  bool Serialize(Serialization::IWriteDataStream& out) const override
  {
    Serialization::CNamedAttributesSerializer attributes(m_attributes);
    return out.WriteString(Names::kName, m_name.c_str()) && out.WriteObject(Names::kValue, attributes);
  }
  bool DeSerialize(const Serialization::IReadDataStream& in) override
  {
    char* name = nullptr;
    if (!in.ReadString(Names::kName, name))
      return false;
    m_name = name != nullptr ? name : "";
    // The text read is a new array that belongs to this method, so it is freed once copied.
    delete[] name;
    Serialization::CNamedAttributesDeSerializer attributes(m_attributes);
    return in.ReadObject(Names::kValue, attributes);
  }
  const std::string& GetName() const { return m_name; }

private:
  std::string m_name;
  Containers::CNamedAttributes* m_attributes;
};

} // namespace

CDefineParser::CDefineParser(Core::IMessageLog* log) : m_log(log) {}

CDefineParser::~CDefineParser() = default;

void CDefineParser::Log(int type, const std::string& text) const
{
  if (m_log != nullptr)
    m_log->Log(type, text.c_str(), 0);
}

void CDefineParser::Define(const char* name, const Containers::IConstNamedAttributes& attributes)
{
  if (name == nullptr)
    return;
  auto found = m_definitions.find(name);
  if (found == m_definitions.end())
  {
    CreateDefinition(name, attributes);
    return;
  }
  // Refilling the same set keeps pointers from FindDefinition valid, but texts obtained from it
  // earlier are not. The source must be a different set, because Clear runs before the copy.
  found->second->Clear();
  CopyAttributes(attributes, *found->second);
  Log(Core::IMessageLog::kWarning,
      std::string(name) + ": this element has already been defined. The new definition overrides the previous one.");
}

void CDefineParser::CreateDefinition(const char* name, const Containers::IConstNamedAttributes& attributes)
{
  if (name == nullptr)
    return;
  const char* baseType = attributes.GetValue(Names::kBaseType);
  if (baseType == nullptr)
  {
    Log(Core::IMessageLog::kError,
        std::string(name) + ": invalid definition, the mandatory 'base_type' attribute is not defined");
    return;
  }
  // The comparison is exact, so "Button" based on "button" is accepted.
  if (std::strcmp(baseType, name) == 0)
  {
    Log(Core::IMessageLog::kError, std::string(name) + ": base_type cannot be the same as the defined element name.");
    return;
  }
  // Called directly for a name already present, this replaces the old set without a warning and
  // deletes it, which invalidates pointers from FindDefinition.
  m_definitions[name] = std::make_unique<Containers::CNamedAttributes>(attributes);
}

const Containers::CNamedAttributes* CDefineParser::FindDefinition(const char* name) const
{
  if (name == nullptr)
    return nullptr;
  auto found = m_definitions.find(name);
  return found != m_definitions.end() ? found->second.get() : nullptr;
}

const char* CDefineParser::GetBaseType(const char* name) const
{
  const Containers::CNamedAttributes* definition = FindDefinition(name);
  return definition != nullptr ? definition->GetValue(Names::kBaseType) : nullptr;
}

// Resolves one level only. If the returned base type is itself a defined name, another call with
// that name adds its defaults, and values set by the first call win.
const char* CDefineParser::ApplyDefinition(const char* name, Containers::INamedAttributes& attributes) const
{
  const Containers::CNamedAttributes* definition = FindDefinition(name);
  if (definition == nullptr)
    return nullptr;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(definition->CreateNameIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(definition->CreateValueIterator());
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
  {
    // Attributes written on the element win. With width 10 on the element and base_type Text,
    // width 5, height 2 in the definition, the element ends with width 10, height 2 and base_type
    // Text, since base_type is copied like the rest.
    if (attributes.GetValue(names->Get()) == nullptr)
      attributes.SetValue(names->Get(), values->Get());
  }
  return definition->GetValue(Names::kBaseType);
}

void CDefineParser::Undefine(const char* name)
{
  // The null test comes first because erase builds a std::string key from the pointer. An unknown
  // name is ignored.
  if (name != nullptr)
    m_definitions.erase(name);
}

void CDefineParser::RemoveAll()
{
  m_definitions.clear();
}

bool CDefineParser::Serialize(Serialization::IWriteDataStream& out) const
{
  if (!out.WriteInt(Names::kItemsCount, static_cast<int>(m_definitions.size())))
    return false;
  int index = 0;
  // Items are numbered in hash-table order, so an item's index says nothing about when it was
  // defined.
  for (const auto& definition : m_definitions)
  {
    CDefinitionItem item(definition.first.c_str(), definition.second.get());
    if (!out.WriteObject(Serialization::MakeItemName(Names::kItemPrefix, index++).GetString(), item))
      return false;
  }
  return true;
}

// Definitions already present stay unless an item has the same name, which replaces them. After a
// failure, the items read before it remain stored.
bool CDefineParser::DeSerialize(const Serialization::IReadDataStream& in)
{
  int count = 0;
  if (!in.ReadInt(Names::kItemsCount, count) || count < 0)
    return false;
  for (int i = 0; i < count; ++i)
  {
    auto attributes = std::make_unique<Containers::CNamedAttributes>();
    CDefinitionItem item("", attributes.get());
    if (!in.ReadObject(Serialization::MakeItemName(Names::kItemPrefix, i).GetString(), item))
      return false;
    // The name is known only after the item has been read, so the set is filled first and then
    // moved into the table under it.
    m_definitions[item.GetName()] = std::move(attributes);
  }
  return true;
}

} // namespace Zentu::SkinEngine
