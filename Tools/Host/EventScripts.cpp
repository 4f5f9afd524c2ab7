/*
 * Turns the text of event files into lists of parameter changes and controller events in time
 * order, and words the warnings about events a run could not apply. Text is cut into lines,
 * comments are dropped, and a scanner takes the time and then the fields of the line's kind; the
 * first bad line ends the parse with its file and line number. The lists are sorted once the whole
 * text has parsed, with ties left in file order. CEventPlayer depends on that order, since its
 * indexes only move forward until Rewind.
 */
#include "EventScripts.h"

#include "InputFiles.h"
#include "InputText.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>

namespace WavelornHost {

namespace {

// Read straight from the file's bytes, in the "C" locale whatever the user's says: a 64 MB file
// takes about a second.
class CScanner
{
public:
  // Holds pointers into the text, not a copy, so the text must outlive the scanner and whatever
  // Rest gives out.
  explicit CScanner(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

  void SkipSpace()
  {
    while (m_at != m_end && IsSpace(*m_at))
      ++m_at;
  }
  bool AtEnd()
  {
    SkipSpace();
    return m_at == m_end;
  }
  template <class Number>
  bool Read(Number& number)
  {
    SkipSpace();
    const char* end = ReadNumberAt(m_at, m_end, number);
    if (end == nullptr)
      return false;
    m_at = end;
    return true;
  }
  void Skip(std::size_t count) { m_at += count; }
  std::string_view Rest() const { return std::string_view(m_at, static_cast<std::size_t>(m_end - m_at)); }

  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

private:
  const char* m_at;
  const char* m_end;
};

std::string_view Trim(std::string_view text)
{
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The cut is at the first '#', so neither a parameter's name nor its value can hold one in an
// event file. Without a '#', find gives npos and substr keeps the whole line.
std::string_view WithoutComment(std::string_view line)
{
  return Trim(line.substr(0, line.find('#')));
}

// Calls handle(content, number) for each line that holds more than a comment; stops when it
// answers false.
template <class Handler>
bool ForEachLine(const std::string& text, Handler&& handle)
{
  const std::string_view all(text);
  int number = 1;
  // The number goes up for blank and comment lines as well, so it matches what a text editor
  // shows.
  for (std::size_t at = 0; at < all.size(); ++number)
  {
    std::size_t end = all.find('\n', at);
    if (end == std::string_view::npos)
      end = all.size();
    const std::string_view content = WithoutComment(all.substr(at, end - at));
    if (!content.empty() && !handle(content, number))
      return false;
    at = end + 1;
  }
  return true;
}

std::size_t LineCount(const std::string& text)
{
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// The time that starts a line, a word of its own. False with the message that follows
// "<file>:<line>: ".
bool ReadTime(CScanner& in, double& seconds, std::string& error)
{
  in.SkipSpace();
  const std::string_view rest = in.Rest();
  const std::string_view word = rest.substr(0, rest.find_first_of(" \t\r\v\f"));
  // "0x1 Delay" is not 0 s and a parameter "x1 Delay".
  if (!ReadWholeNumber(word, seconds))
  {
    error = Quote(word) + " is not a time in seconds";
    return false;
  }
  // A NaN has no place in an order, and the sorts that follow need one, so only finite times get
  // through.
  if (!std::isfinite(seconds) || seconds < 0.0)
  {
    error = "expected a time in seconds (0 or more) first";
    return false;
  }
  in.Skip(word.size());
  return true;
}

// Changes at one time keep the file's order. Times and places are sorted, not the changes,
// which may be large.
void SortByTime(std::vector<SParameterChange>& events)
{
  using Event = SParameterChange;
  const auto earlier = [](const Event& a, const Event& b) { return a.seconds < b.seconds; };
  if (std::is_sorted(events.begin(), events.end(), earlier))
    return;
  // Pairs compare by time, then by place, so a plain sort keeps the file's order at equal times:
  // times 2, 1, 1 become (1, 1), (1, 2), (2, 0).
  std::vector<std::pair<double, std::size_t>> order(events.size());
  for (std::size_t n = 0; n < events.size(); ++n)
    order[n] = {events[n].seconds, n};
  std::sort(order.begin(), order.end());
  std::vector<Event> sorted;
  sorted.reserve(events.size());
  for (const auto& entry : order)
    sorted.push_back(std::move(events[entry.second]));
  events.swap(sorted);
}

} // namespace

std::string Where(const std::string& name, int line)
{
  return Shown(name) + ":" + std::to_string(line) + ": ";
}

// Cuts at the first '=', so "A=b=c" gives "A" and "b=c". An empty value is accepted here, and both
// strings are overwritten even when an empty name makes the answer false.
bool SplitAssignment(const std::string& text, std::string& name, std::string& value)
{
  const auto equals = text.find('=');
  if (equals == std::string::npos)
    return false;
  name = std::string(Trim(std::string_view(text).substr(0, equals)));
  value = std::string(Trim(std::string_view(text).substr(equals + 1)));
  return !name.empty();
}

// Appends to changes and then sorts the whole list, with what it held before. After a failure the
// changes read before the bad line remain in it.
bool ParseAutomation(const std::string& text, const std::string& name, std::vector<SParameterChange>& changes,
                     std::string& error)
{
  changes.reserve(changes.size() + LineCount(text));
  const bool parsed = ForEachLine(text, [&](std::string_view content, int number) {
    CScanner in(content);
    SParameterChange change{0.0, "", "", number};
    if (!ReadTime(in, change.seconds, error))
    {
      error = Where(name, number) + error;
      return false;
    }
    const std::string_view rest = in.Rest();
    const auto equals = rest.find('=');
    if (equals != std::string_view::npos)
    {
      change.name = std::string(Trim(rest.substr(0, equals)));
      change.value = std::string(Trim(rest.substr(equals + 1)));
    }
    // Without an '=' both are still empty, so this one test also covers a line with only a time.
    if (change.name.empty() || change.value.empty())
    {
      error = Where(name, number) + "expected '<seconds> <parameter> = <value>'";
      return false;
    }
    changes.push_back(std::move(change));
    return true;
  });
  if (parsed)
    SortByTime(changes);
  return parsed;
}

bool ParseMIDI(const std::string& text, const std::string& name, std::vector<SControllerEvent>& events,
               std::string& error)
{
  events.reserve(events.size() + LineCount(text));
  const bool parsed = ForEachLine(text, [&](std::string_view content, int number) {
    CScanner in(content);
    double seconds = 0.0;
    int channel = 0;
    int controller = 0;
    int value = 0;
    if (!ReadTime(in, seconds, error))
    {
      error = Where(name, number) + error;
      return false;
    }
    if (!in.Read(channel) || !in.Read(controller) || !in.Read(value) || !in.AtEnd())
    {
      error = Where(name, number) + "expected '<seconds> <channel> <controller> <value>'";
      return false;
    }
    // The ranges are checked on int, before the values are narrowed to 16 bits. CEventPlayer
    // builds the status byte as 0xB0 + channel - 1, so 1 to 16 gives 0xB0 to 0xBF.
    if (channel < 1 || channel > 16)
    {
      error = Where(name, number) + "channel " + std::to_string(channel) + " is not between 1 and 16";
      return false;
    }
    if (controller < 0 || controller > 127 || value < 0 || value > 127)
    {
      error = Where(name, number) + "controller and value must lie between 0 and 127";
      return false;
    }
    events.push_back({seconds, static_cast<std::int16_t>(channel), static_cast<std::int16_t>(controller),
                      static_cast<std::int16_t>(value)});
    return true;
  });
  // The events are small: sorted as they are, in order of the file at one time.
  const auto earlier = [](const SControllerEvent& a, const SControllerEvent& b) { return a.seconds < b.seconds; };
  if (parsed && !std::is_sorted(events.begin(), events.end(), earlier))
    std::stable_sort(events.begin(), events.end(), earlier);
  return parsed;
}

// Rounds to the nearest frame: 0.00001 s at 44100 Hz is 0.441 and gives frame 0, 0.00002 s is
// 0.882 and gives 1. The bound stays below 2^63, about 9.22e18, since converting a larger double
// is undefined; negative or NaN results get the same far frame.
std::int64_t ToFrame(double seconds, int rate)
{
  const double frame = std::round(seconds * rate);
  return frame >= 0.0 && frame < 9.0e18 ? static_cast<std::int64_t>(frame) : std::numeric_limits<std::int64_t>::max();
}

SLeftovers CEventPlayer::GetLeftovers(std::int64_t end) const
{
  SLeftovers left;
  left.endSeconds = static_cast<double>(end) / m_rate;
  left.lateChanges = m_changes.size() - m_nextChange;
  // The list is in time order, so the first event at or after end makes the rest late too. With 10
  // events, 6 sent and events 6 and 7 timed before end, 2 count as unsent and 2 as late.
  for (std::size_t n = m_nextEvent; n < m_midi.size(); ++n)
  {
    if (ToFrame(m_midi[n].seconds, m_rate) >= end)
    {
      left.lateMIDI = m_midi.size() - n;
      break;
    }
    if (left.unsentMIDI++ == 0)
      left.firstUnsentSeconds = m_midi[n].seconds;
  }
  return left;
}

void ReportLeftovers(const SLeftovers& left, std::ostream& err)
{
  if (left.unsentMIDI > 0)
    err << "wavelorn-host: warning: " << Counted(left.unsentMIDI, "MIDI event")
        << " not sent: the plug-in takes a limited number per block and the audio ended first (the first not"
        << " sent is timed at " << left.firstUnsentSeconds << " s)\n";
  std::string late;
  if (left.lateMIDI > 0)
    late = Counted(left.lateMIDI, "MIDI event");
  if (left.lateChanges > 0)
    late += (late.empty() ? "" : " and ") + Counted(left.lateChanges, "parameter change");
  if (!late.empty())
  {
    // A stream of its own keeps the two fixed decimals from changing how err prints later numbers.
    std::ostringstream end;
    end << std::fixed << std::setprecision(2) << left.endSeconds;
    err << "wavelorn-host: warning: " << late << " timed at or after the end of the audio (" << end.str()
        << " s) not applied\n";
  }
}

bool ReadAutomationFile(const std::string& path, std::vector<SParameterChange>& changes, std::string& error)
{
  std::string text;
  return ReadTextFile(path, kMaxEventFileBytes, text, error) && ParseAutomation(text, path, changes, error);
}

bool ReadMIDIFile(const std::string& path, std::vector<SControllerEvent>& events, std::string& error)
{
  std::string text;
  return ReadTextFile(path, kMaxEventFileBytes, text, error) && ParseMIDI(text, path, events, error);
}

} // namespace WavelornHost
