// Events read from window messages, and the keys a native control asks for.

#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/Win32Events.h"

#include "Platform/Win32/User32.h"

#include <gtest/gtest.h>

using namespace Zentu;
using namespace Zentu::GUI;

namespace {

// Builds the event without a window, so these tests exercise only the decoding of message, wParam
// and lParam.
CWin32NativeEvent Message(UINT message, WPARAM wParam, LPARAM lParam)
{
  return CWin32NativeEvent(nullptr, message, wParam, lParam);
}

TEST(EventsTest, PositionsAreSignedAndWheelDeltasAreWholeNotches)
{
  CWin32NativeEvent const move = Message(WM_MOUSEMOVE, MK_XBUTTON2, MAKELPARAM(-5, 7));
  CWin32MouseEvent mouse(move);
  // The coordinates are signed 16-bit halves of lParam: -5 travels as 0xFFFB and would read as
  // 65531 without sign extension. The offset is then added, so (-5, 7) plus (10, -7) gives (5, 0).
  EXPECT_EQ(mouse.GetPosition(), Core::C2DPoint(-5, 7));
  mouse.SetOffset(Core::C2DPoint(10, -7));
  EXPECT_EQ(mouse.GetPosition(), Core::C2DPoint(5, 0));
  EXPECT_TRUE(mouse.IsButtonDown(eButtonExtra));
  EXPECT_FALSE(mouse.IsButtonDown(eButtonLeft));
  EXPECT_FALSE(mouse.IsButtonDown(7));
  EXPECT_TRUE(mouse.IsAnyButtonDown());

  struct Case
  {
    int raw;
    int notches;
  };
  // One notch is 120 raw units and the division truncates toward zero, so 60 and -119 both give 0
  // while 240 gives 2.
  for (Case const c : {Case{60, 0}, Case{-120, -1}, Case{240, 2}, Case{-119, 0}})
  {
    // The delta sits in the high word of wParam. Going through short and WORD keeps only its 16
    // bits: -120 becomes 0xFF88 and its sign cannot spill into higher bits.
    CWin32NativeEvent const wheel = Message(WM_MOUSEWHEEL, WPARAM(WORD(short(c.raw))) << 16, 0);
    EXPECT_EQ(CWin32MouseWheelEvent(wheel).GetDelta(), c.notches) << c.raw;
  }
  CWin32NativeEvent const size = Message(WM_SIZE, 0, MAKELPARAM(640, 480));
  EXPECT_EQ(CWin32SizeEvent(size).GetSize(), Core::C2DPoint(640, 480));
}

TEST(EventsTest, KeysCharactersAndRepeatCounts)
{
  struct Case
  {
    UINT message;
    WPARAM key;
    IKeyEvent::EKey expected;
    char character;
  };
  // The message decides how the same number is read: 13 in WM_CHAR is the character '\r', in
  // WM_KEYDOWN it is the Return key. Key messages carry no character and answer char(0xFF).
  Case const cases[] = {
      {WM_CHAR, 'a', IKeyEvent::eCharacter, 'a'},
      {WM_CHAR, VK_RETURN, IKeyEvent::eCharacter, '\r'},
      {WM_KEYDOWN, VK_RETURN, IKeyEvent::eReturn, char(0xFF)},
      {WM_KEYDOWN, VK_CONTROL, IKeyEvent::eOther, char(0xFF)},
      {WM_KEYUP, VK_BACK, IKeyEvent::eBackspace, char(0xFF)},
      {WM_KEYDOWN, VK_NEXT, IKeyEvent::ePageDown, char(0xFF)},
  };
  for (Case const& c : cases)
  {
    // The low word of lParam holds the repeat count, here 3.
    CWin32NativeEvent const native = Message(c.message, c.key, 3);
    CWin32KeyEvent const key(native);
    EXPECT_EQ(key.GetKey(), c.expected) << c.key;
    EXPECT_EQ(key.GetCharacter(), c.character) << c.key;
    EXPECT_EQ(key.GetRepeatCount(), 3);
  }
  // WM_HOTKEY packs the modifiers into the low word of lParam and the virtual key into the high
  // word; wParam is the hot key's id.
  CWin32NativeEvent const hot = Message(WM_HOTKEY, 1, MAKELPARAM(MOD_CONTROL, 'K'));
  EXPECT_EQ(CWin32HotKeyEvent(hot).GetKey(), UINT('K'));
  EXPECT_EQ(CWin32HotKeyEvent(hot).GetModifiers(), MOD_CONTROL);
}

// Answers WM_GETDLGCODE with fixed flags.
class CCodeProc : public IWindowProc
{
public:
  explicit CCodeProc(LRESULT code) : m_code(code) {}
  void CallDefaultProc(INativeEvent& event) override
  {
    event.SetResult(event.GetMessage() == WM_GETDLGCODE ? m_code : 0);
  }

private:
  LRESULT m_code;
};

TEST(EventsTest, ANativeControlHandlesTheKeysItsDialogCodeAsksFor)
{
  struct Case
  {
    LRESULT code;
    UINT message;
    WPARAM key;
    bool handles;
  };
  // The arrow keys are granted by DLGC_HASSETSEL as well as by DLGC_WANTARROWS, but neither brings
  // Return, Tab or Escape with it. Tab needs DLGC_WANTTAB, and DLGC_WANTALLKEYS claims even
  // Escape. With no flags set, a plain character is refused.
  Case const cases[] = {
      {DLGC_WANTALLKEYS, WM_KEYDOWN, VK_ESCAPE, true},
      {DLGC_HASSETSEL, WM_KEYDOWN, VK_RETURN, false},
      {DLGC_HASSETSEL, WM_KEYDOWN, VK_TAB, false},
      {DLGC_HASSETSEL | DLGC_WANTTAB, WM_KEYDOWN, VK_TAB, true},
      {DLGC_HASSETSEL, WM_KEYDOWN, VK_LEFT, true},
      {DLGC_WANTCHARS, WM_CHAR, 'x', true},
      {0, WM_CHAR, 'x', false},
      {DLGC_DEFPUSHBUTTON, WM_KEYDOWN, VK_RETURN, true},
      {DLGC_BUTTON, WM_KEYDOWN, VK_SPACE, true},
      {DLGC_WANTARROWS, WM_KEYDOWN, VK_UP, true},
      {DLGC_WANTARROWS, WM_KEYDOWN, VK_ESCAPE, false},
  };
  for (Case const& c : cases)
  {
    CCodeProc procedure(c.code);
    CNativeKeyboardTarget target(procedure);
    CWin32NativeEvent const native = Message(c.message, c.key, 1);
    EXPECT_EQ(target.HandlesKey(CWin32KeyEvent(native)), c.handles) << c.code << " " << c.key;
  }
}

} // namespace
