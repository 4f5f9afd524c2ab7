// The system control classes of the stand-in, driven by injected mouse and keyboard input.

#include "WindowTestSupport.h"

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace Win32StandIn;
using WindowTest::Pump;

namespace {

// Puts button, combo box, edit and tab controls into one pop-up parent and checks what they store,
// report and draw. Injected input takes effect when Pump delivers it; ParentProc then records the
// resulting WM_COMMAND and WM_NOTIFY messages in g_notifications. Codes returns the recorded codes
// and empties the list, so tests also call it just to drop what their preparation caused. Drawing
// is read back from a memory bitmap that the control fills on WM_PRINTCLIENT, or from a capture of
// the parent. The fixture gives each test a new parent, an empty list and reset input.
constexpr COLORREF Rgb(int red, int green, int blue)
{
  return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}

// One shape for both kinds of message, so a test can compare the codes of buttons, combo boxes,
// edits and tabs in the same way.
struct CNotification
{
  HWND from;
  UINT message; // WM_COMMAND or WM_NOTIFY
  UINT code;
  int id;
};

// Global, as are the settings below, because a window procedure is a plain function and has no
// fixture object to reach.
std::vector<CNotification> g_notifications;
// While true, the parent forbids every change of tab that a control asks about.
bool g_refuseSelChanging = false;
// Red, so that text drawn in the parent's colour can be told from a caret drawn in the window text
// colour.
COLORREF g_editText = Rgb(200, 0, 0);
// Owned by the test that paints edit boxes, which creates and deletes it. At other times it is
// null and the parent returns 0 for the colour messages.
HBRUSH g_editBrush = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_COMMAND:
    // WM_COMMAND packs the code into the high word and the control's identifier into the low word
    // of wParam; lParam holds the control's window.
    g_notifications.push_back({reinterpret_cast<HWND>(lParam), message, HIWORD(wParam), LOWORD(wParam)});
    return 0;
  case WM_NOTIFY: {
    auto const* header = reinterpret_cast<NMHDR const*>(lParam);
    g_notifications.push_back({header->hwndFrom, message, header->code, static_cast<int>(header->idFrom)});
    // A nonzero answer to TCN_SELCHANGING keeps the current tab. The refusal is recorded like any
    // other notification, so a test still sees that it was asked.
    return header->code == TCN_SELCHANGING && g_refuseSelChanging ? 1 : 0;
  }
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORSTATIC:
    // The colour stays set in the device context after the control has painted, which lets a test
    // read it back with GetTextColor.
    SetTextColor(reinterpret_cast<HDC>(wParam), g_editText);
    return reinterpret_cast<LRESULT>(g_editBrush);
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

class SystemControlsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    // Each test registers a class name of its own, so no registration can collide with one from an
    // earlier test.
    static std::atomic<int> counter{0};
    m_className = "ControlsParent" + std::to_string(counter++);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ParentProc;
    windowClass.lpszClassName = m_className.c_str();
    RegisterClassA(&windowClass);
    // A pop-up without border or caption has its client area at the window's corner: a child at
    // 10, 10 appears at 110, 110 on screen and at 10, 10 in a capture of the parent.
    m_parent = CreateWindowExA(0, m_className.c_str(), "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    // Emptied after the window is created, so that the list starts clear whatever came before.
    g_notifications.clear();
    g_refuseSelChanging = false;
  }
  void TearDown() override
  {
    // The window goes before its class, since a class with a living window cannot be unregistered.
    // The child controls are destroyed with the parent, so tests may leave them.
    DestroyWindow(m_parent);
    UnregisterClassA(m_className.c_str(), nullptr);
    ResetInput();
  }

