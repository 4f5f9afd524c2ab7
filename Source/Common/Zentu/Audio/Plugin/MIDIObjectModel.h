#pragma once

// The MIDI share of the object model that skins bind to: the channel and controller number of
// the last message ("midi.last_message.channel", ".cc"), read through a timer-polled view of
// the message, and the five fields of every input and output mapping ("midi.input<i>.channel"
// ... "midi.output<i>.enabled"), each kept in the model and published through a parameter
// timer proxy, so that changes made on any thread reach the skin on the timer's thread.
// Only identifiers the skin uses are published.
//
// Lifetime: the controller must outlive the model's Clear (its mappings and message are
// listened to until then).

#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/Containers/Vector.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/SkinEngine/SkinModel.h"

namespace Zentu::Audio::Plugin {

// inputInfos[i] / outputInfos[i] describe parameter i (names and ranges of its entries); a
// mapping without an info is not published. False when the model has no timer provider
// (nothing is published then) or when an add failed (duplicate identifier, logged by the model).
bool PublishMIDIObjectModel(SkinEngine::ISkinModel& model, IMIDIController& controller,
                            const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputInfos,
                            const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputInfos);

} // namespace Zentu::Audio::Plugin
