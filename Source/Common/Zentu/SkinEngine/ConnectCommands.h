#pragma once

// Deferred connections between model objects. While a MODEL section is parsed, every reference
// by identifier (a link's source and target, the parameter an animator drives, the names a
// formula reads, the collections a FOREACH walks) becomes a command that remembers the
// identifier, the object that made the reference and the operation to call; the factory's
// linking pass runs them once everything is parsed, so an object may be named before it is
// defined. A command resolves its identifier through the typed lookup of its Capture interface,
// which logs an unknown identifier or a wrong kind to the dictionary's message log.
//
// Threads: none; built, run and deleted on the model's thread. The object, the resolved object
// and the dictionary belong to the model and must outlive the command.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/SkinEngine/DynamicObjectsDictionary.h"
#include "Zentu/SkinEngine/ModelObjectTypes.h"
#include "Zentu/SkinEngine/ObjectLookup.h"

#include <list>
#include <memory>
#include <string>

namespace Zentu {
namespace Containers {
class IConstNamedAttributes;
} // namespace Containers

namespace SkinEngine {

class CSkinCollection;
class CSkinModelFactory;

// The typed lookup of each interface a connection can resolve to.
template <class Capture>
struct TConnectLookup;

#define ZENTU_CONNECT_LOOKUP(Type, Function)                                                                           \
  template <>                                                                                                          \
  struct TConnectLookup<Type>                                                                                          \
  {                                                                                                                    \
    static Type* Find(const char* id, ISkinDynamicObjectsDictionary& objects) { return Function(id, objects); }        \
  };

ZENTU_CONNECT_LOOKUP(IConstCaptureParam, GetConstParam)
ZENTU_CONNECT_LOOKUP(ICaptureParam, GetParam)
ZENTU_CONNECT_LOOKUP(IConstCaptureCurve, GetConstCurve)
ZENTU_CONNECT_LOOKUP(ICaptureCurve, GetCurve)
ZENTU_CONNECT_LOOKUP(IConstCaptureString, GetConstString)
ZENTU_CONNECT_LOOKUP(ICaptureString, GetString)
ZENTU_CONNECT_LOOKUP(IConstCaptureSurface, GetConstSurface)
ZENTU_CONNECT_LOOKUP(DataModel::IConstCollection, GetConstCollection)
ZENTU_CONNECT_LOOKUP(DataModel::Objects::IConstParamInfo, GetParamInfo)
ZENTU_CONNECT_LOOKUP(DataModel::Objects::IConstAction, GetAction)

#undef ZENTU_CONNECT_LOOKUP

// The identifier and the dictionary shared by the three templates. An absent identifier (null)
// stays absent and resolves to nothing.
template <class Capture>
class TConnectCommandBase : public virtual Core::TIReturnCommand<bool>
{
public:
  TConnectCommandBase(ISkinDynamicObjectsDictionary* lookup, const char* id)
    : m_lookup(lookup), m_id(id != nullptr ? std::make_unique<std::string>(id) : nullptr)
  {
  }
  TConnectCommandBase(const TConnectCommandBase&) = delete;
  TConnectCommandBase& operator=(const TConnectCommandBase&) = delete;

  const char* GetId() const { return m_id != nullptr ? m_id->c_str() : nullptr; }

protected:
  // The resolved object, or null after the lookup logged why.
  Capture* Resolve() const
  {
    if (m_lookup == nullptr)
      return nullptr;
    return TConnectLookup<Capture>::Find(GetId(), *m_lookup);
  }

private:
  ISkinDynamicObjectsDictionary* m_lookup;
  std::unique_ptr<std::string> m_id;
};

// A connection that can be undone and made again (Execute resolves the identifier afresh): the
// model keeps those that name an item of a collection, so that items can come and go.
class IRebindableConnectCommand : public virtual Core::TIReturnCommand<bool>
{
public:
  virtual const char* GetTargetId() const = 0;
  // Drops what the connection bound (the operation with null).
  virtual void Unbind() = 0;
};

// Calls object->operation(resolved*): a link's SetSource or SetTarget, a multi-link's AddSource.
template <class Object, class Capture>
class TConnectCommand : public TConnectCommandBase<Capture>, public virtual IRebindableConnectCommand
{
public:
  using Operation = DataModel::Detail::TOwnerMember<Object, void, Capture*>;

  TConnectCommand(ISkinDynamicObjectsDictionary* lookup, Object* object, Operation operation, const char* id)
    : TConnectCommandBase<Capture>(lookup, id), m_object(object), m_operation(operation)
  {
  }

  // True when the identifier resolved and the operation was called.
  bool Execute() override
  {
    Capture* resolved = this->Resolve();
    if (resolved == nullptr || m_object == nullptr || !m_operation.IsSet())
      return false;
    m_operation(m_object, resolved);
    return true;
  }

