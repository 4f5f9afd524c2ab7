// Mouse and keyboard input of the user32 stand-in, injected at screen points.

#include "WindowTestSupport.h"

#include "Platform/Win32/ImageFiles.h"
#include "Platform/Win32/StandIn.h"
#include "Platform/Win32/User32.h"
#include "Support/ScriptedScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <string>

using namespace WindowTest;
using namespace Win32StandIn;

namespace {

// Windows whose user data is 1 answer HTTRANSPARENT.
LRESULT CALLBACK TransparentAwareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_NCHITTEST && GetWindowLongA(window, GWL_USERDATA) == 1)
  {
    // This branch returns before LoggingProc is reached, so it writes its own log entry. Without
    // it, the hit test of a transparent window would be missing from the log.
    Log().Add(CLoggedMessage{window, message, wParam, lParam, 0});
    return HTTRANSPARENT;
  }
  return LoggingProc(window, message, wParam, lParam);
}

// Registers a window class for the lifetime of the object and unregisters it in the destructor.
// The style is a parameter because the double-click test needs one class with CS_DBLCLKS and one
// without.
class CClass
{
public:
  explicit CClass(UINT style)
  {
    // Shared by all instances, so two of them alive at once get different names, such as
    // InputTestClass0 and InputTestClass1. RegisterClassA fails on a name already taken.
    static std::atomic<int> counter{0};
    m_name = "InputTestClass" + std::to_string(counter++);
    WNDCLASSA windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = TransparentAwareProc;
    windowClass.lpszClassName = m_name.c_str();
    RegisterClassA(&windowClass);
  }
  ~CClass() { UnregisterClassA(m_name.c_str(), nullptr); }
  char const* Name() const { return m_name.c_str(); }

private:
  std::string m_name;
};

struct CPoint
{
  int x;
  int y;
};

// Unpacks the client position from a mouse message: x in the low word, y in the high word. The
// cast to short restores the sign, so a low word of 0xFFF1 gives -15 and not 65521. The capture
// test depends on that.
CPoint PointOf(LPARAM lParam)
{
  return CPoint{short(LOWORD(ULONG_PTR(lParam))), short(HIWORD(ULONG_PTR(lParam)))};
}

// Gives each test a top-level window with two overlapping children. In screen coordinates the top
// window spans 100..300 by 100..250, m_lower 110..210 by 110..210 and m_upper 150..250 by
// 150..230. The points used in the tests follow from these rectangles: (120, 120) is in m_lower
// alone, (160, 160) in both children. Moving or resizing a window here means recalculating them.
class InputTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    m_top = CreateWindowExA(0, m_class.Name(), "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr, nullptr,
                            nullptr);
    // Two overlapping children; upper is created last and so lies on top.
    m_lower = Child(10, 10, 100, 100);
    m_upper = Child(50, 50, 100, 80);
    // Handles what creating the windows queued and then empties the log, so a test sees just the
    // messages it causes itself.
    Pump();
    Log().Take();
  }
  void TearDown() override
  {
    // Destroying the top window takes its children along. The log is emptied last because
    // destruction is logged too, and the log outlives the fixture.
    DestroyWindow(m_top);
    ResetInput();
    Log().Take();
  }

  HWND Child(int x, int y, int width, int height)
  {
    return CreateWindowExA(0, m_class.Name(), "", WS_CHILD | WS_VISIBLE, x, y, width, height, m_top, nullptr, nullptr,
                           nullptr);
  }

  // The mouse messages received, as (window, message).
  std::vector<std::pair<HWND, UINT>> Mouse()
  {
    // Hit tests and WM_SETCURSOR are left out, so an expected list holds real mouse messages
    // alone. Reading also uses up the log: the tests that call this twice expect the second result
    // to hold just what came after the first.
    return Log().Sequence({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                           WM_MOUSELEAVE, WM_MOUSEHOVER});
  }

  // With CS_DBLCLKS, a second quick press at the same place arrives as WM_LBUTTONDBLCLK instead of
  // WM_LBUTTONDOWN. Tests that count presses have to allow for this.
  CClass m_class{CS_DBLCLKS};
  HWND m_top = nullptr;
  HWND m_lower = nullptr;
  HWND m_upper = nullptr;
};

