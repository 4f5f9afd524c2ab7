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

// The last queued end of a multiple link: connects its target, then gives the link back its own
// trigger condition and lets it compute once. Until then the link computes nothing, so that
// linking n ends costs n steps rather than n updates of n sources each.
template <class Link, class Capture>
class TLastLinkEndCommand : public TConnectCommand<Link, Capture>
{
public:
  using Operation = typename TConnectCommand<Link, Capture>::Operation;

  TLastLinkEndCommand(ISkinDynamicObjectsDictionary* lookup, Link* link, Operation operation, const char* id,
                      bool triggerOnModify)
    : TConnectCommand<Link, Capture>(lookup, link, operation, id), m_link(link), m_triggerOnModify(triggerOnModify)
  {
  }

  bool Execute() override
  {
    const bool result = TConnectCommand<Link, Capture>::Execute();
    m_link->SetTriggerOnModify(m_triggerOnModify);
    if (!m_triggerOnModify)
      m_link->Refresh(nullptr);
    return result;
  }

private:
  Link* m_link;
  bool m_triggerOnModify;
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
    // Held back until the last end is linked (see TLastLinkEndCommand).
    if (!targets.empty())
      link.SetTriggerOnModify(true);
    for (const std::string& id : SplitIdentifierList(attributes.GetValue("from")))
      commands.push_back(std::make_unique<TConnectCommand<Link, Source>>(lookup, &link, &Link::AddSource, id.c_str()));
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
      const char* id = targets[i].c_str();
      if (i + 1 < targets.size())
        commands.push_back(std::make_unique<TConnectCommand<Link, Target>>(lookup, &link, &Link::AddTarget, id));
      else
        commands.push_back(
            std::make_unique<TLastLinkEndCommand<Link, Target>>(lookup, &link, &Link::AddTarget, id, triggerOnModify));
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
