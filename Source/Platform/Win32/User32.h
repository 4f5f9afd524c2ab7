#pragma once
// user32 of the stand-in, the window core: window classes, windows in memory (tree, owners,
// z-order, styles, window longs, properties, geometry), per-thread message queues and timers.
// Names, structures and numeric values are Win32's; longs, message parameters and timer ids
// are pointer-sized. Headless: there is no screen, only a virtual one of a fixed size.
//
// Threads: a window belongs to the thread that created it, and that thread's queue receives
// its posted messages and timers. SendMessageA to a window of another thread blocks until the
// owner thread pumps (GetMessageA, PeekMessageA, WaitMessage or a send of its own); while it
// waits, the sender's own thread keeps answering messages sent to it. Every call may be made
// from any thread, except DestroyWindow and SetTimer, which only the owner thread may call.
// When a thread ends, its remaining windows disappear without messages.

#include "Platform/Win32/Types.h"

ZENTU_WIN32_HANDLE(HMENU);

#ifndef CALLBACK
#define CALLBACK
#endif

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// Window messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE wParam
constexpr WPARAM SIZE_RESTORED = 0;
// WM_SYSCOMMAND wParam
constexpr WPARAM SC_CLOSE = 0xF060;
// WM_PRINT flags
constexpr LPARAM PRF_CHECKVISIBLE = 0x0001;
constexpr LPARAM PRF_NONCLIENT = 0x0002;
constexpr LPARAM PRF_CLIENT = 0x0004;
constexpr LPARAM PRF_ERASEBKGND = 0x0008;
constexpr LPARAM PRF_CHILDREN = 0x0010;

// WM_NCHITTEST results
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTBORDER = 18;

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended window styles
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_LAYERED = 0x00080000;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Window longs (Get/SetWindowLongA and the Ptr forms are the same pointer-sized calls)
constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_HWNDPARENT = -8;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_WNDPROC = GWL_WNDPROC;
constexpr int GWLP_HINSTANCE = GWL_HINSTANCE;
constexpr int GWLP_HWNDPARENT = GWL_HWNDPARENT;
constexpr int GWLP_ID = GWL_ID;
constexpr int GWLP_USERDATA = GWL_USERDATA;

// GetWindow
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// SetWindowPos insert-after values and flags
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// ShowWindow
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// GetSystemMetrics
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CYSMCAPTION = 51;

// PeekMessageA
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

inline char const* MAKEINTATOM(ATOM atom)
{
  return reinterpret_cast<char const*>(static_cast<ULONG_PTR>(atom));
}
inline WORD LOWORD(ULONG_PTR value)
{
  return static_cast<WORD>(value & 0xFFFF);
}
inline WORD HIWORD(ULONG_PTR value)
{
  return static_cast<WORD>((value >> 16) & 0xFFFF);
}
inline LPARAM MAKELPARAM(int low, int high)
{
  return static_cast<LPARAM>(
      static_cast<DWORD>((static_cast<DWORD>(low) & 0xFFFF) | ((static_cast<DWORD>(high) & 0xFFFF) << 16)));
}

struct WNDCLASSA
{
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  char const* lpszMenuName;
  char const* lpszClassName;
};

struct CREATESTRUCTA
{
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  char const* lpszName;
  char const* lpszClass;
  DWORD dwExStyle;
};

struct MSG
{
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// --- Window classes -------------------------------------------------------------------------
// Class names compare without regard to case. A name already registered is refused (0).
// A class with windows left cannot be unregistered.
ATOM RegisterClassA(WNDCLASSA const* windowClass);
BOOL UnregisterClassA(char const* className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, char const* className, WNDCLASSA* windowClass);

// --- Windows --------------------------------------------------------------------------------
// Sends WM_CREATE (lParam = CREATESTRUCTA*); a result of -1 destroys the window again and
// answers null. Then WM_SIZE and WM_MOVE with the client size and position. A new window is
// the top of its siblings. A window that is not WS_CHILD is top-level, owned by the top-level
// ancestor of the given parent. CW_USEDEFAULT gives a child position and size 0; a top-level
// window a default place and three quarters of the screen.
HWND CreateWindowExA(DWORD exStyle, char const* className, char const* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Owner thread only. Destroys the owned windows first, then sends WM_DESTROY, destroys the
// children (top to bottom, each with its whole sequence) and sends WM_NCDESTROY last; after
// that the handle is invalid. A window already being destroyed answers FALSE.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);
HWND GetParent(HWND window); // the parent of a child, the owner of a WS_POPUP, else null
HWND SetParent(HWND window, HWND newParent);
HWND GetWindow(HWND window, UINT command);
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
// Copies the window's class name (cut to size - 1 characters); answers its length, 0 for none.
int GetClassNameA(HWND window, char* name, int size);

LONG_PTR GetWindowLongA(HWND window, int index);
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value); // answers the previous value
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);

BOOL SetWindowTextA(HWND window, char const* text);        // sends WM_SETTEXT
int GetWindowTextA(HWND window, char* text, int maxCount); // sends WM_GETTEXT
int GetWindowTextLengthA(HWND window);                     // sends WM_GETTEXTLENGTH

// Named values per window; names compare without regard to case.
BOOL SetPropA(HWND window, char const* name, HANDLE data);
HANDLE GetPropA(HWND window, char const* name);
HANDLE RemovePropA(HWND window, char const* name);

// --- Placement, visibility, enabling --------------------------------------------------------
// Children are placed in their parent's client coordinates, top-level windows on the screen.
// WM_MOVE and WM_SIZE are sent when the client position or size changes.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND window);
BOOL ShowWindow(HWND window, int command);   // answers whether it was visible; sends WM_SHOWWINDOW
BOOL IsWindowVisible(HWND window);           // the window and all its ancestors have WS_VISIBLE
BOOL EnableWindow(HWND window, BOOL enable); // answers whether it was disabled; sends WM_ENABLE
BOOL IsWindowEnabled(HWND window);

// One set of frame metrics: a sizing or dialog frame is 3 pixels, a thin border 1, the caption
// 19 (15 for tool windows), a client edge 2, a scroll bar 17, a menu bar 19.
BOOL GetWindowRect(HWND window, RECT* rect); // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
int GetSystemMetrics(int index);

// --- Messages -------------------------------------------------------------------------------
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Answers 0 for an invalid window, and when the window is destroyed or its thread ends before
// the message is handled.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A null window posts to the calling thread. Messages left for a window that is destroyed
// are dropped.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Sent messages are handled first, then posted ones in order, then WM_QUIT, then due timers.
// The window filter takes the window and its descendants; a message range of 0, 0 takes all.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message; answers 0 for WM_QUIT, -1 for a window filter that is no window.
BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax);
// Waits until something arrived in the queue since it was last looked at.
BOOL WaitMessage();
LRESULT DispatchMessageA(MSG const* message);

// --- Timers ---------------------------------------------------------------------------------
// WM_TIMER (wParam = id) is generated by the owner thread's queue once a period has passed
// and the queue holds nothing else for the window. Setting an existing id restarts it with
// the new period. Owner thread only; a null window gives a thread timer with a new id.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// Input and painting, the rest of user32.
#include "Platform/Win32/User32Controls.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Menu.h"
#include "Platform/Win32/User32Paint.h"