  HWND Control(char const* className, DWORD style, int id, int x = 10, int y = 10, int width = 100, int height = 24,
               DWORD exStyle = 0)
  {
    // For a child window the menu argument carries the control's identifier, which comes back in
    // its notifications.
    return CreateWindowExA(exStyle, className, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, m_parent,
                           reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
  }

  // Clicks at a point of the window's client area.
  void ClickAt(HWND window, int x, int y)
  {
    // The point may lie outside the client area. Tests use this to click the rows dropped below a
    // combo box or the parent beside it.
    POINT point{x, y};
    ClientToScreen(window, &point);
    InjectMouseMove(point.x, point.y);
    InjectClick(EMouseButton::left);
    Pump();
  }

  void Key(int key)
  {
    InjectKey(key, true);
    InjectKey(key, false);
    Pump();
  }

  std::vector<UINT> Codes()
  {
    std::vector<UINT> codes;
    for (CNotification const& n : g_notifications)
      codes.push_back(n.code);
    // Each call therefore reports only what arrived since the one before.
    g_notifications.clear();
    return codes;
  }

  std::string m_className;
  HWND m_parent = nullptr;
};

} // namespace

TEST_F(SystemControlsTest, PushButtonReportsClicksInsideOnlyAndAnswersItsDialogCode)
{
  HWND button = Control("Button", WS_TABSTOP | BS_PUSHBUTTON, 7);
  ASSERT_NE(button, nullptr);
  ClickAt(button, 50, 12);
  ASSERT_EQ(g_notifications.size(), 1u);
  EXPECT_EQ(g_notifications[0].from, button);
  EXPECT_EQ(g_notifications[0].code, BN_CLICKED);
  EXPECT_EQ(g_notifications[0].id, 7);
  EXPECT_EQ(GetFocus(), button);
  g_notifications.clear();

  // Pressed inside, released outside: no click.
  POINT inside{50, 12};
  ClientToScreen(button, &inside);
  InjectMouseMove(inside.x, inside.y);
  InjectMouseButton(EMouseButton::left, true);
  // The button is 24 pixels high, so 100 further down is well outside it. It has to learn of the
  // release although the pointer has left it.
  InjectMouseMove(inside.x, inside.y + 100);
  InjectMouseButton(EMouseButton::left, false);
  Pump();
  EXPECT_TRUE(g_notifications.empty());

  // Space reaches the button because the first click gave it the focus.
  Key(VK_SPACE);
  EXPECT_EQ(Codes(), std::vector<UINT>{BN_CLICKED});
  SendMessageA(button, BM_CLICK, 0, 0);
  EXPECT_EQ(Codes(), std::vector<UINT>{BN_CLICKED});

  EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  // BS_PUSHBUTTON is 0, so adding the bit of BS_DEFPUSHBUTTON is enough to turn the type into a
  // default button.
  SetWindowLongA(button, GWL_STYLE, GetWindowLongA(button, GWL_STYLE) | BS_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageA(button, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

// Pixels of the given colour in the control's own drawing.
int CountPixels(HWND control, COLORREF colour)
{
  RECT client{};
  GetClientRect(control, &client);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, not the memory one: a new memory context holds a monochrome
  // bitmap, and a bitmap compatible with it would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  int count = 0;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      count += GetPixel(dc, x, y) == colour ? 1 : 0;
  // The bitmap has to be out of the context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return count;
}

TEST_F(SystemControlsTest, ButtonsAndCheckBoxesShowAFocusFrameOnlyWhileFocused)
{
  // The last case has no caption and is only 15 wide, so its frame is smaller and fewer extra
  // pixels are asked for.
  struct
  {
    DWORD type;
    char const* caption;
    int width;
    int frame; // pixels the frame adds at least
  } const cases[] = {
      {BS_PUSHBUTTON, "&Learn", 100, 20}, {BS_AUTOCHECKBOX, "&Learn", 100, 20}, {BS_AUTOCHECKBOX, "", 15, 10}};
  for (auto const& each : cases)
  {
    DWORD const type = each.type;
    HWND button = Control("Button", WS_TABSTOP | type, 7, 10, 10, each.width, 24);
    SetWindowTextA(button, each.caption);
    // A second control to hold the focus, so that the button can be drawn without it before and
    // after.
    HWND other = Control("Edit", 0, 8, 10, 50);
    SetFocus(other);
    Pump();
    // The caption is drawn in this colour too. Counting it first leaves the frame as the only
    // difference once the focus arrives.
    int const unfocused = CountPixels(button, GetSysColor(COLOR_BTNTEXT));
    SetFocus(button);
    Pump();
    EXPECT_GT(CountPixels(button, GetSysColor(COLOR_BTNTEXT)), unfocused + each.frame) << type << each.caption;
    SetFocus(other);
    Pump();
    EXPECT_EQ(CountPixels(button, GetSysColor(COLOR_BTNTEXT)), unfocused) << type;
    DestroyWindow(other);
    DestroyWindow(button);
  }
}

TEST_F(SystemControlsTest, AutoCheckBoxTogglesBeforeTellingItsParent)
{
  HWND box = Control("Button", WS_TABSTOP | BS_AUTOCHECKBOX, 3, 10, 10, 80, 13);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  ClickAt(box, 5, 5);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(Codes(), std::vector<UINT>{BN_CLICKED});
  SendMessageA(box, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  // Setting the check is silent.
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  // The one code is that of the BM_CLICK above, left unread until here. A BM_SETCHECK that
  // notified would show up as a second.
  EXPECT_EQ(Codes(), std::vector<UINT>{BN_CLICKED});
}

// A checked box keeps its square and shows a tick inside it; a disabled one is greyed, box and
// tick alike, and turns grey as soon as it is disabled.
TEST_F(SystemControlsTest, CheckBoxShowsATickInsideItsSquareAndGreysWhenDisabled)
{
  HWND box = Control("Button", WS_TABSTOP | BS_AUTOCHECKBOX, 3, 10, 10, 80, 13);
  SetWindowTextA(box, "Use global skin");
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 13);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF const window = GetSysColor(COLOR_WINDOW);
  COLORREF const face = GetSysColor(COLOR_BTNFACE);
  COLORREF const ink = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF const grey = GetSysColor(COLOR_GRAYTEXT);
  // The cases share one bitmap and are painted over each other. The unchecked third follows a
  // checked one, so its plain tick pixel also shows that the background is drawn anew.
  struct
  {
    bool checked;
    bool enabled;
    COLORREF inside; // the square's upper left, which the tick leaves free
    COLORREF tick;   // the tick's foot
    COLORREF frame;
  } const cases[] = {{false, true, window, window, GetSysColor(COLOR_BTNSHADOW)},
                     {true, true, window, ink, GetSysColor(COLOR_BTNSHADOW)},
                     {false, false, face, face, grey},
                     {true, false, face, grey, grey}};
  for (auto const& each : cases)
  {
    SendMessageA(box, BM_SETCHECK, each.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(box, each.enabled ? TRUE : FALSE);
    SendMessageA(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    EXPECT_EQ(GetPixel(dc, 3, 3), each.inside) << each.checked << each.enabled;
    EXPECT_EQ(GetPixel(dc, 9, 9), each.inside) << each.checked << each.enabled;
    EXPECT_EQ(GetPixel(dc, 5, 8), each.tick) << each.checked << each.enabled;
    EXPECT_EQ(GetPixel(dc, 0, 6), each.frame) << each.checked << each.enabled;
    // Read from the context, which spares looking for a pixel of the caption's glyphs.
    EXPECT_EQ(GetTextColor(dc), each.enabled ? GetSysColor(COLOR_BTNTEXT) : grey);
  }
  // Disabling a shown box asks for it to be painted again.
  EnableWindow(box, TRUE);
  // Painting what is pending empties the update region, so the one found after disabling can only
  // come from that.
  Pump();
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(box, &update, FALSE));
  EnableWindow(box, FALSE);
  EXPECT_TRUE(GetUpdateRect(box, &update, FALSE));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST_F(SystemControlsTest, DropDownListNotifiesChangesAcceptanceAndCancellation)
{
  HWND combo = Control("ComboBox", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 5, 10, 10, 100, 20, WS_EX_CLIENTEDGE);
  ASSERT_NE(combo, nullptr);
  for (char const* text : {"Stereo", "Mid-Side", "Mono"})
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_TRUE(Codes().empty()) << "CB_SETCURSEL is silent";
  // Row 9 of three does not exist: the call fails and also clears the selection, which is why row
  // 1 is selected again below.
  EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), -1);
  SendMessageA(combo, CB_SETCURSEL, 1, 0);

  // Open, then click the third row of the dropped list.
  ClickAt(combo, 50, 10);
  EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  // The box is 20 high and the rows hang below it. Two row heights further down begins the row
  // with index 2, and the last 3 pixels reach into it.
  ClickAt(combo, 50, 20 + 2 * kComboItemHeight + 3);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  // The change is told while the list is still open, the acceptance only after it has closed.
  EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP, CBN_SELENDOK}));

  // Open, move up with the keyboard, then Escape: the selection returns.
  ClickAt(combo, 50, 10);
  Key(VK_UP);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  Key(VK_ESCAPE);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  // Up already changes the selection from 2 to 1 and tells it. Escape puts 2 back, which is a
  // second change, before the list closes as cancelled.
  EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_CLOSEUP, CBN_SELENDCANCEL}));

  // A click outside the box and its list cancels.
  ClickAt(combo, 50, 10);
  // The box is 100 wide, so x 300 hits the bare parent. Nothing was moved in the list, hence no
  // change among the codes.
  ClickAt(combo, 300, 10);
  EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDCANCEL}));
}

