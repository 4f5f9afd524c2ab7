#pragma once
// user32 of the stand-in: menus and pop-up menus, scroll bars of windows, accelerators and the
// common controls initialisation. Menus live in memory; TrackPopupMenu is modal: with a person at
// the screen (IsScreenLiveHere) it shows the menu as a window tracked with the mouse and keys,
// else it is answered at once from the queue of the tests (a path of item positions, or a
// dismissal).

#include "Platform/Win32/Types.h"

#include <string>
#include <vector>

ZENTU_WIN32_HANDLE(HACCEL);

constexpr UINT WM_MENUCOMMAND = 0x0126;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

// Menu items
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr DWORD MIM_STYLE = 0x00000010;
constexpr DWORD MNS_NOTIFYBYPOS = 0x08000000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Scroll bars
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Accelerators
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// Common controls
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;

struct MENUINFO
{
  DWORD cbSize;
  DWORD fMask;
  DWORD dwStyle;
  UINT cyMax;
  HBRUSH hbrBack;
  DWORD dwContextHelpID;
  ULONG_PTR dwMenuData;
};

struct MENUITEMINFOA
{
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  char* dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};

struct SCROLLINFO
{
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};

struct ACCEL
{
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

struct INITCOMMONCONTROLSEX
{
  DWORD dwSize;
  DWORD dwICC;
};

// --- Menus ----------------------------------------------------------------------------------
// A menu may be used from any thread. DestroyMenu destroys the sub-menus of its items too;
// RemoveMenu does not. The cbSize fields are not checked (32-bit callers pass smaller ones).
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
int GetMenuItemCount(HMENU menu); // -1 for a bad handle
BOOL SetMenuInfo(HMENU menu, MENUINFO const* info);
BOOL GetMenuInfo(HMENU menu, MENUINFO* info);
// By position (byPosition) or by identifier; a position past the end appends.
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA const* info);
// MIIM_STRING copies at most cch - 1 characters and a NUL into dwTypeData (when not null) and
// answers the text length in cch.
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA const* info);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Modal. A chosen item that is enabled, not a separator and holds no sub-menu is reported: with
// TPM_RETURNCMD as the answer (its identifier); otherwise posted to the owner before returning,
// as WM_MENUCOMMAND (position, holding menu) when the tracked menu has MNS_NOTIFYBYPOS, else as
// WM_COMMAND (identifier). A dismissal posts nothing and answers 0 with TPM_RETURNCMD.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, RECT const* rect);

// --- Scroll bars ----------------------------------------------------------------------------
// Per window and bar. The position is kept within [nMin, nMax - max(nPage, 1) + 1] (nMin when the
// range is smaller than a page). SetScrollInfo answers the resulting position.
int SetScrollInfo(HWND window, int bar, SCROLLINFO const* info, BOOL redraw);
BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info);

// --- Accelerators ---------------------------------------------------------------------------
HACCEL CreateAcceleratorTableA(ACCEL const* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A WM_KEYDOWN or WM_SYSKEYDOWN matching a virtual-key entry with the same Shift, Ctrl and Alt
// state is sent to window as WM_COMMAND (MAKEWPARAM (cmd, 1)) and answers 1.
int TranslateAcceleratorA(HWND window, HACCEL table, MSG* message);

// --- Common controls ------------------------------------------------------------------------
// Nothing to load here; counted so that tests can see the controls asked for them.
void InitCommonControls();
BOOL InitCommonControlsEx(INITCOMMONCONTROLSEX const* init);

namespace Win32StandIn {

struct CMenuItemRecord
{
  std::string text;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  std::vector<CMenuItemRecord> subItems; // the items of its sub-menu, if any
  bool hasSubMenu = false;
};

struct CMenuRecord
{
  HWND owner = nullptr;
  POINT point{};
  std::vector<CMenuItemRecord> items;
};

// The choice of the next TrackPopupMenu: item positions from the tracked menu down through
// sub-menus; an empty path dismisses. With an empty queue, menus are dismissed.
void QueueMenuChoice(std::vector<int> const& path);
// The pop-up menus tracked since the last call.
std::vector<CMenuRecord> TakeMenuRecords();
// As a user dragging or clicking a scroll bar: sets the track position (SB_THUMBTRACK) and sends
// WM_VSCROLL or WM_HSCROLL with the code to the window.
void InjectScroll(HWND window, int bar, int code, int trackPosition = 0);
// Calls of InitCommonControls and InitCommonControlsEx so far.
int CommonControlsInitCount();

} // namespace Win32StandIn
