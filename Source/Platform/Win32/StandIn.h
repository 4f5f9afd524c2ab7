#pragma once
// Controls of the Win32 stand-in for tests; no Win32 program has these.

#include <chrono>

namespace Win32StandIn {

// With a manual clock, window timers only advance when AdvanceTimerClock is called, so tests
// decide exactly when WM_TIMER is due. The manual clock starts at the present time.
void UseManualTimerClock(bool manual);
// Moves the manual clock on and wakes the threads waiting for messages.
void AdvanceTimerClock(std::chrono::milliseconds step);

} // namespace Win32StandIn