// The visible top-level window of that class, or null.
HWND FindTopLevel(HWND anyTopLevel, char const* className)
{
  // Walks the top-level windows in z-order from the first, so any one of them will do as the
  // starting point.
  for (HWND window = GetWindow(anyTopLevel, GW_HWNDFIRST); window != nullptr; window = GetWindow(window, GW_HWNDNEXT))
  {
    char name[64] = {};
    // A list that is merely hidden does not count, so null means that no rows are showing.
    if (GetClassNameA(window, name, sizeof name) > 0 && std::string(name) == className && IsWindowVisible(window))
      return window;
  }
  return nullptr;
}

TEST_F(SystemControlsTest, DropDownListIsDrawnWholeAndDropsItsRowsInAWindowOfTheirOwn)
{
  HWND combo = Control("ComboBox", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 5, 10, 10, 72, 22, WS_EX_CLIENTEDGE);
  ASSERT_NE(combo, nullptr);
  for (char const* text : {"Fast", "Linear", "Slow"})
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  // The scroll bar is the list's: the box keeps its whole width inside its edge.
  RECT client{};
  GetClientRect(combo, &client);
  // The sunken edge takes 2 pixels on each side. A scroll bar made from WS_VSCROLL on the box
  // itself would narrow the client area further.
  EXPECT_EQ(client.right, 72 - 4);
  // The controls must have painted before the parent is captured.
  Pump();
  // The arrow: dark pixels at the box's right end.
  CWindowImage const shown = CaptureWindow(m_parent);
  int arrow = 0;
  // The box spans columns 10 to 81 of the capture, so this scans columns 64 to 79 at its right
  // end. The mask drops the byte above the colour.
  for (int y = 12; y < 30; ++y)
    for (int x = 10 + 72 - 18; x < 10 + 72 - 2; ++x)
      arrow += (shown.pixels[static_cast<size_t>(y * shown.width + x)] & 0xFFFFFF) < 0x303030 ? 1 : 0;
  EXPECT_GT(arrow, 5);

  EXPECT_EQ(FindTopLevel(m_parent, "ComboLBox"), nullptr);
  ClickAt(combo, 30, 10);
  HWND const list = FindTopLevel(m_parent, "ComboLBox");
  ASSERT_NE(list, nullptr);
  RECT box{};
  RECT rows{};
  GetWindowRect(combo, &box);
  GetWindowRect(list, &rows);
  EXPECT_EQ(rows.left, box.left);
  EXPECT_EQ(rows.top, box.bottom);
  // The list is as wide as the whole box with its edge, not as its client area of 68.
  EXPECT_EQ(rows.right - rows.left, 72);
  EXPECT_GE(rows.bottom - rows.top, 3 * kComboItemHeight);
  Key(VK_ESCAPE);
  EXPECT_EQ(FindTopLevel(m_parent, "ComboLBox"), nullptr);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  Codes();
}

