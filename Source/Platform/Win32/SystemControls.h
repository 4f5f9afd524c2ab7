#pragma once
// Inside of the system control classes: per-window state kept in the window's extra bytes, and
// what every control does alike (font, parent notification, painting entry).
#include "Platform/Win32/User32.h"
#include "Platform/Win32/Gdi.h"

#include <string>

namespace Win32StandIn {

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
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
// Selects the control's font (or the default GUI font) into dc.
void SelectControlFont(HDC dc, HFONT font);
RECT ClientRect(HWND window);
// A 1-pixel frame in the given system colour.
void FrameControl(HDC dc, RECT const& rect, int colorIndex);
void DrawControlText(HDC dc, std::string const& text, RECT rect, UINT format);
POINT PointFromLParam(LPARAM lParam);

} // namespace Win32StandIn
