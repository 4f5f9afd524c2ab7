#pragma once

// Value wrappers of the settings dialog and the skin model: plain bool and double settings,
// a mirror of a model parameter, and the enabled state of a control or a model object, each
// published as a float capture object with the info the caller gives (copied). The caller owns
// every wrapper it gets. The MIDI mapping and message wrappers sit with the plug-in core.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"

namespace Zentu {
namespace DataModel {

using CBoolSettingValue = Core::TValue<bool, Core::CEventProvider>;
using CDoubleSettingValue = Core::TValue<double, Core::CEventProvider>;

// A setting value takes no event sources: a write through the wrapper notifies its listeners
// once, whether the value changed or not; a change made to the value directly is seen by the
// next read only.
inline IParamWrapper*
CreateBoolValueParamWrapper(CBoolSettingValue* owner, Objects::IConstParamInfo const& info,
                            bool (CBoolSettingValue::*getter)() const = &CBoolSettingValue::GetValue,
                            void (CBoolSettingValue::*setter)(bool) = &CBoolSettingValue::SetValue,
                            void (CBoolSettingValue::*captureMethod)() = nullptr,
                            void (CBoolSettingValue::*releaseMethod)() = nullptr)
{
  return CreateParamWrapper(owner, info, getter, setter, captureMethod, releaseMethod);
}

inline IParamWrapper*
CreateDoubleValueParamWrapper(CDoubleSettingValue* owner, Objects::IConstParamInfo const& info,
                              double (CDoubleSettingValue::*getter)() const = &CDoubleSettingValue::GetValue,
                              void (CDoubleSettingValue::*setter)(double) = &CDoubleSettingValue::SetValue,
                              void (CDoubleSettingValue::*captureMethod)() = nullptr,
                              void (CDoubleSettingValue::*releaseMethod)() = nullptr)
{
  return CreateParamWrapper(owner, info, getter, setter, captureMethod, releaseMethod);
}

inline IParamWrapper* CreateCaptureParamWrapper(Objects::CCaptureParam* owner, Objects::IConstParamInfo const& info,
                                                float (Objects::CCaptureParam::*getter)() const,
                                                void (Objects::CCaptureParam::*setter)(float),
                                                void (Objects::CCaptureParam::*captureMethod)() = nullptr,
                                                void (Objects::CCaptureParam::*releaseMethod)() = nullptr,
                                                Core::IEventProvider* valueChangedSource = nullptr,
                                                Core::IEventProvider* captureSource = nullptr,
                                                Core::IEventProvider* releaseSource = nullptr)
{
  return CreateParamWrapper(owner, info, getter, setter, captureMethod, releaseMethod, valueChangedSource,
                            captureSource, releaseSource);
}

// A wrapper that stands for the parameter itself: same info, same value, and its gestures and
// changes both ways.
inline IParamWrapper* CreateCaptureParamMirror(Objects::CCaptureParam& param)
{
  using P = Objects::CCaptureParam;
  return CreateCaptureParamWrapper(&param, param.GetInfo(), &P::GetValue, &P::SetValue, &P::Capture, &P::Release,
                                   &param.GetValueChangedEvents(), &param.GetCaptureEvents(),
                                   &param.GetReleaseEvents());
}

// Every value other than 0 and -0 enables. EventProvider only names the instance (the owner's
// event type); both behave alike.
template <class EventProvider = Core::CEventProvider>
IParamWrapper* CreateEnableParamWrapper(Core::IEnable* owner, Objects::IConstParamInfo const& info,
                                        bool (Core::IConstEnable::*getter)() const = &Core::IConstEnable::IsEnabled,
                                        void (Core::IEnable::*setter)(bool) = &Core::IEnable::Enable,
                                        void (Core::IEnable::*captureMethod)() = nullptr,
                                        void (Core::IEnable::*releaseMethod)() = nullptr,
                                        Core::IEventProvider* valueChangedSource = nullptr)
{
  return CreateParamWrapper<Core::IEnable, EventProvider>(owner, info, getter, setter, captureMethod, releaseMethod,
                                                          valueChangedSource);
}

// The usual enable wrapper: the owner's own enable events are its change source.
template <class EventProvider = Core::CEventProvider>
IParamWrapper* CreateEnableParamWrapper(Core::IEnable& owner, Objects::IConstParamInfo const& info)
{
  return CreateEnableParamWrapper<EventProvider>(&owner, info, &Core::IConstEnable::IsEnabled, &Core::IEnable::Enable,
                                                 nullptr, nullptr, &owner.GetEnableEvents());
}

// Runs target's member whenever provider fires: returns the listener (the caller removes it
// from the provider and deletes it), or null, adding nothing, for a null target.
template <class Target>
Core::ICommand* AddMemberListener(Core::IEventProvider& provider, Target* target, void (Target::*member)())
{
  if (target == nullptr)
    return nullptr;
  auto* command = new Core::TCommand<Target>(target, member);
  provider.AddListener(command);
  return command;
}

} // namespace DataModel
} // namespace Zentu
