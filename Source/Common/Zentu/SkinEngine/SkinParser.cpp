/*
 * Turns the start and end tags of a skin's XML into calls of registered handlers, expanding the
 * skin language on the way. OnStartElement and OnEndElement store a tag for content being
 * recorded, take it as a definition, or resolve it through definitions, variables and templates
 * until a handler runs. A defined element comes back through the same two methods under its base
 * type, so a start and its end must take matching branches to keep m_depth and the other counters
 * in balance. BeginParse and EndParse frame one parse. The rest turns attributes into checked file
 * paths.
 */
#include "Zentu/SkinEngine/SkinParser.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/Serialization/DataStream.h"
#include "Zentu/SkinEngine/SkinLanguageNames.h"
#include "Zentu/SkinEngine/TemplateNodes.h"
#include "Zentu/SkinEngine/VariableSubstitution.h"
#include "Zentu/System/Interruption.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Zentu::SkinEngine {

namespace {

// Counts a running dispatch, so that handler commands replaced meanwhile are kept alive.
class CDispatchScope
{
public:
  // The count tells nested dispatches apart: OnStartElement calls itself for a defined element,
  // and only the outermost call, which sees 1, may delete retired commands.
  explicit CDispatchScope(int& counter) : m_counter(counter) { ++m_counter; }
  ~CDispatchScope() { --m_counter; }
  CDispatchScope(const CDispatchScope&) = delete;
  CDispatchScope& operator=(const CDispatchScope&) = delete;

private:
  int& m_counter;
};

char* DuplicateText(const Core::CCharString& text)
{
  return text.Duplicate();
}

std::string JoinParts(const char* const* parts, int count)
{
  std::string name;
  for (int i = 0; i < count; ++i)
    if (parts[i] != nullptr)
      name += parts[i];
  return name;
}

} // namespace

// ---- construction

CSkinParser::CSkinParser(Core::IMessageLog* log)
  : m_log(log),
    m_defineParser(log),
    m_templateParser(Names::kTemplate, Names::kTemplateInnerContent, log),
    m_repeatParser(Names::kRepeat, "", log)
{
  RegisterDirectives();
}

CSkinParser::~CSkinParser()
{
  // Instances refer to templates: they go first.
  m_templateInstances.clear();
  ClearElementHandlers();
}

void CSkinParser::Log(int type, const std::string& text) const
{
  if (m_log != nullptr)
    m_log->Log(type, text.c_str(), 0);
}

void CSkinParser::LogAtCurrentLine(int type, const std::string& text) const
{
  if (m_currentFile.GetLength() == 0)
  {
    Log(type, text);
    return;
  }
  Core::CCharString file(m_currentFile);
  CoreUtilities::MakeRelativePath(file, m_rootFolder.GetString());
  Log(type, text + " (" + file.GetString() + ", line " + std::to_string(GetCurrentLine()) + ")");
}

void CSkinParser::RefuseElement(const std::string& text)
{
  m_ok = false;
  LogAtCurrentLine(Core::IMessageLog::kError, text);
}

// After m_stopped is set, CountElement turns down further start tags and OnEndElement returns at
// once. A second call logs nothing, so the log keeps the first reason.
void CSkinParser::StopParse(const std::string& reason)
{
  m_ok = false;
  if (m_stopped)
    return;
  m_stopped = true;
  LogAtCurrentLine(Core::IMessageLog::kError, "Parsing stopped: " + reason);
}

// Applies two bounds. One value that is too long fails the parse and parsing goes on; a total
// above kMaxSubstitutedPerParse, added up over the whole parse, stops it. A total equal to the
// limit still passes.
bool CSkinParser::CheckSubstitution(const char* element, const SSubstitution& substitution)
{
  if (!substitution.tooLongAttribute.empty())
  {
    m_ok = false;
    LogAtCurrentLine(Core::IMessageLog::kError,
                     std::string(element) + ": the value of '" + substitution.tooLongAttribute + "' is longer than " +
                         std::to_string(Limits::kMaxValueLength) + " characters once its references are substituted");
    return false;
  }
  m_substitutedLength += substitution.substitutedLength;
  if (m_substitutedLength > Limits::kMaxSubstitutedPerParse)
  {
    StopParse("substituted values add up to more than " + std::to_string(Limits::kMaxSubstitutedPerParse) +
              " characters");
    return false;
  }
  return true;
}

