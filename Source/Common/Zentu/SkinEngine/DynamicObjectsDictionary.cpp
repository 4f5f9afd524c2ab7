/*
 * Maps identifiers to objects, each in a Holder that remembers whether the dictionary must delete
 * it. Add stores the entry before it notifies, while Take, the common path of Remove and Detach,
 * notifies before it erases, so listeners of both events can look the object up. Listeners may
 * change the dictionary from inside a notification, which is why Take searches again afterwards.
 */
#include "Zentu/SkinEngine/DynamicObjectsDictionary.h"

#include "Zentu/Containers/StdIterator.h"

namespace Zentu {
namespace SkinEngine {

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
  // Run here, while the log and the events still exist, so that dying objects can still call into
  // the dictionary.
  RemoveAll();
}

void CDynamicObjectsDictionary::RemoveAll()
{
  // Owned objects may look into the dictionary while they die: empty the map first.
  Map entries;
  entries.swap(m_entries);
  // From here on a destructor that calls Get finds no entry, and one that calls Remove has no
  // effect.
  entries.clear();
}

bool CDynamicObjectsDictionary::Add(const char* id, Runtime::IDynamicObject* object, int owned)
{
  std::unique_ptr<Holder> holder;
  try
  {
    // Only the value 1 hands the object over; any other number, 2 for instance, leaves it with the
    // caller.
    holder = std::make_unique<Holder>(object, owned == 1);
  }
  catch (...)
  {
    // A handed-over object is the dictionary's whatever happens.
    if (owned == 1)
      delete object;
    throw;
  }
  // Tested after the holder exists, so that a handed-over object is deleted on this return too.
  if (id == nullptr)
    return false;
  const auto inserted = m_entries.emplace(Core::CCharString(id), std::move(holder));
  if (!inserted.second)
  {
    if (m_log != nullptr)
    {
      Core::CCharString message("'");
      message.Append(id);
      message.Append("' : this object identifier already exists, use another identifier.");
      m_log->Log(Core::IMessageLog::kError, message.GetString(), 0);
    }
    // holder still owns the refused object (when handed over) and deletes it here
    return false;
  }
  // The identifier points at the map's own key, which stays in place when the table grows and
  // lives as long as the entry.
  Entry entry{inserted.first->first.GetString(), object};
  m_addedEvent.Notify(entry);
  // The result reports the insertion, even if a listener has removed the entry again by now.
  return true;
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::Take(const char* id, bool keepObject, bool& owned)
{
  if (id == nullptr)
    return nullptr;
  const auto present = m_entries.find(Core::CCharString(id));
  if (present == m_entries.end())
    return nullptr;
  Entry entry{id, present->second->Get()};
  m_removedEvent.Notify(entry);
  // A listener may have removed or replaced the entry meanwhile: take out what is there now.
  const auto found = m_entries.find(Core::CCharString(id));
  if (found == m_entries.end())
    return nullptr;
  // The holder leaves the map before the erase, so erasing the entry cannot delete the object.
  std::unique_ptr<Holder> holder = std::move(found->second);
  m_entries.erase(found);
  owned = holder->IsOwned();
  if (keepObject)
    return holder->Release();
  // An owned object dies here, when its identifier is already free.
  holder.reset();
  return nullptr;
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::Detach(const char* id, bool& owned)
{
  // A separate flag keeps the caller's variable unchanged unless an object is handed back.
  bool wasOwned = false;
  Runtime::IDynamicObject* object = Take(id, true, wasOwned);
  if (object != nullptr)
    owned = wasOwned;
  return object;
}

void CDynamicObjectsDictionary::Remove(const char* id)
{
  bool owned = false;
  Take(id, false, owned);
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::Get(const char* id)
{
  if (id == nullptr)
    return nullptr;
  const auto found = m_entries.find(Core::CCharString(id));
  return found == m_entries.end() ? nullptr : found->second->Get();
}

const Runtime::IDynamicObject* CDynamicObjectsDictionary::Get(const char* id) const
{
  if (id == nullptr)
    return nullptr;
  const auto found = m_entries.find(Core::CCharString(id));
  return found == m_entries.end() ? nullptr : found->second->Get();
}

Containers::IIterator<Runtime::IDynamicObject>* CDynamicObjectsDictionary::CreateIterator()
{
  return new Containers::TStdIterator<Runtime::IDynamicObject, Map, CDicoConverter>(m_entries);
}

Containers::IConstIterator<Runtime::IDynamicObject>* CDynamicObjectsDictionary::CreateConstIterator() const
{
  return new Containers::TStdConstIterator<Runtime::IDynamicObject, Map, CDicoConstConverter>(m_entries);
}

Containers::IConstValueIterator<const char*>* CDynamicObjectsDictionary::CreateIdIterator() const
{
  return new Containers::TStdConstValueIterator<const char*, Map, Containers::CFirstAdapt>(m_entries);
}

Core::IMessageLog* CDynamicObjectsDictionary::SetMessageLog(Core::IMessageLog* log)
{
  // Returning the old log lets a caller install another one for a while and then restore it.
  Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

} // namespace SkinEngine
} // namespace Zentu
