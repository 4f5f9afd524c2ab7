// The stand-in's windows shown on a display of the test's own: their pictures, what is sent of
// them, and input made with the X server's test extension, as a person at the display would.

#include "Platform/X11/X11Screen.h"
#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"
#include "Platform/X11/X11KeyMap.h"

#include "Support/EnvironmentGuard.h"
#include "Support/Eventually.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "Support/WindowManager.h"
#include "Support/XProbe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Win32StandIn;

namespace {

struct SReceived
{
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<SReceived>& Received()
{
  static std::vector<SReceived> received;
  return received;
}

constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b)
{
  return COLORREF(r | (g << 8) | (b << 16));
}

COLORREF g_fill = Rgb(200, 30, 40);

// Left half g_fill, right half blue; records the input it gets.
LRESULT CALLBACK PresentedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_PAINT: {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    RECT left = client;
    left.right = client.right / 2;
    RECT right = client;
    right.left = left.right;
    HBRUSH fill = CreateSolidBrush(g_fill);
    HBRUSH blue = CreateSolidBrush(Rgb(0, 0, 255));
    FillRect(dc, &left, fill);
    FillRect(dc, &right, blue);
    DeleteObject(fill);
    DeleteObject(blue);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_MOUSEWHEEL:
  case WM_KEYDOWN:
  case WM_KEYUP:
  case WM_CHAR:
    Received().push_back({message, wParam, lParam});
    return 0;
  case WM_CLOSE:
    Received().push_back({message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

const char* PresentedClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PresentedProc;
    windowClass.lpszClassName = "X11ScreenTestWindow";
    return RegisterClassA(&windowClass) != 0;
  }();
  return registered ? "X11ScreenTestWindow" : nullptr;
}

COLORREF g_widgetFill = Rgb(0, 200, 0);

// A child window of one colour: a widget.
LRESULT CALLBACK WidgetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message != WM_PAINT)
    return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH fill = CreateSolidBrush(g_widgetFill);
  FillRect(dc, &client, fill);
  DeleteObject(fill);
  EndPaint(window, &paint);
  return 0;
}

// The class name once registered with the procedure, else null.
const char* Registered(const char* name, WNDPROC procedure)
{
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = name;
  return RegisterClassA(&windowClass) != 0 ? name : nullptr;
}

const char* WidgetClass()
{
  static const char* const name = Registered("X11ScreenTestWidget", WidgetProc);
  return name;
}

struct SHandled
{
  HWND window;
  UINT message;
  POINT point;
};

std::vector<SHandled>& Handled()
{
  static std::vector<SHandled> handled;
  return handled;
}

// A knob-like child: the pointer over it gives it the keys, a press captures the mouse until the
// release. Records the mouse and key messages it handles.
LRESULT CALLBACK HandleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_MOUSEMOVE:
    if (GetFocus() != window)
      SetFocus(window);
    break;
  case WM_LBUTTONDOWN:
    SetCapture(window);
    break;
  case WM_LBUTTONUP:
    ReleaseCapture();
    break;
  case WM_KEYDOWN:
    break;
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
  Handled().push_back({window, message, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}});
  return 0;
}

const char* HandleClass()
{
  static const char* const name = Registered("X11ScreenTestHandle", HandleProc);
  return name;
}

