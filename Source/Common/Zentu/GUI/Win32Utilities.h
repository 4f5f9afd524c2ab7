#pragma once
// Small Win32 helpers over window handles, shared by native widgets and windows. A null or
// invalid handle gives zero results and changes nothing.

#include "Zentu/Core/CharString.h"
#include "Zentu/Graphics/2DRectangle.h"
#include "Zentu/Graphics/RGBColor.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

// The property that carries a framework object: a pointer-sized GlobalAlloc block.
extern char const* const kWidgetProperty; // "_CWidgetBase::Ptr_"
extern char const* const kWindowProperty; // "_CWindowBase::Ptr_"
void* GetWin32Property(HWND window, char const* name);
void SetWin32Property(HWND window, char const* name, void* object);
// Removes the property and frees its block.
void RemoveWin32Property(HWND window, char const* name);

bool HasWin32Style(HWND window, DWORD style);
void SetWin32Style(HWND window, DWORD style, bool on);
bool HasWin32ExStyle(HWND window, DWORD style);
void SetWin32ExStyle(HWND window, DWORD style, bool on);

Core::CCharString GetWin32WindowText(HWND window);
void SetWin32WindowText(HWND window, char const* text);

void ShowWin32Window(HWND window, bool show);
void EnableWin32Window(HWND window, bool enable);
void FocusWin32Window(HWND window);
void DestroyWin32Window(HWND window);
// z-order moves with SWP_NOMOVE, SWP_NOSIZE, SWP_NOACTIVATE and SWP_NOOWNERZORDER.
void MoveWin32WindowToTop(HWND window);
void MoveWin32WindowTopMost(HWND window, bool topMost);
void MoveWin32WindowAfter(HWND window, HWND after);

Core::C2DRectangle GetWin32WindowScreenRect(HWND window);
// A child's window rectangle in its parent's client coordinates; a top-level one on screen.
Core::C2DRectangle GetWin32WindowRectInParent(HWND window);
// The client area relative to the window's own top-left corner.
Core::C2DRectangle GetWin32ClientArea(HWND window);
Core::C2DPoint GetWin32ClientSize(HWND window);
void MoveWin32WindowBy(HWND window, Core::C2DPoint const& offset);
void MoveWin32ChildWindowBy(HWND window, Core::C2DPoint const& offset);
// Resizes the window so that its client area has the size (frame of its styles and menu).
void SetWin32ClientSize(HWND window, Core::C2DPoint const& size);
HWND GetTopLevelWin32Window(HWND window);

Core::C2DPoint GetCursorScreenPosition();
// 0: window text colour; 1 and 2: window colour; others black.
Graphics::CRGBColor GetSystemColor(int kind);

// The opacity of a top-level window: layered below 1, not layered at 1.
void SetWin32WindowOpacity(HWND window, float opacity);

void ShowErrorMessage(HWND owner, char const* text, char const* caption);
void ShowWarningMessage(HWND owner, char const* text, char const* caption);
void ShowInformationMessage(HWND owner, char const* text, char const* caption);

} // namespace GUI
} // namespace Zentu
