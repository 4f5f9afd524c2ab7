#pragma once

// The editor's own values written to the host's ports, until the plug-in takes those ports again.
// A host may take a write, refuse it (its automation plays the control), take it later, or take it
// while the control is held and set its own back at the let-go, and it need not say which: a
// preset chosen in the editor, many ports at once, would otherwise leave the plug-in on values the
// host's ports never hold. So once the host has had a port's last value for a while (kHold, as a
// let-go waits for), and the let-go for as long where the editor held the control (a host that
// holds a touched port takes the value at the let-go), the plug-in takes the port again
// (CLv2Instance::RetakePort): it runs with what the host's port holds, and the editor, which
// follows it, shows that. A host that took the write holds the editor's value, and nothing moves.
// The host's thread only.

#include "Lv2UiTouches.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace WavelornLV2 {

class CUiRetakes
{
public:
  using Clock = CUiTouches::Clock;
  static constexpr std::chrono::milliseconds kHold = CUiTouches::kHold;

  // The host was just written a value of the editor's own for the port.
  void Written(std::uint32_t port, Clock::time_point now)
  {
    const auto found = Find(port);
    if (found != m_written.end())
      found->at = now;
    else
      m_written.push_back({port, now});
  }

  // The ports whose last value, and whose let-go where the editor held the control (held(port)
  // until the host is told it), the host has had for kHold by now, forgotten; each is passed to
  // retake.
  void TakeDue(Clock::time_point now, const std::function<bool(std::uint32_t)>& held,
               const std::function<void(std::uint32_t)>& retake)
  {
    std::vector<std::uint32_t> due;
    for (SWritten& written : m_written)
    {
      if (held(written.port))
        written.at = now;
      else if (now - written.at >= kHold)
        due.push_back(written.port);
    }
    for (const std::uint32_t port : due)
    {
      m_written.erase(Find(port));
      retake(port);
    }
  }

  // Every port written and not taken again yet, forgotten; each is passed to retake.
  void TakeAll(const std::function<void(std::uint32_t)>& retake)
  {
    std::vector<SWritten> written;
    written.swap(m_written);
    for (const SWritten& entry : written)
      retake(entry.port);
  }

private:
  struct SWritten
  {
    std::uint32_t port;
    Clock::time_point at; // the last value's, or the last time the control was seen held
  };

  std::vector<SWritten>::iterator Find(std::uint32_t port)
  {
    return std::find_if(m_written.begin(), m_written.end(),
                        [port](const SWritten& written) { return written.port == port; });
  }

  std::vector<SWritten> m_written;
};

} // namespace WavelornLV2