class X11ScreenTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    probe = XOpenDisplay(display.GetName().c_str());
    ASSERT_NE(probe, nullptr);
    ResetInput();
    Received().clear();
    g_fill = Rgb(200, 30, 40);
    g_widgetFill = Rgb(0, 200, 0);
    std::string error;
    ASSERT_TRUE(screen.Open(display.GetName().c_str(), error)) << error;
    SetScreen(&screen);
    window = CreateWindowExA(0, PresentedClass(), "Scope", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PumpUntil([this] { return IsMapped(XWindow()) && screen.GetFramesPresented() > 0; }));
  }
  void TearDown() override
  {
    SetScreen(nullptr);
    if (window != nullptr && IsWindow(window))
      DestroyWindow(window);
    if (probe != nullptr)
      XCloseDisplay(probe);
    ResetInput();
  }

  // Serves the screen and the stand-in's queue until the condition holds (false after the
  // patience).
  bool PumpUntil(const std::function<bool()>& condition)
  {
    const ZentuTest::CPatience patience(ZentuTest::kPatience);
    while (!patience.IsOver())
    {
      screen.Update();
      MSG message{};
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (condition())
        return true;
      screen.Wait(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    }
    return false;
  }

  void PumpFor(std::chrono::milliseconds time)
  {
    const auto end = std::chrono::steady_clock::now() + time;
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
  }

  Window XWindow(HWND of = nullptr) const { return static_cast<Window>(screen.GetXWindow(of ? of : window)); }

  bool IsMapped(Window xWindow)
  {
    XWindowAttributes attributes{};
    return xWindow != 0 && XGetWindowAttributes(probe, xWindow, &attributes) != 0 && attributes.map_state == IsViewable;
  }

  XWindowAttributes Attributes(Window xWindow)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(probe, xWindow, &attributes);
    return attributes;
  }

  // What the display shows in the X window, as 0x00RRGGBB (the server's 24-bit visual).
  std::vector<std::uint32_t> Shown(int width, int height, HWND of = nullptr)
  {
    return ZentuTest::ShownPixels(probe, XWindow(of), width, height);
  }

  // The X window shows the stand-in window's picture, once the paints pending are done.
  bool ShowsTheWindow(int width, int height, HWND of = nullptr)
  {
    return PumpUntil([&] { return Shown(width, height, of) == CaptureWindow(of ? of : window).pixels; });
  }

  // Moves the display's pointer to a point of the X window.
  void PointAt(int x, int y, HWND of = nullptr) { ZentuTest::PointAt(probe, XWindow(of), x, y); }
  // Whether the stand-in comes to see the pointer at the point of the window: it then also took
  // all the input the server sent before.
  bool AwaitPointer(int x, int y, HWND of = nullptr)
  {
    RECT place{};
    GetWindowRect(of ? of : window, &place);
    return PumpUntil([&] {
      POINT pointer{};
      return GetCursorPos(&pointer) && pointer.x == place.left + x && pointer.y == place.top + y;
    });
  }

  void TypeKey(KeySym keySym) { ZentuTest::TypeKey(probe, keySym); }

  // Types the text on the display's keyboard as a person would: Shift where its layout needs it.
  void TypeText(const std::string& text)
  {
    const KeyCode shift = XKeysymToKeycode(probe, XK_Shift_L);
    for (const char c : text)
    {
      const KeySym keySym = c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c));
      const KeyCode code = XKeysymToKeycode(probe, keySym);
      ASSERT_NE(code, 0) << c;
      const bool shifted = XkbKeycodeToKeysym(probe, code, 0, 0) != keySym;
      if (shifted)
        XTestFakeKeyEvent(probe, shift, True, CurrentTime);
      XTestFakeKeyEvent(probe, code, True, CurrentTime);
      XTestFakeKeyEvent(probe, code, False, CurrentTime);
      if (shifted)
        XTestFakeKeyEvent(probe, shift, False, CurrentTime);
    }
    XFlush(probe);
  }

  std::string Chars() const
  {
    std::string chars;
    for (const SReceived& received : Received())
      if (received.message == WM_CHAR)
        chars += static_cast<char>(received.wParam);
    return chars;
  }

  Atom AtomNamed(const char* name) { return XInternAtom(probe, name, False); }

  // The property's 32-bit values (atoms, numbers).
  std::vector<long> Property(Window xWindow, const char* name)
  {
    return ZentuTest::PropertyValues(probe, xWindow, AtomNamed(name));
  }

  const SReceived* Find(UINT message) const
  {
    for (const SReceived& received : Received())
      if (received.message == message)
        return &received;
    return nullptr;
  }

  HWND MakeOwned(DWORD style, int x, int y, int width, int height)
  {
    return CreateWindowExA(0, PresentedClass(), "Owned", style | WS_VISIBLE, x, y, width, height, window, nullptr,
                           nullptr, nullptr);
  }

  ZentuTest::CVirtualDisplay display;
  Display* probe = nullptr;
  HWND window = nullptr;
  CX11Screen screen;
};

TEST_F(X11ScreenTest, TheXWindowShowsTheStandInWindowAndFollowsItsChanges)
{
  const XWindowAttributes attributes = Attributes(XWindow());
  ASSERT_EQ(attributes.width, 200);
  ASSERT_EQ(attributes.height, 150);
  EXPECT_TRUE(ShowsTheWindow(200, 150));
  const CWindowImage captured = CaptureWindow(window);
  EXPECT_EQ(captured.At(10, 10), 0xC81E28u);
  EXPECT_EQ(captured.At(190, 140), 0x0000FFu);

  g_fill = Rgb(10, 220, 30);
  InvalidateRect(window, nullptr, TRUE);
  ASSERT_TRUE(PumpUntil([this] { return Shown(1, 1) == std::vector<std::uint32_t>{0x0ADC1Eu}; }));
  EXPECT_TRUE(ShowsTheWindow(200, 150));
}

