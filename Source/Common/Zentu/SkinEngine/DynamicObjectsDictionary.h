#pragma once

// Objects by identifier. Identifiers are exact and case-sensitive, at most one object per
// identifier. The dictionary tells listeners about every entry added and removed (not on
// RemoveAll) and reports duplicate identifiers to its message log when it has one.
// No lock: used on the thread of the model that holds it. Entry events run synchronously,
// before Add or Remove returns.

#include "Zentu/Containers/Iterator.h"
#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/CoreUtilities/CharStringHash.h"
#include "Zentu/Runtime/DynamicObject.h"

#include <memory>
#include <unordered_map>

namespace Zentu {
namespace Runtime {

class IDynamicObjectsDictionary
{
public:
  // Deletes every owned object and empties the dictionary; notifies nobody.
  virtual void RemoveAll() = 0;
  // owned 1: the dictionary owns object. False when id is null or already present: then the
  // new object is deleted when it was handed over, and the entry already there is untouched.
  virtual bool Add(const char* id, IDynamicObject* object, int owned) = 0;
  // Takes the entry out without deleting its object and hands the object back; owned tells
  // whether the caller now owns it. Null (owned untouched) when id is null or absent.
  virtual IDynamicObject* Detach(const char* id, bool& owned) = 0;
  // Removes the entry, deleting its object when owned; nothing for a null or absent id.
  virtual void Remove(const char* id) = 0;
  // The object, or null when id is null or absent.
  virtual IDynamicObject* Get(const char* id) = 0;
  virtual const IDynamicObject* Get(const char* id) const = 0;
  // New iterators (deleted by the caller) in hash-table order; the dictionary must not change
  // while one is used. A new iterator has no current entry: call First.
  virtual Containers::IIterator<IDynamicObject>* CreateIterator() = 0;
  virtual Containers::IConstIterator<IDynamicObject>* CreateConstIterator() const = 0;
  virtual Containers::IConstValueIterator<const char*>* CreateIdIterator() const = 0;
  virtual ~IDynamicObjectsDictionary() = default;
};

} // namespace Runtime

namespace SkinEngine {

class ISkinDynamicObjectsDictionary : public virtual Runtime::IDynamicObjectsDictionary
{
public:
  struct Entry
  {
    // Added: the dictionary's own copy of the identifier; removed: the text the caller passed.
    const char* id;
    Runtime::IDynamicObject* object;
  };

  // Returns the previous log. The log is not owned.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  virtual Core::IMessageLog* GetMessageLog() const = 0;
  virtual Core::TIArgEventProvider<Entry&>& GetAddedEvent() = 0;
  // Notified while the entry can still be found.
  virtual Core::TIArgEventProvider<Entry&>& GetRemovedEvent() = 0;
};

class CDynamicObjectsDictionary : public virtual ISkinDynamicObjectsDictionary
{
public:
  explicit CDynamicObjectsDictionary(Core::IMessageLog* log = nullptr) : m_log(log) {}
  // RemoveAll, without notifying.
  ~CDynamicObjectsDictionary() override;
  CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
  CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;

  void RemoveAll() override;
  bool Add(const char* id, Runtime::IDynamicObject* object, int owned) override;
  Runtime::IDynamicObject* Detach(const char* id, bool& owned) override;
  void Remove(const char* id) override;
  Runtime::IDynamicObject* Get(const char* id) override;
  const Runtime::IDynamicObject* Get(const char* id) const override;
  Containers::IIterator<Runtime::IDynamicObject>* CreateIterator() override;
  Containers::IConstIterator<Runtime::IDynamicObject>* CreateConstIterator() const override;
  Containers::IConstValueIterator<const char*>* CreateIdIterator() const override;

  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
  Core::IMessageLog* GetMessageLog() const override { return m_log; }
  Core::TIArgEventProvider<Entry&>& GetAddedEvent() override { return m_addedEvent; }
  Core::TIArgEventProvider<Entry&>& GetRemovedEvent() override { return m_removedEvent; }

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // Calls visit(object) for every entry; allocates nothing, so that teardown can use it.
  template <class Visit>
  void ForEachObject(Visit visit)
  {
    for (auto& entry : m_entries)
      visit(entry.second->Get());
  }

  using Holder = Core::TOwnership<Runtime::IDynamicObject>;
  using Map = std::unordered_map<Core::CCharString, std::unique_ptr<Holder>, CoreUtilities::CCharStringHash,
                                 CoreUtilities::CCharStringEquals>;

  // Presents a map entry as its object.
  struct CDicoConverter
  {
    static Runtime::IDynamicObject* Get(Map::value_type& entry) { return entry.second->Get(); }
  };
  struct CDicoConstConverter
  {
    static const Runtime::IDynamicObject* Get(const Map::value_type& entry) { return entry.second->Get(); }
  };

private:
  // Takes the entry out of the map and destroys its holder; the object survives unless owned
  // and keepObject is false.
  Runtime::IDynamicObject* Take(const char* id, bool keepObject, bool& owned);

  Map m_entries;
  Core::IMessageLog* m_log;
  Core::TArgEventProvider<Entry&> m_addedEvent;
  Core::TArgEventProvider<Entry&> m_removedEvent;
};

} // namespace SkinEngine
} // namespace Zentu
