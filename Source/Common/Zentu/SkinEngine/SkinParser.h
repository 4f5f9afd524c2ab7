#pragma once

// Reads a skin or model file (XML) with everything it includes, runs the preprocessor over
// the element stream (INCLUDE, VARIABLE, DEFINE, TEMPLATE, REPEAT, ...) and hands every element
// that survives it to the begin and end handlers registered under its name.
//
// One thread at a time uses a parser. Every message goes to the message log given at
// construction; nothing is thrown to the owner. Calling order of an owner: construct,
// ResetElementHandlers, SetRootElementName, install handlers, SetVariable..., ParseFile.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/CoreUtilities/CharStringHash.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/SkinEngine/DefineParser.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/SkinEngine/ParserElementHandler.h"
#include "Zentu/SkinEngine/SkinLimits.h"
#include "Zentu/SkinEngine/TemplateParser.h"

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zentu::Core {
class IMessageLog;
}

namespace Zentu::SkinEngine {

class CSkinSaxHandler;

class CSkinParser : public virtual IParserElementHandler, public IReplayGuard
{
public:
  using IBeginCommand = Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&>;
  using IEndCommand = Core::TIReturnCommand<bool>;

  // The root folder and the current file, saved and restored as "rootFilePath" and
  // "currentFile", so that a replay in another parser resolves paths like the recording one.
  class CPublicState : public virtual Serialization::ISerializable
  {
  public:
    explicit CPublicState(CSkinParser& parser) : m_parser(parser) {}
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

  private:
    CSkinParser& m_parser;
  };

  // The log (not owned, may be null) must outlive the parser.
  explicit CSkinParser(Core::IMessageLog* log);
  ~CSkinParser() override;
  CSkinParser(const CSkinParser&) = delete;
  CSkinParser& operator=(const CSkinParser&) = delete;

  // Handlers. The parser owns the commands; a null name fails (and the command is deleted).
  bool SetBeginElementHandler(const char* name, IBeginCommand* command);
  bool SetEndElementHandler(const char* name, IEndCommand* command);
  template <class T, class B>
  bool AddBeginHandler(const char* name, T* object, bool (B::*member)(const Containers::IConstNamedAttributes&))
  {
    return SetBeginElementHandler(
        name, new Core::TArgReturnCommand<T, bool, const Containers::IConstNamedAttributes&>(object, member));
  }
  template <class T, class B>
  bool AddEndHandler(const char* name, T* object, bool (B::*member)())
  {
    return SetEndElementHandler(name, new Core::TReturnCommand<T, bool>(object, member));
  }
  void RemoveBeginElementHandler(const char* name);
  void RemoveEndElementHandler(const char* name);
  void ClearElementHandlers();
  // Installs the directive handlers (every directive name is thereby reserved).
  void RegisterDirectives();
  void ResetElementHandlers();

  // "SKIN" or "MODEL"; empty means no root check.
  void SetRootElementName(const char* name);
  // Visible to the next parse only (the scope is emptied when a parse ends).
  void SetVariable(const char* name, const char* value);
  const Containers::IConstNamedAttributes& GetVariables() const { return m_variables; }

  // Parses a whole file; true when nothing failed.
  bool ParseFile(const char* path);
  // Reads one more file into the running parse (INCLUDE).
  bool ParseOneFile(const char* path);

  bool OnStartElement(const char* name, Containers::INamedAttributes& attributes) override;
  bool OnEndElement(const char* name) override;

  // Recording of element content for collections: from the call until EndRecording, the
  // content elements are recorded (after definitions, substitution and template expansion)
  // instead of dispatched. BeginRecording takes the attribute set (may be null); a second call
  // while recording changes nothing (and deletes the set it was given).
  void BeginRecording(Containers::CNamedAttributes* attributes);
  // The recorded template (caller owns it) or null; attributes receives the set given to
  // BeginRecording (caller owns it).
  IParsedTemplate* EndRecording(Containers::CNamedAttributes*& attributes);

  // Cached existence test (files and folders); null or empty paths do not exist.
  bool FileExists(const char* path);
  void ClearFileCache();