TEST_F(X11ScreenTest, FollowsTheWindowsPlaceSizeAndTitle)
{
  SetWindowPos(window, nullptr, 40, 30, 260, 90, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextA(window, "Scope 2");
  ASSERT_TRUE(PumpUntil([this] {
    const XWindowAttributes a = Attributes(XWindow());
    return a.x == 40 && a.y == 30 && a.width == 260 && a.height == 90;
  }));
  char* name = nullptr;
  ASSERT_NE(XFetchName(probe, XWindow(), &name), 0);
  EXPECT_STREQ(name, "Scope 2");
  XFree(name);
  EXPECT_TRUE(ShowsTheWindow(260, 90));
}

// Without a window manager another client may move the window: points on the screen (a menu's
// place) must still mean the same to the stand-in and to X; its own quick moves do not bounce.
TEST_F(X11ScreenTest, AWindowMovedFromOutsideIsFollowedAndItsOwnMovesEndWhereItPutThem)
{
  XMoveWindow(probe, XWindow(), 700, 500);
  XFlush(probe);
  ASSERT_TRUE(PumpUntil([this] {
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame.left == 700 && frame.top == 500;
  }));

  // Moves quicker than their notices come back: an old notice does not undo the newer move.
  int undone = 0;
  for (int i = 0; i < 40; ++i)
  {
    const int x = 40 + i * 5;
    SetWindowPos(window, nullptr, x, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    screen.Update();
    screen.Update();
    RECT frame{};
    GetWindowRect(window, &frame);
    undone += frame.left != x ? 1 : 0;
  }
  EXPECT_EQ(undone, 0);
  ASSERT_TRUE(PumpUntil([this] {
    const XWindowAttributes a = Attributes(XWindow());
    return a.x == 235 && a.y == 30;
  }));
  PumpFor(std::chrono::milliseconds(200));
  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, 235);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(Attributes(XWindow()).x, 235);
}

TEST_F(X11ScreenTest, EveryVisibleTopLevelWindowIsAnXWindowOfItsKind)
{
  const HWND menu = MakeOwned(WS_POPUP | WS_BORDER, 150, 160, 80, 60);
  const HWND dialog = MakeOwned(WS_POPUP | WS_CAPTION, 320, 130, 100, 70);
  ASSERT_TRUE(PumpUntil([&] { return IsMapped(XWindow(menu)) && IsMapped(XWindow(dialog)); }));
  const XWindowAttributes menuAttributes = Attributes(XWindow(menu));
  EXPECT_TRUE(menuAttributes.override_redirect);
  EXPECT_EQ(menuAttributes.x, 151); // its client area, inside the border
  EXPECT_EQ(menuAttributes.y, 161);
  EXPECT_FALSE(Attributes(XWindow(dialog)).override_redirect);
  Window owner = 0;
  ASSERT_NE(XGetTransientForHint(probe, XWindow(dialog), &owner), 0);
  EXPECT_EQ(owner, XWindow());
  RECT client{};
  GetClientRect(menu, &client);
  EXPECT_TRUE(ShowsTheWindow(client.right, client.bottom, menu));

  const Window menuWindow = XWindow(menu);
  ShowWindow(menu, SW_HIDE);
  ASSERT_TRUE(PumpUntil([&] { return XWindow(menu) == 0 && !IsMapped(menuWindow); }));
  ShowWindow(menu, SW_SHOW);
  ASSERT_TRUE(PumpUntil([&] { return IsMapped(XWindow(menu)); }));
  const Window dialogWindow = XWindow(dialog);
  DestroyWindow(dialog);
  EXPECT_TRUE(PumpUntil([&] { return XWindow(dialog) == 0 && !IsMapped(dialogWindow); }));
  DestroyWindow(menu);
}

TEST_F(X11ScreenTest, AOneWidgetChangeSendsOnlyThatWidgetsPixels)
{
  const HWND widget =
      CreateWindowExA(0, WidgetClass(), "", WS_CHILD | WS_VISIBLE, 20, 30, 40, 25, window, nullptr, nullptr, nullptr);
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(ShowsTheWindow(200, 150));
  // Settled: nothing changes, nothing is sent.
  const long long settled = screen.GetPixelsSent();
  const long frames = screen.GetFramesPresented();
  PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(screen.GetPixelsSent(), settled);
  EXPECT_EQ(screen.GetFramesPresented(), frames);

  g_widgetFill = Rgb(250, 250, 0);
  InvalidateRect(widget, nullptr, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return screen.GetFramesPresented() > frames; }));
  EXPECT_EQ(screen.GetPixelsSent() - settled, 40 * 25);
  EXPECT_TRUE(ShowsTheWindow(200, 150));
  EXPECT_EQ(CaptureWindow(window).At(25, 35), 0xFAFA00u);
}

TEST_F(X11ScreenTest, ClicksReachTheStandInWindowAtTheirClientPoint)
{
  PointAt(30, 20);
  ZentuTest::ClickButton(probe, 1);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_LBUTTONUP) != nullptr; }));
  const SReceived* down = Find(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(LOWORD(down->lParam), 30);
  EXPECT_EQ(HIWORD(down->lParam), 20);
  EXPECT_EQ(down->wParam & MK_LBUTTON, MK_LBUTTON);
  POINT pointer{};
  GetCursorPos(&pointer);
  EXPECT_EQ(pointer.x, 130);
  EXPECT_EQ(pointer.y, 120);
}