TEST_F(InputTest, AClickReachesTheTopmostWindowUnderThePointWithClientCoordinates)
{
  struct Case
  {
    int x, y;
    int expected; // 0 lower, 1 upper, 2 top
    CPoint client;
  };
  // The client position is the screen point less the window's origin: 160 - 150 = 10 for the upper
  // child, 120 - 110 = 10 for the lower one. The third point, (280, 105), is right of both
  // children, and the popup has no border, so it becomes (180, 5).
  Case const cases[] = {
      {100 + 20, 100 + 20, 0, {10, 10}}, // lower only
      {100 + 60, 100 + 60, 1, {10, 10}}, // both: the upper one wins
      {100 + 180, 100 + 5, 2, {180, 5}}, // no child
  };
  for (Case const& c : cases)
  {
    InjectMouseMove(c.x, c.y);
    // The points of the cases lie far apart on purpose. Two presses close together could count as
    // a double click, and then no WM_LBUTTONDOWN would be found below.
    InjectClick(EMouseButton::left);
    Pump();
    std::vector<CLoggedMessage> const log = Log().Take();
    std::vector<CLoggedMessage> downs;
    for (CLoggedMessage const& m : log)
      if (m.message == WM_LBUTTONDOWN)
        downs.push_back(m);
    ASSERT_EQ(downs.size(), 1u);
    // The order must match the numbers used in Case::expected.
    HWND const expected[] = {m_lower, m_upper, m_top};
    EXPECT_EQ(downs[0].window, expected[c.expected]);
    EXPECT_EQ(PointOf(downs[0].lParam).x, c.client.x);
    EXPECT_EQ(PointOf(downs[0].lParam).y, c.client.y);
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, MK_LBUTTON);
  }
}

TEST_F(InputTest, AWindowAnsweringHitTransparentPassesTheMouseToTheWindowBelow)
{
  // From here on TransparentAwareProc answers the hit test for m_upper with HTTRANSPARENT. The
  // point (160, 160) lies in both children, so m_lower is next in line.
  SetWindowLongA(m_upper, GWL_USERDATA, 1);
  InjectMouseMove(160, 160);
  InjectClick(EMouseButton::left);
  Pump();
  auto const sequence = Mouse();
  ASSERT_FALSE(sequence.empty());
  for (auto const& entry : sequence)
    EXPECT_EQ(entry.first, m_lower);

  // With both transparent the parent gets it.
  SetWindowLongA(m_lower, GWL_USERDATA, 1);
  // The pointer has not moved since the first click, so the hit test alone decides the new
  // receiver. Whether the press counts as single or double does not matter, as both messages are
  // in the list of Mouse() and just the window is compared.
  InjectClick(EMouseButton::left);
  Pump();
  for (auto const& entry : Mouse())
    EXPECT_EQ(entry.first, m_top);
}