bool CSkinParser::OnReplaySubstituted(const char* element, const SSubstitution& substitution)
{
  return CheckSubstitution(element != nullptr ? element : "", substitution);
}

bool CSkinParser::EnterXmlElement()
{
  if (++m_xmlDepth <= Limits::kMaxElementDepth)
    return true;
  StopParse("elements nested more than " + std::to_string(Limits::kMaxElementDepth) + " levels deep");
  return false;
}

void CSkinParser::LeaveXmlElement()
{
  if (m_xmlDepth > 0)
    --m_xmlDepth;
}

// ---- handlers

template <class Command>
bool CSkinParser::SetHandler(THandlerMap<Command>& map, const char* name, Command* command)
{
  // Takes ownership at once, so the command is also deleted when the name is null or the entry
  // cannot be added.
  std::unique_ptr<Command> owned(command);
  if (name == nullptr)
    return false;
  RemoveHandler(map, name);
  CHandlerEntry<Command> entry;
  const std::size_t length = std::strlen(name) + 1;
  entry.name.reset(new char[length]);
  std::memcpy(entry.name.get(), name, length);
  entry.command = std::move(owned);
  // The key points into the entry's own heap copy of the name. Moving the unique_ptr leaves that
  // buffer where it is, so the key stays valid for as long as the entry is in the map.
  const char* key = entry.name.get();
  return map.emplace(key, std::move(entry)).second;
}

template <class Command>
void CSkinParser::RemoveHandler(THandlerMap<Command>& map, const char* name)
{
  if (name == nullptr)
    return;
  auto found = map.find(name);
  if (found == map.end())
    return;
  // During a dispatch the command may be the one that is running, so it moves to a retired list
  // until the outermost dispatch ends; otherwise it is deleted on return. name may be the entry's
  // own key, as in ClearHandlers, so it must not be used after the erase.
  std::unique_ptr<Command> command = std::move(found->second.command);
  map.erase(found);
  if (m_dispatching > 0)
  {
    if constexpr (std::is_same<Command, IBeginCommand>::value)
      m_retiredBeginCommands.push_back(std::move(command));
    else
      m_retiredEndCommands.push_back(std::move(command));
  }
}

template <class Command>
void CSkinParser::ClearHandlers(THandlerMap<Command>& map)
{
  while (!map.empty())
    RemoveHandler(map, map.begin()->first);
}

bool CSkinParser::SetBeginElementHandler(const char* name, IBeginCommand* command)
{
  return SetHandler(m_beginHandlers, name, command);
}

bool CSkinParser::SetEndElementHandler(const char* name, IEndCommand* command)
{
  return SetHandler(m_endHandlers, name, command);
}

void CSkinParser::RemoveBeginElementHandler(const char* name)
{
  RemoveHandler(m_beginHandlers, name);
}

void CSkinParser::RemoveEndElementHandler(const char* name)
{
  RemoveHandler(m_endHandlers, name);
}

void CSkinParser::ClearElementHandlers()
{
  ClearHandlers(m_beginHandlers);
  ClearHandlers(m_endHandlers);
}

