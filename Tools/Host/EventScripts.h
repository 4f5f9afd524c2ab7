#pragma once

// The small text files that schedule control changes and MIDI controller messages.
//
// Automation, one change per line:      <seconds>  <parameter name> = <value>
// MIDI controllers, one per line:        <seconds>  <channel 1-16>  <controller 0-127>  <value 0-127>
// Blank lines and text after '#' are ignored. Events may come in any order; they are applied
// at the start of the block that contains their time (a controller message at its offset in
// it). CEventPlayer sends them so, for a render as for the live window's laps.

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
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

// "<name>:<line>: ", where a message about a line of an event file starts, the name shown as
// every message shows one.
std::string Where(const std::string& name, int line);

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

// The frame of a time at a rate; a time too far off for a frame number is never reached.
std::int64_t ToFrame(double seconds, int rate);

// A parameter change with its control and value found among the instance's.
struct SResolvedChange
{
  std::int64_t frame;
  std::int32_t control;
  std::int32_t value;
};

// The events a pass over the audio could not apply.
struct SLeftovers
{
  double endSeconds = 0.0;
  std::size_t unsentMIDI = 0; // timed within the audio, still queued when it ended
  double firstUnsentSeconds = 0.0;
  std::size_t lateMIDI = 0; // timed at or after the end
  std::size_t lateChanges = 0;
};

// Warnings that name the events never applied; nothing when there are none.
void ReportLeftovers(const SLeftovers& left, std::ostream& err);

// Sends the changes and controller messages of the event files to an instance, block by block,
// in time order. Frames count from the input's start; Rewind starts the files again, for an
// input played in a loop.
class CEventPlayer
{
public:
  CEventPlayer() = default;
  CEventPlayer(std::vector<SResolvedChange> changes, std::vector<SControllerEvent> midi, int rate)
    : m_changes(std::move(changes)), m_midi(std::move(midi)), m_rate(rate)
  {
  }

  // Before the block of count frames that starts at frame start: the changes due within it are
  // set, its controller messages queued at their offsets. What one block's queue cannot take
  // goes with the next block, in order. Target has SetControl(control, value) and
  // QueueMIDI(offset, status, data1, data2), which is false when the queue is full.
  template <class Target>
  void BeforeBlock(Target& target, std::int64_t start, int count)
  {
    const std::int64_t end = start + count;
    for (; m_nextChange < m_changes.size() && m_changes[m_nextChange].frame < end; ++m_nextChange)
      target.SetControl(m_changes[m_nextChange].control, m_changes[m_nextChange].value);
    for (; m_nextEvent < m_midi.size(); ++m_nextEvent)
    {
      const SControllerEvent& event = m_midi[m_nextEvent];
      const std::int64_t frame = ToFrame(event.seconds, m_rate);
      if (frame >= end)
        break;
      const auto offset = static_cast<std::int32_t>(std::max<std::int64_t>(frame - start, 0));
      if (!target.QueueMIDI(offset, static_cast<unsigned char>(0xB0 + event.channel - 1),
                            static_cast<unsigned char>(event.controller), static_cast<unsigned char>(event.value)))
        break;
    }
  }
  // Plays the files again from their start.
  void Rewind()
  {
    m_nextChange = 0;
    m_nextEvent = 0;
  }
  // What was not applied when the audio ended at frame end.
  SLeftovers GetLeftovers(std::int64_t end) const;
  bool IsEmpty() const { return m_changes.empty() && m_midi.empty(); }

private:
  std::vector<SResolvedChange> m_changes;
  std::vector<SControllerEvent> m_midi;
  int m_rate = 44100;
  std::size_t m_nextChange = 0;
  std::size_t m_nextEvent = 0;
};

} // namespace WavelornHost