TEST_F(InputTest, CaptureTakesTheMouseEverywhereWithSignedCoordinatesUntilReleased)
{
  InjectMouseMove(120, 120);
  Pump();
  Log().Take();
  // Capture sends the mouse to m_lower wherever the pointer is, still in that window's client
  // coordinates. Its origin is (110, 110), so the point (95, 90) becomes (-15, -20).
  SetCapture(m_lower);
  InjectMouseMove(95, 90); // outside the whole top-level window
  Pump();
  // WM_SETCURSOR is collected together with the moves so that the size check below also proves its
  // absence.
  std::vector<CLoggedMessage> moves;
  for (CLoggedMessage const& m : Log().Take())
    if (m.message == WM_MOUSEMOVE || m.message == WM_SETCURSOR)
      moves.push_back(m);
  ASSERT_EQ(moves.size(), 1u); // no WM_SETCURSOR while captured
  EXPECT_EQ(moves[0].window, m_lower);
  EXPECT_EQ(moves[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(PointOf(moves[0].lParam).x, -15);
  EXPECT_EQ(PointOf(moves[0].lParam).y, -20);

  ReleaseCapture();
  Pump();
  // The window that loses the capture is the one told about it.
  EXPECT_EQ(Log().Sequence({WM_CAPTURECHANGED}), (std::vector<std::pair<HWND, UINT>>{{m_lower, WM_CAPTURECHANGED}}));
  EXPECT_EQ(GetCapture(), nullptr);
  // A point over both children goes to the upper one again, which shows that normal hit testing is
  // back after the release.
  InjectMouseMove(160, 160);
  Pump();
  EXPECT_EQ(Mouse(), (std::vector<std::pair<HWND, UINT>>{{m_upper, WM_MOUSEMOVE}}));
}

TEST_F(InputTest, TrackingReportsHoverWhileRestingAndLeaveOnce)
{
  // The pointer must be over m_lower before tracking starts, because a request for a window it is
  // not over is answered with a leave at once, as the end of this test shows.
  InjectMouseMove(120, 120);
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_lower, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&track));
  InjectMouseRest();
  InjectMouseRest(); // hovering was answered once
  InjectMouseMove(125, 125);
  // The point (180, 190) is still inside the rectangle of m_lower, but m_upper covers it there.
  // Leaving therefore depends on which window is hit, not on the rectangle, and WM_MOUSELEAVE
  // comes before the first move in the new window.
  InjectMouseMove(180, 30 + 100 + 60); // onto the upper child
  // A further move in m_upper brings no second leave, since the request was used up by the first
  // one.
  InjectMouseMove(181, 191);
  Pump();
  std::vector<std::pair<HWND, UINT>> const expected{{m_lower, WM_MOUSEMOVE}, {m_lower, WM_MOUSEHOVER},
                                                    {m_lower, WM_MOUSEMOVE}, {m_lower, WM_MOUSELEAVE},
                                                    {m_upper, WM_MOUSEMOVE}, {m_upper, WM_MOUSEMOVE}};
  EXPECT_EQ(Mouse(), expected);

  // Tracking a window the pointer is not over answers with a leave at once.
  TRACKMOUSEEVENT other{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_lower, HOVER_DEFAULT};
  TrackMouseEvent(&other);
  Pump();
  EXPECT_EQ(Mouse(), (std::vector<std::pair<HWND, UINT>>{{m_lower, WM_MOUSELEAVE}}));
}

TEST_F(InputTest, DoubleClicksOnlyForDoubleClickClassesAndWithinTimeAndDistance)
{
  // With the manual clock, time passes just through AdvanceTimerClock. The quick pairs of clicks
  // then stay within the double-click time however slowly the test runs.
  UseManualTimerClock(true);
  // A class without CS_DBLCLKS. Its child spans 260..300 by 100..140 on screen, clear of both
  // other children, so the clicks at (270, 110) reach it.
  CClass plain{0};
  HWND const plainChild =
      CreateWindowExA(0, plain.Name(), "", WS_CHILD | WS_VISIBLE, 160, 0, 40, 40, m_top, nullptr, nullptr, nullptr);
  Pump();
  Log().Take();

  InjectMouseMove(120, 120);
  InjectClick(EMouseButton::left);
  InjectClick(EMouseButton::left);
  InjectMouseMove(270, 110);
  InjectClick(EMouseButton::left);
  InjectClick(EMouseButton::left);
  // Too slow: two presses.
  InjectMouseMove(120, 120);
  InjectClick(EMouseButton::left);
  // One millisecond past the limit is the smallest step that must split the pair into two single
  // presses.
  AdvanceTimerClock(std::chrono::milliseconds(GetDoubleClickTime() + 1));
  InjectClick(EMouseButton::left);
  Pump();
  auto const sequence = Log().Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
  // Three pairs of clicks in order: down and double click in m_lower, two plain downs in the class
  // without the style, and two plain downs in m_lower after the pause. Each press is followed by
  // its own WM_LBUTTONUP, the double click too.
  std::vector<std::pair<HWND, UINT>> const expected{
      {m_lower, WM_LBUTTONDOWN},    {m_lower, WM_LBUTTONUP},      {m_lower, WM_LBUTTONDBLCLK},
      {m_lower, WM_LBUTTONUP},      {plainChild, WM_LBUTTONDOWN}, {plainChild, WM_LBUTTONUP},
      {plainChild, WM_LBUTTONDOWN}, {plainChild, WM_LBUTTONUP},   {m_lower, WM_LBUTTONDOWN},
      {m_lower, WM_LBUTTONUP},      {m_lower, WM_LBUTTONDOWN},    {m_lower, WM_LBUTTONUP}};
  EXPECT_EQ(sequence, expected);
  // The clock is shared with later tests. An ASSERT added above would return before this line and
  // leave the manual clock on.
  UseManualTimerClock(false);
}