  // With its trailing separator; empty outside a parse.
  const char* GetRootFolder() const { return m_rootFolder.GetString(); }
  const char* GetCurrentFile() const { return m_currentFile.GetString(); }
  // The reader's current line; 0 outside a file.
  int GetCurrentLine() const;
  Core::IMessageLog* GetMessageLog() const { return m_log; }
  CPublicState& GetPublicState() { return m_publicState; }
  bool IsOk() const { return m_ok; }

  // Folders besides the skin's own folder tree from which a skin may read files (the factory
  // data folder). They stay across parses.
  void AddAllowedFolder(const char* folder);
  void ClearAllowedFolders();
  const std::vector<std::string>& GetAllowedFolders() const { return m_allowedFolders; }

  // File path attributes: the attribute's text joined to the root folder, or taken as it is
  // when absolute (new[] text, caller deletes it), or null. A path that leads outside the
  // skin's folder tree and the allowed folders (after "..", and links, are resolved), or that
  // names a device, a pipe or another special file, is refused with an error, fails the parse
  // and gives null. An attribute named by parts is named by their concatenation.
  char* GetFilePathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
  char* GetFilePathAttributeByParts(const Containers::IConstNamedAttributes& attributes,
                                    std::initializer_list<const char*> parts);
  // The first existing file named by the longest present attribute prefix of the parts, with
  // the remaining parts inserted before its extension.
  char* FindExistingFilePathByParts(const Containers::IConstNamedAttributes& attributes,
                                    std::initializer_list<const char*> parts);
  char* FindFilePathByParts(const Containers::IConstNamedAttributes& attributes,
                            std::initializer_list<const char*> parts);
  char* FindFilePathByParts(const Containers::IConstNamedAttributes& attributes, const char* const* parts, int count);
  char* FindCompanionFilePath(const Containers::IConstNamedAttributes& attributes,
                              std::initializer_list<const char*> baseParts,
                              std::initializer_list<const char*> suffixParts);
  char* FindCompanionFilePath(const Containers::IConstNamedAttributes& attributes, const char* const* baseParts,
                              int baseCount, std::initializer_list<const char*> suffixParts);

  // Logs the error with " (file, line N)" of the element being read and fails the parse; for
  // element handlers that refuse what the file asks for.
  void RefuseElement(const std::string& text);

  // An integer attribute that may be written as a formula (truncated toward zero). An absent
  // or empty attribute gives 0.
  bool GetIntOrFormulaAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int& value);

  // IReplayGuard: stop replays once the parse has run away.
  bool IsReplayStopped() const override { return m_stopped; }
  void OnReplayTooDeep() override;
  bool OnReplaySubstituted(const char* element, const SSubstitution& substitution) override;

  static constexpr long kMaxElementsPerParse = Limits::kMaxElementsPerParse;
  static constexpr int kMaxIncludeDepth = Limits::kMaxIncludeDepth;
  static constexpr int kMaxDefinitionDepth = Limits::kMaxDefinitionDepth;
  static constexpr int kMaxTemplateInstantiations = Limits::kMaxTemplateInstantiations;

private:
  struct CReaderContext;
  friend struct CReaderContext;
  friend class CSkinSaxHandler;
  friend class CPublicState;

  struct CRepeatState
  {
    int count = 0;
    int start = 0;
    Core::CCharString indexList;
    Core::CCharString indexName;
    bool recording = false;
  };
  struct CLocalVariable
  {
    int depth;
    std::string name;
  };
  template <class Command>
  struct CHandlerEntry
  {
    std::unique_ptr<char[]> name;
    std::unique_ptr<Command> command;
  };
  template <class Command>
  using THandlerMap = std::unordered_map<const char*, CHandlerEntry<Command>, CoreUtilities::CCharStringHash,
                                         CoreUtilities::CCharEquals>;

  template <class Command>
  bool SetHandler(THandlerMap<Command>& map, const char* name, Command* command);
  template <class Command>
  void RemoveHandler(THandlerMap<Command>& map, const char* name);
  template <class Command>
  void ClearHandlers(THandlerMap<Command>& map);

