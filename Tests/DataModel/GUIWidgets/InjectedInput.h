#pragma once

// Input for widgets in the test host window (at screen (100, 100)), as a person would give it:
// pointer moves, buttons, the wheel, keys and typed characters, each followed by a pump.

#include "GUI/GUITestSupport.h"

#include "Platform/Win32/User32Input.h"

namespace ControlsTest {

class CInjectedInput
{
public:
  static constexpr int kHostX = 100;
  static constexpr int kHostY = 100;

  CInjectedInput() { Win32StandIn::ResetInput(); }
  ~CInjectedInput() { Win32StandIn::ResetInput(); }

  // In the host's client coordinates.
  static void MoveTo(int x, int y)
  {
    Win32StandIn::InjectMouseMove(kHostX + x, kHostY + y);
    GUITest::Pump();
  }
  static void Left(bool down) { Button(Win32StandIn::EMouseButton::left, down); }
  static void Right(bool down) { Button(Win32StandIn::EMouseButton::right, down); }
  static void Button(Win32StandIn::EMouseButton button, bool down)
  {
    Win32StandIn::InjectMouseButton(button, down);
    GUITest::Pump();
  }
  static void Wheel(int notches)
  {
    Win32StandIn::InjectMouseWheel(notches * WHEEL_DELTA);
    GUITest::Pump();
  }
  static void Key(int virtualKey, bool down)
  {
    Win32StandIn::InjectKey(virtualKey, down);
    GUITest::Pump();
  }
  static void Press(int virtualKey)
  {
    Key(virtualKey, true);
    Key(virtualKey, false);
  }
  // A character the stand-in keyboard cannot type ("+", "-"): its character message, then the
  // release of its key, to the focus window.
  static void Type(char character, int virtualKey)
  {
    HWND const focus = GetFocus();
    PostMessageA(focus, WM_CHAR, WPARAM(static_cast<unsigned char>(character)), 1);
    GUITest::Pump();
    PostMessageA(focus, WM_KEYUP, WPARAM(virtualKey), LPARAM(0xC0000001u));
    GUITest::Pump();
  }
  static void Drag(int fromX, int fromY, int toX, int toY)
  {
    MoveTo(fromX, fromY);
    Left(true);
    MoveTo(toX, toY);
    Left(false);
  }
};

} // namespace ControlsTest