TEST_F(InputTest, KeysAndTheWheelGoToTheFocusWindowWithKeyStateAndCharacters)
{
  SetFocus(m_lower);
  SetFocus(m_upper);
  Pump();
  EXPECT_EQ(
      Log().Sequence({WM_SETFOCUS, WM_KILLFOCUS}),
      (std::vector<std::pair<HWND, UINT>>{{m_lower, WM_SETFOCUS}, {m_lower, WM_KILLFOCUS}, {m_upper, WM_SETFOCUS}}));
  EXPECT_EQ(GetFocus(), m_upper);

  // Each key is handled before the next, as a person types.
  InjectKey(VK_SHIFT, true);
  // GetKeyState reports a held key in the top bit of a short, so held means negative.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  InjectKey('A', true);
  // Shift is still down while this is handled, which makes the character 'A'. The later 'B' is
  // handled after Shift went up and gives 'b'.
  Pump();
  InjectKey('A', false);
  InjectKey(VK_SHIFT, false);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  InjectKey('B', true);
  Pump();
  // The wheel follows the focus here and not the pointer, which this test never moves. The turn is
  // a signed value in the high word of wParam, hence the cast to short below.
  InjectMouseWheel(-WHEEL_DELTA);
  Pump();
  std::vector<CLoggedMessage> keys;
  for (CLoggedMessage const& m : Log().Take())
    if (m.message == WM_CHAR || m.message == WM_MOUSEWHEEL)
      keys.push_back(m);
  ASSERT_EQ(keys.size(), 4u); // 'A', 'b', the wheel in the child and again in the parent
  EXPECT_EQ(keys[0].wParam, WPARAM('A'));
  EXPECT_EQ(keys[1].wParam, WPARAM('b'));
  EXPECT_EQ(keys[2].window, m_upper);
  EXPECT_EQ(short(HIWORD(keys[2].wParam)), -WHEEL_DELTA);
  EXPECT_EQ(keys[3].window, m_top); // left to the default procedure, the wheel climbs

  SetFocus(nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

// What the input device reports held is what GetKeyState and the mouse's key flags tell, without
// messages: a key let go while another program had the keyboard is up, one pressed there is down
// (on its left side when none is known), and a side already down stays so.
TEST_F(InputTest, HeldModifiersFollowWhatTheDeviceReports)
{
  SetFocus(m_upper);
  InjectKey(VK_LMENU, true);
  InjectKey(VK_RSHIFT, true);
  Pump();
  Log().Take();
  // The first two arguments report Shift and Control as held, the third reports Alt as up. Right
  // Shift was already down, so it keeps its side and left Shift stays up. Control was not down
  // before, so its left side is taken.
  InjectHeldModifiers(true, true, false);
  const struct
  {
    int key;
    bool down;
  } cases[] = {{VK_MENU, false},    {VK_LMENU, false},     {VK_SHIFT, true},     {VK_RSHIFT, true},
               {VK_LSHIFT, false},  {VK_CONTROL, true},    {VK_LCONTROL, true},  {VK_RCONTROL, false}};
  for (const auto& c : cases)
    EXPECT_EQ(GetKeyState(c.key) < 0, c.down) << c.key;
  InjectMouseMove(160, 160);
  InjectMouseButton(EMouseButton::left, true);
  InjectMouseButton(EMouseButton::left, false);
  Pump();
  // Proves that the press arrived. Without it the flag check inside the loop could be skipped
  // unnoticed.
  bool clicked = false;
  for (CLoggedMessage const& m : Log().Take())
  {
    // The log was emptied before the report, so a key message found here could come from nothing
    // but the report itself.
    EXPECT_NE(m.message, UINT(WM_KEYUP));
    EXPECT_NE(m.message, UINT(WM_KEYDOWN));
    if (m.message == WM_LBUTTONDOWN)
    {
      clicked = true;
      EXPECT_EQ(m.wParam & (MK_SHIFT | MK_CONTROL), MK_SHIFT | MK_CONTROL);
    }
  }
  EXPECT_TRUE(clicked);

  // Alt pressed again is a press, not a repeat of the one let go elsewhere.
  InjectKey(VK_LMENU, true);
  Pump();
  const std::vector<CLoggedMessage> pressed = Log().Take();
  ASSERT_FALSE(pressed.empty());
  EXPECT_EQ(pressed.back().message, UINT(WM_KEYDOWN));
  // Bit 30 of lParam tells whether the key was down before the message. It is clear here because
  // the report had already released Alt; otherwise this press would look like auto-repeat.
  EXPECT_EQ(pressed.back().lParam & (LPARAM(1) << 30), 0);

  InjectHeldModifiers(false, false, false);
  for (int key : {VK_MENU, VK_LMENU, VK_SHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL})
    EXPECT_GE(GetKeyState(key), 0) << key;
}

// Keys typed faster than they are handled: each key's character comes before the next key.
TEST_F(InputTest, TheCharactersOfAKeyComeBeforeTheKeysTypedAfterIt)
{
  SetFocus(m_upper);
  Pump();
  Log().Take();
  for (int key : {int('A'), int('B'), VK_RETURN})
  {
    // The third argument is the text the key produces, in UTF-8. The two bytes of the first text
    // arrive as two WM_CHAR messages with the unsigned values 0xC3 and 0xA4. No Pump runs inside
    // the loop, so all three keys are waiting when handling starts.
    InjectKey(key, true, key == VK_RETURN ? "\r" : key == 'A' ? "\xC3\xA4" : "b");
    InjectKey(key, false);
  }
  Pump();
  std::vector<std::pair<UINT, WPARAM>> typed;
  // Key releases are filtered out, so the expected list fixes the order of presses and characters
  // and says nothing about WM_KEYUP.
  for (CLoggedMessage const& m : Log().Take())
    if (m.window == m_upper && (m.message == WM_KEYDOWN || m.message == WM_CHAR))
      typed.emplace_back(m.message, m.wParam);
  EXPECT_EQ(typed, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'},
                                                         {WM_CHAR, 0xC3},
                                                         {WM_CHAR, 0xA4},
                                                         {WM_KEYDOWN, 'B'},
                                                         {WM_CHAR, 'b'},
                                                         {WM_KEYDOWN, VK_RETURN},
                                                         {WM_CHAR, '\r'}}));
  SetFocus(nullptr);
}

