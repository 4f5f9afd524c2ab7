/*
 * Builds the parameter infos and value wrappers through which skins and settings panes reach MIDI
 * controller mappings and the last controller message. Each creation function picks an info and
 * the matching accessors by field, then leaves the wrapping to the data model's functions. Object
 * model entries take their info from MakeMIDIMessageInfo or MakeMIDIMappingInfo, while pane rows
 * use the SettingsPaneInfos ones or the parameter's own info. No state is kept here between calls:
 * a wrapper works on the message or mapping it was given, which must therefore outlive it.
 */
#include "Zentu/Audio/Plugin/MIDIValueWrappers.h"

#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/DataModel/SettingValueWrappers.h"

namespace Zentu::Audio::Plugin {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// Type codes that the infos below pass to CParamInfo: a list for channel and controller numbers, a
// switch for the enabled field.
constexpr int kListType = 1;
constexpr int kSwitchType = 0;

Core::CCharString NameWith(const IConstParamInfo& paramInfo, const char* suffix)
{
  Core::CCharString name(paramInfo.GetName() != nullptr ? paramInfo.GetName() : "");
  name.Append(suffix);
  return name;
}

// The "%.0f" format shows the float value without decimals, so 65.0f reads as 65.
CParamInfo MakeListInfo(const char* name, float min, float max, float defaultValue)
{
  return CParamInfo(name, kListType, min, max, defaultValue, nullptr, nullptr,
                    new DataModel::Objects::CParamValueToText("%.0f", "{value}"));
}

// Only the name differs from paramInfo: for a parameter from -60 to 12, both the minimum and the
// maximum of its mapping can be set from -60 to 12.
CParamInfo MakeRangeCopy(const IConstParamInfo& paramInfo, const char* suffix)
{
  CParamInfo info(paramInfo);
  info.StoreName(NameWith(paramInfo, suffix).GetString());
  return info;
}

} // namespace

// These words end the published identifiers, so changing one breaks the skins that bind to it. A
// value outside the enumeration gives "".
const char* GetMIDIMappingFieldWord(EMIDIMappingField field)
{
  switch (field)
  {
  case EMIDIMappingField::Channel:
    return "channel";
  case EMIDIMappingField::CC:
    return "cc";
  case EMIDIMappingField::Min:
    return "min";
  case EMIDIMappingField::Max:
    return "max";
  case EMIDIMappingField::Enabled:
    return "enabled";
  }
  return "";
}

// The index goes in as given, without a range check: true, 0 and Min give "midi.output0.min".
Core::CCharString MakeMIDIMappingId(bool output, int index, EMIDIMappingField field)
{
  Core::CCharString id;
  id.Format("midi.%s%d.%s", output ? "output" : "input", index, GetMIDIMappingFieldWord(field));
  return id;
}

CParamInfo MakeMIDIMessageInfo(EMIDIMessageField field)
{
  // The info's own converter ("%.0f" for lists).
  if (field == EMIDIMessageField::Channel)
    return CParamInfo("Channel", kListType, 1.0f, 16.0f, 1.0f);
  return CParamInfo("CC", kListType, 0.0f, 127.0f, 0.0f);
}

// Both getters have the same signature, so one member pointer can hold either and a single call
// serves both fields.
DataModel::IConstParamWrapper* CreateMIDIMessageEntry(EMIDIMessageField field, IConstMIDICCMessage& message)
{
  auto getter =
      field == EMIDIMessageField::Channel ? &IConstMIDICCMessage::GetChannel : &IConstMIDICCMessage::GetController;
  return DataModel::CreateMIDICCMessageWrapper(&message, MakeMIDIMessageInfo(field), getter,
                                               &message.GetEventProvider());
}

