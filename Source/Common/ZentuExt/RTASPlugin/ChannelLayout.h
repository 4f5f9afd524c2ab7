#pragma once

// The channel layout of the plug-in's effect types, from its filter's process description.

#include "Zentu/Audio/DSP/ProcessInfo.h"

#include <cstdint>

namespace ZentuExt {
namespace RTASPlugin {

// Inputs and outputs of the description; a side without channels takes the other side's count,
// and a description without any gives a stereo layout.
void GetChannelCounts(const Zentu::Audio::DSP::IProcessInfo& description, int& inputs, int& outputs);

// The host's stem-format code of a channel count; -1 where the host has none.
std::int32_t ChannelCountToStemFormat(int count);

} // namespace RTASPlugin
} // namespace ZentuExt