// These names also become reserved: OnStartElement refuses a definition whose name has a begin
// handler. Directives with no end handler here, such as the include ones, just have their depth
// lowered at the end tag.
void CSkinParser::RegisterDirectives()
{
  AddBeginHandler(Names::kInclude, this, &CSkinParser::OnInclude);
  AddBeginHandler(Names::kIncludeOnce, this, &CSkinParser::OnIncludeOnce);
  AddBeginHandler(Names::kDefine, this, &CSkinParser::OnDefineBegin);
  AddEndHandler(Names::kDefine, this, &CSkinParser::OnDefineEnd);
  AddBeginHandler(Names::kUndefine, this, &CSkinParser::OnUndefineBegin);
  AddEndHandler(Names::kUndefine, this, &CSkinParser::OnUndefineEnd);
  AddBeginHandler(Names::kTemplate, this, &CSkinParser::OnTemplateBegin);
  AddEndHandler(Names::kTemplate, this, &CSkinParser::OnTemplateEnd);
  AddBeginHandler(Names::kVariable, this, &CSkinParser::OnVariable);
  AddBeginHandler(Names::kLocalVariable, this, &CSkinParser::OnLocalVariable);
  AddBeginHandler(Names::kRepeat, this, &CSkinParser::OnRepeatBegin);
  AddEndHandler(Names::kRepeat, this, &CSkinParser::OnRepeatEnd);
  AddBeginHandler(Names::kScript, this, &CSkinParser::OnScript);
}

void CSkinParser::ResetElementHandlers()
{
  ClearElementHandlers();
  RegisterDirectives();
}

// An empty name turns off the root checks in DispatchStartElement.
void CSkinParser::SetRootElementName(const char* name)
{
  m_rootElementName.Assign(name);
}

// EndParse clears the variables and BeginParse does not, so values set before ParseFile hold for
// one parse and must be set again for the next.
void CSkinParser::SetVariable(const char* name, const char* value)
{
  m_variables.SetValue(name, value);
}

// ---- parse

bool CSkinParser::ParseFile(const char* path)
{
  bool result = BeginParse();
  if (result)
  {
    Core::CCharString normalized(path);
    CoreUtilities::NormalizePath(normalized);
    std::unique_ptr<char[]> folder(CoreUtilities::GetFolderPart(normalized));
    // The folder must be known before the file is parsed: relative paths are joined to it, and the
    // path checks accept what lies inside it.
    m_rootFolder.Assign(folder.get());
    result = ParseOneFile(path);
  }
  EndParse();
  return result;
}

bool CSkinParser::BeginParse()
{
  m_environment = std::make_unique<CParseEnvironment>();
  const bool ready = m_environment->IsPlatformReady();
  if (!ready)
    Log(Core::IMessageLog::kError, m_environment->GetFailure());
  m_repeatParser.Reset();
  m_repeat = CRepeatState();
  m_includedOnce.clear();
  m_depth = 0;
  m_rootSeen = false;
  m_insideDefine = false;
  m_insideUndefine = false;
  m_insideTemplate = false;
  m_ok = true;
  m_elementCount = 0;
  m_stopped = false;
  m_substitutedLength = 0;
  m_xmlDepth = 0;
  m_definitionDepth = 0;
  m_directiveChildDepth = 0;
  m_openFiles.clear();
  return ready;
}

// Drops what belongs to one parse. m_ok and m_stopped are left as they are, so the outcome can
// still be read. With the root folder emptied, the path checks accept just the allowed folders
// from here on.
void CSkinParser::EndParse()
{
  // Suspended uses left by a broken file refer to templates: drop them first.
  m_templateInstances.clear();
  m_localVariables.clear();
  m_defineParser.RemoveAll();
  m_templateParser.Reset();
  m_repeatParser.Reset();
  m_repeat = CRepeatState();
  m_variables.Clear();
  m_includedOnce.clear();
  m_rootSeen = false;
  m_insideDefine = false;
  m_insideUndefine = false;
  m_insideTemplate = false;
  m_directiveChildDepth = 0;
  m_rootFolder.Assign("");
  m_depth = 0;
  m_environment.reset();
}

// Counts start tags over the whole parse, recorded ones included. A defined element counts once
// more for each base type it goes through, because OnStartElement runs again.
bool CSkinParser::CountElement()
{
  if (m_stopped)
    return false;
  if (System::CInterruption::IsRequested())
  {
    StopParse("interrupted");
    return false;
  }
  if (++m_elementCount <= kMaxElementsPerParse)
    return true;
  StopParse("the skin expands to more than " + std::to_string(kMaxElementsPerParse) +
            " elements (runaway REPEAT or TEMPLATE)");
  return false;
}