TEST_F(InputTest, SetCursorOnMovesAndSharedSystemCursors)
{
  HCURSOR const arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  // System cursors are shared: loading one again gives the same handle, and DestroyCursor below
  // leaves it usable.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursorA(nullptr, IDC_HAND), arrow);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  DestroyCursor(arrow);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);

  InjectMouseMove(120, 120);
  // The log is read without a Pump, so WM_SETCURSOR has to be delivered during the injected move
  // and not wait in the queue.
  auto const sequence = Log().Sequence({WM_SETCURSOR});
  // The child asks, and its default procedure asks the parent first.
  EXPECT_EQ(sequence, (std::vector<std::pair<HWND, UINT>>{{m_lower, WM_SETCURSOR}, {m_top, WM_SETCURSOR}}));
}

TEST(MessageBoxTest, AnswersComeFromTheQueueAndEveryBoxIsRecorded)
{
  // Drops boxes recorded by earlier tests, as the count below covers the whole record.
  TakeMessageBoxes();
  QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "first", "Title", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
  // The single queued answer was used by the first box. With the queue empty, this one answers
  // IDOK, and its null caption is recorded as "Error", the Win32 default.
  EXPECT_EQ(MessageBoxA(nullptr, "second", nullptr, MB_ICONERROR), IDOK);
  auto const boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "first");
  EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONWARNING);
  EXPECT_EQ(boxes[1].caption, "Error");
}

} // namespace