  bool BeginParse();
  void EndParse();
  bool ReadXmlFile(const char* path);
  bool DispatchStartElement(const char* name, Containers::INamedAttributes& attributes);
  bool DispatchEndElement(const char* name);
  void PopLocalVariables();
  bool CountElement();
  void Log(int type, const std::string& text) const;
  // The text followed by " (file, line N)" for the element being read.
  void LogAtCurrentLine(int type, const std::string& text) const;
  // Ends the parse as failed: nothing more is read or dispatched.
  void StopParse(const std::string& reason);
  // Logs what broke a bound; false when one was broken.
  bool CheckSubstitution(const char* element, const SSubstitution& substitution);
  // The root folder joined with a relative text, or an absolute text as it is; normalised.
  Core::CCharString JoinPath(const char* relative) const;
  // JoinPath, refused (logged, parse failed, false) when the path leads outside the allowed folders
  // or names a special file.
  bool ResolveSkinPath(const char* value, Core::CCharString& path);
  bool IsInsideAllowedFolder(const std::string& path) const;
  // Why a joined path may not be read (outside the allowed folders, a device, a pipe), or null.
  const char* GetPathRefusal(const std::string& path) const;
  // GetPathRefusal, logged against value with the parse failed; false when refused.
  bool CheckSkinPath(const char* value, const std::string& path);
  // False (logged against subject) when the formula text is too long to be parsed.
  bool CheckFormulaLength(const std::string& subject, const char* text);
  // Called by the XML reader as elements open and close; false once the nesting is too deep.
  bool EnterXmlElement();
  void LeaveXmlElement();
  char* FindExistingFilePath(const Containers::IConstNamedAttributes& attributes, const char* const* parts, int count);

  // Directive handlers.
  bool OnInclude(const Containers::IConstNamedAttributes& attributes);
  bool OnIncludeOnce(const Containers::IConstNamedAttributes& attributes);
  bool OnDefineBegin(const Containers::IConstNamedAttributes& attributes);
  bool OnDefineEnd();
  bool OnUndefineBegin(const Containers::IConstNamedAttributes& attributes);
  bool OnUndefineEnd();
  bool OnTemplateBegin(const Containers::IConstNamedAttributes& attributes);
  bool OnTemplateEnd();
  bool OnVariable(const Containers::IConstNamedAttributes& attributes);
  bool OnLocalVariable(const Containers::IConstNamedAttributes& attributes);
  bool OnRepeatBegin(const Containers::IConstNamedAttributes& attributes);
  bool OnRepeatEnd();
  bool OnScript(const Containers::IConstNamedAttributes& attributes);

  std::unordered_map<std::string, bool> m_fileExistsCache;
  THandlerMap<IBeginCommand> m_beginHandlers;
  THandlerMap<IEndCommand> m_endHandlers;
  Core::IMessageLog* m_log;
  bool m_ok = true;
  bool m_rootSeen = false;
  CDefineParser m_defineParser;
  CTemplateParser m_templateParser;
  CTemplateParser m_repeatParser;
  CRepeatState m_repeat;
  std::unique_ptr<CTemplateParser> m_recorder;
  std::unique_ptr<Containers::CNamedAttributes> m_recordedAttributes;
  int m_recorderDepth = 0;
  bool m_insideDefine = false;
  bool m_insideUndefine = false;
  bool m_insideTemplate = false;
  CReaderContext* m_reader = nullptr;
  Containers::CNamedAttributes m_variables;
  Core::CCharString m_rootElementName;
  Core::CCharString m_currentFile;
  Core::CCharString m_rootFolder;
  std::unique_ptr<CParseEnvironment> m_environment;
  std::set<std::string> m_includedOnce;
  std::vector<std::unique_ptr<IParsedTemplateInstance>> m_templateInstances;
  std::vector<CLocalVariable> m_localVariables;
  int m_depth = 0;
  CPublicState m_publicState{*this};

  // Guards against runaway and cyclic input.
  std::vector<std::string> m_allowedFolders;
  std::size_t m_substitutedLength = 0;
  int m_xmlDepth = 0;
  std::vector<std::string> m_openFiles;
  long m_elementCount = 0;
  bool m_stopped = false;
  int m_definitionDepth = 0;
  // Children of DEFINE / UNDEFINE still open: their end tags are not dispatched.
  int m_directiveChildDepth = 0;
  // Commands replaced while handlers run are deleted once no handler runs.
  int m_dispatching = 0;
  std::vector<std::unique_ptr<IBeginCommand>> m_retiredBeginCommands;
  std::vector<std::unique_ptr<IEndCommand>> m_retiredEndCommands;
};

} // namespace Zentu::SkinEngine