// Enabled leaves the switch and is built by the last return, which also gives every path a result.
// Unlike the message's channel, which starts at 1, a mapping's channel range includes 0.
CParamInfo MakeMIDIMappingInfo(EMIDIMappingField field, const IConstParamInfo& paramInfo)
{
  switch (field)
  {
  case EMIDIMappingField::Channel:
    return MakeListInfo(NameWith(paramInfo, " Channel").GetString(), 0.0f, 16.0f, 0.0f);
  case EMIDIMappingField::CC:
    return MakeListInfo(NameWith(paramInfo, " CC").GetString(), 0.0f, 127.0f, 65.0f);
  case EMIDIMappingField::Min:
    return MakeRangeCopy(paramInfo, " min");
  case EMIDIMappingField::Max:
    return MakeRangeCopy(paramInfo, " max");
  case EMIDIMappingField::Enabled:
    break;
  }
  return CParamInfo(NameWith(paramInfo, " Enabled").GetString(), kSwitchType, 0.0f, 1.0f, 0.0f, nullptr, nullptr,
                    new DataModel::Objects::CEnumToText("Off;On"));
}

// The two null arguments are the capture and release methods; they are spelled out only to reach
// the event source behind them.
DataModel::IParamWrapper* CreateMIDIMappingEntry(EMIDIMappingField field, IMIDICCSetting& setting,
                                                 const IConstParamInfo& paramInfo)
{
  const CParamInfo info = MakeMIDIMappingInfo(field, paramInfo);
  switch (field)
  {
  case EMIDIMappingField::Channel:
    return DataModel::CreateMIDICCSettingIntWrapper<System::CMTEventProvider>(
        &setting, info, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel, nullptr, nullptr,
        &setting.GetChangeEvents());
  case EMIDIMappingField::CC:
    return DataModel::CreateMIDICCSettingIntWrapper<System::CMTEventProvider>(
        &setting, info, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, nullptr, nullptr,
        &setting.GetChangeEvents());
  case EMIDIMappingField::Min:
    return DataModel::CreateMIDICCSettingFloatWrapper(&setting, info, &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin,
                                                      nullptr, nullptr, &setting.GetChangeEvents());
  case EMIDIMappingField::Max:
    return DataModel::CreateMIDICCSettingFloatWrapper(&setting, info, &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax,
                                                      nullptr, nullptr, &setting.GetChangeEvents());
  case EMIDIMappingField::Enabled:
    break;
  }
  // The enable wrapper takes the mapping itself, with no accessors or source passed from here.
  return DataModel::CreateEnableParamWrapper<System::CMTEventProvider>(setting, info);
}

// channelRange matters only to the channel row and paramInfo only to minimum and maximum, which
// use it unchanged, without the " min" or " max" suffix of the object model's entries.
DataModel::IParamWrapper* CreateMIDIRowEntry(EMIDIRowField field, IMIDICCSetting& setting,
                                             const IConstParamInfo& paramInfo,
                                             SettingsPaneInfos::EChannelRange channelRange)
{
  using namespace SettingsPaneInfos;
  switch (field)
  {
  case EMIDIRowField::Channel:
    return DataModel::CreateMIDICCSettingIntWrapper(&setting, MakeRowChannelInfo(channelRange),
                                                    &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel);
  case EMIDIRowField::CC:
    return DataModel::CreateMIDICCSettingIntWrapper(&setting, MakeRowCCInfo(), &IMIDICCSetting::GetNumber,
                                                    &IMIDICCSetting::SetNumber);
  case EMIDIRowField::Curve:
    return DataModel::CreateMIDICCSettingCurveWrapper(&setting, MakeRowCurveInfo(), &IMIDICCSetting::GetCurve,
                                                      &IMIDICCSetting::SetCurve);
  case EMIDIRowField::Min:
    return DataModel::CreateMIDICCSettingFloatWrapper(&setting, paramInfo, &IMIDICCSetting::GetMin,
                                                      &IMIDICCSetting::SetMin, nullptr, nullptr,
                                                      &setting.GetChangeEvents());
  case EMIDIRowField::Max:
    break;
  }
  // Reached for Max, which leaves the switch so that the function ends in a return.
  return DataModel::CreateMIDICCSettingFloatWrapper(&setting, paramInfo, &IMIDICCSetting::GetMax,
                                                    &IMIDICCSetting::SetMax, nullptr, nullptr,
                                                    &setting.GetChangeEvents());
}

} // namespace Zentu::Audio::Plugin