TEST_F(X11ScreenTest, KeysAndTheWheelReachTheFocusWindowOnlyWhileItIsOnScreen)
{
  SetFocus(window);
  PointAt(50, 50);
  TypeKey(XK_a);
  TypeKey(XK_KP_Add);
  ZentuTest::ClickButton(probe, 4);
  ASSERT_TRUE(PumpUntil([this] { return Received().size() >= 7; }));
  std::vector<WPARAM> typed;
  for (const SReceived& received : Received())
    if (received.message == WM_CHAR)
      typed.push_back(received.wParam);
  EXPECT_EQ(typed, (std::vector<WPARAM>{'a', '+'}));
  EXPECT_EQ(Find(WM_KEYDOWN)->wParam, WPARAM('A'));
  ASSERT_NE(Find(WM_MOUSEWHEEL), nullptr);
  EXPECT_EQ(static_cast<short>(HIWORD(Find(WM_MOUSEWHEEL)->wParam)), WHEEL_DELTA);

  // A window nobody sees takes no keys, even with the focus.
  const HWND hidden =
      CreateWindowExA(0, PresentedClass(), "Hidden", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetFocus(hidden);
  Received().clear();
  TypeKey(XK_b);
  ZentuTest::ClickButton(probe, 5);
  PointAt(60, 60);
  ASSERT_TRUE(AwaitPointer(60, 60));
  SetFocus(window);
  TypeKey(XK_c);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_KEYUP) != nullptr; }));
  EXPECT_EQ(Find(WM_KEYDOWN)->wParam, WPARAM('C'));
  EXPECT_EQ(Find(WM_MOUSEWHEEL), nullptr);
  DestroyWindow(hidden);
}

// What the person did in one quick burst is taken in the server's order, each input where the
// program's answer to the earlier input sends it: the moves of a drag follow the capture its
// press took, and a key after a move goes to the window the move gave the keys.
TEST_F(X11ScreenTest, AQuickBurstGoesWhereTheEarlierInputOfItSendsIt)
{
  Handled().clear();
  const HWND handle =
      CreateWindowExA(0, HandleClass(), "", WS_CHILD | WS_VISIBLE, 20, 40, 40, 40, window, nullptr, nullptr, nullptr);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(ShowsTheWindow(200, 150));
  PointAt(100, 120);
  SetFocus(window);
  ASSERT_TRUE(AwaitPointer(100, 120));
  const auto handled = [&](UINT message) {
    std::vector<POINT> points;
    for (const SHandled& h : Handled())
      if (h.window == handle && h.message == message)
        points.push_back(h.point);
    return points;
  };

  // Onto the handle and a key, sent before the program looks.
  PointAt(30, 60);
  TypeKey(XK_a);
  XSync(probe, False);
  ASSERT_TRUE(PumpUntil([&] { return !handled(WM_KEYDOWN).empty() || Find(WM_KEYDOWN) != nullptr; }));
  EXPECT_EQ(handled(WM_KEYDOWN).size(), 1u) << "the key went to the window the focus had before the move";
  EXPECT_EQ(Find(WM_KEYDOWN), nullptr);

  // A press and a stroke up, out of the handle, with no event after it.
  XTestFakeButtonEvent(probe, 1, True, CurrentTime);
  for (int y = 50; y >= 10; y -= 10)
    PointAt(30, y);
  XSync(probe, False);
  EXPECT_TRUE(PumpUntil([&] {
    const std::vector<POINT> moves = handled(WM_MOUSEMOVE);
    return !moves.empty() && moves.back().x == 10 && moves.back().y == -30;
  })) << "the last move of the drag did not reach the window that captured the mouse";
  EXPECT_EQ(handled(WM_LBUTTONDOWN).size(), 1u);
  XTestFakeButtonEvent(probe, 1, False, CurrentTime);
  XFlush(probe);
  EXPECT_TRUE(PumpUntil([&] { return handled(WM_LBUTTONUP).size() == 1; }));
  DestroyWindow(handle);
}

// A pop-up the program closed while the person went on: what the server still sent to its X
// window acts where the pointer is now.
TEST_F(X11ScreenTest, InputSentToAClosedPopUpActsOnWhatIsUnderThePointerNow)
{
  Handled().clear();
  const HWND handle =
      CreateWindowExA(0, HandleClass(), "", WS_CHILD | WS_VISIBLE, 20, 40, 40, 40, window, nullptr, nullptr, nullptr);
  const HWND popUp = CreateWindowExA(WS_EX_TOPMOST, PresentedClass(), "", WS_POPUP | WS_VISIBLE, 110, 130, 80, 60,
                                     window, nullptr, nullptr, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return IsMapped(XWindow(popUp)); }));
  PointAt(100, 120);
  SetFocus(window);
  ASSERT_TRUE(AwaitPointer(100, 120));

  DestroyWindow(popUp);
  PointAt(30, 60);
  TypeKey(XK_a);
  XSync(probe, False);
  ASSERT_TRUE(PumpUntil([&] {
    return Find(WM_KEYDOWN) != nullptr ||
           std::any_of(Handled().begin(), Handled().end(), [](const SHandled& h) { return h.message == WM_KEYDOWN; });
  }));
  EXPECT_EQ(Find(WM_KEYDOWN), nullptr) << "the move into the closed pop-up was lost";
  POINT pointer{};
  GetCursorPos(&pointer);
  EXPECT_EQ(pointer.x, 130);
  EXPECT_EQ(pointer.y, 160);
  DestroyWindow(handle);
}

