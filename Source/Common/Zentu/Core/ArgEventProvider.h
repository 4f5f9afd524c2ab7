/*
 * Provides an event source whose listeners receive an argument. The two interfaces split the
 * roles, so code that fires need not see the subscription side and the other way round. The
 * template implements both over one shared listener list, which AddListener, the remove methods
 * and Notify hand their work to.
 */
#pragma once

#include "Zentu/Core/EventProvider.h"

namespace Zentu {
namespace Core {

// Firing face of a provider whose notification carries an argument.
template <class A>
class TIArgNotify
{
public:
  virtual void Notify(A argument) = 0;
  virtual ~TIArgNotify() = default;
};

template <class A>
class TIArgEventProvider
{
public:
  virtual void AddListener(TIArgCommand<A>& listener) = 0;
  virtual void AddListener(TIArgCommand<A>* listener) = 0;
  virtual void RemoveListener(TIArgCommand<A>* listener) = 0;
  virtual void RemoveAndDestroyListener(TIArgCommand<A>*& listener, bool destroy) = 0;
  virtual ~TIArgEventProvider() = default;
};

// Behaves exactly like CEventProvider and passes the argument to every listener.
// Not thread-safe.
template <class A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A>
{
public:
  TArgEventProvider() = default;
  ~TArgEventProvider() override = default;

  void AddListener(TIArgCommand<A>& listener) override { AddListener(&listener); }
  void AddListener(TIArgCommand<A>* listener) override { m_listeners.Add(listener); }
  void RemoveListener(TIArgCommand<A>* listener) override { m_listeners.Remove(listener); }
  // Takes the pointer by reference so that it can be nulled after the delete. Without destroy the
  // listener is only unlinked and the caller's pointer stays valid.
  void RemoveAndDestroyListener(TIArgCommand<A>*& listener, bool destroy) override
  {
    if (listener == nullptr)
      return;
    // Unlink before the delete, while the pointer still names a live object.
    m_listeners.Remove(listener);
    if (destroy)
    {
      delete listener;
      listener = nullptr;
    }
  }
  void Notify(A argument) override
  {
    m_listeners.Notify([&argument](TIArgCommand<A>& listener) { listener.Execute(argument); });
  }

private:
  Detail::TListenerList<TIArgCommand<A>> m_listeners;
};

} // namespace Core
} // namespace Zentu
