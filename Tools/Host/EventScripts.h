#pragma once

// The small text files that schedule control changes and MIDI controller messages.
//
// Automation, one change per line:      <seconds>  <parameter name> = <value>
// MIDI controllers, one per line:        <seconds>  <channel 1-16>  <controller 0-127>  <value 0-127>
// Blank lines and text after '#' are ignored. Events may come in any order; they are applied
// at the start of the block that contains their time.

#include <cstdint>
#include <string>
#include <vector>

namespace WavelornHost {

struct SParameterChange
{
  double seconds;
  std::string name;
  std::string value;
  int line;
};

// Sixteen bytes: the largest event file holds millions.
struct SControllerEvent
{
  double seconds;
  std::int16_t channel;
  std::int16_t controller;
  std::int16_t value;
};
static_assert(sizeof(SControllerEvent) <= 16, "events are kept compact");

// "name=value" into its trimmed halves; false without '=' or with an empty name.
bool SplitAssignment(const std::string& text, std::string& name, std::string& value);

// False with "<path>:<line>: <reason>" in error, or "cannot read '<path>': <reason>" for a file
// that is missing, not a regular file, over kMaxEventFileBytes or unreadable.
bool ReadAutomationFile(const std::string& path, std::vector<SParameterChange>& changes, std::string& error);
bool ReadMIDIFile(const std::string& path, std::vector<SControllerEvent>& events, std::string& error);

// The same for text already in memory (name is used in messages).
bool ParseAutomation(const std::string& text, const std::string& name, std::vector<SParameterChange>& changes,
                     std::string& error);
bool ParseMIDI(const std::string& text, const std::string& name, std::vector<SControllerEvent>& events,
               std::string& error);

} // namespace WavelornHost
