#pragma once

#include "Zentu/Core/EventProvider.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace Zentu {

namespace Core {

class IValueChangedEventProvider
{
public:
  // Notified synchronously, on the thread that changed the value, after the new value is stored.
  virtual IEventProvider& GetValueChangedEvents() = 0;
  virtual ~IValueChangedEventProvider() = default;
};

template <class T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
  virtual T GetValue() const = 0;
};

template <class T>
class TIValue : public virtual TIConstValue<T>
{
public:
  virtual void SetValue(T value) = 0;
};

// An observable value kept by value (numbers, bool, enumerations). SetValue stores and notifies
// only when the value differs (a NaN never compares equal). Enumerations start at the
// enumerator 1, everything else at zero. Single-threaded; copies take the value, not the
// listeners.
template <class T, class Provider = CEventProvider>
class TValue : public virtual TIValue<T>
{
public:
  TValue() : m_value(InitialValue()) {}
  explicit TValue(T value) : m_value(value) {}
  TValue(TValue const& other) : m_value(other.m_value) {}
  TValue& operator=(TValue const&) = delete;
  ~TValue() override = default;

  T GetValue() const override { return m_value; }
  void SetValue(T value) override
  {
    if (value == m_value)
      return;
    m_value = value;
    m_events.Notify();
  }
  IEventProvider& GetValueChangedEvents() override { return m_events; }

private:
  static T InitialValue()
  {
    if constexpr (std::is_enum<T>::value)
      return static_cast<T>(1);
    else
      return T();
  }

  T m_value;
  Provider m_events;
};

// A text value: keeps its own copy (null when no text was set). Texts differ when exactly one
// is null or their bytes differ; an empty text and null differ.
template <class Provider>
class TValue<char const*, Provider> : public virtual TIValue<char const*>
{
public:
  TValue() = default;
  TValue(TValue const&) = delete;
  TValue& operator=(TValue const&) = delete;
  ~TValue() override = default;

  char const* GetValue() const override { return m_text.get(); }
  void SetValue(char const* value) override
  {
    char const* current = m_text.get();
    if (current == nullptr && value == nullptr)
      return;
    if (current != nullptr && value != nullptr && std::strcmp(current, value) == 0)
      return;
    std::unique_ptr<char[]> copy;
    if (value != nullptr)
    {
      std::size_t const size = std::strlen(value) + 1;
      copy.reset(new char[size]);
      std::memcpy(copy.get(), value, size);
    }
    m_text = std::move(copy);
    m_events.Notify();
  }
  // Takes over a new[] text the caller made (null for no text); notifies nothing.
  void Adopt(char* text) { m_text.reset(text); }
  IEventProvider& GetValueChangedEvents() override { return m_events; }

private:
  std::unique_ptr<char[]> m_text;
  Provider m_events;
};

// The value that a polymorphic TValue holds before its first SetValue. Found by argument-
// dependent lookup: a value type's namespace may declare CreateDefaultValue(X const*) returning
// a new object the caller owns. This fallback gives none (the value then starts empty).
template <class X>
X* CreateDefaultValue(X const*)
{
  return nullptr;
}

// A polymorphic value held as its own clone (X::Clone returns a new object owned by the
// caller). SetValue always stores and notifies; the clone is taken before the old one goes,
// so passing the current value is safe. Starts from the type's default value where it has one
// (functions: the identity; two-variable functions: the average), else empty: HasValue tells.
template <class X, class Provider>
class TValue<X const&, Provider> : public virtual TIValue<X const&>
{
public:
  TValue() : m_clone(CreateDefaultValue(static_cast<X const*>(nullptr))) {}
  TValue(TValue const&) = delete;
  TValue& operator=(TValue const&) = delete;
  ~TValue() override = default;

  bool HasValue() const { return m_clone != nullptr; }
  X const& GetValue() const override { return *m_clone; }
  void SetValue(X const& value) override
  {
    std::unique_ptr<X const> clone(value.Clone());
    m_clone = std::move(clone);
    m_events.Notify();
  }
  // Takes over an object the caller made (e.g. a copy from a value factory) without cloning
  // it again; notifies nothing. A null object leaves the value as it is.
  void Adopt(X const* value)
  {
    if (value != nullptr)
      m_clone.reset(value);
  }
  IEventProvider& GetValueChangedEvents() override { return m_events; }

private:
  std::unique_ptr<X const> m_clone;
  Provider m_events;
};

} // namespace Core
} // namespace Zentu