TEST_F(InputTest, ClosingAnOwnedDialogGivesTheFocusBackToWhereItWasInTheOwner)
{
  SetFocus(m_upper);
  HWND const dialog =
      CreateWindowExA(0, m_class.Name(), "", WS_POPUP | WS_VISIBLE, 120, 120, 80, 40, m_top, nullptr, nullptr, nullptr);
  HWND const edit =
      CreateWindowExA(0, m_class.Name(), "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 40, dialog, nullptr, nullptr, nullptr);
  // Focusing a child activates the top-level window above it, here the dialog. The owner therefore
  // has to remember that m_upper had its focus.
  SetFocus(edit);
  ASSERT_EQ(GetActiveWindow(), dialog);
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), m_top);
  // Focus returns to the child that had it before, not just to the owner's top-level window.
  EXPECT_EQ(GetFocus(), m_upper);
  Pump();
  Log().Take();

  // The wheel and the keys reach the owner's control again.
  InjectMouseWheel(WHEEL_DELTA);
  InjectKey(VK_UP, true);
  Pump();
  EXPECT_EQ(
      Log().Sequence({WM_MOUSEWHEEL, WM_KEYDOWN}),
      (std::vector<std::pair<HWND, UINT>>{{m_upper, WM_MOUSEWHEEL}, {m_top, WM_MOUSEWHEEL}, {m_upper, WM_KEYDOWN}}));
}

