#include "Lv2UiScreen.h"

#include "Platform/Win32/Kernel32.h"

#include <mutex>

namespace WavelornLV2 {

namespace {

// The open screen, while an editor holds it, and its lock. Never destroyed: the editors' thread
// may still open or close it while exit() runs the process's exit handlers.
struct SOpen
{
  std::mutex lock;
  std::weak_ptr<CUiScreen> screen;
};

SOpen& Opened()
{
  static SOpen& open = *new SOpen;
  return open;
}

} // namespace

std::shared_ptr<CUiScreen> CUiScreen::Acquire(std::string& error)
{
  SOpen& known = Opened();
  std::lock_guard<std::mutex> guard(known.lock);
  if (std::shared_ptr<CUiScreen> open = known.screen.lock())
  {
    if (open->m_screen.GetThreadId() == GetCurrentThreadId())
      return open;
    error = "the editors of this process are shown by another thread";
    return nullptr;
  }
  std::shared_ptr<CUiScreen> screen(new CUiScreen());
  screen->m_screen.SetGuest();
  screen->m_screen.SetWindowClass("wavelorn", "Wavelorn");
  if (!screen->m_screen.Open(nullptr, error))
    return nullptr;
  Win32StandIn::SetScreen(&screen->m_screen);
  known.screen = screen;
  return screen;
}

CUiScreen::~CUiScreen()
{
  if (&Win32StandIn::Screen() == &m_screen)
    Win32StandIn::SetScreen(nullptr);
}

} // namespace WavelornLV2