// Every printable character of the keyboard's layout, with and without Shift, reaches the
// window as the character it types; Ctrl with a letter types its control character.
TEST_F(X11ScreenTest, KeysTypeWhatTheKeyboardsLayoutGives)
{
  SetFocus(window);
  PointAt(50, 50);
  const std::string text = "~/a_b:C;(d)[e]{f}@#$%^&*?!'\"<>|`=+-.,\\ 09";
  TypeText(text);
  ASSERT_TRUE(PumpUntil([&] { return Chars().size() >= text.size(); })) << Chars();
  EXPECT_EQ(Chars(), text);
  // The keys are still the keys: "/" is the key of "/" and "?", "(" is Shift with "9".
  std::vector<WPARAM> keys;
  for (const SReceived& received : Received())
    if (received.message == WM_KEYDOWN)
      keys.push_back(received.wParam);
  EXPECT_NE(std::find(keys.begin(), keys.end(), WPARAM(VK_OEM_2)), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), WPARAM('9')), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), WPARAM(VK_LSHIFT)), keys.end());

  Received().clear();
  ZentuTest::TypeKey(probe, XK_a, XK_Control_L);
  ASSERT_TRUE(PumpUntil([&] { return !Chars().empty(); }));
  EXPECT_EQ(Chars(), "\x01");
}

// The clipboard is the display's: what is copied here is pasted in another program and the
// other way round.
TEST_F(X11ScreenTest, TheClipboardIsSharedWithOtherPrograms)
{
  const Atom clipboard = AtomNamed("CLIPBOARD");
  const Atom utf8 = AtomNamed("UTF8_STRING");
  ASSERT_TRUE(screen.WriteClipboard("/home/p\xC3\xA9/a b.preset"));
  EXPECT_EQ(XGetSelectionOwner(probe, clipboard), XWindow(nullptr) == 0 ? 0 : XGetSelectionOwner(probe, clipboard));
  const Window requestor = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
  const Atom into = AtomNamed("TEST_PASTE");
  XConvertSelection(probe, clipboard, utf8, into, requestor, CurrentTime);
  XFlush(probe);
  XEvent event{};
  ASSERT_TRUE(PumpUntil([&] { return XCheckTypedWindowEvent(probe, requestor, SelectionNotify, &event) != False; }));
  ASSERT_EQ(event.xselection.property, into);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(probe, requestor, into, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &items,
                               &after, &data),
            Success);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), items), "/home/p\xC3\xA9/a b.preset");
  XFree(data);

  // Another program copies: its own connection answers while this one waits for the text.
  {
    const ZentuTest::CClipboardOwner other(display.GetName(), "~/Music/set 1.preset");
    ASSERT_TRUE(other.IsOpen());
    std::string pasted;
    EXPECT_TRUE(screen.ReadClipboard(pasted));
    EXPECT_EQ(pasted, "~/Music/set 1.preset");
  }
  // Its owner gone, the clipboard is empty.
  EXPECT_TRUE(PumpUntil([&] {
    std::string text = "x";
    return screen.ReadClipboard(text) && text.empty();
  }));
  XDestroyWindow(probe, requestor);
}

// The text last selected is the display's PRIMARY selection, apart from the clipboard: served to
// other programs, and taken from them.
TEST_F(X11ScreenTest, ThePrimarySelectionIsSharedApartFromTheClipboard)
{
  const Window requestor = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
  const auto pasteHere = [&](const char* selection) {
    const Atom into = AtomNamed("TEST_PASTE");
    XConvertSelection(probe, AtomNamed(selection), AtomNamed("UTF8_STRING"), into, requestor, CurrentTime);
    XFlush(probe);
    XEvent event{};
    std::string text;
    if (!PumpUntil([&] { return XCheckTypedWindowEvent(probe, requestor, SelectionNotify, &event) != False; }) ||
        event.xselection.property != into)
      return std::string("(refused)");
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(probe, requestor, into, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr)
      text.assign(reinterpret_cast<char*>(data), items);
    if (data != nullptr)
      XFree(data);
    return text;
  };
  ASSERT_TRUE(screen.WriteClipboard("copied"));
  ASSERT_TRUE(screen.WritePrimary("selÃ©"
                                  "cted"));
  EXPECT_EQ(pasteHere("PRIMARY"), "selÃ©"
                                  "cted");
  EXPECT_EQ(pasteHere("CLIPBOARD"), "copied");
  {
    const ZentuTest::CClipboardOwner other(display.GetName(), "other's words", "PRIMARY");
    ASSERT_TRUE(other.IsOpen());
    std::string text;
    EXPECT_TRUE(screen.ReadPrimary(text));
    EXPECT_EQ(text, "other's words");
    EXPECT_TRUE(screen.ReadClipboard(text));
    EXPECT_EQ(text, "copied");
  }
  EXPECT_TRUE(PumpUntil([&] {
    std::string text = "x";
    return screen.ReadPrimary(text) && text.empty();
  }));
  XDestroyWindow(probe, requestor);
}