void CSkinParser::OnReplayTooDeep()
{
  StopParse("templates nested more than " + std::to_string(kMaxReplayDepth) + " levels deep");
}

// ---- dispatch

bool CSkinParser::OnStartElement(const char* name, Containers::INamedAttributes& attributes)
{
  if (name == nullptr)
    name = "";
  if (!CountElement())
    return false;
  CDispatchScope scope(m_dispatching);
  bool result = true;
  // The order of these branches matters: inside a REPEAT the tags are stored as they are, so
  // definitions, variables and nested directives do not take effect while it is recorded.
  if (m_repeat.recording)
  {
    m_repeatParser.RecordStartElement(name, attributes);
    if (m_repeatParser.TakeDepthError())
      result = false;
  }
  else if (m_insideDefine)
  {
    // Both counters go up even for a refused name, because OnEndElement lowers both when the child
    // ends.
    ++m_depth;
    ++m_directiveChildDepth;
    if (m_beginHandlers.count(name) != 0)
    {
      Log(Core::IMessageLog::kError,
          std::string(name) +
              ": you cannot redefine reserved elements. Please choose another name for your definition");
      result = false;
    }
    else
    {
      CheckSubstitution(name, SubstituteAttributeVariables(m_variables, attributes));
      m_defineParser.Define(name, attributes);
    }
  }
  else if (m_insideTemplate)
  {
    m_templateParser.RecordStartElement(name, attributes);
    if (m_templateParser.TakeDepthError())
      result = false;
  }
  else if (m_insideUndefine)
  {
    ++m_depth;
    ++m_directiveChildDepth;
    m_defineParser.Undefine(name);
  }
  else
  {
    result = DispatchStartElement(name, attributes);
  }
  m_ok = m_ok && result;
  // scope still counts this call, so 1 means that no other dispatch is under way and no retired
  // command can be running.
  if (m_dispatching == 1)
  {
    m_retiredBeginCommands.clear();
    m_retiredEndCommands.clear();
  }
  return result;
}

bool CSkinParser::DispatchStartElement(const char* name, Containers::INamedAttributes& attributes)
{
  if (m_rootElementName.GetLength() > 0)
  {
    // The first element to get here must have the root name, and later ones must not. A base type
    // is checked as well, since it passes through here again.
    if (!m_rootSeen)
    {
      m_rootSeen = true;
      if (!m_rootElementName.Equals(name))
      {
        Log(Core::IMessageLog::kError,
            std::string("Invalid file: root element must be '") + m_rootElementName.GetString() + "'");
        return false;
      }
    }
    else if (m_rootElementName.Equals(name))
    {
      Log(Core::IMessageLog::kError,
          std::string("Invalid file: '") + m_rootElementName.GetString() + "' is reserved for root element");
      return false;
    }
  }

  if (const char* baseType = m_defineParser.ApplyDefinition(name, attributes))
  {
    // Limits how many base types deep the current call may go, so definitions that name each other
    // in a circle end here. The refusal leaves m_depth alone, and DispatchEndElement does the same
    // at this limit.
    if (m_definitionDepth >= kMaxDefinitionDepth)
    {
      Log(Core::IMessageLog::kError, std::string(name) + ": definitions nested more than " +
                                         std::to_string(kMaxDefinitionDepth) + " levels deep (a base_type cycle?)");
      return false;
    }
    const Core::CCharString base(baseType);
    ++m_definitionDepth;
    // The result is not passed on, but the nested call has already merged its own into m_ok.
    // Variables are substituted at the last base type, since this branch returns before that step.
    OnStartElement(base.GetString(), attributes);
    --m_definitionDepth;
    return true;
  }

  // A value past the bound stays as written and fails the parse; the element still goes on, so
  // that its end tag finds what it expects.
  CheckSubstitution(name, SubstituteAttributeVariables(m_variables, attributes));

  if (IParsedTemplate* usedTemplate = m_templateParser.GetTemplates().FindTemplate(name))
  {
    if (usedTemplate->GetInstantiationCount() >= kMaxTemplateInstantiations)
    {
      Log(Core::IMessageLog::kWarning,
          std::string("Recursion detected: '") + name + " has been recursively instantiated more than 256 times.");
      // The refused use still gets a null instance, because its end tag pops one; without it the
      // end would resume an outer use.
      m_templateInstances.emplace_back();
      return false;
    }
    // The depth is raised during the instantiation so that local variables set by the template's
    // content lie deeper than the element around it and are removed afterwards.
    ++m_depth;
    std::unique_ptr<IParsedTemplateInstance> instance(usedTemplate->Instantiate(attributes, *this));
    --m_depth;
    PopLocalVariables();
    m_templateInstances.push_back(std::move(instance));
    return true;
  }

  // Recorded after definitions, templates and variables were resolved, unlike a REPEAT. m_depth
  // stays as it is here, and DispatchEndElement leaves it as well.
  if (m_recorder != nullptr && m_recorderDepth >= 0)
  {
    ++m_recorderDepth;
    m_recorder->RecordStartElement(name, attributes);
    return !m_recorder->TakeDepthError();
  }

  ++m_depth;
  auto found = m_beginHandlers.find(name);
  if (found == m_beginHandlers.end())
  {
    Log(Core::IMessageLog::kInfo, std::string("Skipping '") + name + "': unknown tag");
    return true;
  }
  IBeginCommand* command = found->second.command.get();
  return command->Execute(attributes);
}

