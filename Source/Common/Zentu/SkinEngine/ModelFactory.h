#pragma once

// Builds a skin model from the MODEL section of a skin or from a model file. Two passes run
// over the same file: the pre-pass only records which identifiers the file's links, formulas
// and lists name (so that nothing unused is ever built), the parse creates the used objects and
// queues every reference between them as a connection command, and the linking pass
// (LinkObjects, also the end handler of MODEL) runs the commands, makes objects persistent and
// exposed, and enables the model.
//
// The element handlers are free functions over the factory, listed in ordered tables
// (ModelElementHandlers.h); the object, link, collection and action elements plug in there.
//
// One thread at a time; no lock. Nothing is thrown: failures are logged and returned.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/SkinEngine/ConnectCommands.h"

namespace Zentu {
namespace Core {
class IEnable;
class IMessageLog;
class IRefreshTime;
} // namespace Core
namespace DataModel {
class IObjectInfo;
class IReverse;
namespace Objects {
class CParamValueToText;
} // namespace Objects
} // namespace DataModel
namespace SkinEngine {

class CForEachSkinCollection;
class CSkinCollection;
class CSkinParser;
class ISkinModel;
class ISkinModelExposure;

// Receives on_value_changed_script texts and the finished model; nothing attaches one yet.
class ISkinModelScriptHost
{
public:
  virtual void SetModel(ISkinModel& model) = 0;
  virtual ~ISkinModelScriptHost() = default;
};

class CSkinModelFactory
{
public:
  // parent may be null; none of the four is owned and all must outlive the factory.
  // Registers the parse handlers. The parser keeps handlers bound to this factory: a parser
  // that outlives it must have its handlers reset before it parses again.
  CSkinModelFactory(ISkinModel* parent, Core::IMessageLog* log, CSkinParser& parser, ISkinModel& model);
  // Deletes every command still queued.
  ~CSkinModelFactory();
  CSkinModelFactory(const CSkinModelFactory&) = delete;
  CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;

  // The lookup dictionary and the used-identifier set follow the parent (or the model).
  void SetParentModel(ISkinModel* parent);
  // Aims the factory at another model between two passes (the items of a collection share one
  // factory); model must outlive the next pass.
  void SetModel(ISkinModel& model) { m_model = &model; }

  void RegisterPreParseHandlers();
  void RegisterParseHandlers();

  // Standalone passes over a model file (root element MODEL); both return the parse result.
  bool PreParseModelFile(const char* path);
  bool ParseModelFile(const char* path);

  // Puts the variables table into the parser's variable scope for the next pass.
  void PublishVariables();
  Containers::CNamedAttributes& GetVariables() { return m_variables; }

  // Begin handler of MODEL: refresh times of the objects already there, the model's id, "alive".
  bool OnModelElement(const Containers::IConstNamedAttributes& attributes);
  // Runs collection links, then collection counts, then object links; persists and exposes;
  // enables the model. False when a link command or a publication in the parent failed.
  bool LinkObjects();

  void AddPersistentIdentifier(const char* id);
  void AddExposedIdentifiers(const char* ids);
  void AddPersistentIdentifiers(const char* ids);
  // Records every piece of a ";"-separated list (empty pieces included) as used.
  void RecordIdentifierList(const char* list);
  // Records id when persistent, else exposed, is exactly "true" (the pre-pass rule of objects).
  void RecordOwnIdIfKept(const Containers::IConstNamedAttributes& attributes);

  // Routines shared by the element handlers (objects already added to the model).
  void QueuePersistence(const Containers::IConstNamedAttributes& attributes, const char* id);
  bool ExposeRefreshTime(const Containers::IConstNamedAttributes& attributes, const char* id,
                         Core::IRefreshTime& object);
  bool ExposeEnabledState(const Containers::IConstNamedAttributes& attributes, const char* id, const char* prefix,
                          Core::IEnable& object);
  bool ExposeReverseState(const Containers::IConstNamedAttributes& attributes, const char* id, const char* prefix,
                          DataModel::IReverse& object);

  // prefix + "name" and prefix + "comment" into the info; absent attributes give empty texts.
  bool ReadNameAndComment(const Containers::IConstNamedAttributes& attributes, const char* prefix,
                          DataModel::IObjectInfo& info);
  // value_format, content, value_suffix and significant_digits into a value-to-text converter.
  bool ParseValueFormat(const Containers::IConstNamedAttributes& attributes,
                        DataModel::Objects::CParamValueToText& converter);

  // The three queues, run in this order by LinkObjects; the factory owns what they hold.
  CConnectCommandList& GetCollectionLinks() { return m_collectionLinks; }
  std::list<std::unique_ptr<Core::ICommand>>& GetCollectionCounts() { return m_collectionCounts; }
  CConnectCommandList& GetObjectLinks() { return m_objectLinks; }

  ISkinModel& GetModel() { return *m_model; }
  ISkinModel* GetParentModel() { return m_parent; }
  CSkinParser& GetParser() { return *m_parser; }
  Core::IMessageLog* GetMessageLog() const { return m_log; }
  ISkinDynamicObjectsDictionary& GetLookup() { return *m_lookup; }
  ISkinModelExposure& GetExposure() { return *m_exposure; }
  const char* GetPersistentIdentifiers() const { return m_persistentIds.GetString(); }
  const char* GetExposedIdentifiers() const { return m_exposedIds.GetString(); }
  bool IsPreParsed() const { return m_preParsed; }

  // Valid between the begin and the end handler of a FOREACH, respectively COLLECTION.
  CForEachSkinCollection* GetCurrentForEach() const { return m_currentForEach; }
  void SetCurrentForEach(CForEachSkinCollection* collection) { m_currentForEach = collection; }
  CSkinCollection* GetCurrentCollection() const { return m_currentCollection; }
  void SetCurrentCollection(CSkinCollection* collection) { m_currentCollection = collection; }

  void SetScriptHost(ISkinModelScriptHost* host) { m_scriptHost = host; }
  ISkinModelScriptHost* GetScriptHost() const { return m_scriptHost; }

  // Exactly text.
  void Log(int type, const char* text) const;
  // text followed by " (<file>, line <n>)" while a file is being read: handlers use it so
  // that a bad element can be found.
  void LogAtElement(int type, const char* text) const;

private:
  void ClearQueues();
  bool PublishInParent();
  void ApplyPersistence();
  void ApplyExposure();

  CConnectCommandList m_collectionLinks;
  std::list<std::unique_ptr<Core::ICommand>> m_collectionCounts;
  CConnectCommandList m_objectLinks;
  Core::CCharString m_persistentIds;
  Core::CCharString m_exposedIds;
  Core::IMessageLog* m_log;
  CSkinParser* m_parser;
  ISkinModel* m_model;
  ISkinModel* m_parent = nullptr;
  ISkinDynamicObjectsDictionary* m_lookup = nullptr;
  ISkinModelExposure* m_exposure = nullptr;
  bool m_preParsed = false;
  CForEachSkinCollection* m_currentForEach = nullptr;
  CSkinCollection* m_currentCollection = nullptr;
  Containers::CNamedAttributes m_variables;
  ISkinModelScriptHost* m_scriptHost = nullptr;
};

} // namespace SkinEngine
} // namespace Zentu
