/*
 * Offers the last controller message and the fields of the MIDI mappings to a skin model, creating
 * objects only for ids the model reports as used. PublishMIDIObjectModel handles the message
 * first, then the input and output mappings. A mapping field gets a wrapper around its setting and
 * a timer proxy around that wrapper, while both message entries share one polling view. That view
 * refers to the controller's message, so the controller must outlive it.
 */
#include "Zentu/Audio/Plugin/MIDIObjectModel.h"

#include "Zentu/Audio/Plugin/MIDICCMessageTimerProxy.h"
#include "Zentu/Audio/Plugin/MIDIValueWrappers.h"
#include "Zentu/CoreUtilities/DestroyAdapter.h"
#include "Zentu/DataModel/Objects/CaptureParamTimerProxy.h"

#include <algorithm>

namespace Zentu::Audio::Plugin {

using DataModel::Objects::IConstParamInfo;

namespace {

constexpr int kOwned = 1;
constexpr EMIDIMappingField kMappingFields[] = {EMIDIMappingField::Channel, EMIDIMappingField::CC,
                                                EMIDIMappingField::Min, EMIDIMappingField::Max,
                                                EMIDIMappingField::Enabled};

bool PublishLastMessage(SkinEngine::ISkinModel& model, IConstMIDICCMessage& message, System::ITimerProvider& timers)
{
  const int channelFlags = model.GetExposure().GetParamUseFlags(MIDIEntryIds::kLastMessageChannel);
  const int ccFlags = model.GetExposure().GetParamUseFlags(MIDIEntryIds::kLastMessageCC);
  // Nothing asked for counts as success. Leaving here also avoids a running timer, as the view's
  // constructor starts one.
  if (channelFlags == 0 && ccFlags == 0)
    return true;
  // Handed over before its wrappers are registered: the model deletes it after them.
  auto* view = new CConstMIDICCMessageTimerProxy(message, timers);
  model.TakeOwnership(new CoreUtilities::TDestroyAdapter<CConstMIDICCMessageTimerProxy>(view));
  bool result = true;
  if (channelFlags != 0)
    result = model.AddConstParam(MIDIEntryIds::kLastMessageChannel,
                                 CreateMIDIMessageEntry(EMIDIMessageField::Channel, *view), channelFlags, kOwned) &&
             result;
  if (ccFlags != 0)
    result = model.AddConstParam(MIDIEntryIds::kLastMessageCC, CreateMIDIMessageEntry(EMIDIMessageField::CC, *view),
                                 ccFlags, kOwned) &&
             result;
  return result;
}

bool PublishMappings(SkinEngine::ISkinModel& model, Containers::IVector<IMIDICCSetting>& mappings,
                     const Containers::IConstVector<IConstParamInfo>& infos, bool output,
                     System::ITimerProvider& timers)
{
  bool result = true;
  // Mapping i belongs to info i, so only indexes present in both lists are published: 8 mappings
  // and 5 infos give 0 to 4.
  const int count = std::min(mappings.GetCount(), infos.GetCount());
  for (int i = 0; i < count; ++i)
  {
    IMIDICCSetting* mapping = mappings.Get(i);
    const IConstParamInfo* info = infos.Get(i);
    // A gap in either list is passed over without making the result false.
    if (mapping == nullptr || info == nullptr)
      continue;
    for (EMIDIMappingField field : kMappingFields)
    {
      // Direction, index and field together form the id. Its flags are looked up before anything
      // is allocated, so unused fields cost no wrapper or timer proxy.
      const Core::CCharString id = MakeMIDIMappingId(output, i, field);
      const int flags = model.GetExposure().GetParamUseFlags(id.GetString());
      if (flags == 0)
        continue;
      // The model keeps the wrapper past its proxy: registered objects go before handed-over ones.
      DataModel::IParamWrapper* wrapper = CreateMIDIMappingEntry(field, *mapping, *info);
      model.TakeOwnership(new CoreUtilities::TDestroyAdapter<DataModel::IParamWrapper>(wrapper));
      auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(*wrapper, timers);
      // AddParam is called before the earlier result is looked at, so one refused entry does not
      // keep the rest from being added.
      result =
          model.AddParam(id.GetString(), static_cast<SkinEngine::IParamTimerProxy*>(proxy), flags, kOwned) && result;
    }
  }
  return result;
}

} // namespace

bool PublishMIDIObjectModel(SkinEngine::ISkinModel& model, IMIDIController& controller,
                            const Containers::IConstVector<IConstParamInfo>& inputInfos,
                            const Containers::IConstVector<IConstParamInfo>& outputInfos)
{
  System::ITimerProvider* timers = model.GetTimerProvider();
  // The view and the proxies all need a timer provider, so without one the function fails before
  // creating anything.
  if (timers == nullptr)
    return false;
  bool result = PublishLastMessage(model, controller.GetLastMessage(), *timers);
  // Each group is published even if the one before it failed. False therefore means that at least
  // one entry was refused, while others may already be in the model.
  result = PublishMappings(model, controller.GetInputCCSettings(), inputInfos, false, *timers) && result;
  result = PublishMappings(model, controller.GetOutputCCSettings(), outputInfos, true, *timers) && result;
  return result;
}

} // namespace Zentu::Audio::Plugin
