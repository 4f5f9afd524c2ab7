#pragma once
// Inside of the system control classes: per-window state kept in the window's extra bytes, and
// what every control does alike (font, parent notification, painting entry).
#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32.h"

#include <string>

namespace Win32StandIn {

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The state of a control, made at first need and deleted with the window (WM_NCDESTROY).
template <class T>
T& ControlState(HWND window)
{
  auto* state = reinterpret_cast<T*>(GetWindowLongPtrA(window, 0));
  if (state == nullptr)
  {
    state = new T();
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(state));
  }
  return *state;
}

template <class T>
void DeleteControlState(HWND window)
{
  delete reinterpret_cast<T*>(SetWindowLongPtrA(window, 0, 0));
}

// WM_COMMAND (MAKEWPARAM (id, code), control) to the parent.
void NotifyParent(HWND control, WORD code);
// Runs draw with the paint DC on WM_PAINT, or with the given DC on WM_PRINTCLIENT.
template <class Draw>
void PaintControl(HWND window, UINT message, WPARAM wParam, Draw const& draw)
{
  if (message == WM_PRINTCLIENT)
  {
    draw(reinterpret_cast<HDC>(wParam));
    return;
  }
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  if (dc != nullptr)
    draw(dc);
  EndPaint(window, &paint);
}
// The messages every control answers alike: WM_SETFONT and WM_GETFONT with its font,
// WM_ERASEBKGND (painted over anyway), WM_PAINT and WM_PRINTCLIENT through draw. False for others.
template <class Draw>
bool CommonControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HFONT& font, Draw const& draw,
                          LRESULT& result)
{
  result = 0;
  switch (message)
  {
  case WM_SETFONT:
    font = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(static_cast<ULONG_PTR>(lParam)) != 0)
      InvalidateRect(window, nullptr, TRUE);
    return true;
  case WM_GETFONT:
    result = reinterpret_cast<LRESULT>(font);
    return true;
  case WM_ERASEBKGND:
    result = 1;
    return true;
  case WM_PAINT:
  case WM_PRINTCLIENT:
    PaintControl(window, message, wParam, draw);
    return true;
  default:
    return false;
  }
}

// Selects the control's font (or the default GUI font) into dc.
void SelectControlFont(HDC dc, HFONT font);
RECT ClientRect(HWND window);
// A 1-pixel frame in the given system colour.
void FrameControl(HDC dc, RECT const& rect, int colorIndex);
void DrawControlText(HDC dc, std::string const& text, RECT rect, UINT format);
POINT PointFromLParam(LPARAM lParam);

// A caption whose "&" marks the character that chooses the control from the keyboard ("&&" is
// a plain "&"): the text without the marks, and where the marked character is (-1: none).
struct CMnemonicText
{
  std::string text;
  int mark = -1;
};
CMnemonicText StripMnemonic(std::string const& caption);
// The marked character in lower case, or 0.
char MnemonicOf(std::string const& caption);
// DrawControlText of the caption's text on one line, its marked character underlined.
void DrawMnemonicText(HDC dc, std::string const& caption, RECT rect, UINT format);
// The dotted frame that shows which control has the keyboard.
void DrawFocusFrame(HDC dc, RECT const& rect);

} // namespace Win32StandIn
