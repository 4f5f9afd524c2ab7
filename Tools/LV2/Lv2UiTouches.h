#pragma once

// What a host that gives ui:touch is told of a person taking hold of a control and letting go. A
// host's touch automation records a held control as its transport moves on, and plays its lane
// again once the control is let go: a value set and let go of in one instant (typed into a box
// and entered, a key step, a drag let go at once) would be let go of before anything recorded it,
// and the lane would keep its old value. So a let-go is told only once the host has had the
// gesture's last value for a while (kHold), as it has a drag's last value while the button is
// still down; a control taken hold of again meanwhile goes on in the same gesture. A gesture that
// set nothing and ended within one idle call is not told at all. The host's thread only.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace WavelornLV2 {

class CUiTouches
{
public:
  using Clock = std::chrono::steady_clock;
  // Several periods of a host's audio and of its automation's recording, and still well inside
  // the time a hand rests on a knob after its last move.
  static constexpr std::chrono::milliseconds kHold{250};

  // tell(port, grabbed) reaches the host.
  explicit CUiTouches(std::function<void(std::uint32_t, bool)> tell) : m_tell(std::move(tell)) {}

  // The editor took hold of the port's control.
  void Grab(std::uint32_t port, Clock::time_point now)
  {
    SHeld* const held = Find(port);
    if (held == nullptr)
    {
      m_held.push_back({port, false, false, now});
      return;
    }
    // Taken hold of again before the let-go was told: the host's gesture goes on.
    held->lettingGo = false;
    held->since = std::max(held->since, now);
  }

  // Before the host is told a value of the port: a grab not told yet is told first.
  void BeforeValue(std::uint32_t port, Clock::time_point now)
  {
    SHeld* const held = Find(port);
    if (held == nullptr)
      return;
    TellGrab(*held);
    // A value told after the let-go leaves the let-go's time alone: a controller's stream of values
    // never keeps a control held.
    if (!held->lettingGo)
      held->since = now;
  }

  // The editor let go of the port's control.
  void LetGo(std::uint32_t port)
  {
    SHeld* const held = Find(port);
    if (held == nullptr)
      return;
    if (!held->told)
    {
      Forget(port);
      return;
    }
    held->lettingGo = true;
  }

  // The end of an idle call's batch: grabs without a value yet are told (the person holds the
  // control), and the let-gos whose hold is over.
  void Settle(Clock::time_point now)
  {
    for (SHeld& held : m_held)
      if (!held.lettingGo)
        TellGrab(held);
    std::vector<std::uint32_t> due;
    for (const SHeld& held : m_held)
      if (held.lettingGo && now - held.since >= kHold)
        due.push_back(held.port);
    for (const std::uint32_t port : due)
    {
      Forget(port);
      m_tell(port, false);
    }
  }

  // The editor is closing: every control the host was told is held is let go now.
  void LetGoOfAll()
  {
    std::vector<SHeld> held;
    held.swap(m_held);
    for (const SHeld& entry : held)
      if (entry.told)
        m_tell(entry.port, false);
  }

  bool IsHeld(std::uint32_t port) const
  {
    return std::any_of(m_held.begin(), m_held.end(),
                       [port](const SHeld& held) { return held.port == port && held.told; });
  }

private:
  struct SHeld
  {
    std::uint32_t port;
    bool told;               // the host was told the grab
    bool lettingGo;          // the editor let go; the host is told once the hold is over
    Clock::time_point since; // the grab or the last value told while held
  };

  SHeld* Find(std::uint32_t port)
  {
    const auto found =
        std::find_if(m_held.begin(), m_held.end(), [port](const SHeld& held) { return held.port == port; });
    return found != m_held.end() ? &*found : nullptr;
  }
  void Forget(std::uint32_t port)
  {
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(), [port](const SHeld& held) { return held.port == port; }),
                 m_held.end());
  }
  void TellGrab(SHeld& held)
  {
    if (held.told)
      return;
    held.told = true;
    m_tell(held.port, true);
  }

  std::function<void(std::uint32_t, bool)> m_tell;
  std::vector<SHeld> m_held;
};

} // namespace WavelornLV2
