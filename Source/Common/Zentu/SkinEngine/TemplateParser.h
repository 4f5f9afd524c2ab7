#pragma once

// Records elements into templates instead of dispatching them: TEMPLATE definitions, the body
// of the REPEAT being read, and content recorded for collections. Used on the parsing thread.

#include "Zentu/Core/CharString.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/SkinEngine/ParsedTemplate.h"
#include "Zentu/SkinEngine/SkinLimits.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zentu::Core {
class IMessageLog;
}
namespace Zentu::Containers {
class IConstNamedAttributes;
}

namespace Zentu::SkinEngine {

class CTemplateNode;
class CTemplateRootNode;

class CTemplateParser
{
public:
  // The templates defined so far, by id.
  class CTemplatesMap : public virtual IParsedTemplatesMap, public virtual Serialization::ISerializable
  {
  public:
    CTemplatesMap();
    ~CTemplatesMap() override;

    IParsedTemplate* FindTemplate(const char* id) override;
    IParsedTemplate* DetachTemplate(const char* id) override;

    bool Contains(const char* id) const;
    // Takes ownership; replaces nothing (the caller checks Contains first).
    void Add(const char* id, CTemplateRootNode* root);
    void Clear();
    int GetCount() const { return static_cast<int>(m_templates.size()); }

    // "itemsCount", then "item<i>" objects of {"name", "value": root node}.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

  private:
    std::unordered_map<std::string, std::unique_ptr<CTemplateRootNode>> m_templates;
  };

  // templateElementName: "TEMPLATE" or "REPEAT" (empty for the recorder); innerContentName:
  // "TEMPLATE_INNER_CONTENT" or empty (no content element). The log may be null.
  CTemplateParser(const char* templateElementName, const char* innerContentName, Core::IMessageLog* log);
  virtual ~CTemplateParser();
  CTemplateParser(const CTemplateParser&) = delete;
  CTemplateParser& operator=(const CTemplateParser&) = delete;

  // Opens the definition of the template named by "id". A missing or used id is an error
  // (false with a log; true without one) and nothing is recorded until the definition ends.
  virtual bool BeginTemplateDefinition(const Containers::IConstNamedAttributes& attributes);
  virtual bool EndTemplateDefinition();
  virtual void RecordStartElement(const char* name, const Containers::IConstNamedAttributes& attributes);
  // True when an end tag was recorded.
  virtual bool RecordEndElement(const char* name);
  virtual void CreateTemplate(const char* id, const Containers::IConstNamedAttributes& attributes);

  // Deletes every template and forgets the definition being recorded.
  void Reset();

  CTemplatesMap& GetTemplates() { return m_templates; }
  int GetOpenNodeCount() const { return static_cast<int>(m_openNodes.size()); }
  // Open elements named like the template element inside the definition being recorded.
  int GetNestedCount() const { return m_nestedCount; }
  // True once, after recorded content nested deeper than kMaxRecordedDepth (logged once).
  bool TakeDepthError();

  // Recorded content deeper than this is dropped, so that replaying and deleting a tree stay
  // within the stack.
  static constexpr int kMaxRecordedDepth = Limits::kMaxRecordedDepth;

private:
  CTemplatesMap m_templates;
  Core::IMessageLog* m_log;
  std::vector<CTemplateNode*> m_openNodes;
  Core::CCharString m_templateElementName;
  Core::CCharString m_innerContentName;
  bool m_innerContentSeen = false;
  int m_nestedCount = 0;
  // Elements below the depth limit that were not recorded and are still open.
  int m_droppedDepth = 0;
  bool m_depthError = false;
};

} // namespace Zentu::SkinEngine
