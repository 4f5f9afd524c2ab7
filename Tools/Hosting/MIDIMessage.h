#pragma once

// The MIDI messages a host hands the module's input, read from the bytes of one event as the LV2
// plug-in's atom port and the host program's JACK input carry them: each event one whole message.
// A message is taken only when every byte is where MIDI puts it; any other is dropped whole, since
// a byte read as another (a missing value as 0, a status bit masked off) would move a control the
// sender never meant to move, or teach MIDI Learn a controller nobody sent.

#include <cstddef>

namespace WavelornHost {

// A channel message: its status byte (channel in the low nibble) and data bytes; data2 is 0 for a
// message that has one data byte.
struct SMIDIMessage
{
  unsigned char status = 0;
  unsigned char data1 = 0;
  unsigned char data2 = 0;
};

// How many data bytes a channel message of that status byte has: 1 (program change, channel
// pressure) or 2; 0 when the byte starts no channel message (a data byte, a system message's).
int ChannelDataBytes(unsigned char status);

// Reads one whole channel message: its status byte, then exactly its data bytes, each below 0x80.
// False, message untouched, for anything else: a system message (exclusive, common, real-time),
// a data byte first (running status, which events that carry whole messages never use), a byte
// short or more, a data byte of 0x80 or above.
bool ReadChannelMessage(const unsigned char* bytes, std::size_t size, SMIDIMessage& message);

} // namespace WavelornHost
