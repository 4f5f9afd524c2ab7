#pragma once
// A message box on screen: its text and the buttons its type asks for.

#include "Platform/Win32/User32.h"

#include <string>

namespace Win32StandIn {

// Modal; answers the button pressed (IDOK, IDCANCEL, IDYES, IDNO). Escape answers IDCANCEL when
// the box has a Cancel button, IDOK when OK is its only button, and does nothing otherwise.
int MessageBoxOnScreen(HWND owner, std::string const& text, std::string const& caption, UINT type);

} // namespace Win32StandIn
