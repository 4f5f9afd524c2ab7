#pragma once
// The keys a dialog answers wherever the focus is inside it, as people expect of one: Tab and
// Shift+Tab go round the tab stops of all its windows, Ctrl+Tab, Ctrl+Shift+Tab and
// Ctrl+Page Down / Page Up turn the pages of its tab control, and Escape and Return reach the
// dialog itself (close on Escape, default button) unless the focused control asks for them.

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

// Gives the focus to the dialog's first tab stop, unless it is inside the dialog already.
void FocusFirstControl(HWND dialog);
// True when the message was such a key of the dialog and has been handled.
bool TranslateDialogKey(HWND dialog, MSG const& message);

} // namespace GUI
} // namespace Zentu