// The program and kind of every window, for the window manager and the person's tools.
TEST_F(X11ScreenTest, WindowsNameTheirProgramTheirKindAndTheirFixedSize)
{
  EXPECT_EQ(screen.GetSize().cx, DisplayWidth(probe, DefaultScreen(probe)));
  EXPECT_EQ(screen.GetSize().cy, DisplayHeight(probe, DefaultScreen(probe)));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.GetSize().cx);
  const HWND dialog = MakeOwned(WS_POPUP | WS_CAPTION, 320, 130, 100, 70);
  const HWND menu = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, PresentedClass(), "", WS_POPUP | WS_VISIBLE, 150,
                                    160, 80, 60, window, nullptr, nullptr, nullptr);
  const HWND tool = CreateWindowExA(WS_EX_TOOLWINDOW, PresentedClass(), "Fine", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400,
                                    300, 90, 30, window, nullptr, nullptr, nullptr);
  ASSERT_TRUE(
      PumpUntil([&] { return IsMapped(XWindow(dialog)) && IsMapped(XWindow(menu)) && IsMapped(XWindow(tool)); }));
  XClassHint names{};
  ASSERT_NE(XGetClassHint(probe, XWindow(), &names), 0);
  EXPECT_STREQ(names.res_name, program_invocation_short_name);
  XFree(names.res_name);
  XFree(names.res_class);
  const struct
  {
    HWND window;
    const char* type;
  } kinds[] = {{window, "_NET_WM_WINDOW_TYPE_NORMAL"},
               {dialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
               {menu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
               {tool, "_NET_WM_WINDOW_TYPE_DIALOG"}};
  for (const auto& kind : kinds)
    EXPECT_EQ(Property(XWindow(kind.window), "_NET_WM_WINDOW_TYPE"), std::vector<long>{long(AtomNamed(kind.type))})
        << kind.type;
  // Fixed sizes: minimum and maximum alike.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(probe, XWindow(dialog), &hints, &supplied), 0);
  EXPECT_EQ(hints.min_width, hints.max_width);
  EXPECT_EQ(hints.min_height, hints.max_height);
  EXPECT_EQ(hints.min_width, Attributes(XWindow(dialog)).width);
  // Neither resized nor maximised; the dialog has a title bar, the tool window none.
  const std::vector<long> dialogDecor = Property(XWindow(dialog), "_MOTIF_WM_HINTS");
  const std::vector<long> toolDecor = Property(XWindow(tool), "_MOTIF_WM_HINTS");
  ASSERT_EQ(dialogDecor.size(), 5u);
  ASSERT_EQ(toolDecor.size(), 5u);
  EXPECT_EQ(dialogDecor[1] & (2 | 16), 0) << "resize or maximise offered";
  EXPECT_NE(dialogDecor[2] & 8, 0) << "no title bar";
  EXPECT_EQ(toolDecor[2] & 8, 0) << "a title bar on a tool window";
  EXPECT_TRUE(Attributes(XWindow(menu)).override_redirect);
  Window owner = 0;
  ASSERT_NE(XGetTransientForHint(probe, XWindow(tool), &owner), 0);
  EXPECT_EQ(owner, XWindow());
  DestroyWindow(tool);
  DestroyWindow(menu);
  DestroyWindow(dialog);
}

// Under a window manager the client goes where the stand-in puts it, and the frame the manager
// adds stays on the screen: a window placed at the top edge moves down by its title bar.
TEST_F(X11ScreenTest, UnderAWindowManagerWindowsGoWhereTheyArePutWithTheirTitleBarOnTheScreen)
{
  ZentuTest::CWindowManager manager(display.GetName());
  if (!manager.IsStarted())
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_TRUE(ZentuTest::AwaitWindowManager(probe));
  auto rootPlace = [&](HWND of) {
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(probe, XWindow(of), DefaultRootWindow(probe), 0, 0, &x, &y, &child);
    return POINT{x, y};
  };
  auto standInPlace = [](HWND of) {
    POINT origin{0, 0};
    ClientToScreen(of, &origin);
    return origin;
  };
  // X and the stand-in see the client where the window's corner at puts it.
  auto agreeAt = [&](HWND of, POINT at) {
    RECT frame{};
    GetWindowRect(of, &frame);
    const POINT standIn = standInPlace(of);
    const POINT client{at.x + standIn.x - frame.left, at.y + standIn.y - frame.top};
    const POINT x = rootPlace(of);
    return x.x == client.x && x.y == client.y && standIn.x == client.x && standIn.y == client.y;
  };
  auto topExtent = [&](HWND of) {
    const std::vector<long> extents = Property(XWindow(of), "_NET_FRAME_EXTENTS");
    return extents.size() == 4 ? extents[2] : 0L;
  };

  // Its own caption is shorter than the manager's title bar: the frame would start above the screen.
  const HWND atTop = MakeOwned(WS_POPUP | WS_CAPTION, 300, -15, 120, 80);
  ASSERT_TRUE(PumpUntil([&] { return IsMapped(XWindow(atTop)) && topExtent(atTop) > 0; }));
  const long title = topExtent(atTop);
  EXPECT_TRUE(PumpUntil([&] { return rootPlace(atTop).y == title && standInPlace(atTop).y == title; }))
      << rootPlace(atTop).y << " " << standInPlace(atTop).y << " title " << title;
  EXPECT_EQ(rootPlace(atTop).x, standInPlace(atTop).x);

  // Placed and moved by the stand-in inside the screen: exactly there, no drift by the frame.
  const HWND inside = MakeOwned(WS_POPUP | WS_CAPTION, 200, 130, 120, 80);
  ASSERT_TRUE(PumpUntil([&] { return IsMapped(XWindow(inside)) && topExtent(inside) > 0; }));
  EXPECT_TRUE(PumpUntil([&] {
    return agreeAt(inside, POINT{200, 130});
  })) << rootPlace(inside).x
      << "," << rootPlace(inside).y;
  SetWindowPos(inside, nullptr, 260, 190, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] {
    return agreeAt(inside, POINT{260, 190});
  })) << rootPlace(inside).x
      << "," << rootPlace(inside).y;
  // Moved by the stand-in to the top edge once shown: kept below it by the title bar too.
  SetWindowPos(inside, nullptr, 260, -15, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] { return rootPlace(inside).y == title && standInPlace(inside).y == title; }))
      << rootPlace(inside).y << " " << standInPlace(inside).y;
  DestroyWindow(inside);
  DestroyWindow(atTop);
}