TEST_F(InputTest, WithAPersonAtTheScreenAHiddenDialogTakesNoKeys)
{
  HWND const dialog =
      CreateWindowExA(0, m_class.Name(), "", WS_POPUP, 120, 120, 80, 40, m_top, nullptr, nullptr, nullptr);
  HWND const edit =
      CreateWindowExA(0, m_class.Name(), "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 40, dialog, nullptr, nullptr, nullptr);
  // The focus is set inside a dialog created without WS_VISIBLE. Between the two halves of the
  // test just the visibility changes, so that alone decides whether keys arrive.
  SetFocus(edit);
  Pump();
  Log().Take();
  {
    // The block limits how long a person counts as being at the screen; it ends before the dialog
    // is destroyed.
    TestSupport::CScriptedScreen const screen;
    InjectKey('1', true);
    InjectMouseWheel(WHEEL_DELTA);
    Pump();
    EXPECT_TRUE(Log().Sequence({WM_KEYDOWN, WM_CHAR, WM_MOUSEWHEEL}).empty());
    ShowWindow(dialog, SW_SHOW);
    InjectKey('2', true);
    Pump();
    EXPECT_EQ(Log().Sequence({WM_KEYDOWN}), (std::vector<std::pair<HWND, UINT>>{{edit, WM_KEYDOWN}}));
  }
  DestroyWindow(dialog);
}

// With a person at the screen a message box is a window of its own, centred on its owner.
TEST_F(InputTest, OnScreenAMessageBoxAnswersItsButtonsReturnAndEscape)
{
  struct Case
  {
    UINT type;
    std::vector<int> keys;
    // The keys start from the default button. With MB_YESNOCANCEL, one step right moves from Yes
    // to No, and two tabs reach Cancel, which Space then presses.
    int answer;
  } const cases[] = {
      {MB_OK, {VK_RETURN}, IDOK},
      {MB_OK | MB_ICONERROR, {VK_ESCAPE}, IDOK},
      {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_YESNO, {VK_ESCAPE, VK_RETURN}, IDYES}, // no Cancel: Escape does nothing
      {MB_YESNOCANCEL, {VK_RIGHT, VK_RETURN}, IDNO},
      {MB_YESNOCANCEL, {VK_TAB, VK_TAB, VK_SPACE}, IDCANCEL},
  };
  SetFocus(m_upper);
  TakeMessageBoxes();
  for (Case const& c : cases)
  {
    TestSupport::CScriptedScreen screen;
    bool centred = false;
    bool ownerDisabled = false;
    // Runs while MessageBoxA is waiting, before the scripted keys, so the box is still open and
    // the captured locals are alive.
    screen.Add([&] {
      RECT box{};
      RECT owner{};
      GetWindowRect(GetActiveWindow(), &box);
      GetWindowRect(m_top, &owner);
      // Compares the sums of opposite edges, which are twice the centres, and so avoids halves.
      // The owner gives 100 + 300 = 400; a box 121 wide at 140..261 gives 401 and still passes.
      centred = GetActiveWindow() != m_top && std::abs((box.left + box.right) - (owner.left + owner.right)) <= 1 &&
                std::abs((box.top + box.bottom) - (owner.top + owner.bottom)) <= 1;
      ownerDisabled = !IsWindowEnabled(m_top);
    });
    for (int key : c.keys)
      screen.AddKey(key);
    // The owner passed is a child, but the checks are on m_top: the top-level window is the one
    // disabled while the box is open and enabled again afterwards.
    EXPECT_EQ(MessageBoxA(m_upper, "Something happened.\nTwo lines.", "Title", c.type), c.answer) << c.type;
    EXPECT_TRUE(centred) << c.type;
    EXPECT_TRUE(ownerDisabled) << c.type;
    EXPECT_TRUE(IsWindowEnabled(m_top)) << c.type;
    EXPECT_EQ(GetFocus(), m_upper) << c.type;
  }
  auto const boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), std::size(cases));
  EXPECT_EQ(boxes[0].text, "Something happened.\nTwo lines.");
}

// A short message under a long caption: the box is wide enough that a title bar shows it whole.
TEST_F(InputTest, OnScreenAMessageBoxIsWideEnoughForItsCaption)
{
  std::string const caption = "Save Preset As Something Rather Long";
  HDC dc = GetDC(nullptr);
  // Measuring the caption at run time keeps the limit right whatever size the font has on the
  // machine.
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent{};
  GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  ReleaseDC(nullptr, dc);
  TestSupport::CScriptedScreen screen;
  LONG width = 0;
  screen.Add([&] {
    RECT box{};
    GetWindowRect(GetActiveWindow(), &box);
    width = box.right - box.left;
  });
  screen.AddKey(VK_RETURN);
  SetFocus(m_upper);
  EXPECT_EQ(MessageBoxA(m_upper, "No.", caption.c_str(), MB_OK), IDOK);
  // The message "No." needs far less room than this, so the check holds only if the caption takes
  // part in the width.
  EXPECT_GT(width, extent.cx + 60);
  TakeMessageBoxes();
}

TEST_F(InputTest, OnScreenAMessageBoxWhoseOwnerClosesEndsWithTheCancelAnswer)
{
  TestSupport::CScriptedScreen screen;
  // Destroys the owner from within the wait of the box. The call must still return, and neither
  // capture nor focus may stay with a window that is gone.
  screen.Add([&] { DestroyWindow(m_top); });
  EXPECT_EQ(MessageBoxA(m_upper, "Closing", "Title", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}
