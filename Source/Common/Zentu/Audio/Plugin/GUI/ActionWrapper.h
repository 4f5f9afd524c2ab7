#pragma once

// Actions made of an object's member functions: the command, and optionally the enable state
// with the object's event that announces its changes.

#include "Zentu/Audio/Plugin/GUI/AsyncCommand.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/ActionInfo.h"
#include "Zentu/DataModel/Objects/ActionInterfaces.h"

namespace Zentu::DataModel::Objects {

// Shared by both wrappers: the info and the enable event, relayed from the target's own event.
template <class T>
class TActionWrapperBase
{
public:
  using Getter = bool (T::*)() const;
  using EventGetter = Core::IEventProvider& (T::*)();

  TActionWrapperBase(const TActionWrapperBase&) = delete;
  TActionWrapperBase& operator=(const TActionWrapperBase&) = delete;

protected:
  // The target's event is asked for once here and once at destruction.
  TActionWrapperBase(T* target, Getter enabledGetter, EventGetter eventGetter)
    : m_target(target), m_enabledGetter(enabledGetter), m_eventGetter(eventGetter)
  {
    if (m_eventGetter != nullptr)
      (m_target->*m_eventGetter)().AddListener(m_relay);
  }
  ~TActionWrapperBase()
  {
    if (m_eventGetter != nullptr)
      (m_target->*m_eventGetter)().RemoveListener(&m_relay);
  }

  void RelayEnableChange() { m_enableEvent.Notify(); }

  CActionInfo m_info;
  T* m_target;
  Getter m_enabledGetter;
  EventGetter m_eventGetter;
  Core::CEventProvider m_enableEvent;
  Core::TCommand<TActionWrapperBase> m_relay{this, &TActionWrapperBase::RelayEnableChange};
};

// Runs the member function at once, on the caller's thread.
template <class T>
class TActionWrapper : public TActionWrapperBase<T>, public virtual IAction
{
  using Base = TActionWrapperBase<T>;

public:
  using Setter = void (T::*)(bool);

  // target is borrowed; the three last members may be null.
  TActionWrapper(T* target, void (T::*execute)(), typename Base::Getter enabledGetter = nullptr,
                 Setter enabledSetter = nullptr, typename Base::EventGetter eventGetter = nullptr)
    : Base(target, enabledGetter, eventGetter), m_command(target, execute), m_enabledSetter(enabledSetter)
  {
  }

  const IConstActionInfo& GetInfo() const override { return this->m_info; }
  CActionInfo& GetInfo() { return this->m_info; }

  bool IsEnabled() const override
  {
    if (this->m_enabledGetter != nullptr)
      m_enabled = (this->m_target->*this->m_enabledGetter)();
    return m_enabled;
  }
  Core::IEventProvider& GetEnableEvents() override { return this->m_enableEvent; }

  void Execute() override
  {
    if (IsEnabled())
      m_command.Execute();
  }

  void Enable(bool enabled) override
  {
    if (enabled == m_enabled)
      return;
    m_enabled = enabled;
    if (m_enabledSetter != nullptr)
      (this->m_target->*m_enabledSetter)(enabled);
    // With both a setter and an event, the target announces the change itself.
    if (m_enabledSetter == nullptr || this->m_eventGetter == nullptr)
      this->m_enableEvent.Notify();
  }

private:
  Core::TCommand<T> m_command;
  Setter m_enabledSetter;
  mutable bool m_enabled = true;
};

// Queues the member function on the invoker's thread: it runs after the caller has returned,
// so it may rebuild what the caller is part of.
template <class T>
class TConstAsyncActionWrapper : public TActionWrapperBase<T>, public virtual IConstAction
{
  using Base = TActionWrapperBase<T>;

public:
  // The invoker and the target are borrowed; the getters may be null.
  TConstAsyncActionWrapper(System::IThreadInvoker& invoker, T* target, void (T::*execute)(),
                           typename Base::Getter enabledGetter = nullptr,
                           typename Base::EventGetter eventGetter = nullptr)
    : Base(target, enabledGetter, eventGetter), m_command(invoker, target, execute)
  {
  }

  const IConstActionInfo& GetInfo() const override { return this->m_info; }
  CActionInfo& GetInfo() { return this->m_info; }

  bool IsEnabled() const override
  {
    return this->m_enabledGetter == nullptr || (this->m_target->*this->m_enabledGetter)();
  }
  Core::IEventProvider& GetEnableEvents() override { return this->m_enableEvent; }

  void Execute() override
  {
    if (IsEnabled())
      m_command.Execute();
  }

private:
  System::TAsyncCommand<T> m_command;
};

} // namespace Zentu::DataModel::Objects