TEST_F(SystemControlsTest, ClosedDropDownListChoosesAtOnceByKeysTypedLettersAndTheWheel)
{
  HWND combo = Control("ComboBox", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 5, 10, 10, 100, 22, WS_EX_CLIENTEDGE);
  ASSERT_NE(combo, nullptr);
  for (char const* text : {"Fast", "Linear", "Slow", "Slower"})
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendMessageA(combo, CB_SETCURSEL, 0, 0);
  // Keys and the wheel go to the focused window, and no click gives the box the focus here.
  SetFocus(combo);
  Codes();
  // Each choice is a change and its acceptance, as a choice from the open list.
  std::vector<UINT> const chosen{CBN_SELCHANGE, CBN_SELENDOK};
  Key(VK_DOWN);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(), chosen);
  Key(VK_END);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(Codes(), chosen);
  Key(VK_DOWN);
  EXPECT_TRUE(Codes().empty()) << "past the end nothing changes";
  // A letter goes to the next row that starts with it, round the list.
  SendMessageA(combo, WM_CHAR, 's', 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
  SendMessageA(combo, WM_CHAR, 'F', 0);
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0);
  Codes();
  // The wheel: one notch towards the user is the next row.
  InjectMouseWheel(-WHEEL_DELTA);
  Pump();
  EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(), chosen);
  // Alt+Down opens the list.
  InjectKey(VK_LMENU, true);
  Key(VK_DOWN);
  InjectKey(VK_LMENU, false);
  Pump();
  EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  Key(VK_RETURN);
  EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

