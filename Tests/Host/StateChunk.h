#pragma once

// The state chunk that rows hand to the module, as a host stores it.

#include <cstdint>
#include <cstring>
#include <string>

namespace ZentuTest {

// A state chunk of the module as a host stores it: the header round the text of its document.
inline std::string StateChunk(const std::string& text)
{
  std::string chunk(56, '\0');
  const std::int32_t size = static_cast<std::int32_t>(text.size() + 57);
  const std::uint32_t type = 0x7679726E; // 'vyrn'
  std::memcpy(&chunk[0], &size, 4);
  std::memcpy(&chunk[20], &type, 4);
  return chunk + text + '\0';
}

// Controller 7 of channel 3 moving Delay (the fifth control) over its whole range, and controller
// 64 of channel 1 switching Bypass (the first): MIDI input settings of a state chunk.
constexpr const char* kDelayOnController7 =
    "<setting4><channel>3</channel><version>1</version><number>7</number><enabled>1</enabled>"
    "<curve>Linear</curve><min>0</min><max>300</max></setting4>";
constexpr const char* kBypassOnController64 =
    "<setting0><channel>1</channel><version>1</version><number>64</number><enabled>1</enabled>"
    "<curve>Linear</curve><min>0</min><max>1</max></setting0>";

// The state chunk of a preset that maps controllers as the settings given (kDelayOnController7...).
inline std::string MidiMappedStateChunk(const std::string& settings)
{
  return StateChunk("<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
                    "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>" +
                    settings + "</MIDIInputSettings></Preset>");
}

} // namespace ZentuTest
