#pragma once
// user32 of the stand-in, input: the pointer, mouse capture and tracking, keyboard focus and
// key state, cursors and message boxes. Tests drive it through the injection calls of
// Win32StandIn below, which act as a person at the screen would:
//
//  - The mouse goes to the capture window, else to the window under the point: the topmost
//    visible, enabled window whose rectangle holds it, descending into children; a window that
//    answers WM_NCHITTEST with HTTRANSPARENT passes it to the next one below (sibling, then
//    parent). Client mouse messages are posted with client coordinates (signed 16-bit) and the
//    MK_ flags; a move first sends WM_SETCURSOR (not while captured).
//  - A second press of the same button on the same window of a CS_DBLCLKS class within the
//    double-click time and 2 pixels becomes WM_xBUTTONDBLCLK.
//  - TrackMouseEvent: WM_MOUSELEAVE when the pointer leaves the window (at once when it is
//    not over it); WM_MOUSEHOVER when the pointer rests (InjectMouseRest). Each ends the
//    tracking it answers.
//  - Keys and the wheel go to the focus window; TranslateMessage posts WM_CHAR (Ctrl with a
//    letter types its control character, as Ctrl+A types 1).
// All state is process-wide; windows of several threads share it.

#include "Platform/Win32/User32.h"

#include <string>
#include <vector>

typedef short SHORT;

// Messages
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_HOTKEY = 0x0312;

// Mouse key flags (wParam of mouse messages)
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;
constexpr int WHEEL_DELTA = 120;

// Virtual keys
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60; // to VK_NUMPAD0 + 9
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70; // to VK_F1 + 11 (F12)
constexpr int VK_F4 = 0x73;
constexpr int VK_F12 = 0x7B;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_PLUS = 0xBB;   // "=" and, with Shift, "+"
constexpr int VK_OEM_COMMA = 0xBC;  // ","
constexpr int VK_OEM_MINUS = 0xBD;  // "-"
constexpr int VK_OEM_PERIOD = 0xBE; // "."
constexpr int VK_OEM_1 = 0xBA;      // ";" and ":" (US layout)
constexpr int VK_OEM_2 = 0xBF;      // "/" and "?"
constexpr int VK_OEM_3 = 0xC0;      // "`" and "~"
constexpr int VK_OEM_4 = 0xDB;      // "[" and "{"
constexpr int VK_OEM_5 = 0xDC;      // "\" and "|"
constexpr int VK_OEM_6 = 0xDD;      // "]" and "}"
constexpr int VK_OEM_7 = 0xDE;      // "'" and '"'
constexpr int VK_OEM_102 = 0xE2;    // the key beside the left Shift on many layouts
constexpr int VK_PACKET = 0xE7;     // a key that only types a character

// Hot key modifiers
constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;

// WM_GETDLGCODE answers
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// TrackMouseEvent
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

// The header of WM_NOTIFY's lParam.
struct NMHDR
{
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct TRACKMOUSEEVENT
{
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};

// System cursors (MAKEINTRESOURCE identifiers)
inline char const* MAKEINTRESOURCEA(WORD id)
{
  return reinterpret_cast<char const*>(static_cast<ULONG_PTR>(id));
}
inline char const* const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline char const* const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline char const* const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline char const* const IDC_CROSS = MAKEINTRESOURCEA(32515);
inline char const* const IDC_UPARROW = MAKEINTRESOURCEA(32516);
inline char const* const IDC_SIZENWSE = MAKEINTRESOURCEA(32642);
inline char const* const IDC_SIZENESW = MAKEINTRESOURCEA(32643);
inline char const* const IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline char const* const IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline char const* const IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline char const* const IDC_NO = MAKEINTRESOURCEA(32648);
inline char const* const IDC_HAND = MAKEINTRESOURCEA(32649);
inline char const* const IDC_APPSTARTING = MAKEINTRESOURCEA(32650);

// Message boxes
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Focus, activation, capture
HWND SetFocus(HWND window); // WM_KILLFOCUS to the old, WM_SETFOCUS to the new; answers the old
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture(); // WM_CAPTURECHANGED to the window that had it
HWND GetCapture();
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
UINT GetDoubleClickTime(); // 500 ms

// Keys: the high bit (negative) while down, the low bit toggled by each press.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
// Posts WM_CHAR (WM_SYSCHAR) for a key down of a key that types a character.
BOOL TranslateMessage(MSG const* message);

// The pointer
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y); // moves the pointer as InjectMouseMove does
HWND WindowFromPoint(POINT point);

// Cursors. LoadCursorA gives the shared system cursors (null instance, IDC_ identifiers);
// DeleteObject and DestroyCursor leave them alive. CreateIconFromResourceEx makes a cursor from
// the bytes of one cursor image in memory (two hot spot words, then the DIB), checked like a file.
HCURSOR LoadCursorA(HINSTANCE instance, char const* name);
HCURSOR SetCursor(HCURSOR cursor); // answers the previous one
HCURSOR GetCursor();
HICON CreateIconFromResourceEx(BYTE* bits, DWORD size, BOOL icon, DWORD version, int width, int height, UINT flags);

// Modal. With a person at the screen (IsScreenLiveHere) a window centred on the owner shows the
// text and the type's buttons (MB_DEFBUTTONn the default); else it is answered at once from the
// queue of the tests (IDOK, or IDYES for MB_YESNO kinds, when the queue is empty). Either way
// the box is recorded.
int MessageBoxA(HWND owner, char const* text, char const* caption, UINT type);

namespace Win32StandIn {

enum class EMouseButton
{
  left,
  right,
  middle,
};

void InjectMouseMove(int screenX, int screenY);
void InjectMouseButton(EMouseButton button, bool down);
// Press and release, at the pointer.
void InjectClick(EMouseButton button);
// delta in WHEEL_DELTA units of 1/120 notch.
void InjectMouseWheel(int delta);
// typed: what a press types with the keyboard's layout and the modifiers held (UTF-8, "" for
// nothing); TranslateMessage posts it as WM_CHAR, a message a byte, for that very press (its
// WM_KEYDOWN carries it as its scan code). Null: the stand-in's own US layout decides.
void InjectKey(int virtualKey, bool down, char const* typed = nullptr);
// The modifier keys the person holds, as the input device tells with each of its events: a
// modifier let go while another program had the keyboard never came as a key, and one pressed
// there never went down here. The key table follows at once, without messages; a side already
// down stays down, and a modifier held on no known side counts as its left key.
void InjectHeldModifiers(bool shift, bool control, bool alt);
// The pointer rests: WM_MOUSEHOVER for a window that tracks hovering under it.
void InjectMouseRest();
// Whether the calling thread's queue still holds mouse or key messages. Input is addressed (the
// capture, the focus, the window under the pointer) when it is injected: an injector hands in
// the next input only once these are taken, so that it goes where the earlier input left things.
bool HasQueuedInput();
// Forgets the pointer, buttons, keys, capture, focus, tracking and cursor (between tests).
void ResetInput();

struct CMessageBoxRecord
{
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
void QueueMessageBoxAnswer(int answer);
// The message boxes shown since the last call.
std::vector<CMessageBoxRecord> TakeMessageBoxes();

} // namespace Win32StandIn
