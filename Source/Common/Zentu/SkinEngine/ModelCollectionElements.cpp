/*
 * Turns collection and action elements of a model into live objects, in two passes. In the
 * pre-pass a collection's content is recorded and replayed once with its item variables bound to
 * patterns, so the handlers see which identifiers the items use. In the parse, a begin handler
 * starts a recording, creates the collection and leaves it in the factory as the current one; the
 * matching end handler picks it up and gives it an item factory made from the recording. Item
 * counts and links to source collections are queued on the factory as commands, because the
 * collection has no item factory until its end handler has run.
 */
#include "Zentu/SkinEngine/ModelCollectionElements.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/CoreUtilities/DestroyAdapter.h"
#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/ModelCollectionItemFactory.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ParsedTemplate.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Zentu::SkinEngine::ModelCollections {

namespace {

using Attributes = Containers::IConstNamedAttributes;
using Core::IMessageLog;

// Variable name the pre-pass binds when the element has no item_name.
constexpr const char* kDefaultItemName = "item_id";
// Appended to a collection's identifier to stand for whichever item: "bands" becomes "bands[*]".
constexpr const char* kAnyItem = "[*]";
// A count read from a file never sizes memory freely.
constexpr int kMaxItems = Limits::kMaxCollectionItems;

// A base-10 integer; text that is not a number gives 0, values beyond int are clamped.
int ReadInt(const Attributes& attributes, const char* name, int fallback)
{
  const char* text = attributes.GetValue(name);
  // Only an absent attribute gives the fallback; one that is present but empty goes on and gives
  // 0.
  if (text == nullptr)
    return fallback;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // strtol leaves end at the start when it converts no digits, so "abc" gives 0, while "12px"
  // stops at the "p" and gives 12.
  if (end == text)
    return 0;
  // Where long is wider than int, the value can lie outside int, and a plain cast would change it.
  // Where both have the same width, strtol has already limited it.
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

// Splits at each ";" and keeps empty pieces: "a;;b" gives "a", "" and "b", and an empty text gives
// one empty piece. The list must not be null.
std::vector<std::string> SplitList(const char* list)
{
  std::vector<std::string> pieces;
  std::string piece;
  for (const char* c = list; *c != '\0'; ++c)
  {
    if (*c == ';')
    {
      pieces.push_back(piece);
      piece.clear();
    }
    else
      piece.push_back(*c);
  }
  // The last piece has no separator after it, so it is added here; "a;" therefore ends with an
  // empty piece.
  pieces.push_back(piece);
  return pieces;
}

bool IsQuotedLiteral(const char* text)
{
  const std::size_t length = std::strlen(text);
  // The minimum length keeps a lone quote from counting as both the opening and the closing one.
  return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

// Replays the recorded content once through the parser's pre-pass handlers.
void ReplayForUsedIdentifiers(CSkinModelFactory& factory, IParsedTemplate& content,
                              const Containers::CNamedAttributes& variables)
{
  std::unique_ptr<IParsedTemplateInstance> suspended(content.Instantiate(variables, factory.GetParser()));
  // Replaying can stop part way and hand back an instance; it is continued until it reports true,
  // so that the handlers see the whole content.
  while (suspended != nullptr && !suspended->Continue())
  {
  }
}

// Binds the item variable to the collection's pattern and replays the content. With id "bands" and
// item_name "band", band becomes "bands[*]". For a foreach over "a;b", a_band becomes "a[*]" and
// b_band becomes "b[*]" as well.
bool RecordEnd(CSkinModelFactory& factory, bool forEach)
{
  Containers::CNamedAttributes* copied = nullptr;
  std::unique_ptr<IParsedTemplate> content(factory.GetParser().EndRecording(copied));
  // The attributes come back as a raw pointer, the copy that RecordCollection attached to the
  // recording; holding it here frees it on the early return too.
  std::unique_ptr<Containers::CNamedAttributes> attributes(copied);
  // Without content or attributes there is nothing to replay, and the element still counts as
  // handled.
  if (content == nullptr || attributes == nullptr)
    return true;
  const char* itemText = attributes->GetValue("item_name");
  const std::string itemName = itemText != nullptr ? itemText : kDefaultItemName;
  const char* idText = attributes->GetValue("id");
  const std::string id = idText != nullptr ? idText : "";

  Containers::CNamedAttributes variables;
  // With no id the pattern is just "[*]".
  variables.SetValue(itemName.c_str(), (id + kAnyItem).c_str());
  const char* sources = forEach ? attributes->GetValue("collection_id") : nullptr;
  if (sources != nullptr)
  {
    for (const std::string& source : SplitList(sources))
      variables.SetValue((source + "_" + itemName).c_str(), (source + kAnyItem).c_str());
  }
  // Ends the life of the texts that itemText, idText and sources point to; the replay must use
  // only the copies made above.
  attributes.reset();
  ReplayForUsedIdentifiers(factory, *content, variables);
  return true;
}

// Ends the recording of a collection's content and gives the collection its item factory.
bool EndCollection(CSkinModelFactory& factory, CSkinCollectionBase* collection)
{
  CSkinParser& parser = factory.GetParser();
  // The parse handlers begin their recordings with null attributes, so nothing is expected here;
  // deleting a null pointer does nothing.
  Containers::CNamedAttributes* unused = nullptr;
  std::unique_ptr<IParsedTemplate> content(parser.EndRecording(unused));
  delete unused;
  if (content == nullptr)
    return true;
  // A factory with a parent model fills the model of a single item, as CReplay does in
  // ModelCollectionItemFactory.cpp. The items of a collection nested there are then given that
  // parent as their owner, not the model being filled.
  ISkinModel& owner = factory.GetParentModel() != nullptr ? *factory.GetParentModel() : factory.GetModel();
  // Ownership of the content passes to the item factory, which also copies the parser's state in
  // its constructor, before the parser moves on.
  auto items = std::make_unique<CSkinModelCollectionItemFactory>(owner, content.release(), parser.GetPublicState());
  // The collection takes over the item factory; without a collection it is freed here together
  // with the content.
  if (collection != nullptr)
    collection->SetItemFactory(items.release());
  return true;
}

} // namespace

// The end handler receives no attributes, so a copy travels with the recording and is taken back
// in RecordEnd.
bool RecordCollection(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  factory.GetParser().BeginRecording(new Containers::CNamedAttributes(attributes));
  return true;
}

bool RecordCollectionEnd(CSkinModelFactory& factory, const CModelElement& /*element*/)
{
  return RecordEnd(factory, false);
}

// Shares its begin step with collections, but also binds one variable for each source in
// collection_id.
bool RecordForEachEnd(CSkinModelFactory& factory, const CModelElement& /*element*/)
{
  return RecordEnd(factory, true);
}

// An absent id is an error, while an empty one makes an unnamed collection that the model owns but
// does not list or publish.
bool OnCollection(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  // Comes before the id check, so that the content is recorded and OnCollectionEnd has a recording
  // to end even when this handler fails.
  factory.GetParser().BeginRecording(nullptr);
  const char* id = attributes.GetValue("id");
  if (id == nullptr)
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create collection, id field is empty.");
    return false;
  }
  ISkinModel& model = factory.GetModel();
  auto* collection = new CSkinCollection(id);
  // One of the two current pointers is set and the other cleared, so an end handler cannot pick up
  // a collection of the other kind.
  factory.SetCurrentCollection(collection);
  factory.SetCurrentForEach(nullptr);
  if (const char* itemName = attributes.GetValue("item_name"))
    collection->SetItemKeyName(itemName);
  // An unnamed collection cannot be found by identifier; the adapter just ties its lifetime to the
  // model.
  if (*id == '\0')
    model.TakeOwnership(new CoreUtilities::TDestroyAdapter<CSkinCollection>(collection));
  else
    model.AddCollection(id, static_cast<DataModel::ICollection*>(collection), 1);

  const int minCount = ReadInt(attributes, "min_count", 0);
  int maxCount = ReadInt(attributes, "max_count", INT_MAX);
  // An absent max_count starts as INT_MAX and is lowered here to the fixed limit, as is a larger
  // number from the file.
  if (maxCount > kMaxItems)
    maxCount = kMaxItems;
  int count = ReadInt(attributes, "count", 0);
  // The minimum is applied before the maximum, so the maximum wins when they conflict. With limits
  // 2 and 5, a count of 9 becomes 5 and an absent count becomes 2; with minimum 8 and maximum 4
  // the result is 4.
  if (count < minCount)
    count = minCount;
  if (count > maxCount)
    count = maxCount;
  // A negative max_count can pull the count below zero, so this check has to come last.
  if (count < 0)
    count = 0;

  // The empty-id test short-circuits: an unnamed collection publishes no count and that is no
  // failure.
  const bool result = *id == '\0' || PublishCollectionCount(model, id, *collection, minCount, maxCount, count);
  factory.QueuePersistence(attributes, id);
  // Queued rather than applied, since the item factory that builds the items arrives only in
  // OnCollectionEnd. This happens even when publishing the count failed.
  factory.GetCollectionCounts().push_back(
      std::unique_ptr<Core::ICommand>(CreateCollectionCountCommand(*collection, count)));
  return result;
}

bool OnCollectionEnd(CSkinModelFactory& factory, const CModelElement& /*element*/)
{
  CSkinCollection* collection = factory.GetCurrentCollection();
  factory.SetCurrentCollection(nullptr);
  return EndCollection(factory, collection);
}

bool OnForEach(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  factory.GetParser().BeginRecording(nullptr);
  const char* sources = attributes.GetValue("collection_id");
  if (sources == nullptr)
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create \"foreach\" collection, collection_id field is empty.");
    return false;
  }
  const char* id = attributes.GetValue("id");
  // Unlike in OnCollection, a missing id is no error here and is treated like an empty one.
  const bool named = id != nullptr && *id != '\0';
  ISkinModel& model = factory.GetModel();
  auto* collection = new CForEachSkinCollection(named ? id : "");
  factory.SetCurrentForEach(collection);
  factory.SetCurrentCollection(nullptr);
  if (const char* itemName = attributes.GetValue("item_name"))
    collection->SetItemKeyName(itemName);
  // A named foreach is listed as a read-only collection, because its items follow its sources.
  if (named)
    model.AddCollection(id, static_cast<DataModel::IConstCollection*>(collection), 1);
  else
    model.AddDisconnectable(collection, 1);

  const bool result = !named || PublishForEachCount(model, id, *collection);
  using CSourceCommand = TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection>;
  // Each source gets its own queued command that finds it by identifier through the factory's
  // lookup, so "a;b" queues two.
  for (const std::string& source : SplitList(sources))
  {
    factory.GetCollectionLinks().push_back(std::make_unique<CSourceCommand>(
        &factory.GetLookup(), collection, &CForEachSkinCollection::ConnectSource, source.c_str()));
  }
  return result;
}

