#pragma once

// Value wrappers: publish one property of an ordinary object (its owner) as a capture object,
// read through a getter member function and, in the writable wrapper, written through a setter.
// Whatever the property's type (bool, int, an enumeration, float, double) the wrapper shows it
// as a float with its own parameter info; one instance shows a text with a string info.
//
// Threads: no lock; every operation runs on the caller's thread and calls the owner directly;
// a forwarded owner event runs the wrapper's handler on the thread that fired it. Readers on
// other threads go through a proxy.
// Lifetime: the owner and the owner's event providers are not owned and must outlive the
// wrapper, or the wrapper must be disconnected (or destroyed) before they go.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObjectWrapper.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Zentu {
namespace DataModel {
namespace Detail {

// A member function of Owner, or of any (virtual) base of it, called on an owner given at call
// time. A result of the member is dropped when R is void. May be unset (null).
template <class Owner, class R, class... Args>
class TOwnerMember
{
public:
  TOwnerMember(std::nullptr_t = nullptr) {}

  template <class B, class MR>
  TOwnerMember(MR (B::*member)(Args...)) : m_call(member ? &Call<B, MR (B::*)(Args...), false> : nullptr)
  {
    Store(member);
  }
  template <class B, class MR>
  TOwnerMember(MR (B::*member)(Args...) const) : m_call(member ? &Call<B, MR (B::*)(Args...) const, true> : nullptr)
  {
    Store(member);
  }

  bool IsSet() const { return m_call != nullptr; }
  R operator()(Owner* owner, Args... args) const { return m_call(m_member, owner, args...); }

private:
  using Thunk = R (*)(void const* member, Owner* owner, Args... args);

  template <class M>
  void Store(M member)
  {
    static_assert(sizeof(M) <= sizeof(m_member), "member pointer does not fit");
    static_assert(std::is_trivially_copyable<M>::value, "member pointer must be trivially copyable");
    std::memcpy(m_member, &member, sizeof member);
  }

  template <class B, class M, bool IsConst>
  static R Call(void const* storage, Owner* owner, Args... args)
  {
    M member;
    std::memcpy(&member, storage, sizeof member);
    using Base = std::conditional_t<IsConst, B const, B>;
    Base* base = owner;
    if constexpr (std::is_void<R>::value)
      (base->*member)(args...);
    else
      return static_cast<R>((base->*member)(args...));
  }

  Thunk m_call = nullptr;
  alignas(void*) unsigned char m_member[2 * sizeof(void*)] = {};
};

// Property value to the published float.
template <class T>
float ToPublished(T value)
{
  if constexpr (std::is_same<T, bool>::value)
    return value ? 1.0f : 0.0f;
  else if constexpr (std::is_enum<T>::value)
    return static_cast<float>(static_cast<std::underlying_type_t<T>>(value));
  else
    return static_cast<float>(value);
}

// Published float to an int: truncated toward zero; values beyond the int range clamp to it,
// NaN gives fallback (the info's default, itself converted so).
inline int ToInt(float x, float fallback)
{
  if (std::isnan(x))
    x = std::isnan(fallback) ? 0.0f : fallback;
  // 2^31 is exact in float; every float below it truncates into the int range.
  if (x >= 2147483648.0f)
    return INT_MAX;
  if (x <= -2147483648.0f)
    return INT_MIN;
  return static_cast<int>(x);
}

// Published float to the setter's argument type.
template <class S>
S FromPublished(float x, float fallback)
{
  if constexpr (std::is_same<S, bool>::value)
    return x != 0.0f; // NaN gives true, -0 false
  else if constexpr (std::is_enum<S>::value)
    return static_cast<S>(ToInt(x, fallback));
  else if constexpr (std::is_integral<S>::value)
    return static_cast<S>(ToInt(x, fallback));
  else
    return static_cast<S>(x);
}

template <class T>
struct TPublishedType
{
  using Type = float;
};
template <>
struct TPublishedType<char const*>
{
  using Type = char const*;
};

} // namespace Detail

// Read-only wrapper. Owner: the class whose property is published; IInfo / CInfo: the
// info interface and the info class held (IConstParamInfo / CParamInfo, or IConstStringInfo /
// CStringInfo for T = char const*); T: the getter's result type. EventProvider has no effect:
// the wrapper's own providers are CEventProvider.
template <class Owner, class IInfo, class CInfo, class T, class EventProvider = Core::CEventProvider>
class TConstCaptureValueWrapper
  : public virtual TIConstCaptureObjectWrapper<typename Detail::TPublishedType<T>::Type, IInfo>
{
public:
  using Value = typename Detail::TPublishedType<T>::Type;
  using Getter = Detail::TOwnerMember<Owner, T>;

  // Any source may be null; a null source means the matching event is produced locally (by
  // SetValue, Capture, Release) or not at all.
  TConstCaptureValueWrapper(Owner* owner, Getter getter, Core::IEventProvider* valueChangedSource = nullptr,
                            Core::IEventProvider* captureSource = nullptr,
                            Core::IEventProvider* releaseSource = nullptr)
    : m_owner(owner),
      m_getter(getter),
      m_captureSource(captureSource),
      m_releaseSource(releaseSource),
      m_valueChangedSource(valueChangedSource)
  {
    if (m_captureSource != nullptr)
      m_captureSource->AddListener(&m_captureCommand);
    if (m_releaseSource != nullptr)
      m_releaseSource->AddListener(&m_releaseCommand);
    if (m_valueChangedSource != nullptr)
      m_valueChangedSource->AddListener(&m_valueChangedCommand);
  }

  // Removes its listeners from the sources still set; the owner is not touched.
  ~TConstCaptureValueWrapper() override { DetachSources(); }

  TConstCaptureValueWrapper(TConstCaptureValueWrapper const&) = delete;
  TConstCaptureValueWrapper& operator=(TConstCaptureValueWrapper const&) = delete;

  // The property, read at every call (no cache, no clamping); the info's default when no
  // owner is bound.
  Value GetValue() const override
  {
    if constexpr (std::is_same<Value, char const*>::value)
      return m_owner != nullptr ? m_getter(m_owner) : m_info.GetDefaultText();
    else
      return m_owner != nullptr ? Detail::ToPublished(m_getter(m_owner)) : m_info.GetDefault();
  }

  IInfo const& GetInfo() const override { return m_info; }
  CInfo& GetInfo() override { return m_info; }

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueChangedEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured; }