// A new mode of the display (RandR) announces the root window's new size; menus and dialogs are
// then placed by it.
TEST_F(X11ScreenTest, TheScreensSizeFollowsTheRootWindow)
{
  const Window root = DefaultRootWindow(probe);
  XEvent event{};
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.event = root;
  event.xconfigure.window = root;
  event.xconfigure.width = 1000;
  event.xconfigure.height = 700;
  XSendEvent(probe, root, False, StructureNotifyMask, &event);
  XFlush(probe);
  ASSERT_TRUE(PumpUntil([&] { return screen.GetSize().cx == 1000; }));
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 700);
}

// Without a window manager the keys go to the window under the pointer: entering a window
// makes it active, so what lies under the pointer takes the wheel without a click first.
TEST_F(X11ScreenTest, WithoutAWindowManagerThePointersWindowIsTheActiveOne)
{
  const HWND other = CreateWindowExA(0, PresentedClass(), "Other", WS_POPUP | WS_VISIBLE, 500, 100, 100, 100, nullptr,
                                     nullptr, nullptr, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return IsMapped(XWindow(other)); }));
  SetActiveWindow(other);
  PointAt(50, 50, other);
  ASSERT_TRUE(AwaitPointer(50, 50, other));
  PointAt(50, 50);
  ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == window; }));
  ZentuTest::ClickButton(probe, 5);
  ASSERT_TRUE(PumpUntil([&] { return Find(WM_MOUSEWHEEL) != nullptr; }));
  EXPECT_EQ(static_cast<short>(HIWORD(Find(WM_MOUSEWHEEL)->wParam)), -WHEEL_DELTA);
  DestroyWindow(other);
}

TEST_F(X11ScreenTest, ClosingOrDestroyingTheXWindowFromOutsideClosesTheStandInWindow)
{
  ZentuTest::SendClose(probe, XWindow());
  EXPECT_TRUE(PumpUntil([this] { return !IsWindow(window); }));
  EXPECT_NE(Find(WM_CLOSE), nullptr);

  Received().clear();
  window = CreateWindowExA(0, PresentedClass(), "Scope", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_TRUE(PumpUntil([this] { return IsMapped(XWindow()); }));
  XDestroyWindow(probe, XWindow());
  XFlush(probe);
  EXPECT_TRUE(PumpUntil([this] { return !IsWindow(window); }));
  EXPECT_NE(Find(WM_CLOSE), nullptr);
  EXPECT_TRUE(screen.Update());
}

// Another program's message that merely starts with the delete atom is no request to close.
TEST_F(X11ScreenTest, OnlyTheWindowManagersProtocolMessageClosesTheWindow)
{
  XEvent other{};
  other.xclient.type = ClientMessage;
  other.xclient.window = XWindow();
  other.xclient.message_type = XInternAtom(probe, "WAVELORN_OTHER", False);
  other.xclient.format = 32;
  other.xclient.data.l[0] = static_cast<long>(XInternAtom(probe, "WM_DELETE_WINDOW", False));
  XSendEvent(probe, XWindow(), False, NoEventMask, &other);
  XFlush(probe);
  // Events arrive in order: once a click after it is in, the message before it was handled.
  PointAt(37, 29);
  ZentuTest::ClickButton(probe, 1);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_LBUTTONUP) != nullptr; }));
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(Find(WM_CLOSE), nullptr);
}

