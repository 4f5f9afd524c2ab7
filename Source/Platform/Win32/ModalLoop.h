#pragma once
// The modal loop of the stand-in's own windows (pop-up menus, message boxes, file dialogs)
// while a person is at the screen, and the drawing they share.

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32.h"

#include <functional>

namespace Win32StandIn {

// Sees each message before it is dispatched; true when it handled the message itself.
using TModalFilter = std::function<bool(MSG const&)>;

// Pumps the calling thread's messages and the screen until done answers true (answers true).
// Ends early (answers false) when the screen goes away, the watched window is destroyed (its
// owner closed under it) or it or a window it belongs to is taken away from the screen by another
// program, or a WM_QUIT arrives (posted again for the loop outside).
bool RunModalLoop(HWND watched, std::function<bool()> const& done, TModalFilter const& filter = nullptr);

// Registers a private window class of the stand-in once; answers its name.
char const* RegisterModalClass(char const* name, WNDPROC procedure);

// The font and colours of the stand-in's own windows, selected into the DC.
void UseModalFont(HDC dc);

// Where a window of that size goes to be centred on the owner (on the screen without one),
// kept on the screen.
POINT CentredOn(HWND owner, SIZE size);

} // namespace Win32StandIn