  const char* GetTargetId() const override { return this->GetId(); }
  void Unbind() override
  {
    if (m_object != nullptr && m_operation.IsSet())
      m_operation(m_object, nullptr);
  }

private:
  Object* m_object;
  Operation m_operation;
};

// Calls object->operation(resolved&): an animator's Connect, a recorder's SetParam.
template <class Object, class Capture>
class TConnectByRefCommand : public TConnectCommandBase<Capture>
{
public:
  using Operation = DataModel::Detail::TOwnerMember<Object, void, Capture&>;

  TConnectByRefCommand(ISkinDynamicObjectsDictionary* lookup, Object* object, Operation operation, const char* id)
    : TConnectCommandBase<Capture>(lookup, id), m_object(object), m_operation(operation)
  {
  }

  bool Execute() override
  {
    Capture* resolved = this->Resolve();
    if (resolved == nullptr || m_object == nullptr || !m_operation.IsSet())
      return false;
    m_operation(m_object, *resolved);
    return true;
  }

private:
  Object* m_object;
  Operation m_operation;
};

// Calls object->operation(id, resolved&): a formula's parameter binding, a FOREACH's source.
template <class Object, class Capture>
class TConnectByRefWithIdCommand : public TConnectCommandBase<Capture>
{
public:
  using Operation = DataModel::Detail::TOwnerMember<Object, void, const char*, Capture&>;

  TConnectByRefWithIdCommand(ISkinDynamicObjectsDictionary* lookup, Object* object, Operation operation, const char* id)
    : TConnectCommandBase<Capture>(lookup, id), m_object(object), m_operation(operation)
  {
  }

  bool Execute() override
  {
    Capture* resolved = this->Resolve();
    if (resolved == nullptr || m_object == nullptr || !m_operation.IsSet())
      return false;
    m_operation(m_object, this->GetId(), *resolved);
    return true;
  }

private:
  Object* m_object;
  Operation m_operation;
};

// A queued connection; the factory's lists own them.
using IConnectCommand = Core::TIReturnCommand<bool>;
using CConnectCommandList = std::list<std::unique_ptr<IConnectCommand>>;

// Deletes every command still queued without running it.
void ClearCommandList(CConnectCommandList& commands);

// Runs the commands first in, first out, deleting each right after it ran; a failed command
// does not stop the others. True when every command succeeded. Commands queued while running
// are run too.
bool RunCommandList(CConnectCommandList& commands);

// Sets a COLLECTION's count, fixed at parse time, once its items can be built.
using CCollectionCountCommand = Core::TArgCommandWrapper<Core::TArgCommand<CSkinCollection, int>>;
CCollectionCountCommand* CreateCollectionCountCommand(CSkinCollection& collection, int count);

// The factory's element handlers bound to element names.
using CElementBeginCommand = Core::TArgReturnCommand<CSkinModelFactory, bool, const Containers::IConstNamedAttributes&>;
using CElementEndCommand = Core::TReturnCommand<CSkinModelFactory, bool>;

} // namespace SkinEngine
} // namespace Zentu

// A subscription held as a disconnectable object: subscribes at construction, unsubscribes on
// Disconnect. Destruction leaves the subscription (the model disconnects first) and owns nothing.
class CEventConnector : public virtual Zentu::Core::IDisconnect
{
public:
  CEventConnector(Zentu::Core::IEventProvider& provider, Zentu::Core::ICommand& listener);
  void Disconnect() override;

private:
  Zentu::Core::IEventProvider* m_provider;
  Zentu::Core::ICommand* m_listener;
};

// The command behind an "OpenUrl" action: opens the text of a connected string object with the
// user's application. The text is checked each time the action runs (a string object may have
// been changed or restored from saved state since): only an "http://" or "https://" address
// made of plain URL characters is handed to the shell service, which applies its own rules;
// anything else is refused with an error in the message log of the given dictionary (standard
// error when it has none), so that skin text cannot start arbitrary programs.
class COpenUrlFunctionWrapperCommand : public virtual Zentu::Core::ICommand,
                                       public virtual Zentu::Core::IDisconnect,
                                       public virtual Zentu::Core::TIConnect<Zentu::SkinEngine::IConstCaptureString>
{
public:
  void Connect(Zentu::SkinEngine::IConstCaptureString& url) override { m_url = &url; }
  void Disconnect() override { m_url = nullptr; }
  void Execute() override;
  // Where refusals are reported (not owned; may be null).
  void SetMessageLogSource(Zentu::SkinEngine::ISkinDynamicObjectsDictionary* source) { m_logSource = source; }

  // Whether text is an http or https address of plain URL characters.
  static bool IsWebAddress(const char* text);

private:
  void Report(const char* url, const char* reason) const;

  Zentu::SkinEngine::IConstCaptureString* m_url = nullptr;
  Zentu::SkinEngine::ISkinDynamicObjectsDictionary* m_logSource = nullptr;
};