TEST_F(X11ScreenTest, MessageWaitsKeepTheScreenAliveAndSleepWhileNothingHappens)
{
  // A modal-style loop: the screen is served only through the stand-in's own waits.
  long updates = 0;
  screen.SetPacer([&] {
    ++updates;
    return std::chrono::steady_clock::time_point::max();
  });
  g_fill = Rgb(10, 20, 250);
  SetTimer(window, 1, 300, nullptr);
  InvalidateRect(window, nullptr, FALSE);
  MSG message{};
  int timers = 0;
  while (timers < 2 && GetMessageA(&message, nullptr, 0, 0) > 0)
  {
    if (message.message == WM_TIMER)
      ++timers;
    DispatchMessageA(&message);
  }
  KillTimer(window, 1);
  screen.SetPacer(nullptr);
  EXPECT_EQ(Shown(1, 1), std::vector<std::uint32_t>{0x0A14FAu});
  // About 0.6 s of waiting: a handful of wakes, not a spin.
  EXPECT_GT(updates, 0);
  EXPECT_LT(updates, 30);
}

TEST(X11ScreenLostTest, ALostConnectionEndsTheScreenWithoutEndingTheProcess)
{
  auto display = std::make_unique<ZentuTest::CVirtualDisplay>();
  ASSERT_FALSE(display->GetName().empty());
  CX11Screen screen;
  std::string error;
  ASSERT_TRUE(screen.Open(display->GetName().c_str(), error)) << error;
  EXPECT_TRUE(screen.Update());
  display.reset();
  const ZentuTest::CPatience patience(ZentuTest::kPatience);
  while (screen.Update() && !patience.IsOver())
    screen.Wait(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
  EXPECT_TRUE(screen.IsLost());
  EXPECT_FALSE(screen.IsLive());
  // Every loop of the thread that waits for the person there is told to end, once.
  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_FALSE(screen.Update());
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(X11ScreenOpenTest, WithoutADisplayOpenFailsWithAMessage)
{
  {
    ZentuTest::CEnvironmentGuard noDisplay("DISPLAY", nullptr);
    CX11Screen screen;
    std::string error;
    EXPECT_FALSE(screen.Open(nullptr, error));
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_FALSE(screen.IsLive());
    EXPECT_FALSE(screen.Update());
  }
  CX11Screen screen;
  std::string error;
  EXPECT_FALSE(screen.Open(":65000", error));
  EXPECT_NE(error.find(":65000"), std::string::npos) << error;
}
TEST(X11KeyMapTest, KeySymbolsBecomeTheStandInsVirtualKeys)
{
  const struct
  {
    unsigned long keySym;
    int virtualKey;
  } cases[] = {
      {XK_a, 'A'},
      {XK_z, 'Z'},
      {XK_Q, 'Q'},
      {XK_0, '0'},
      {XK_9, '9'},
      {XK_Return, VK_RETURN},
      {XK_KP_Enter, VK_RETURN},
      {XK_Escape, VK_ESCAPE},
      {XK_BackSpace, VK_BACK},
      {XK_Tab, VK_TAB},
      {XK_space, VK_SPACE},
      {XK_Left, VK_LEFT},
      {XK_Up, VK_UP},
      {XK_Next, VK_NEXT},
      {XK_Delete, VK_DELETE},
      {XK_Shift_R, VK_RSHIFT},
      {XK_Control_L, VK_LCONTROL},
      {XK_Alt_L, VK_LMENU},
      {XK_plus, VK_OEM_PLUS},
      {XK_equal, VK_OEM_PLUS},
      {XK_minus, VK_OEM_MINUS},
      {XK_period, VK_OEM_PERIOD},
      {XK_comma, VK_OEM_COMMA},
      {XK_slash, VK_OEM_2},
      {XK_grave, VK_OEM_3},
      {XK_bracketleft, VK_OEM_4},
      {XK_apostrophe, VK_OEM_7},
      {XK_KP_0, VK_NUMPAD0},
      {XK_KP_9, VK_NUMPAD0 + 9},
      {XK_KP_Add, VK_ADD},
      {XK_KP_Subtract, VK_SUBTRACT},
      {XK_KP_Decimal, VK_DECIMAL},
      {XK_KP_Enter, VK_RETURN},
      {XK_KP_End, VK_END},
      {XK_KP_Up, VK_UP},
      {XK_F1, VK_F1},
      {XK_F4, VK_F4},
      {XK_F12, VK_F12},
      {XK_F13, 0},
      {XK_eacute, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyFromKeySym(c.keySym), c.virtualKey) << std::hex << c.keySym;
}

} // namespace
