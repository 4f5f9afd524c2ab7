#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace Zentu {
namespace Core {

// A deferred call: the listener type of every event provider and the unit of queued work.
// Who deletes a command is stated where it is passed (an owned flag or a TOwnership).
class ICommand
{
public:
  virtual void Execute() = 0;
  virtual ~ICommand() = default;
};

template <class A>
class TIArgCommand
{
public:
  virtual void Execute(A argument) = 0;
  virtual ~TIArgCommand() = default;
};

template <class R>
class TIReturnCommand
{
public:
  virtual R Execute() = 0;
  virtual ~TIReturnCommand() = default;
};

template <class R, class A>
class TIArgReturnCommand
{
public:
  virtual R Execute(A argument) = 0;
  virtual ~TIArgReturnCommand() = default;
};

namespace Detail {

// An object and one of its member functions. The member may be const, virtual, or declared
// in a (virtual) base of C: it is kept in raw storage with a call thunk that knows its exact
// type, so the derived-to-base conversion happens on the object at call time.
// The binding never touches the object except to call the member.
template <class C, class R, class... Args>
class TMemberBinding
{
public:
  template <class B>
  TMemberBinding(C* object, R (B::*member)(Args...)) : m_object(object), m_call(&CallMember<B, R (B::*)(Args...)>)
  {
    Store(member);
  }

  template <class B>
  TMemberBinding(C const* object, R (B::*member)(Args...) const)
    : m_object(const_cast<C*>(object)), m_call(&CallConstMember<B, R (B::*)(Args...) const>)
  {
    Store(member);
  }

  R Invoke(Args... args) const { return m_call(m_member, m_object, std::forward<Args>(args)...); }
  C* GetObject() const { return m_object; }

private:
  using Thunk = R (*)(void const* member, C* object, Args... args);

  template <class M>
  void Store(M member)
  {
    static_assert(sizeof(M) <= sizeof(m_member), "member pointer does not fit");
    static_assert(std::is_trivially_copyable<M>::value, "member pointer must be trivially copyable");
    std::memcpy(m_member, &member, sizeof member);
  }

  template <class B, class M>
  static R CallMember(void const* storage, C* object, Args... args)
  {
    M member;
    std::memcpy(&member, storage, sizeof member);
    B* base = object;
    return (base->*member)(std::forward<Args>(args)...);
  }

  template <class B, class M>
  static R CallConstMember(void const* storage, C* object, Args... args)
  {
    M member;
    std::memcpy(&member, storage, sizeof member);
    B const* base = object;
    return (base->*member)(std::forward<Args>(args)...);
  }

  C* m_object;
  Thunk m_call;
  alignas(void*) unsigned char m_member[2 * sizeof(void*)] = {};
};

// How a deferred argument is kept: by value; a reference as a pointer to the referred object
// (which must outlive the command); a C text as an owned copy, so the caller's buffer may go.
template <class A>
struct TStoredArgument
{
  using Type = std::decay_t<A>;
  static Type Store(A value) { return value; }
  static A Pass(Type const& stored) { return stored; }
};

template <class A>
struct TStoredArgument<A&>
{
  using Type = A*;
  static Type Store(A& value) { return &value; }
  static A& Pass(Type stored) { return *stored; }
};

template <>
struct TStoredArgument<char const*>
{
  struct Type
  {
    bool isNull = true;
    std::string text;
  };
  static Type Store(char const* value) { return value ? Type{false, value} : Type{}; }
  static char const* Pass(Type const& stored) { return stored.isNull ? nullptr : stored.text.c_str(); }
};

} // namespace Detail

// ICommand bound to an object and a parameterless member function.
template <class C>
class TCommand : public virtual ICommand
{
public:
  template <class O, class M>
  TCommand(O* object, M member) : m_binding(object, member)
  {
  }
  void Execute() override { m_binding.Invoke(); }

private:
  Detail::TMemberBinding<C, void> m_binding;
};

// The same for a const object with a const member (a non-const object with any member also
// binds, so providers can be chained through INotify::Notify).
template <class C>
class TConstCommand : public virtual ICommand
{
public:
  template <class O, class M>
  TConstCommand(O* object, M member) : m_binding(object, member)
  {
  }
  void Execute() override { m_binding.Invoke(); }

private:
  Detail::TMemberBinding<C, void> m_binding;
};

template <class C, class A>
class TArgCommand : public virtual TIArgCommand<A>
{
public:
  using ObjectType = C;
  using ArgumentType = A;

  template <class O, class M>
  TArgCommand(O* object, M member) : m_binding(object, member)
  {
  }
  void Execute(A argument) override { m_binding.Invoke(std::forward<A>(argument)); }

private:
  Detail::TMemberBinding<C, void, A> m_binding;
};

template <class C, class A>
class TConstArgCommand : public virtual TIArgCommand<A>
{
public:
  using ObjectType = C;
  using ArgumentType = A;

  template <class O, class M>
  TConstArgCommand(O* object, M member) : m_binding(object, member)
  {
  }
  void Execute(A argument) override { m_binding.Invoke(std::forward<A>(argument)); }

private:
  Detail::TMemberBinding<C, void, A> m_binding;
};

// ICommand holding an argument command by value and one stored argument: defers the call.
template <class Cmd>
class TArgCommandWrapper : public virtual ICommand
{
public:
  using ArgumentType = typename Cmd::ArgumentType;

  TArgCommandWrapper(Cmd const& command, ArgumentType argument)
    : m_command(command), m_argument(Storage::Store(std::forward<ArgumentType>(argument)))
  {
  }
  void Execute() override { m_command.Execute(Storage::Pass(m_argument)); }

private:
  using Storage = Detail::TStoredArgument<ArgumentType>;
  Cmd m_command;
  typename Storage::Type m_argument;
};

template <class C, class R>
class TReturnCommand : public virtual TIReturnCommand<R>
{
public:
  template <class O, class M>
  TReturnCommand(O* object, M member) : m_binding(object, member)
  {
  }
  R Execute() override { return m_binding.Invoke(); }

private:
  Detail::TMemberBinding<C, R> m_binding;
};

template <class C, class R, class A>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, A>
{
public:
  template <class O, class M>
  TArgReturnCommand(O* object, M member) : m_binding(object, member)
  {
  }
  R Execute(A argument) override { return m_binding.Invoke(std::forward<A>(argument)); }

private:
  Detail::TMemberBinding<C, R, A> m_binding;
};

} // namespace Core
} // namespace Zentu
