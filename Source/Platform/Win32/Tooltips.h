#pragma once
// "tooltips_class32" of the stand-in: a top-level pop-up, owned by the window of its tools, that
// shows the text of a tool near the pointer. A relayed WM_MOUSEMOVE over a tool starts the
// initial delay (a window timer, so the manual timer clock of the tests drives it); the tip then
// shows below the pointer and hides again after the auto-pop delay, on TTM_ACTIVATE (FALSE) or
// when the owner goes. With a maximum tip width set, "\n" in the text starts a new line.

#include "Platform/Win32/Types.h"

#include <string>

constexpr UINT TTM_ACTIVATE = 0x0401;
constexpr UINT TTM_SETDELAYTIME = 0x0403;
constexpr UINT TTM_ADDTOOLA = 0x0404;
constexpr UINT TTM_DELTOOLA = 0x0405;
constexpr UINT TTM_RELAYEVENT = 0x0407;
constexpr UINT TTM_UPDATETIPTEXTA = 0x040C;
constexpr UINT TTM_GETTOOLCOUNT = 0x040D;
constexpr UINT TTM_SETTIPBKCOLOR = 0x0413;
constexpr UINT TTM_SETTIPTEXTCOLOR = 0x0414;
constexpr UINT TTM_GETDELAYTIME = 0x0415;
constexpr UINT TTM_GETTIPBKCOLOR = 0x0416;
constexpr UINT TTM_GETTIPTEXTCOLOR = 0x0417;
constexpr UINT TTM_SETMAXTIPWIDTH = 0x0418;

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_TRANSPARENT = 0x0100;

constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

struct TOOLINFOA
{
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  char* lpszText;
  LPARAM lParam;
};

namespace Win32StandIn {

// Default delays, in milliseconds.
constexpr UINT kTooltipInitialDelay = 500;
constexpr UINT kTooltipAutoPopDelay = 5000;

// The text of the first tool of a tooltip control ("" without tools), so that tests can read
// what would show.
std::string TooltipText(HWND tooltip);
// Lines of text the tip shows (0 without tools).
int TooltipLineCount(HWND tooltip);

} // namespace Win32StandIn