bool CSkinParser::OnEndElement(const char* name)
{
  if (name == nullptr)
    name = "";
  if (m_stopped)
    return false;
  CDispatchScope scope(m_dispatching);

  bool result = true;
  // With one open node left, the end tag belongs to the REPEAT itself and goes on to its end
  // handler. A REPEAT end also goes there unless nested ones are open: with one nested, the first
  // end is recorded and the second closes the directive. TEMPLATE follows the same rule.
  if (m_repeat.recording && m_repeatParser.GetOpenNodeCount() != 1 &&
      (std::strcmp(name, Names::kRepeat) != 0 || m_repeatParser.GetNestedCount() > 0))
  {
    m_repeatParser.RecordEndElement(name);
  }
  else if (m_insideTemplate && m_templateParser.GetOpenNodeCount() != 1 &&
           (std::strcmp(name, Names::kTemplate) != 0 || m_templateParser.GetNestedCount() > 0))
  {
    m_templateParser.RecordEndElement(name);
  }
  else if ((m_insideDefine || m_insideUndefine) && m_directiveChildDepth > 0)
  {
    // The end of a definition (or undefinition) child: its start never reached a handler.
    --m_directiveChildDepth;
    --m_depth;
  }
  else
  {
    result = DispatchEndElement(name);
  }
  m_ok = m_ok && result;
  if (m_dispatching == 1)
  {
    m_retiredBeginCommands.clear();
    m_retiredEndCommands.clear();
  }
  return result;
}

bool CSkinParser::DispatchEndElement(const char* name)
{
  if (!m_insideDefine && !m_insideUndefine)
  {
    if (const char* baseType = m_defineParser.GetBaseType(name))
    {
      if (m_definitionDepth >= kMaxDefinitionDepth)
        return true;
      const Core::CCharString base(baseType);
      ++m_definitionDepth;
      OnEndElement(base.GetString());
      --m_definitionDepth;
      return true;
    }
  }

  if (m_templateParser.GetTemplates().FindTemplate(name) != nullptr)
  {
    if (!m_templateInstances.empty())
    {
      // Popped before Continue, which may replay the end tags of uses that began inside this one.
      // If the content of A opened B and stopped before B's end, the stack is B, A; A comes off
      // first, and the end of B then finds its own instance on top.
      std::unique_ptr<IParsedTemplateInstance> instance = std::move(m_templateInstances.back());
      m_templateInstances.pop_back();
      if (instance != nullptr)
        instance->Continue();
    }
    return true;
  }

  // At depth 0 the end tag belongs to the element that began the recording, so it goes on to that
  // element's end handler.
  if (m_recorder != nullptr && m_recorderDepth > 0)
  {
    --m_recorderDepth;
    m_recorder->RecordEndElement(name);
    return true;
  }

  bool result = true;
  auto found = m_endHandlers.find(name);
  if (found != m_endHandlers.end())
  {
    IEndCommand* command = found->second.command.get();
    result = command->Execute();
  }
  --m_depth;
  PopLocalVariables();
  return result;
}

