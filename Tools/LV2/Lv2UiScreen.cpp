#include "Lv2UiScreen.h"

#include "Platform/Win32/Kernel32.h"

#include <mutex>

namespace WavelornLV2 {

namespace {

std::mutex g_lock;
std::weak_ptr<CUiScreen> g_screen; // the open screen, while an editor holds it

} // namespace

std::shared_ptr<CUiScreen> CUiScreen::Acquire(std::string& error)
{
  std::lock_guard<std::mutex> guard(g_lock);
  if (std::shared_ptr<CUiScreen> open = g_screen.lock())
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
  g_screen = screen;
  return screen;
}

CUiScreen::~CUiScreen()
{
  if (&Win32StandIn::Screen() == &m_screen)
    Win32StandIn::SetScreen(nullptr);
}

} // namespace WavelornLV2
