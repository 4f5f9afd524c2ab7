// Feeds arbitrary bytes to the host's event-file readers, as an automation file and as a MIDI
// controller file: nothing may crash or hang, and what they accept is in time order with every
// value in its range.

#include "EventScripts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

template <class Event>
void CheckTimes(const std::vector<Event>& events)
{
  for (std::size_t i = 0; i < events.size(); ++i)
    if (!std::isfinite(events[i].seconds) || events[i].seconds < 0.0 ||
        (i > 0 && events[i].seconds < events[i - 1].seconds))
      std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;

  std::vector<WavelornHost::SParameterChange> changes;
  if (WavelornHost::ParseAutomation(text, "f", changes, error))
  {
    CheckTimes(changes);
    for (const auto& change : changes)
      if (change.name.empty() || change.value.empty() || change.line < 1)
        std::abort();
  }
  else if (error.rfind("f:", 0) != 0)
    std::abort();

  std::vector<WavelornHost::SControllerEvent> events;
  error.clear();
  if (WavelornHost::ParseMIDI(text, "f", events, error))
  {
    CheckTimes(events);
    for (const auto& event : events)
      if (event.channel < 1 || event.channel > 16 || event.controller < 0 || event.controller > 127 ||
          event.value < 0 || event.value > 127)
        std::abort();
  }
  else if (error.rfind("f:", 0) != 0)
    std::abort();
  return 0;
}