// Relies on the deepest entries being at the back. When m_depth falls from 3 to 2, those with
// depth 3 are removed and those with depth 2 stay.
void CSkinParser::PopLocalVariables()
{
  while (!m_localVariables.empty() && m_localVariables.back().depth > m_depth)
  {
    m_variables.Remove(m_localVariables.back().name.c_str());
    m_localVariables.pop_back();
  }
}

// ---- recording for collections

void CSkinParser::BeginRecording(Containers::CNamedAttributes* attributes)
{
  std::unique_ptr<Containers::CNamedAttributes> owned(attributes);
  if (m_recorder != nullptr)
    return;
  m_recorder = std::make_unique<CTemplateParser>("", "", nullptr);
  Containers::CNamedAttributes id;
  id.SetValue(Names::kId, Names::kRecordedContentId);
  m_recorder->BeginTemplateDefinition(id);
  m_recordedAttributes = std::move(owned);
  m_recorderDepth = 0;
}

// Ends the recording and hands over two objects: the template as the result and the attributes
// given to BeginRecording through the parameter. The caller owns both. Without a recording both
// are null. The template is detached before the recorder that holds it is destroyed.
IParsedTemplate* CSkinParser::EndRecording(Containers::CNamedAttributes*& attributes)
{
  attributes = nullptr;
  if (m_recorder == nullptr)
    return nullptr;
  m_recorder->EndTemplateDefinition();
  IParsedTemplate* recorded = m_recorder->GetTemplates().DetachTemplate(Names::kRecordedContentId);
  m_recorder.reset();
  m_recorderDepth = 0;
  attributes = m_recordedAttributes.release();
  return recorded;
}

// ---- files and paths

bool CSkinParser::FileExists(const char* path)
{
  if (path == nullptr || *path == '\0')
    return false;
  // Missing files are remembered too, so one created later is not seen until ClearFileCache; the
  // end of a parse does not empty the cache.
  auto found = m_fileExistsCache.find(path);
  if (found != m_fileExistsCache.end())
    return found->second;
  const bool exists = access(path, F_OK) == 0;
  m_fileExistsCache.emplace(path, exists);
  return exists;
}

void CSkinParser::ClearFileCache()
{
  m_fileExistsCache.clear();
}

void CSkinParser::AddAllowedFolder(const char* folder)
{
  if (folder != nullptr && *folder != '\0')
    m_allowedFolders.emplace_back(folder);
}

void CSkinParser::ClearAllowedFolders()
{
  m_allowedFolders.clear();
}

// An absolute path is not joined to the root folder, and ".." may still lead out of it, so callers
// check the result before they give it out. With the root "/skins/a", "img/k.png" gives
// "/skins/a/img/k.png".
Core::CCharString CSkinParser::JoinPath(const char* relative) const
{
  Core::CCharString path(relative != nullptr ? relative : "");
  CoreUtilities::NormalizePath(path);
  if (CoreUtilities::IsAbsolutePath(path))
    return path;
  path.Assign(m_rootFolder.GetString());
  CoreUtilities::AppendPath(path, relative != nullptr ? relative : "");
  CoreUtilities::NormalizePath(path);
  return path;
}