TEST_F(SystemControlsTest, EditBoxEditsByTypingAndTellsEveryChange)
{
  HWND edit = Control("Edit", WS_TABSTOP | ES_AUTOHSCROLL, 9, 10, 10, 120, 23, WS_EX_CLIENTEDGE);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0), DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS);
  SetWindowTextA(edit, "0.50");
  Codes();
  SetFocus(edit);
  // Selects the whole text, so the first typed character replaces 0.50 instead of joining it.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // The text runs 1, 12, then 1 after Backspace. Left puts the caret before the 1, so the 3 makes
  // it 31.
  for (int key : {'1', '2'})
    Key(key);
  Key(VK_BACK);
  Key(VK_LEFT);
  Key('3');
  Key(VK_END);
  Key(VK_DELETE);
  char text[32] = {};
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "31");
  EXPECT_EQ(GetWindowTextLengthA(edit), 2);
  // Four edits, each EN_UPDATE then EN_CHANGE; the Delete at the end changed nothing.
  std::vector<UINT> const codes = Codes();
  ASSERT_EQ(codes.size(), 8u);
  EXPECT_EQ(codes[0], EN_UPDATE);
  EXPECT_EQ(codes[1], EN_CHANGE);

  // Return and Tab type nothing.
  SendMessageA(edit, WM_CHAR, VK_RETURN, 0);
  SendMessageA(edit, WM_CHAR, VK_TAB, 0);
  EXPECT_EQ(GetWindowTextLengthA(edit), 2);

  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  Key('7');
  EXPECT_EQ(GetWindowTextLengthA(edit), 2);
}

