/*
 * Checks one event's bytes as a whole channel message and fills the result only after every check
 * has passed.
 */
#include "MIDIMessage.h"

namespace WavelornHost {

int ChannelDataBytes(unsigned char status)
{
  if (status < 0x80 || status >= 0xF0)
    return 0;
  const unsigned char kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool ReadChannelMessage(const unsigned char* bytes, std::size_t size, SMIDIMessage& message)
{
  if (bytes == nullptr || size == 0)
    return false;
  const int dataBytes = ChannelDataBytes(bytes[0]);
  // 0xC5 0x07 passes with size 2; a third byte fails it. Reading bytes[2] below relies on this
  // size check.
  if (dataBytes == 0 || size != static_cast<std::size_t>(dataBytes) + 1)
    return false;
  for (std::size_t b = 1; b < size; ++b)
    if (bytes[b] >= 0x80)
      return false;
  message.status = bytes[0];
  message.data1 = bytes[1];
  message.data2 = dataBytes == 2 ? bytes[2] : 0;
  return true;
}

} // namespace WavelornHost
