#include "Platform/Win32/Screen.h"

#include "Platform/Win32/Kernel32.h"

#include <atomic>
#include <thread>

namespace Win32StandIn {

namespace {

class CNullScreen final : public IScreen
{
public:
  bool IsLive() const override { return false; }
  DWORD GetThreadId() const override { return 0; }
  bool Update() override { return true; }
  void Wait(std::chrono::steady_clock::time_point deadline) override { std::this_thread::sleep_until(deadline); }
  void Wake() override {}
};

CNullScreen g_nullScreen;
std::atomic<IScreen*> g_screen{&g_nullScreen};

} // namespace

IScreen& Screen()
{
  return *g_screen.load(std::memory_order_acquire);
}

void SetScreen(IScreen* screen)
{
  g_screen.store(screen != nullptr ? screen : &g_nullScreen, std::memory_order_release);
}

bool IsScreenLiveHere()
{
  IScreen const& screen = Screen();
  return screen.IsLive() && screen.GetThreadId() == GetCurrentThreadId();
}

} // namespace Win32StandIn
