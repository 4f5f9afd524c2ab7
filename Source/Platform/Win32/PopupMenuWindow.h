#pragma once
// A pop-up menu on screen: one window per open level, tracked with the mouse and the keys. In the
// deepest open level Up and Down (round the ends), Home and End, a typed first letter and the
// wheel (from the checked item when nothing is highlighted) move the highlight over the enabled
// items; Return or Space chooses it, Right and Left open and close sub-menus, Escape closes a
// level.

#include "Platform/Win32/User32.h"

namespace Win32StandIn {

struct CMenuChoice
{
  HMENU holder = nullptr; // the menu that holds the chosen item
  int position = -1;      // -1: dismissed
  UINT id = 0;
};

// Modal: shows the menu with its top-left corner at the screen point and answers the person's
// choice. rightButton: the right button chooses as well as the left.
CMenuChoice TrackPopupMenuOnScreen(HMENU menu, bool rightButton, POINT at, HWND owner);

} // namespace Win32StandIn
