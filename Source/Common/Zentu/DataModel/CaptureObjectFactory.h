#pragma once

// Values and capture objects that hand out copies of their value: what a reader on another
// thread uses instead of GetValue (the copy stays valid while the object changes).
// Instantiated for texts (char const*, IConstStringInfo), curves (Math::IFunction const&,
// IConstCurveInfo) and surfaces (Math::IBinaryFunction const&, IConstSurfaceInfo).

#include "Zentu/Core/Capture.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureObject.h"

#include <cstring>
#include <type_traits>

namespace Zentu {
namespace Core {

template <class T>
class TIConstValueFactory : public virtual IValueChangedEventProvider
{
public:
  // The stored kind of T: a function object or a text.
  using CopyType = std::remove_cv_t<std::remove_reference_t<std::remove_pointer_t<T>>>;

  // A new copy of the current value that the caller owns: a function's Clone (deleted through
  // its virtual destructor), or a new[] copy of the text (null for no text; delete[]).
  virtual CopyType* CreateValue() const = 0;
};

template <class T>
class TIValueFactory : public virtual TIConstValueFactory<T>
{
public:
  virtual void SetValue(T value) = 0;
};

// Holds one observable value and hands out independent copies of it. Takes no lock: a holder
// shared between threads is guarded by its owner around CreateValue and SetValue. A function
// starts as its kind's default (curves: the identity, surfaces: the average), a text as null.
// Provider is the type of the value-changed events.
template <class T, class Provider = CEventProvider>
class TValueFactory : public virtual TIValueFactory<T>
{
public:
  using CopyType = typename TIConstValueFactory<T>::CopyType;

  TValueFactory() = default;
  TValueFactory(TValueFactory const&) = delete;
  TValueFactory& operator=(TValueFactory const&) = delete;
  ~TValueFactory() override = default;

  IEventProvider& GetValueChangedEvents() override { return m_value.GetValueChangedEvents(); }

  CopyType* CreateValue() const override
  {
    if constexpr (std::is_pointer<T>::value)
      return CopyText(m_value.GetValue());
    else
      return m_value.HasValue() ? m_value.GetValue().Clone() : nullptr;
  }

  // Stores a copy and notifies the value-changed events: a function on every call, a text
  // only when it differs from the stored one.
  void SetValue(T value) override { m_value.SetValue(value); }

private:
  static char* CopyText(char const* text)
  {
    if (text == nullptr)
      return nullptr;
    std::size_t const size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
  }

  TValue<T, Provider> m_value;
};

} // namespace Core

namespace DataModel {

template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>, public virtual Core::IConstCapture
{
};

template <class T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>,
                              public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture
{
};

// Every proxy made on a factory must be destroyed before the factory.
template <class T, class Info>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
  virtual Info const& GetInfo() const = 0;
  virtual Info& GetInfo() = 0;
};

template <class T, class Info>
class TICaptureObjectFactory : public virtual TICaptureValueFactory<T>,
                               public virtual TIConstCaptureObjectFactory<T, Info>
{
};

} // namespace DataModel
} // namespace Zentu
