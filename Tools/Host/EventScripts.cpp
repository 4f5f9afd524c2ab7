#include "EventScripts.h"

#include "InputFiles.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace WavelornHost {

namespace {

std::string Trim(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string WithoutComment(const std::string& line)
{
  return Trim(line.substr(0, line.find('#')));
}

// Numbers read in the "C" locale, whatever the user's locale says.
std::istringstream Numbers(const std::string& text)
{
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  return in;
}

bool ReadTime(std::istringstream& in, double& seconds)
{
  return static_cast<bool>(in >> seconds) && std::isfinite(seconds) && seconds >= 0.0;
}

std::string Where(const std::string& name, int line)
{
  return name + ":" + std::to_string(line) + ": ";
}

template <class Event>
void SortByTime(std::vector<Event>& events)
{
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.seconds < b.seconds; });
}

} // namespace

bool SplitAssignment(const std::string& text, std::string& name, std::string& value)
{
  const auto equals = text.find('=');
  if (equals == std::string::npos)
    return false;
  name = Trim(text.substr(0, equals));
  value = Trim(text.substr(equals + 1));
  return !name.empty();
}

bool ParseAutomation(const std::string& text, const std::string& name, std::vector<SParameterChange>& changes,
                     std::string& error)
{
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number)
  {
    const std::string content = WithoutComment(line);
    if (content.empty())
      continue;
    auto in = Numbers(content);
    SParameterChange change{0.0, "", "", number};
    std::string rest;
    if (!ReadTime(in, change.seconds))
    {
      error = Where(name, number) + "expected a time in seconds (0 or more) first";
      return false;
    }
    std::getline(in, rest);
    if (!SplitAssignment(rest, change.name, change.value) || change.value.empty())
    {
      error = Where(name, number) + "expected '<seconds> <parameter> = <value>'";
      return false;
    }
    changes.push_back(change);
  }
  SortByTime(changes);
  return true;
}

bool ParseMIDI(const std::string& text, const std::string& name, std::vector<SControllerEvent>& events,
               std::string& error)
{
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number)
  {
    const std::string content = WithoutComment(line);
    if (content.empty())
      continue;
    auto in = Numbers(content);
    SControllerEvent event{};
    std::string extra;
    if (!ReadTime(in, event.seconds) || !(in >> event.channel >> event.controller >> event.value) || (in >> extra))
    {
      error = Where(name, number) + "expected '<seconds> <channel> <controller> <value>'";
      return false;
    }
    if (event.channel < 1 || event.channel > 16)
    {
      error = Where(name, number) + "channel " + std::to_string(event.channel) + " is not between 1 and 16";
      return false;
    }
    if (event.controller < 0 || event.controller > 127 || event.value < 0 || event.value > 127)
    {
      error = Where(name, number) + "controller and value must lie between 0 and 127";
      return false;
    }
    events.push_back(event);
  }
  SortByTime(events);
  return true;
}

bool ReadAutomationFile(const std::string& path, std::vector<SParameterChange>& changes, std::string& error)
{
  std::string text;
  return ReadInputFile(path, kMaxEventFileBytes, text, error) && ParseAutomation(text, path, changes, error);
}

bool ReadMIDIFile(const std::string& path, std::vector<SControllerEvent>& events, std::string& error)
{
  std::string text;
  return ReadInputFile(path, kMaxEventFileBytes, text, error) && ParseMIDI(text, path, events, error);
}

} // namespace WavelornHost
