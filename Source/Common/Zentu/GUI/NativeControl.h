#pragma once
// What the native controls share: the reflected notifications they receive from their parent
// widget, and the creation of a system control window with its font.

#include "Zentu/GUI/Widget.h"

namespace Zentu {
namespace GUI {

// A parent widget hands WM_COMMAND, WM_NOTIFY and the colour messages back to the control that
// sent them as this offset plus the message.
constexpr UINT kReflectedMessage = 0xBC00;

// Creates the control window (CreateNativeControl) and sends it WM_SETFONT with font, or the
// default GUI font when null. Call with the common controls initialised.
bool CreateSystemControl(CWidget& widget, DWORD exStyle, char const* className, char const* text, DWORD style,
                         IWidget& parent, HFONT font = nullptr);

} // namespace GUI
} // namespace Zentu
