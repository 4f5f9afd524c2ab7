#pragma once

#include "Zentu/Core/Command.h"

#include <list>

namespace Zentu {
namespace Core {

// The face through which the owner of a provider fires it.
class INotify
{
public:
  virtual void Notify() = 0;
  virtual ~INotify() = default;
};

// A source of notifications whose listeners are commands. Listeners are never owned.
class IEventProvider
{
public:
  virtual void AddListener(ICommand& listener) = 0;
  virtual void AddListener(ICommand* listener) = 0;
  virtual void RemoveListener(ICommand* listener) = 0;
  virtual void RemoveAndDestroyListener(ICommand*& listener, bool destroy) = 0;
  virtual ~IEventProvider() = default;

  // Shorthand for RemoveAndDestroyListener.
  void RemoveListener(ICommand*& listener, bool destroy) { RemoveAndDestroyListener(listener, destroy); }
};

namespace Detail {

// The listener list shared by the plain and the argument providers. Single-threaded.
//
// Re-entrancy rules of a notification pass:
//  - listeners run in the order they were added; one added twice runs twice;
//  - a listener that is still running (busy) is skipped by nested passes;
//  - a listener added during a pass is reached by that pass;
//  - a listener removed during a pass is not run by the rest of it; this includes the one
//    being notified, whose entry is dropped once its Execute returns;
//  - the provider may be destroyed by a listener: the pass stops at once.
template <class Listener>
class TListenerList
{
public:
  TListenerList() = default;
  TListenerList(TListenerList const&) = delete;
  TListenerList& operator=(TListenerList const&) = delete;

  ~TListenerList()
  {
    for (PassGuard* pass = m_passes; pass != nullptr; pass = pass->outer)
      pass->destroyed = true;
  }

  void Add(Listener* listener)
  {
    if (listener != nullptr)
      m_entries.push_back(Entry{listener, false});
  }

  void Remove(Listener* listener)
  {
    if (listener == nullptr)
      return;
    for (auto it = m_entries.begin(); it != m_entries.end();)
    {
      if (it->listener != listener)
        ++it;
      else if (it->busy)
      {
        // A running pass still stands on this entry: it drops it when the call returns.
        it->listener = nullptr;
        ++it;
      }
      else
        it = m_entries.erase(it);
    }
  }

  template <class Call>
  void Notify(Call const& call)
  {
    PassGuard pass(*this);
    for (auto it = m_entries.begin(); it != m_entries.end();)
    {
      if (it->busy || it->listener == nullptr)
      {
        ++it;
        continue;
      }
      it->busy = true;
      call(*it->listener);
      if (pass.destroyed)
        return;
      it->busy = false;
      if (it->listener == nullptr)
        it = m_entries.erase(it);
      else
        ++it;
    }
  }

private:
  struct Entry
  {
    Listener* listener;
    bool busy;
  };
  // One per running pass, chained from the innermost; the list's destructor flags them all.
  struct PassGuard
  {
    explicit PassGuard(TListenerList& list) : list(list), outer(list.m_passes) { list.m_passes = this; }
    ~PassGuard()
    {
      if (!destroyed)
        list.m_passes = outer;
    }
    PassGuard(PassGuard const&) = delete;
    PassGuard& operator=(PassGuard const&) = delete;

    TListenerList& list;
    PassGuard* outer;
    bool destroyed = false;
  };

  std::list<Entry> m_entries;
  PassGuard* m_passes = nullptr;
};

} // namespace Detail

// List-based provider; not thread-safe (use it on the thread that owns the value).
// Destruction frees the entries without notifying or deleting any listener.
class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
  CEventProvider() = default;
  ~CEventProvider() override = default;

  void AddListener(ICommand& listener) override;
  void AddListener(ICommand* listener) override;
  void RemoveListener(ICommand* listener) override;
  using IEventProvider::RemoveListener;
  void RemoveAndDestroyListener(ICommand*& listener, bool destroy) override;
  void Notify() override;

private:
  Detail::TListenerList<ICommand> m_listeners;
};

} // namespace Core
} // namespace Zentu
