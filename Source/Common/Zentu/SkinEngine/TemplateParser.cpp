/*
 * Records template definitions from a run of element events and keeps their trees by id.
 * BeginTemplateDefinition puts a new root in the map and on the stack of open nodes; a recorded
 * start tag then adds a child to the top of that stack and becomes the new top until its end tag
 * takes it off. EndTemplateDefinition removes the root, so the elements inside must have been
 * closed first. The map owns the trees and the stack only points into them. While the stack is
 * empty, nothing is recorded.
 */
#include "Zentu/SkinEngine/TemplateParser.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/Serialization/DataStream.h"
#include "Zentu/Serialization/VectorSerializer.h"
#include "Zentu/SkinEngine/SkinLanguageNames.h"
#include "Zentu/SkinEngine/TemplateNodes.h"

#include <string>

namespace Zentu::SkinEngine {

namespace {

// One saved template: its id and its root node.
class CTemplateItem : public virtual Serialization::ISerializable
{
public:
  // root is borrowed: the map owns it when saving, the local pointer in the map's DeSerialize when
  // loading.
  CTemplateItem(const char* name, CTemplateNode* root) : m_name(name), m_root(root) {}
  bool Serialize(Serialization::IWriteDataStream& out) const override
  {
    return out.WriteString(Names::kName, m_name.c_str()) && out.WriteObject(Names::kValue, *m_root);
  }
  bool DeSerialize(const Serialization::IReadDataStream& in) override
  {
    char* name = nullptr;
    if (!in.ReadString(Names::kName, name))
      return false;
    // A std::string cannot be assigned from null, so a null name becomes an empty id.
    m_name = name != nullptr ? name : "";
    delete[] name;
    return in.ReadObject(Names::kValue, *m_root);
  }
  const std::string& GetName() const { return m_name; }

private:
  std::string m_name;
  CTemplateNode* m_root;
};

} // namespace

// ---- CTemplatesMap

CTemplateParser::CTemplatesMap::CTemplatesMap() = default;
CTemplateParser::CTemplatesMap::~CTemplatesMap() = default;

IParsedTemplate* CTemplateParser::CTemplatesMap::FindTemplate(const char* id)
{
  if (id == nullptr)
    return nullptr;
  auto found = m_templates.find(id);
  return found != m_templates.end() ? found->second.get() : nullptr;
}

IParsedTemplate* CTemplateParser::CTemplatesMap::DetachTemplate(const char* id)
{
  if (id == nullptr)
    return nullptr;
  auto found = m_templates.find(id);
  if (found == m_templates.end())
    return nullptr;
  // Released before the erase, which would otherwise delete the tree; the caller owns it from
  // here.
  CTemplateRootNode* root = found->second.release();
  m_templates.erase(found);
  return root;
}

bool CTemplateParser::CTemplatesMap::Contains(const char* id) const
{
  return id != nullptr && m_templates.count(id) != 0;
}

void CTemplateParser::CTemplatesMap::Add(const char* id, CTemplateRootNode* root)
{
  // Owned from the start: a failed insertion deletes it.
  std::unique_ptr<CTemplateRootNode> owned(root);
  // Replaces an entry of the same id and deletes its tree; BeginTemplateDefinition asks Contains
  // first, so there the earlier definition stays.
  m_templates[id] = std::move(owned);
}

void CTemplateParser::CTemplatesMap::Clear()
{
  m_templates.clear();
}

bool CTemplateParser::CTemplatesMap::Serialize(Serialization::IWriteDataStream& out) const
{
  if (!out.WriteInt(Names::kItemsCount, GetCount()))
    return false;
  int index = 0;
  for (const auto& entry : m_templates)
  {
    CTemplateItem item(entry.first.c_str(), entry.second.get());
    if (!out.WriteObject(Serialization::MakeItemName(Names::kItemPrefix, index++).GetString(), item))
      return false;
  }
  return true;
}

// Adds to what the map already holds: a template read under an existing id replaces that one. When
// an item fails, its root is deleted and the items before it remain.
bool CTemplateParser::CTemplatesMap::DeSerialize(const Serialization::IReadDataStream& in)
{
  int count = 0;
  if (!in.ReadInt(Names::kItemsCount, count) || count < 0)
    return false;
  for (int i = 0; i < count; ++i)
  {
    auto root = std::make_unique<CTemplateRootNode>("", nullptr);
    CTemplateItem item("", root.get());
    if (!in.ReadObject(Serialization::MakeItemName(Names::kItemPrefix, i).GetString(), item))
      return false;
    m_templates[item.GetName()] = std::move(root);
  }
  return true;
}

// ---- CTemplateParser

CTemplateParser::CTemplateParser(const char* templateElementName, const char* innerContentName, Core::IMessageLog* log)
  : m_log(log), m_templateElementName(templateElementName), m_innerContentName(innerContentName)
{
}

CTemplateParser::~CTemplateParser() = default;

// Without a log, a missing or repeated id is passed over in silence: the result is true although
// no root was opened.
bool CTemplateParser::BeginTemplateDefinition(const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue(Names::kId);
  if (id == nullptr)
  {
    if (m_log == nullptr)
      return true;
    m_log->Log(Core::IMessageLog::kError, "id attribute missing in template definition.", 0);
    return false;
  }
  if (m_templates.Contains(id))
  {
    if (m_log == nullptr)
      return true;
    m_log->Log(Core::IMessageLog::kError, (std::string("'") + id + "': template already defined.").c_str(), 0);
    return false;
  }
  CreateTemplate(id, attributes);
  return true;
}

void CTemplateParser::CreateTemplate(const char* id, const Containers::IConstNamedAttributes& attributes)
{
  auto root = std::make_unique<CTemplateRootNode>(id, &attributes);
  // The root's attributes serve as parameter defaults, and the id is not a parameter.
  root->GetAttributes().Remove(Names::kId);
  // Taken before release() empties root; the node itself does not move when the map takes it over.
  CTemplateRootNode* const node = root.get();
  m_templates.Add(id, root.release());
  m_openNodes.push_back(node);
}

bool CTemplateParser::EndTemplateDefinition()
{
  if (!m_openNodes.empty())
    m_openNodes.pop_back();
  // Lets the next template have a content node of its own.
  m_innerContentSeen = false;
  return true;
}

void CTemplateParser::RecordStartElement(const char* name, const Containers::IConstNamedAttributes& attributes)
{
  if (name == nullptr)
    return;
  // Counted even when the element is not recorded or is dropped, because RecordEndElement lowers
  // the count in those cases too.
  if (m_templateElementName.GetLength() > 0 && m_templateElementName.Equals(name))
    ++m_nestedCount;
  if (m_openNodes.empty())
    return;
  // The stack includes the root, hence >. Were the limit 3, elements at levels 1 to 3 would find 1
  // to 3 open nodes and be recorded; one at level 4 would find 4 and be dropped. Whatever is
  // inside it is dropped as well, and m_droppedDepth counts these elements so that their end tags
  // do not close recorded nodes.
  if (m_droppedDepth > 0 || static_cast<int>(m_openNodes.size()) > kMaxRecordedDepth)
  {
    // Logged once, until TakeDepthError or Reset clears the flag.
    if (m_droppedDepth == 0 && !m_depthError && m_log != nullptr)
      m_log->Log(Core::IMessageLog::kError,
                 (std::string(name) + ": elements nested too deeply in recorded content (more than " +
                  std::to_string(kMaxRecordedDepth) + " levels)")
                     .c_str(),
                 0);
    m_depthError = true;
    ++m_droppedDepth;
    return;
  }

  CTemplateNode* node = nullptr;
  // Inside a nested template definition the name is recorded as an ordinary element, so it does
  // not use up the outer template's content node.
  const bool isContent = m_innerContentName.GetLength() > 0 && m_innerContentName.Equals(name) && m_nestedCount == 0;
  if (isContent && !m_innerContentSeen)
  {
    node = new CTemplateContentNode(name, &attributes);
    m_innerContentSeen = true;
  }
  else
  {
    // A repeated one becomes an ordinary node: a replay suspends at the first only and sends this
    // one to the handler as an element.
    if (isContent && m_log != nullptr)
      m_log->Log(Core::IMessageLog::kWarning,
                 (std::string(name) + ": cannot be used multiple times within a TEMPLATE").c_str(), 0);
    node = new CTemplateNode(name, &attributes);
  }
  // The parent owns the node from here; the stack keeps a plain pointer to it.
  m_openNodes.back()->AddChild(node);
  m_openNodes.push_back(node);
}

bool CTemplateParser::RecordEndElement(const char* name)
{
  bool recorded = false;
  // Dropped elements are the innermost open ones, so they close before any recorded node.
  if (m_droppedDepth > 0)
  {
    --m_droppedDepth;
    recorded = true;
  }
  else if (!m_openNodes.empty())
  {
    m_openNodes.pop_back();
    recorded = true;
  }
  if (name != nullptr && m_templateElementName.GetLength() > 0 && m_templateElementName.Equals(name))
    --m_nestedCount;
  return recorded;
}

// Reading clears the flag, so an error is handed out once and a later one is logged again.
bool CTemplateParser::TakeDepthError()
{
  const bool error = m_depthError;
  m_depthError = false;
  return error;
}

void CTemplateParser::Reset()
{
  // This deletes nodes that m_openNodes may still point to, so the stack has to be emptied along
  // with it.
  m_templates.Clear();
  m_openNodes.clear();
  m_nestedCount = 0;
  m_innerContentSeen = false;
  m_droppedDepth = 0;
  m_depthError = false;
}

} // namespace Zentu::SkinEngine