// Keys as an X keyboard gives them: each with what it types on the person's layout.
TEST_F(SystemControlsTest, EditBoxTakesEveryTypedCharacterAndCopiesCutsAndPastesWithControlKeys)
{
  HWND edit = Control("Edit", WS_TABSTOP | ES_AUTOHSCROLL, 9, 10, 10, 300, 23);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  // Gives the key and its text separately, as a layout does: VK_PACKET stands for text alone,
  // while A with Ctrl carries a control character.
  auto const type = [](int key, char const* typed) {
    InjectKey(key, true, typed);
    InjectKey(key, false);
    Pump();
  };
  auto const text = [edit] {
    char buffer[128] = {};
    GetWindowTextA(edit, buffer, sizeof buffer);
    return std::string(buffer);
  };
  std::string const path = "~/a_b:c;(d)[e]{f}@#$%^&*?!'\"<>|`=+-.,/\\";
  for (char c : path)
    type(VK_PACKET, std::string(1, c).c_str());
  EXPECT_EQ(text(), path);

  // Ctrl+A selects all (Ctrl with a letter types its control character), Ctrl+C copies it.
  SetWindowTextA(edit, "/home/p\xC3\xA9");
  InjectKey(VK_CONTROL, true);
  // The control characters must work as commands and not be inserted, which the unchanged text
  // below confirms.
  type('A', "\x01");
  type('C', "\x03");
  InjectKey(VK_CONTROL, false);
  EXPECT_EQ(text(), "/home/p\xC3\xA9");
  EXPECT_EQ(ReadClipboardText(), "/home/p\xC3\xA9");
  // Backspace takes the whole last character, not a byte of it.
  type(VK_END, "");
  type(VK_BACK, "\b");
  EXPECT_EQ(text(), "/home/p");
  // Pasted at the caret, up to its first line break; Ctrl+X cuts.
  WriteClipboardText("/x\ny");
  InjectKey(VK_CONTROL, true);
  type('V', "\x16");
  EXPECT_EQ(text(), "/home/p/x");
  // The cut empties the box and leaves /home/p/x on the clipboard, where the paste at the end of
  // the test finds it.
  type('A', "\x01");
  type('X', "\x18");
  InjectKey(VK_CONTROL, false);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(ReadClipboardText(), "/home/p/x");

  // Without a layout the stand-in's own US layout decides.
  InjectKey(VK_SHIFT, true);
  // The character 9 is converted to int because the elements of the list must share one type. With
  // Shift held the four keys give (?_: and the slash key after it, without Shift, adds /.
  for (int key : {int('9'), VK_OEM_2, VK_OEM_MINUS, VK_OEM_1})
    type(key, nullptr);
  InjectKey(VK_SHIFT, false);
  type(VK_OEM_2, nullptr);
  EXPECT_EQ(text(), "(?_:/");
  InjectKey(VK_CONTROL, true);
  type('A', nullptr);
  InjectKey(VK_CONTROL, false);
  // Replaces the text that Ctrl+A selected, and gives a small z because Shift is up.
  type('Z', nullptr);
  EXPECT_EQ(text(), "z");
  // Puts the caret before the z, so the pasted path has to land in front of it.
  SendMessageA(edit, EM_SETSEL, 0, 0);
  SendMessageA(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(text(), "/home/p/xz");
}

TEST_F(SystemControlsTest, EditBoxPaintsWithThePartsItsParentChoosesAndGreyTextWhenDisabled)
{
  // The parent hands out this brush for its colour messages, so it must exist before the first box
  // paints.
  g_editBrush = CreateSolidBrush(Rgb(0, 0, 255));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  struct
  {
    // Under Win32 a read-only or disabled edit asks with WM_CTLCOLORSTATIC instead of
    // WM_CTLCOLOREDIT. The parent answers both alike, so the background is the same in each case.
    DWORD style;
    COLORREF text;
  } const cases[] = {{0, g_editText}, {ES_READONLY, g_editText}, {WS_DISABLED, GetSysColor(COLOR_GRAYTEXT)}};
  for (auto const& each : cases)
  {
    HWND edit = Control("Edit", ES_AUTOHSCROLL | each.style, 9, 10, 10, 60, 20);
    SetWindowTextA(edit, "WWW");
    SendMessageA(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    EXPECT_EQ(GetPixel(dc, 1, 1), Rgb(0, 0, 255)) << each.style;
    // When disabled, the grey wins over the text colour the parent has set, while the parent's
    // brush still fills the background.
    EXPECT_EQ(GetTextColor(dc), each.text) << each.style;
    DestroyWindow(edit);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DeleteObject(g_editBrush);
  // Cleared so that the parent does not return a deleted brush in later tests.
  g_editBrush = nullptr;
}

// A text wider than its box scrolls with the caret: the caret stays in view at either end, and a
// click lands on the character shown under it.
TEST_F(SystemControlsTest, EditBoxScrollsSidewaysToKeepTheCaretInView)
{
  HWND edit = Control("Edit", WS_TABSTOP | ES_AUTOHSCROLL, 9, 10, 10, 60, 20);
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "0123456789012345678901234567890123456789");
  SetFocus(edit);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 20);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The caret is the one column drawn in the window text colour (the parent's text is red).
  auto caretColumns = [&] {
    SendMessageA(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    std::vector<int> columns;
    for (int x = 0; x < 60; ++x)
      if (GetPixel(dc, x, 10) == GetSysColor(COLOR_WINDOWTEXT))
        columns.push_back(x);
    return columns;
  };
  Key(VK_END);
  // Two columns, 58 and 59, stay free to the right of the caret, as columns 0 and 1 do to its left
  // after Home.
  EXPECT_EQ(caretColumns(), std::vector<int>{57});
  DWORD start = 0;
  ClickAt(edit, 3, 10);
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  // At x 3 an unscrolled text would give one of its first characters. A position beyond 20 of 40
  // shows that the scroll offset is counted in.
  EXPECT_GT(start, 20u) << "the click maps to the scrolled text";
  Key(VK_HOME);
  EXPECT_EQ(caretColumns(), std::vector<int>{2});
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// The keyboard's place on the tab row: a dotted frame round the selected tab's caption.
TEST_F(SystemControlsTest, TabRowShowsAFocusFrameOnlyWhileFocused)
{
  HWND tabs = Control("SysTabControl32", WS_TABSTOP, 4, 10, 10, 300, 200);
  ASSERT_NE(tabs, nullptr);
  for (char const* title : {"General", "MIDI Input"})
  {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(title);
    SendMessageA(tabs, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
  }
  HWND other = Control("Edit", 0, 8, 10, 250);
  SetFocus(other);
  Pump();
  // Includes the captions, which are drawn in the same colour; the frame must add more than 20
  // pixels to it.
  int const unfocused = CountPixels(tabs, GetSysColor(COLOR_BTNTEXT));
  SetFocus(tabs);
  Pump();
  EXPECT_GT(CountPixels(tabs, GetSysColor(COLOR_BTNTEXT)), unfocused + 20);
  SetFocus(other);
  Pump();
  EXPECT_EQ(CountPixels(tabs, GetSysColor(COLOR_BTNTEXT)), unfocused);
}

TEST_F(SystemControlsTest, TabControlAsksBeforeChangingSelectsTheFirstTabItselfAndTurnsWithCtrlTab)
{
  HWND tabs = Control("SysTabControl32", WS_TABSTOP, 4, 10, 10, 300, 200);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), -1);
  char const* titles[] = {"General", "MIDI", "Display"};
  for (int i = 0; i < 3; ++i)
  {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<char*>(titles[i]);
    item.iImage = -1;
    // The message returns the index the tab was given. With the first one the control selects tab
    // 0 by itself and, as checked below, tells nobody.
    EXPECT_EQ(SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
  }
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(Codes().empty());

  RECT const third = TabItemRect(tabs, 2);
  ClickAt(tabs, third.left + 3, third.top + 3);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));

  // Left would go from tab 2 to tab 1. The refused question leaves 2 selected, and no
  // TCN_SELCHANGE follows.
  g_refuseSelChanging = true;
  Key(VK_LEFT);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Codes(), std::vector<UINT>{TCN_SELCHANGING});

  g_refuseSelChanging = false;
  Codes();
  // Ctrl+Tab and Ctrl+Page Down go round to the next tab, with Shift or Page Up back.
  struct
  {
    int key;
    bool shift;
    LRESULT selected;
  } const turns[] = {{VK_TAB, false, 0}, {VK_NEXT, false, 1}, {VK_TAB, true, 0}, {VK_PRIOR, false, 2}};
  // Ctrl is held through all the turns, while Shift goes down and up within the one that needs it.
  InjectKey(VK_LCONTROL, true);
  for (auto const& turn : turns)
  {
    if (turn.shift)
      InjectKey(VK_LSHIFT, true);
    Key(turn.key);
    if (turn.shift)
      InjectKey(VK_LSHIFT, false);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), turn.selected) << turn.key;
    EXPECT_EQ(Codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  }
  InjectKey(VK_LCONTROL, false);
  Pump();

  // Returns the tab selected before, the 2 left by the last turn. Selecting by message neither
  // asks the parent nor tells it.
  EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 1, 0), 2);
  EXPECT_TRUE(Codes().empty());
  SendMessageA(tabs, TCM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
}