namespace {

// The path with "..", "." and symbolic links resolved as far as it exists; empty on failure.
std::string CanonicalPath(const std::string& path)
{
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(path), error);
  if (error)
    return std::string();
  std::string text = canonical.lexically_normal().string();
  while (text.size() > 1 && text.back() == CoreUtilities::kPathSeparator)
    text.pop_back();
  return text;
}

bool IsInsideFolder(const std::string& canonicalPath, const std::string& folder)
{
  const std::string root = CanonicalPath(folder);
  // A path that could not be resolved counts as outside.
  if (root.empty() || canonicalPath.empty())
    return false;
  if (canonicalPath == root)
    return true;
  // The separator at the end keeps "/skins/ab/x" out of "/skins/a". The root "/" already ends with
  // one and gets no second.
  const std::string prefix = root.back() == CoreUtilities::kPathSeparator ? root : root + CoreUtilities::kPathSeparator;
  return canonicalPath.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

bool CSkinParser::IsInsideAllowedFolder(const std::string& path) const
{
  const std::string canonical = CanonicalPath(path);
  if (m_rootFolder.GetLength() > 0 && IsInsideFolder(canonical, m_rootFolder.GetString()))
    return true;
  for (const std::string& folder : m_allowedFolders)
    if (IsInsideFolder(canonical, folder))
      return true;
  return false;
}

// Returns the reason for refusing the path, or null when it is accepted. Inside the folders, a
// path that does not exist is accepted.
const char* CSkinParser::GetPathRefusal(const std::string& path) const
{
  if (!IsInsideAllowedFolder(path))
    return "the path leads outside the skin's folder";
  // Reading a device or a pipe could block the window's thread or never end.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
      !std::filesystem::is_directory(status))
    return "the path names a device or another special file";
  return nullptr;
}

bool CSkinParser::CheckSkinPath(const char* value, const std::string& path)
{
  const char* refusal = GetPathRefusal(path);
  if (refusal == nullptr)
    return true;
  m_ok = false;
  LogAtCurrentLine(Core::IMessageLog::kError, std::string("'") + (value != nullptr ? value : "") + "': " + refusal);
  return false;
}

bool CSkinParser::ResolveSkinPath(const char* value, Core::CCharString& path)
{
  path = JoinPath(value);
  return CheckSkinPath(value, path.GetString());
}

// Returns null when the attribute is absent or its path refused, and otherwise a copy the caller
// owns. Whether the file exists is not tested.
char* CSkinParser::GetFilePathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* value = name != nullptr ? attributes.GetValue(name) : nullptr;
  if (value == nullptr)
    return nullptr;
  Core::CCharString path;
  if (!ResolveSkinPath(value, path))
    return nullptr;
  return DuplicateText(path);
}

char* CSkinParser::GetFilePathAttributeByParts(const Containers::IConstNamedAttributes& attributes,
                                               std::initializer_list<const char*> parts)
{
  const std::string name = JoinParts(parts.begin(), static_cast<int>(parts.size()));
  return GetFilePathAttribute(attributes, name.c_str());
}

char* CSkinParser::FindExistingFilePath(const Containers::IConstNamedAttributes& attributes, const char* const* parts,
                                        int count)
{
  // Looks for the longest attribute name first and puts the unused parts into the file name. For
  // "image", "Over", "Down": "imageOverDown" is taken as it is, "imageOver" = "a.png" gives
  // "aDown.png", and "image" = "b.png" gives "bOverDown.png". The first file that exists decides.
  for (int k = count; k >= 1; --k)
  {
    const std::string name = JoinParts(parts, k);
    const char* value = attributes.GetValue(name.c_str());
    if (value == nullptr)
      continue;
    Core::CCharString path = JoinPath(value);
    const std::string rest = JoinParts(parts + k, count - k);
    if (!rest.empty())
      CoreUtilities::InsertBeforeExtension(path, rest.c_str());
    // Existence comes before the path check, so derived names with no file behind them raise no
    // error.
    if (!FileExists(path.GetString()))
      continue;
    if (!CheckSkinPath(value, path.GetString()))
      return nullptr;
    return DuplicateText(path);
  }
  return nullptr;
}

