/*
 * Reads the text attributes of multiple links: splits identifier lists, checks that both ends are
 * given and recognises the trigger condition. The pre-pass and the link setup share one splitter,
 * so both see the same identifiers.
 */
#include "Zentu/SkinEngine/MultipleLinkSetup.h"

#include "Zentu/Core/CharString.h"

#include <cstring>

namespace Zentu {
namespace SkinEngine {

namespace {

bool IsMissing(const char* value)
{
  return value == nullptr || *value == '\0';
}

} // namespace

std::vector<std::string> SplitIdentifierList(const char* list)
{
  std::vector<std::string> pieces;
  if (list == nullptr)
    return pieces;
  const char* start = list;
  while (*start != '\0')
  {
    const char* end = std::strchr(start, ';');
    if (end == nullptr)
    {
      pieces.emplace_back(start);
      break;
    }
    pieces.emplace_back(start, end);
    // For "a;;b;" the pieces are "a", "" and "b": after the last separator start rests on the
    // terminator, which ends the loop.
    start = end + 1;
  }
  return pieces;
}

bool ReadLinkEnds(const Containers::IConstNamedAttributes& attributes, Core::IMessageLog* log)
{
  const char* missing = nullptr;
  // Only the first missing attribute is reported, so an element lacking both gets one message.
  if (IsMissing(attributes.GetValue("to")))
    missing = "to";
  else if (IsMissing(attributes.GetValue("from")))
    missing = "from";
  if (missing == nullptr)
    return true;
  // Without a log the result is still false.
  if (log != nullptr)
  {
    Core::CCharString message(attributes.GetValue("id"));
    message.Append(": invalid link, missing ");
    message.Append(missing);
    message.Append(" attribute.");
    log->Log(Core::IMessageLog::kError, message.GetString(), 0);
  }
  return false;
}

void RecordIdentifierListUsedIds(const char* list, ISkinModelExposure& exposure)
{
  for (const std::string& id : SplitIdentifierList(list))
    exposure.AddUsedId(id.c_str());
}

bool IsTriggerOnModify(const Containers::IConstNamedAttributes& attributes)
{
  const char* condition = attributes.GetValue("trigger_condition");
  return condition != nullptr && std::strcmp(condition, "modify") == 0;
}

} // namespace SkinEngine
} // namespace Zentu
