#pragma once

// The recorded element trees of templates, REPEAT bodies and collection content, and the
// instances that replay them through an element handler. Used on the parsing thread only.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/SkinEngine/ParsedTemplate.h"
#include "Zentu/SkinEngine/SkinLimits.h"

#include <memory>
#include <vector>

namespace Zentu::SkinEngine {

class IParserElementHandler;
class IReplayGuard;
class CParsedTemplateNodeInstance;

// One recorded element with a copy of its attributes as written; owns its children.
class CTemplateNode : public virtual Serialization::ISerializable
{
public:
  CTemplateNode(const char* name, const Containers::IConstNamedAttributes* attributes);
  ~CTemplateNode() override;
  CTemplateNode(const CTemplateNode&) = delete;
  CTemplateNode& operator=(const CTemplateNode&) = delete;

  // Starts replaying this node at once: null when the node and its subtree completed, else the
  // suspended instance (owned by the caller). The node must outlive the instance.
  virtual CParsedTemplateNodeInstance* CreateInstance(const Containers::IConstNamedAttributes& scope,
                                                      IParserElementHandler& handler) const;

  const char* GetName() const { return m_name.GetString(); }
  const Containers::CNamedAttributes& GetAttributes() const { return m_attributes; }
  Containers::CNamedAttributes& GetAttributes() { return m_attributes; }
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  const CTemplateNode& GetChild(int index) const { return *m_children[static_cast<std::size_t>(index)]; }
  // Takes ownership.
  void AddChild(CTemplateNode* child);

  // "name", "attributes", "childrenCount", then "child<i>" objects.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // Reads children as ordinary nodes; a child that fails is dropped and fails the read.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  Core::CCharString m_name;
  Containers::CNamedAttributes m_attributes;
  std::vector<std::unique_ptr<CTemplateNode>> m_children;
};

// The inner-content element of a template: the point where a use's own content goes.
class CTemplateContentNode : public CTemplateNode
{
public:
  using CTemplateNode::CTemplateNode;
  // Never completes at once: the replay suspends here.
  CParsedTemplateNodeInstance* CreateInstance(const Containers::IConstNamedAttributes& scope,
                                              IParserElementHandler& handler) const override;
};

// A template: named by its id, its attributes are the parameters' defaults, its children the
// body. The root itself is never replayed.
class CTemplateRootNode : public CTemplateNode, public IParsedTemplate
{
public:
  using CTemplateNode::CTemplateNode;

  IParsedTemplateInstance* Instantiate(const Containers::IConstNamedAttributes& useAttributes,
                                       IParserElementHandler& handler) override;
  int GetInstantiationCount() const override { return m_instantiationsInProgress; }

private:
  int m_instantiationsInProgress = 0;
};

// The replay of one node: start tag, children in order, end tag; suspends where a content
// node is met and resumes from there.
class CParsedTemplateNodeInstance
{
public:
  CParsedTemplateNodeInstance(IParserElementHandler& handler, const CTemplateNode& node);
  virtual ~CParsedTemplateNodeInstance();
  CParsedTemplateNodeInstance(const CParsedTemplateNodeInstance&) = delete;
  CParsedTemplateNodeInstance& operator=(const CParsedTemplateNodeInstance&) = delete;

  // True when the node and its subtree are complete; false when suspended again.
  virtual bool Resume(const Containers::IConstNamedAttributes& scope);

protected:
  // Starts the children not started yet; false as soon as one of them stays suspended.
  bool StartChildren(const Containers::IConstNamedAttributes& scope);
  // Resumes the suspended child, if any; false when it is still suspended.
  bool ResumeChild(const Containers::IConstNamedAttributes& scope);

  IParserElementHandler& m_handler;
  IReplayGuard* m_guard;
  const CTemplateNode& m_node;

private:
  int m_nextChild = 0;
  bool m_started = false;
  std::unique_ptr<CParsedTemplateNodeInstance> m_child;
};

class CParsedTemplateContentNodeInstance : public CParsedTemplateNodeInstance
{
public:
  using CParsedTemplateNodeInstance::CParsedTemplateNodeInstance;
  bool Resume(const Containers::IConstNamedAttributes& scope) override;
};

class CParsedTemplateRootNodeInstance : public CParsedTemplateNodeInstance, public IParsedTemplateInstance
{
public:
  // scope: the root's defaults with the use's attributes set over them.
  CParsedTemplateRootNodeInstance(IParserElementHandler& handler, const CTemplateRootNode& root,
                                  const Containers::IConstNamedAttributes& useAttributes);
  bool Continue() override;

private:
  Containers::CNamedAttributes m_scope;
};

// Replays nested deeper than this are refused (the guard hears of it), so that a recursive
// or very deep expansion cannot exhaust the stack.
inline constexpr int kMaxReplayDepth = Limits::kMaxReplayDepth;

} // namespace Zentu::SkinEngine