char* CSkinParser::FindExistingFilePathByParts(const Containers::IConstNamedAttributes& attributes,
                                               std::initializer_list<const char*> parts)
{
  return FindExistingFilePath(attributes, parts.begin(), static_cast<int>(parts.size()));
}

char* CSkinParser::FindFilePathByParts(const Containers::IConstNamedAttributes& attributes,
                                       std::initializer_list<const char*> parts)
{
  return FindFilePathByParts(attributes, parts.begin(), static_cast<int>(parts.size()));
}

char* CSkinParser::FindFilePathByParts(const Containers::IConstNamedAttributes& attributes, const char* const* parts,
                                       int count)
{
  const std::string name = JoinParts(parts, count);
  // An attribute with the full name decides alone, even if its file does not exist.
  if (attributes.GetValue(name.c_str()) != nullptr)
    return GetFilePathAttribute(attributes, name.c_str());
  for (int m = count; m >= 1; --m)
  {
    if (char* path = FindExistingFilePath(attributes, parts, m))
      return path;
  }
  return nullptr;
}

char* CSkinParser::FindCompanionFilePath(const Containers::IConstNamedAttributes& attributes,
                                         std::initializer_list<const char*> baseParts,
                                         std::initializer_list<const char*> suffixParts)
{
  return FindCompanionFilePath(attributes, baseParts.begin(), static_cast<int>(baseParts.size()), suffixParts);
}

char* CSkinParser::FindCompanionFilePath(const Containers::IConstNamedAttributes& attributes,
                                         const char* const* baseParts, int baseCount,
                                         std::initializer_list<const char*> suffixParts)
{
  std::vector<const char*> all(baseParts, baseParts + baseCount);
  all.insert(all.end(), suffixParts.begin(), suffixParts.end());
  const std::string fullName = JoinParts(all.data(), static_cast<int>(all.size()));
  if (attributes.GetValue(fullName.c_str()) != nullptr)
    return GetFilePathAttribute(attributes, fullName.c_str());

  const int suffixCount = static_cast<int>(suffixParts.size());
  // Base parts are dropped from the end and suffix parts from the front. For "image", "Over" with
  // the suffix "Mask": "imageOver" = "a.png" gives "aMask.png", then "image" = "b.png" gives
  // "bOverMask.png", then "imageMask" is tried as it is, and last "bMask.png".
  for (int k = baseCount; k >= 1; --k)
  {
    for (int j = 0; j < suffixCount; ++j)
    {
      std::vector<const char*> parts(baseParts, baseParts + k);
      parts.insert(parts.end(), suffixParts.begin() + j, suffixParts.end());
      if (char* path = FindExistingFilePath(attributes, parts.data(), static_cast<int>(parts.size())))
        return path;
    }
  }
  return nullptr;
}

// ---- public state

bool CSkinParser::CPublicState::Serialize(Serialization::IWriteDataStream& out) const
{
  const bool root = out.WriteString(Names::kRootFilePath, m_parser.m_rootFolder.GetString());
  const bool current = out.WriteString(Names::kCurrentFile, m_parser.m_currentFile.GetString());
  return root && current;
}

// Writes into the parser itself. A member that cannot be read leaves the parser's value as it was,
// while the other is still applied.
bool CSkinParser::CPublicState::DeSerialize(const Serialization::IReadDataStream& in)
{
  char* text = nullptr;
  const bool root = in.ReadString(Names::kRootFilePath, text);
  if (root)
    m_parser.m_rootFolder.Assign(text);
  delete[] text;
  // Cleared because a failed second read could leave the pointer unchanged, and the buffer would
  // be deleted twice.
  text = nullptr;
  const bool current = in.ReadString(Names::kCurrentFile, text);
  if (current)
    m_parser.m_currentFile.Assign(text);
  delete[] text;
  return root && current;
}

} // namespace Zentu::SkinEngine
