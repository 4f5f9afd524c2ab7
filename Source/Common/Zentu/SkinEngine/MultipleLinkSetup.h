#pragma once

// The part of the PARAM_MULTI_LINK, CURVE_MULTI_LINK and STRING_MULTI_LINK elements the three
// share: the trigger condition, the "from" and "to" identifier lists turned into one queued
// connection per identifier (every source before every target), and the enabled state.
// The identifiers are resolved only in the linking pass; one that names no object, or an object
// of the wrong kind, is logged by the lookup and leaves the link one end short.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"
#include <memory>

#include <string>
#include <vector>

namespace Zentu {
namespace SkinEngine {

// The pieces of a ';'-separated identifier list in written order, untrimmed. An empty or absent
// list gives none; adjacent separators, or one at the start, give an empty piece; a separator at
// the end gives no trailing piece.
std::vector<std::string> SplitIdentifierList(const char* list);

// True when "from" and "to" are both present and not empty. Otherwise logs, as an error, the
// element's id followed by ": invalid link, missing ", the attribute's name and " attribute."
// (naming "to" when both are missing) and returns false. log may be null.
bool ReadLinkEnds(const Containers::IConstNamedAttributes& attributes, Core::IMessageLog* log);

// Pre-pass: marks every identifier of the list as used.
void RecordIdentifierListUsedIds(const char* list, ISkinModelExposure& exposure);

// True only for the exact text "modify".
bool IsTriggerOnModify(const Containers::IConstNamedAttributes& attributes);

// One end of a multiple link: adds the resolved object as a source or a target at its rank
// (its place in the written list). An end that names an object of a collection item is kept
// by the model and undone when the item goes (the link lets go of that object) and made again,
// in the same place, when it returns.
// The last queued end of a link also gives the link back its own trigger condition and lets it
// compute once: until then the link computes nothing, so that linking n ends costs n steps
// rather than n updates of n sources each.
template <class Link, class Capture>
class TMultipleLinkEndCommand : public TConnectCommandBase<Capture>, public virtual IRebindableConnectCommand
{
public:
  using Member = void (Link::*)(Capture*, int);

  TMultipleLinkEndCommand(ISkinDynamicObjectsDictionary* lookup, Link* link, Member add, Member remove,
                          const char* id, int rank)
    : TConnectCommandBase<Capture>(lookup, id), m_link(link), m_add(add), m_remove(remove), m_rank(rank)
  {
  }

  // Marks the link's last end, with the trigger condition the link keeps after linking.
  void SetLast(bool triggerOnModify)
  {
    m_last = true;
    m_triggerOnModify = triggerOnModify;
  }

  // True when the identifier resolved and the end was added.
  bool Execute() override
  {
    Capture* resolved = this->Resolve();
    if (resolved != nullptr)
      (m_link->*m_add)(resolved, m_rank);
    m_bound = resolved;
    if (m_last)
    {
      m_link->SetTriggerOnModify(m_triggerOnModify);
      if (!m_triggerOnModify)
        m_link->Refresh(nullptr);
    }
    return resolved != nullptr;
  }

  const char* GetTargetId() const override { return this->GetId(); }
  void Unbind() override
  {
    if (m_bound != nullptr)
      (m_link->*m_remove)(m_bound, m_rank);
    m_bound = nullptr;
  }

private:
  Link* m_link;
  Member m_add;
  Member m_remove;
  int m_rank;
  Capture* m_bound = nullptr;
  bool m_last = false;
  bool m_triggerOnModify = false;
};

// Sets the link up from its element: trigger condition, then the queued AddSource commands
// (one per "from" identifier) and AddTarget commands (one per "to" identifier) on commands,
// resolved through the model's objects; then the enabled state, published as id + ".enabled"
// when the element has a non-empty id. A missing end queues nothing and makes the result false;
// the enabled state is applied all the same. log may be null.
template <class Link>
bool SetUpMultipleLink(ISkinModel& model, CConnectCommandList& commands, Core::IMessageLog* log,
                       const Containers::IConstNamedAttributes& attributes, Link& link)
{
  using Source = typename Link::SourceType;
  using Target = typename Link::TargetType;

  const bool triggerOnModify = IsTriggerOnModify(attributes);
  link.SetTriggerOnModify(triggerOnModify);

  const bool ends = ReadLinkEnds(attributes, log);
  if (ends)
  {
    ISkinDynamicObjectsDictionary* lookup = &model.GetObjects();
    const std::vector<std::string> targets = SplitIdentifierList(attributes.GetValue("to"));
    // Held back until the last end is linked (see TMultipleLinkEndCommand).
    if (!targets.empty())
      link.SetTriggerOnModify(true);
    const std::vector<std::string> sources = SplitIdentifierList(attributes.GetValue("from"));
    for (std::size_t i = 0; i < sources.size(); ++i)
      commands.push_back(std::make_unique<TMultipleLinkEndCommand<Link, Source>>(
          lookup, &link, &Link::AddSourceAt, &Link::RemoveSource, sources[i].c_str(), static_cast<int>(i)));
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
      auto command = std::make_unique<TMultipleLinkEndCommand<Link, Target>>(
          lookup, &link, &Link::AddTargetAt, &Link::RemoveTarget, targets[i].c_str(), static_cast<int>(i));
      if (i + 1 == targets.size())
        command->SetLast(triggerOnModify);
      commands.push_back(std::move(command));
    }
  }

  const char* enabled = attributes.GetValue("enabled");
  link.SetEnabled(enabled == nullptr || std::string(enabled) != "false");
  const char* id = attributes.GetValue("id");
  const bool published = id == nullptr || *id == '\0' || PublishEnabledState(model, id, nullptr, link);
  return ends && published;
}

} // namespace SkinEngine
} // namespace Zentu