  // Detaches from the owner and its sources for good, without firing anything; the wrapper's
  // own listeners stay. Afterwards GetValue gives the info's default.
  void Disconnect() override
  {
    DetachSources();
    m_owner = nullptr;
    m_captureSource = nullptr;
    m_releaseSource = nullptr;
    m_valueChangedSource = nullptr;
    m_captured = false;
  }

protected:
  Owner* GetOwner() const { return m_owner; }
  bool HasValueChangedSource() const { return m_valueChangedSource != nullptr; }
  bool HasCaptureSource() const { return m_captureSource != nullptr; }
  bool HasReleaseSource() const { return m_releaseSource != nullptr; }
  void NotifyValueChanged() { m_valueChangedEvents.Notify(); }
  // Local gesture changes: announced only when the state changes.
  void CaptureLocally()
  {
    if (m_captured)
      return;
    m_captured = true;
    m_captureEvents.Notify();
  }
  void ReleaseLocally()
  {
    if (!m_captured)
      return;
    m_captured = false;
    m_releaseEvents.Notify();
  }

private:
  void DetachSources()
  {
    if (m_captureSource != nullptr)
      m_captureSource->RemoveListener(&m_captureCommand);
    if (m_releaseSource != nullptr)
      m_releaseSource->RemoveListener(&m_releaseCommand);
    if (m_valueChangedSource != nullptr)
      m_valueChangedSource->RemoveListener(&m_valueChangedCommand);
  }

  // Owner events: forwarded on the thread that fired them, whatever the previous state.
  void OnValueChanged() { m_valueChangedEvents.Notify(); }
  void OnCaptured()
  {
    m_captured = true;
    m_captureEvents.Notify();
  }
  void OnReleased()
  {
    m_captured = false;
    m_releaseEvents.Notify();
  }

  CInfo m_info;
  Owner* m_owner;
  Getter m_getter;
  Core::IEventProvider* m_captureSource;
  Core::IEventProvider* m_releaseSource;
  Core::IEventProvider* m_valueChangedSource;
  Core::CEventProvider m_valueChangedEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  Core::TCommand<TConstCaptureValueWrapper> m_valueChangedCommand{this, &TConstCaptureValueWrapper::OnValueChanged};
  Core::TCommand<TConstCaptureValueWrapper> m_captureCommand{this, &TConstCaptureValueWrapper::OnCaptured};
  Core::TCommand<TConstCaptureValueWrapper> m_releaseCommand{this, &TConstCaptureValueWrapper::OnReleased};
  bool m_captured = false;
};