bool OnForEachEnd(CSkinModelFactory& factory, const CModelElement& /*element*/)
{
  CForEachSkinCollection* collection = factory.GetCurrentForEach();
  factory.SetCurrentForEach(nullptr);
  return EndCollection(factory, collection);
}

bool OnFunctionInvokeAction(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  if (id == nullptr || *id == '\0')
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create action, id field is empty.");
    return false;
  }
  // An action nobody refers to is skipped before its function and address are checked, so mistakes
  // in those go unreported. This relies on the pre-pass having recorded the used identifiers.
  if (!factory.GetExposure().IsUsed(id))
    return true;
  const char* function = attributes.GetValue("function");
  if (function == nullptr || *function == '\0')
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create action, 'function' field is empty.");
    return false;
  }
  if (std::strcmp(function, "OpenUrl") != 0)
  {
    factory.LogAtElement(IMessageLog::kError, (std::string(function) + ": unkown function").c_str());
    return false;
  }
  const char* url = attributes.GetValue("arg_url");
  if (url == nullptr)
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create action, 'file_name' field is empty.");
    return false;
  }

  ISkinModel& model = factory.GetModel();
  auto* command = new COpenUrlFunctionWrapperCommand();
  command->SetMessageLogSource(&model.GetObjects());
  model.AddDisconnectable(command, 0);
  if (IsQuotedLiteral(url))
  {
    // Drops the quote at each end: 'abc' has length 5, so 3 characters are taken from offset 1.
    // Two bare quotes give an empty text.
    const std::string text(url + 1, std::strlen(url) - 2);
    auto* literal = new DataModel::Objects::CConstCaptureString(text.c_str());
    // The command is connected to this string by reference, so the model owns it and keeps it
    // beyond this call.
    model.TakeOwnership(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CConstCaptureString>(literal));
    command->Connect(*literal);
  }
  else
  {
    // Unquoted text is the identifier of a string object, which is looked up when the queued links
    // run. RecordActionUrl in ModelElementHandlers.cpp records the same identifier as used.
    factory.GetObjectLinks().push_back(
        std::make_unique<TConnectByRefCommand<COpenUrlFunctionWrapperCommand, IConstCaptureString>>(
            &factory.GetLookup(), command, &COpenUrlFunctionWrapperCommand::Connect, url));
  }
  return model.AddAction(id, new DataModel::Objects::CAction(command, true), 1);
}

} // namespace Zentu::SkinEngine::ModelCollections
