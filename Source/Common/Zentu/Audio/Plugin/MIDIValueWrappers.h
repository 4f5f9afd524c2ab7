#pragma once

// MIDI data published as float capture objects: the fields of a controller mapping and the
// channel and controller number of the last message, through value wrappers. The creation
// functions are the data model's (namespace DataModel) but live here, beside the types they
// bind; the object model's entries (ids, infos, wrappers) follow them.
//
// Threads: the wrappers take no lock. The object model reads its mapping wrappers on the GUI
// thread through parameter timer proxies while the audio thread reads the same mappings.

#include "Zentu/Audio/Plugin/MIDICCMessage.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Audio/Plugin/SettingsPaneInfos.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/System/MTEventProvider.h"

namespace Zentu {
namespace DataModel {

// Read-only: channel or controller number of a message; its change event as source.
inline IConstParamWrapper* CreateMIDICCMessageWrapper(Audio::Plugin::IConstMIDICCMessage* owner,
                                                      Objects::IConstParamInfo const& info,
                                                      int (Audio::Plugin::IConstMIDICCMessage::*getter)() const,
                                                      Core::IEventProvider* valueChangedSource = nullptr)
{
  return CreateConstParamWrapper(owner, info, getter, valueChangedSource);
}

// Channel or controller number of a mapping: written truncated toward zero (16.9 gives 16),
// NaN gives the info's default, nothing clamps. The settings panes pass no source (every write
// notifies once); the object model passes the mapping's change event (CMTEventProvider).
template <class EventProvider = Core::CEventProvider>
IParamWrapper* CreateMIDICCSettingIntWrapper(Audio::Plugin::IMIDICCSetting* owner, Objects::IConstParamInfo const& info,
                                             int (Audio::Plugin::IMIDICCSetting::*getter)() const,
                                             void (Audio::Plugin::IMIDICCSetting::*setter)(int),
                                             void (Audio::Plugin::IMIDICCSetting::*captureMethod)() = nullptr,
                                             void (Audio::Plugin::IMIDICCSetting::*releaseMethod)() = nullptr,
                                             Core::IEventProvider* valueChangedSource = nullptr)
{
  return CreateParamWrapper<Audio::Plugin::IMIDICCSetting, EventProvider>(owner, info, getter, setter, captureMethod,
                                                                          releaseMethod, valueChangedSource);
}

// The response curve code, written truncated toward zero (12.7 gives 12).
inline IParamWrapper*
CreateMIDICCSettingCurveWrapper(Audio::Plugin::IMIDICCSetting* owner, Objects::IConstParamInfo const& info,
                                Objects::EParamValueCurve (Audio::Plugin::IMIDICCSetting::*getter)() const,
                                void (Audio::Plugin::IMIDICCSetting::*setter)(Objects::EParamValueCurve),
                                void (Audio::Plugin::IMIDICCSetting::*captureMethod)() = nullptr,
                                void (Audio::Plugin::IMIDICCSetting::*releaseMethod)() = nullptr)
{
  return CreateParamWrapper(owner, info, getter, setter, captureMethod, releaseMethod);
}

// Minimum or maximum of a mapping.
inline IParamWrapper* CreateMIDICCSettingFloatWrapper(Audio::Plugin::IMIDICCSetting* owner,
                                                      Objects::IConstParamInfo const& info,
                                                      float (Audio::Plugin::IMIDICCSetting::*getter)() const,
                                                      void (Audio::Plugin::IMIDICCSetting::*setter)(float),
                                                      void (Audio::Plugin::IMIDICCSetting::*captureMethod)() = nullptr,
                                                      void (Audio::Plugin::IMIDICCSetting::*releaseMethod)() = nullptr,
                                                      Core::IEventProvider* valueChangedSource = nullptr)
{
  return CreateParamWrapper(owner, info, getter, setter, captureMethod, releaseMethod, valueChangedSource);
}

} // namespace DataModel

namespace Audio::Plugin {

// The object model's entries of the last message: "midi.last_message.channel" and ".cc".
enum class EMIDIMessageField
{
  Channel,
  CC
};

// The object model's entries of one mapping: "midi.input<i>.<word>" / "midi.output<i>.<word>".
enum class EMIDIMappingField
{
  Channel,
  CC,
  Min,
  Max,
  Enabled
};

namespace MIDIEntryIds {
constexpr const char* kLastMessage = "midi.last_message";
constexpr const char* kLastMessageChannel = "midi.last_message.channel";
constexpr const char* kLastMessageCC = "midi.last_message.cc";
} // namespace MIDIEntryIds

// "channel", "cc", "min", "max", "enabled".
const char* GetMIDIMappingFieldWord(EMIDIMappingField field);
// "midi.input3.cc" (output false) or "midi.output3.cc".
Core::CCharString MakeMIDIMappingId(bool output, int index, EMIDIMappingField field);

// "Channel": list 1 to 16, default 1; "CC": list 0 to 127, default 0.
DataModel::Objects::CParamInfo MakeMIDIMessageInfo(EMIDIMessageField field);
// Reads the message's channel or controller number; the message's change event is its source.
DataModel::IConstParamWrapper* CreateMIDIMessageEntry(EMIDIMessageField field, IConstMIDICCMessage& message);

// The info of a mapping field of a parameter described by paramInfo (a null name counts as ""):
// name + " Channel", list 0 to 16, default 0; name + " CC", list 0 to 127, default 65;
// min / max: a copy of paramInfo named name + " min" / " max"; name + " Enabled", switch 0 to 1,
// default 0, "Off;On".
DataModel::Objects::CParamInfo MakeMIDIMappingInfo(EMIDIMappingField field,
                                                   const DataModel::Objects::IConstParamInfo& paramInfo);
// The mapping field's wrapper with that info, following the mapping's change event (channel,
// cc, min, max) or its enable event (enabled).
DataModel::IParamWrapper* CreateMIDIMappingEntry(EMIDIMappingField field, IMIDICCSetting& setting,
                                                 const DataModel::Objects::IConstParamInfo& paramInfo);

// A row of a MIDI settings pane: the fields of one mapping.
enum class EMIDIRowField
{
  Channel,
  CC,
  Curve,
  Min,
  Max
};

// The row field's wrapper with the pane's info (minimum and maximum: a copy of paramInfo).
// Channel, controller and curve take no source and announce each write through them; minimum
// and maximum follow the mapping's change event.
DataModel::IParamWrapper* CreateMIDIRowEntry(EMIDIRowField field, IMIDICCSetting& setting,
                                             const DataModel::Objects::IConstParamInfo& paramInfo,
                                             SettingsPaneInfos::EChannelRange channelRange);

} // namespace Audio::Plugin
} // namespace Zentu