// Writable float wrapper. SetT: the setter's argument type (bool, int, an enumeration, float
// or double); the setter's result, if any, is dropped. Capture and release members may be null.
template <class Owner, class IInfo, class CInfo, class GetT, class SetT, class EventProvider = Core::CEventProvider>
class TCaptureValueWrapper : public TConstCaptureValueWrapper<Owner, IInfo, CInfo, GetT, EventProvider>,
                             public virtual TICaptureObjectWrapper<float, IInfo>
{
  using Base = TConstCaptureValueWrapper<Owner, IInfo, CInfo, GetT, EventProvider>;

public:
  using Getter = typename Base::Getter;
  using Setter = Detail::TOwnerMember<Owner, void, SetT>;
  using Gesture = Detail::TOwnerMember<Owner, void>;

  TCaptureValueWrapper(Owner* owner, Getter getter, Setter setter, Gesture captureMethod = nullptr,
                       Gesture releaseMethod = nullptr, Core::IEventProvider* valueChangedSource = nullptr,
                       Core::IEventProvider* captureSource = nullptr, Core::IEventProvider* releaseSource = nullptr)
    : Base(owner, getter, valueChangedSource, captureSource, releaseSource),
      m_setter(setter),
      m_captureMethod(captureMethod),
      m_releaseMethod(releaseMethod)
  {
  }

  // Converts and passes the value to the owner (no clamping, no comparison); notifies the
  // value listeners itself only when the owner has no change event, then on every call.
  void SetValue(float value) override
  {
    if (Owner* owner = this->GetOwner())
      m_setter(owner, Detail::FromPublished<SetT>(value, this->GetInfo().GetDefault()));
    if (!this->HasValueChangedSource())
      this->NotifyValueChanged();
  }

  // With both a capture member and a capture source, the owner announces the gesture;
  // otherwise the wrapper does, once per change of state.
  void Capture() override
  {
    Owner* owner = this->GetOwner();
    if (owner != nullptr && m_captureMethod.IsSet())
      m_captureMethod(owner);
    if (!(this->HasCaptureSource() && m_captureMethod.IsSet()))
      this->CaptureLocally();
  }
  void Release() override
  {
    Owner* owner = this->GetOwner();
    if (owner != nullptr && m_releaseMethod.IsSet())
      m_releaseMethod(owner);
    if (!(this->HasReleaseSource() && m_releaseMethod.IsSet()))
      this->ReleaseLocally();
  }

private:
  Setter m_setter;
  Gesture m_captureMethod;
  Gesture m_releaseMethod;
};

using IConstParamWrapper = TIConstCaptureObjectWrapper<float, Objects::IConstParamInfo>;
using IParamWrapper = TICaptureObjectWrapper<float, Objects::IConstParamInfo>;
using IConstStringWrapper = TIConstCaptureObjectWrapper<char const*, Objects::IConstStringInfo>;

// Creation functions: allocate the wrapper, copy the given info into it and hand out its
// wrapper face. The caller owns the result (usually through a TDestroyAdapter).
template <class Owner, class EventProvider = Core::CEventProvider, class GetT, class B>
IConstParamWrapper*
CreateConstParamWrapper(Owner* owner, Objects::IConstParamInfo const& info, GetT (B::*getter)() const,
                        Core::IEventProvider* valueChangedSource = nullptr,
                        Core::IEventProvider* captureSource = nullptr, Core::IEventProvider* releaseSource = nullptr)
{
  using Wrapper = TConstCaptureValueWrapper<Owner, Objects::IConstParamInfo, Objects::CParamInfo, GetT, EventProvider>;
  auto* wrapper = new Wrapper(owner, getter, valueChangedSource, captureSource, releaseSource);
  wrapper->GetInfo().CopyFrom(info);
  return wrapper;
}

template <class Owner, class EventProvider = Core::CEventProvider, class GetT, class B, class SetR, class SetT,
          class B2, class CaptureM = std::nullptr_t, class ReleaseM = std::nullptr_t>
IParamWrapper* CreateParamWrapper(Owner* owner, Objects::IConstParamInfo const& info, GetT (B::*getter)() const,
                                  SetR (B2::*setter)(SetT), CaptureM captureMethod = nullptr,
                                  ReleaseM releaseMethod = nullptr, Core::IEventProvider* valueChangedSource = nullptr,
                                  Core::IEventProvider* captureSource = nullptr,
                                  Core::IEventProvider* releaseSource = nullptr)
{
  using Wrapper = TCaptureValueWrapper<Owner, Objects::IConstParamInfo, Objects::CParamInfo, GetT, SetT, EventProvider>;
  auto* wrapper = new Wrapper(owner, getter, setter, captureMethod, releaseMethod, valueChangedSource, captureSource,
                              releaseSource);
  wrapper->GetInfo().CopyFrom(info);
  return wrapper;
}

template <class Owner, class B>
IConstStringWrapper* CreateConstStringWrapper(Owner* owner, Objects::IConstStringInfo const& info,
                                              char const* (B::*getter)() const,
                                              Core::IEventProvider* valueChangedSource = nullptr)
{
  using Wrapper = TConstCaptureValueWrapper<Owner, Objects::IConstStringInfo, Objects::CStringInfo, char const*>;
  auto* wrapper = new Wrapper(owner, getter, valueChangedSource);
  wrapper->GetInfo().CopyFrom(info);
  return wrapper;
}

// The paused switch of a timer-driven proxy (any owner with IsPaused and SetPaused): 1 pauses,
// 0 resumes; reads 1 while paused. No event sources: a write notifies at once.
template <class Owner>
IParamWrapper* CreatePausedSwitch(Owner& proxy, Objects::IConstParamInfo const& info)
{
  return CreateParamWrapper(&proxy, info, &Owner::IsPaused, &Owner::SetPaused);
}

} // namespace DataModel
} // namespace Zentu
