/*
 * Records elements as a tree and replays it through an element handler, pausing where a use's own
 * content belongs. Instantiate builds a root instance and runs Continue, which starts the children
 * in order; a child's Resume substitutes variables, sends the start tag, replays the subtree and
 * sends the end tag. A content node's instance stays pending, so its ancestors keep their
 * suspended child and the whole chain returns false. The next Continue goes down the same chain
 * and carries on behind the content node. Instances hold references to the nodes and the handler,
 * so both must outlive them.
 */
#include "Zentu/SkinEngine/TemplateNodes.h"

#include "Zentu/Serialization/DataStream.h"
#include "Zentu/Serialization/NamedAttributesSerializer.h"
#include "Zentu/Serialization/VectorSerializer.h"
#include "Zentu/SkinEngine/ParserElementHandler.h"
#include "Zentu/SkinEngine/SkinLanguageNames.h"
#include "Zentu/SkinEngine/VariableSubstitution.h"

namespace Zentu::SkinEngine {

namespace {

// Nesting of replays on this thread (templates within templates, deep bodies).
thread_local int t_replayDepth = 0;

// Counts one replay call while it is in scope, so the depth falls again on every return and on a
// throw. Copying is barred because a copy would lower the count without having raised it.
class CReplayDepth
{
public:
  CReplayDepth() { ++t_replayDepth; }
  ~CReplayDepth() { --t_replayDepth; }
  CReplayDepth(const CReplayDepth&) = delete;
  CReplayDepth& operator=(const CReplayDepth&) = delete;
  // Asked after the caller has counted itself, hence >=. Were the limit 4, the root's Continue
  // would be level 1, its child 2, a grandchild 3, and the next level down would be refused.
  static bool IsTooDeep() { return t_replayDepth >= kMaxReplayDepth; }
};

} // namespace

// ---- CTemplateNode

CTemplateNode::CTemplateNode(const char* name, const Containers::IConstNamedAttributes* attributes) : m_name(name)
{
  if (attributes != nullptr)
    m_attributes = Containers::CNamedAttributes(*attributes);
}

CTemplateNode::~CTemplateNode() = default;

void CTemplateNode::AddChild(CTemplateNode* child)
{
  // Owned from the start: a failed insertion deletes it.
  std::unique_ptr<CTemplateNode> owned(child);
  m_children.push_back(std::move(owned));
}

// The node's first Resume runs in here, so its start tag is sent before the call returns. When
// that run completes, the instance is deleted again and null tells the parent to go on with the
// next child.
CParsedTemplateNodeInstance* CTemplateNode::CreateInstance(const Containers::IConstNamedAttributes& scope,
                                                           IParserElementHandler& handler) const
{
  auto instance = std::make_unique<CParsedTemplateNodeInstance>(handler, *this);
  if (instance->Resume(scope))
    return nullptr;
  return instance.release();
}

bool CTemplateNode::Serialize(Serialization::IWriteDataStream& out) const
{
  Serialization::CNamedAttributesSerializer attributes(&m_attributes);
  bool result = out.WriteString(Names::kName, m_name.GetString());
  result = result && out.WriteObject(Names::kAttributes, attributes);
  result = result && out.WriteInt(Names::kChildrenCount, GetChildCount());
  for (int i = 0; result && i < GetChildCount(); ++i)
    result = out.WriteObject(Serialization::MakeItemName(Names::kChildPrefix, i).GetString(), GetChild(i));
  return result;
}

bool CTemplateNode::DeSerialize(const Serialization::IReadDataStream& in)
{
  // Allocated by the stream and freed here once m_name has its copy.
  char* name = nullptr;
  if (!in.ReadString(Names::kName, name))
    return false;
  m_name.Assign(name);
  delete[] name;
  Serialization::CNamedAttributesDeSerializer attributes(&m_attributes);
  int count = 0;
  if (!in.ReadObject(Names::kAttributes, attributes) || !in.ReadInt(Names::kChildrenCount, count) || count < 0)
    return false;
  // The old children go only after the name, attributes and count were read; a failure further on
  // leaves the children read so far.
  m_children.clear();
  for (int i = 0; i < count; ++i)
  {
    auto child = std::make_unique<CTemplateNode>("", nullptr);
    if (!in.ReadObject(Serialization::MakeItemName(Names::kChildPrefix, i).GetString(), *child))
      return false;
    m_children.push_back(std::move(child));
  }
  return true;
}

// ---- CTemplateContentNode

CParsedTemplateNodeInstance* CTemplateContentNode::CreateInstance(const Containers::IConstNamedAttributes&,
                                                                  IParserElementHandler& handler) const
{
  // Returned without calling Resume: a non-null child is what makes StartChildren stop.
  return new CParsedTemplateContentNodeInstance(handler, *this);
}

// ---- CTemplateRootNode

IParsedTemplateInstance* CTemplateRootNode::Instantiate(const Containers::IConstNamedAttributes& useAttributes,
                                                        IParserElementHandler& handler)
{
  auto instance = std::make_unique<CParsedTemplateRootNodeInstance>(handler, *this, useAttributes);
  // Counts just the run inside this call; an instance handed back suspended no longer counts. The
  // catch block lowers the count when the replay throws.
  ++m_instantiationsInProgress;
  bool complete = false;
  try
  {
    complete = instance->Continue();
  }
  catch (...)
  {
    --m_instantiationsInProgress;
    throw;
  }
  --m_instantiationsInProgress;
  if (complete)
    return nullptr;
  return instance.release();
}

// ---- CParsedTemplateNodeInstance

CParsedTemplateNodeInstance::CParsedTemplateNodeInstance(IParserElementHandler& handler, const CTemplateNode& node)
  : m_handler(handler), m_guard(dynamic_cast<IReplayGuard*>(&handler)), m_node(node)
{
}

CParsedTemplateNodeInstance::~CParsedTemplateNodeInstance() = default;

bool CParsedTemplateNodeInstance::Resume(const Containers::IConstNamedAttributes& scope)
{
  CReplayDepth depth;
  if (!m_started)
  {
    m_started = true;
    if (CReplayDepth::IsTooDeep())
    {
      // Nothing of this node is replayed; it counts as complete.
      if (m_guard != nullptr)
        m_guard->OnReplayTooDeep();
      return true;
    }
    // Substitution works on a copy, so the recorded attributes keep their variables for the next
    // replay with another scope.
    Containers::CNamedAttributes attributes(m_node.GetAttributes());
    const SSubstitution substitution = SubstituteAttributeVariables(scope, attributes);
    if (m_guard != nullptr)
      m_guard->OnReplaySubstituted(m_node.GetName(), substitution);
    m_handler.OnStartElement(m_node.GetName(), attributes);
  }
  else if (!ResumeChild(scope))
  {
    return false;
  }
  // For an element holding B, a content node and C, the first Resume sends the start tag and B,
  // then returns false with m_nextChild at 2. The second drops the finished content instance,
  // sends C and the end tag, and returns true.
  if (!StartChildren(scope))
    return false;
  m_handler.OnEndElement(m_node.GetName());
  return true;
}

bool CParsedTemplateNodeInstance::ResumeChild(const Containers::IConstNamedAttributes& scope)
{
  // Nothing is pending on the root's first Continue.
  if (m_child == nullptr)
    return true;
  if (!m_child->Resume(scope))
    return false;
  m_child.reset();
  return true;
}

bool CParsedTemplateNodeInstance::StartChildren(const Containers::IConstNamedAttributes& scope)
{
  while (m_child == nullptr && m_nextChild < m_node.GetChildCount())
  {
    // Skipping the remaining children counts as complete, so Resume still sends the end tag that
    // matches the start tag already sent.
    if (m_guard != nullptr && m_guard->IsReplayStopped())
    {
      m_nextChild = m_node.GetChildCount();
      break;
    }
    // The index moves on before the child runs, so a suspended child is resumed through m_child
    // and not started a second time.
    const CTemplateNode& child = m_node.GetChild(m_nextChild++);
    m_child.reset(child.CreateInstance(scope, m_handler));
  }
  return m_child == nullptr;
}

// ---- CParsedTemplateContentNodeInstance

bool CParsedTemplateContentNodeInstance::Resume(const Containers::IConstNamedAttributes&)
{
  // Being resumed means the content's turn is over, so the following siblings can start.
  return true;
}

// ---- CParsedTemplateRootNodeInstance

CParsedTemplateRootNodeInstance::CParsedTemplateRootNodeInstance(IParserElementHandler& handler,
                                                                 const CTemplateRootNode& root,
                                                                 const Containers::IConstNamedAttributes& useAttributes)
  : CParsedTemplateNodeInstance(handler, root), m_scope(root.GetAttributes())
{
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(useAttributes.CreateNameIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(useAttributes.CreateValueIterator());
  // The two iterators move in step to pair each name with its value. A default width of 10 used
  // with width 20 gives 20.
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    m_scope.SetValue(names->Get(), values->Get());
}

bool CParsedTemplateRootNodeInstance::Continue()
{
  CReplayDepth depth;
  // m_scope is passed down on each call, since the instances below keep no scope of their own.
  if (!ResumeChild(m_scope))
    return false;
  return StartChildren(m_scope);
}

} // namespace Zentu::SkinEngine
