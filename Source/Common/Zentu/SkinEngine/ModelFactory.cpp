/*
 * Switches one parser between two sets of element handlers and collects the work that must wait
 * until MODEL closes. Both sets use the same element names, so each standalone pass clears the old
 * handlers, installs its own and publishes the variables before it calls ParseFile. Handlers are
 * free functions, so they pass data to each other and to LinkObjects through the factory's state:
 * three command queues, two ";" lists of ids and the used-identifier set. LinkObjects empties the
 * queues and lists in a fixed order, which leaves the factory ready for another pass.
 */
#include "Zentu/SkinEngine/ModelFactory.h"

#include "Zentu/Core/Enable.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/DataModel/ObjectInfoInterfaces.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/ModelElementHandlers.h"
#include "Zentu/SkinEngine/ModelItemConnections.h"
#include "Zentu/SkinEngine/ModelNames.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinAttributeReaders.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <cstring>
#include <memory>
#include <string>

namespace Zentu::SkinEngine {

using namespace ModelNames;

namespace {

using Attributes = Containers::IConstNamedAttributes;

constexpr const char* kModelElement = "MODEL";
constexpr const char* kRefreshTimeSuffix = "_refresh_time";

// Adapts a free handler function to the parser's command interface by binding it to a factory and
// a table row. Both are held by reference, so the factory and the row must stay in place for as
// long as the parser may run the command.
class CElementBegin : public virtual CSkinParser::IBeginCommand
{
public:
  CElementBegin(CSkinModelFactory& factory, const CModelElement& element, ModelElementBegin handler)
    : m_factory(factory), m_element(element), m_handler(handler)
  {
  }
  bool Execute(const Attributes& attributes) override { return m_handler(m_factory, m_element, attributes); }

private:
  CSkinModelFactory& m_factory;
  const CModelElement& m_element;
  ModelElementBegin m_handler;
};

// The end command receives no attributes, so an end handler has only the factory and its table row
// to work from; what it needs from the opening tag must have been stored by then.
class CElementEnd : public virtual CSkinParser::IEndCommand
{
public:
  CElementEnd(CSkinModelFactory& factory, const CModelElement& element, ModelElementEnd handler)
    : m_factory(factory), m_element(element), m_handler(handler)
  {
  }
  bool Execute() override { return m_handler(m_factory, m_element); }

private:
  CSkinModelFactory& m_factory;
  const CModelElement& m_element;
  ModelElementEnd m_handler;
};

void InstallHandler(CSkinModelFactory& factory, CSkinParser& parser, const CModelElement& element,
                    ModelElementBegin begin, ModelElementEnd end)
{
  // A null function in the table means that the element has no handler for this tag, so nothing is
  // installed and the handler is never called through a null pointer.
  if (begin != nullptr)
    parser.SetBeginElementHandler(element.name, new CElementBegin(factory, element, begin));
  if (end != nullptr)
    parser.SetEndElementHandler(element.name, new CElementEnd(factory, element, end));
}

// Joins lists with ";" between them: "a" followed by "b;c" gives "a;b;c". The first text gets no
// separator, which would otherwise read back as a leading empty piece.
void AppendIdentifiers(Core::CCharString& target, const char* ids)
{
  if (ids == nullptr)
    return;
  if (target.GetLength() > 0)
    target.Append(";");
  target.Append(ids);
}

// Pieces of a ";" list: none for an empty text, an empty piece for a leading or a doubled
// separator, none after a trailing one (unlike the general tokenizer, which yields one there).
template <class Apply>
void ForEachIdentifier(const char* list, Apply apply)
{
  if (list == nullptr)
    return;
  // Works on a copy, so the callback may change the source list. The text handed to the callback
  // is a temporary and is valid only during that call.
  const std::string text(list);
  size_t start = 0;
  // For "a;;b;" the pieces start at 0, 2 and 3 and give "a", "" and "b"; start then becomes 5, the
  // length of the text, so the trailing separator yields nothing.
  while (start < text.size())
  {
    size_t end = text.find(';', start);
    if (end == std::string::npos)
      end = text.size();
    apply(text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

} // namespace

CSkinModelFactory::CSkinModelFactory(ISkinModel* parent, Core::IMessageLog* log, CSkinParser& parser, ISkinModel& model)
  : m_log(log), m_parser(&parser), m_model(&model)
{
  // Needs m_model to be set already, because a null parent makes the model itself the source of
  // the lookup and the exposure.
  SetParentModel(parent);
  RegisterParseHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
  ClearQueues();
  m_variables.Clear();
}

void CSkinModelFactory::SetParentModel(ISkinModel* parent)
{
  m_parent = parent;
  // With a parent, links are resolved and used identifiers recorded at the parent's level, so
  // models under one parent share both. SetModel leaves these two pointers as they are.
  ISkinModel& owner = parent != nullptr ? *parent : *m_model;
  m_lookup = &owner.GetObjects();
  m_exposure = &owner.GetExposure();
}

void CSkinModelFactory::RegisterPreParseHandlers()
{
  // The begin handler is the same for every row; what differs per element comes from the row that
  // RunModelPrePass receives. MODEL gets no handler here, so this pass neither sets the model's id
  // nor links.
  for (const CModelElement& element : GetModelElements())
    InstallHandler(*this, *m_parser, element, &RunModelPrePass, element.prePassEnd);
}

void CSkinModelFactory::RegisterParseHandlers()
{
  m_parser->AddBeginHandler(kModelElement, this, &CSkinModelFactory::OnModelElement);
  // Linking hangs on the closing tag because only then have all child elements been read, so a
  // link may name an object declared further down.
  m_parser->AddEndHandler(kModelElement, this, &CSkinModelFactory::LinkObjects);
  for (const CModelElement& element : GetModelElements())
    InstallHandler(*this, *m_parser, element, element.parse, element.parseEnd);
}

bool CSkinModelFactory::PreParseModelFile(const char* path)
{
  // The constructor has already installed the parse handlers; left in place, they would act during
  // this pass.
  m_parser->ClearElementHandlers();
  m_parser->RegisterDirectives();
  m_parser->SetRootElementName(kModelElement);
  Log(Core::IMessageLog::kInfo, "Pre-Parsing the model...");
  RegisterPreParseHandlers();
  PublishVariables();
  m_preParsed = m_parser->ParseFile(path);
  return m_preParsed;
}

bool CSkinModelFactory::ParseModelFile(const char* path)
{
  if (m_preParsed)
  {
    // The caller has run the pre-pass already, so it is not repeated and "*" joins the used
    // identifiers. Otherwise the pre-pass runs here, and its failure ends the call before any
    // parse handler sees the file.
    m_exposure->AddUsedId("*");
  }
  else if (!PreParseModelFile(path))
  {
    Log(Core::IMessageLog::kError, "Fatal error: model parsing failed");
    return false;
  }
  Log(Core::IMessageLog::kInfo, "Parsing the model...");
  m_parser->ClearElementHandlers();
  m_parser->RegisterDirectives();
  m_parser->SetRootElementName(kModelElement);
  RegisterParseHandlers();
  PublishVariables();
  const bool result = m_parser->ParseFile(path);
  if (!result)
    Log(Core::IMessageLog::kError, "Fatal error: model parsing failed");
  return result;
}

void CSkinModelFactory::PublishVariables()
{
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_variables.CreateNameIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(m_variables.CreateValueIterator());
  // Names and values come from separate iterators advanced in step, so pairs match only while both
  // walk the table in the same order.
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    m_parser->SetVariable(names->Get(), values->Get());
}

bool CSkinModelFactory::OnModelElement(const Attributes& attributes)
{
  // Here -1 means that no value was given, so an explicit -1 has the same effect as leaving the
  // attribute out.
  const int refreshTime = GetIntAttribute(attributes, kRefreshTimeMs, -1);
  ISkinDynamicObjectsDictionary& objects = m_model->GetObjects();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.CreateIdIterator());
  for (ids->First(); !ids->IsDone(); ids->Next())
  {
    const char* id = ids->Get();
    auto* timed = GetInterface<Core::IRefreshTime>(objects.Get(id));
    if (timed == nullptr)
      continue;
    // An object's own attribute wins over the common value. With a common time of 100 and
    // clock_refresh_time at 20, the object "clock" gets 20 and the other timed objects get 100;
    // with neither given, an object keeps its time.
    const std::string ownAttribute = std::string(id) + kRefreshTimeSuffix;
    const int own = GetIntAttribute(attributes, ownAttribute.c_str(), -1);
    if (own != -1)
      timed->SetRefreshTime(own);
    else if (refreshTime != -1)
      timed->SetRefreshTime(refreshTime);
  }

  const char* id = attributes.GetValue(kId);
  m_model->SetId(id != nullptr ? id : "");

  if (m_parent == nullptr)
  {
    // Only a full model has an enabled state worth publishing.
    if (auto* model = dynamic_cast<CSkinModel*>(m_model))
      PublishAliveState(*model);
  }
  return true;
}

bool CSkinModelFactory::LinkObjects()
{
  bool result = true;
  // Must come before any link runs: with a parent, m_lookup is the parent's dictionary, and this
  // model's objects can be found there only once they are published.
  if (m_parent != nullptr)
    result = PublishInParent();

  Log(Core::IMessageLog::kInfo, "Pre-Linking objects (managing dynamic collections)...");
  // The call stands left of && so that it runs even after an earlier failure; the same holds for
  // the object links below. One failure makes the result false but stops no later step.
  result = RunCommandList(m_collectionLinks) && result;

  Log(Core::IMessageLog::kInfo, "Setting up collections count...");
  while (!m_collectionCounts.empty())
  {
    // Popped first: a count may build items whose factories queue nothing here, but a
    // command must never run twice.
    std::unique_ptr<Core::ICommand> command = std::move(m_collectionCounts.front());
    m_collectionCounts.pop_front();
    command->Execute();
  }

  Log(Core::IMessageLog::kInfo, "Linking objects...");
  result = RunObjectConnections(m_objectLinks, *m_lookup, *m_model) && result;

  Log(Core::IMessageLog::kInfo, "Storing objects information...");
  // Runs after the links and works from the id lists gathered during the parse. An id that cannot
  // be applied gives a warning and leaves the result unchanged.
  ApplyPersistence();
  ApplyExposure();

  if (m_parent == nullptr && m_scriptHost != nullptr)
    m_scriptHost->SetModel(*m_model);

  Log(Core::IMessageLog::kInfo, "Cleaning...");
  // Emptying the lists and the flag lets the factory serve another pass: old ids are not applied
  // twice, and the next ParseModelFile does its own pre-pass.
  m_persistentIds.Assign("");
  m_exposedIds.Assign("");
  m_preParsed = false;
  ClearQueues();

  // Comes last, so the model is enabled with its links in place. It happens even when the result
  // is false.
  if (auto* enable = dynamic_cast<Core::IEnable*>(m_model))
    enable->Enable(true);
  return result;
}

bool CSkinModelFactory::PublishInParent()
{
  bool result = true;
  ISkinDynamicObjectsDictionary& own = m_model->GetObjects();
  ISkinDynamicObjectsDictionary& parent = m_parent->GetObjects();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(own.CreateIdIterator());
  for (ids->First(); !ids->IsDone(); ids->Next())
  {
    Runtime::IDynamicObject* object = own.Get(ids->Get());
    // A second linking pass finds its own entries there already; only a different object clashes.
    if (parent.Get(ids->Get()) == object)
      continue;
    // The parent only borrows the object, as kByCaller leaves ownership on this side. A refused
    // entry makes the result false, but the remaining objects are still offered.
    result = parent.Add(ids->Get(), object, Owned::kByCaller) && result;
  }
  return result;
}

void CSkinModelFactory::ApplyPersistence()
{
  ForEachIdentifier(m_persistentIds.GetString(), [this](const char* id) {
    bool done = m_model->MakePersistent(id, true);
    // The parent is asked only after the model itself has agreed, and a refusal by either gives
    // the same warning.
    if (done && m_parent != nullptr)
      done = m_parent->MakePersistent(id, true);
    if (!done)
      Log(Core::IMessageLog::kWarning,
          (std::string(id) + ": cannot make object persistent (already persistent or unknown object).").c_str());
  });
}

void CSkinModelFactory::ApplyExposure()
{
  ForEachIdentifier(m_exposedIds.GetString(), [this](const char* id) {
    if (!m_model->Expose(id))
      Log(Core::IMessageLog::kWarning,
          (std::string(id) + ": cannot expose object (already exposed or unknown object).").c_str());
  });
}

void CSkinModelFactory::AddPersistentIdentifier(const char* id)
{
  AppendIdentifiers(m_persistentIds, id);
}

void CSkinModelFactory::AddPersistentIdentifiers(const char* ids)
{
  // An empty text must not reach the join: "a", "" and "b" would become "a;;b", and the empty
  // piece would later be applied as an id.
  if (ids != nullptr && *ids != '\0')
    AppendIdentifiers(m_persistentIds, ids);
}

void CSkinModelFactory::AddExposedIdentifiers(const char* ids)
{
  if (ids != nullptr && *ids != '\0')
    AppendIdentifiers(m_exposedIds, ids);
}

void CSkinModelFactory::RecordIdentifierList(const char* list)
{
  ForEachIdentifier(list, [this](const char* id) { m_exposure->AddUsedId(id); });
}

void CSkinModelFactory::RecordOwnIdIfKept(const Attributes& attributes)
{
  const char* id = attributes.GetValue(kId);
  if (id == nullptr)
    return;
  // An object marked this way has to count as used even when no link or list in the file names it.
  if (IsAttributeEqual(attributes, kPersistent, kTrue) || IsAttributeEqual(attributes, kExposed, kTrue))
    m_exposure->AddUsedId(id);
}

// Only notes the id, since the marking itself waits for LinkObjects. The two flags are
// independent, so one object can enter both lists.
void CSkinModelFactory::QueuePersistence(const Attributes& attributes, const char* id)
{
  if (IsAttributeEqual(attributes, kPersistent, kTrue))
    AppendIdentifiers(m_persistentIds, id);
  if (IsAttributeEqual(attributes, kExposed, kTrue))
    AppendIdentifiers(m_exposedIds, id);
}

bool CSkinModelFactory::ExposeRefreshTime(const Attributes& attributes, const char* id, Core::IRefreshTime& object)
{
  // Published first, so that its default is the object's refresh time before the element's.
  bool result = true;
  if (id != nullptr && *id != '\0')
    result = PublishRefreshTime(*m_model, id, object);
  // Without the attribute the object's present time is written back unchanged. This also happens
  // for an object with no id, which is merely not published.
  object.SetRefreshTime(GetIntAttribute(attributes, kRefreshTimeMs, object.GetRefreshTime()));
  return result;
}

bool CSkinModelFactory::ExposeEnabledState(const Attributes& attributes, const char* id, const char* prefix,
                                           Core::IEnable& object)
{
  const std::string name = std::string(prefix != nullptr ? prefix : "") + kEnabled;
  // Enabled is the default: only the exact false text turns the object off. The state is set
  // before publication, the reverse of the order used for the refresh time.
  object.Enable(!IsAttributeEqual(attributes, name.c_str(), kFalse));
  if (id == nullptr || *id == '\0')
    return true;
  return PublishEnabledState(*m_model, id, prefix, object);
}

bool CSkinModelFactory::ExposeReverseState(const Attributes& attributes, const char* id, const char* prefix,
                                           DataModel::IReverse& object)
{
  const std::string name = std::string(prefix != nullptr ? prefix : "") + kReverse;
  // The default is opposite to that of the enabled state: a missing attribute, or anything but the
  // exact true text, means not reversed.
  object.SetReversed(IsAttributeEqual(attributes, name.c_str(), kTrue));
  if (id == nullptr || *id == '\0')
    return true;
  return PublishReverseState(*m_model, id, prefix, object);
}

bool CSkinModelFactory::ReadNameAndComment(const Attributes& attributes, const char* prefix,
                                           DataModel::IObjectInfo& info)
{
  const std::string head = prefix != nullptr ? prefix : "";
  const char* name = attributes.GetValue((head + kName).c_str());
  const char* comment = attributes.GetValue((head + kComment).c_str());
  info.SetName(name != nullptr ? name : "");
  info.SetComment(comment != nullptr ? comment : "");
  return true;
}

bool CSkinModelFactory::ParseValueFormat(const Attributes& attributes, DataModel::Objects::CParamValueToText& converter)
{
  if (const char* format = attributes.GetValue(kValueFormat))
  {
    const char first = format[0];
    // The test for '\0' is needed because strchr also finds the terminator, so an empty format
    // would pass. A format of ".2" becomes "%.2f", while "x" is refused with a warning and the
    // converter keeps its format.
    const bool valid = first != '\0' && (std::strchr(".+- ", first) != nullptr || (first >= '0' && first <= '9'));
    if (valid)
      converter.SetFormat((std::string("%") + format + "f").c_str());
    else
      LogAtElement(Core::IMessageLog::kWarning,
                   (std::string(", '") + format + "' : Invalid value format. Using default.").c_str());
  }
  const char* content = attributes.GetValue(kContent);
  if (content != nullptr && std::strcmp(content, converter.GetTemplate()) != 0)
    converter.SetTemplate(content);
  // Suffix and digits are written on every call, so a missing attribute resets them to false and
  // -1, whereas a missing format or content keeps what the converter had.
  converter.SetValueSuffix(IsAttributeEqual(attributes, kValueSuffix, kTrue));
  converter.SetSignificantDigits(GetIntAttribute(attributes, kSignificantDigits, -1));
  return true;
}

void CSkinModelFactory::Log(int type, const char* text) const
{
  if (m_log != nullptr)
    m_log->Log(type, text, 0);
}

void CSkinModelFactory::LogAtElement(int type, const char* text) const
{
  const char* file = m_parser->GetCurrentFile();
  // Checked before the text is built, because a null file name cannot be appended to a string.
  if (file == nullptr || *file == '\0')
  {
    Log(type, text);
    return;
  }
  const std::string located =
      std::string(text) + " (" + file + ", line " + std::to_string(m_parser->GetCurrentLine()) + ")";
  Log(type, located.c_str());
}

// Drops commands without running them, both after linking and on destruction. The counts are held
// by unique_ptr, so clearing that list deletes them.
void CSkinModelFactory::ClearQueues()
{
  ClearCommandList(m_collectionLinks);
  m_collectionCounts.clear();
  ClearCommandList(m_objectLinks);
}

} // namespace Zentu::SkinEngine
