#pragma once

// How a MIDI CC setting turns controller values into parameter values and back, through its
// response curve. Pure functions, safe on the audio thread (no lock, no allocation).

#include "Zentu/Audio/Plugin/MIDICCSetting.h"

namespace Zentu::Audio::Plugin {

// True when an enabled input setting listens to a controller message: its channel is 0 (any)
// or equals channel (1 to 16) and its controller number equals number.
bool MatchesMIDICC(const IMIDICCSetting& setting, int channel, int number);

// The parameter value a controller value (0 to 127; other values are masked to 7 bits as the
// wire carries them) stands for: min + curve(value / 127) * (max - min).
float MIDICCValueToParamValue(const IMIDICCSetting& setting, int ccValue);

// The controller value (0 to 127) an output parameter value is sent as: the value normalised to
// [min, max] (v - min when the range is empty) and clamped to [0, 1], then curved and rounded.
// A NaN value sends 0.
int ParamValueToMIDICCValue(const IMIDICCSetting& setting, float value);

} // namespace Zentu::Audio::Plugin
