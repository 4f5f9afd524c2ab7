// A stand-in window embedded in another program's X window, as a plug-in's editor is in a
// host's: the other program is the test's own connection, which makes a top-level window with a
// parent window inside it.

#include "Platform/X11/X11Screen.h"
#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"

#include "Support/Eventually.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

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
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace Win32StandIn;

namespace {

struct SReceived
{
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  HWND window;
};

std::vector<SReceived>& Received()
{
  static std::vector<SReceived> received;
  return received;
}

// The modifiers a window read as held at each left press, as a control's click reads them.
struct SHeldAtPress
{
  bool alt;
  bool shift;
  bool control;

  bool operator==(const SHeldAtPress& other) const
  {
    return alt == other.alt && shift == other.shift && control == other.control;
  }
};

std::vector<SHeldAtPress>& HeldAtPresses()
{
  static std::vector<SHeldAtPress> held;
  return held;
}

// Red; records the input it gets and its close.
LRESULT CALLBACK EmbeddedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_LBUTTONDOWN)
    HeldAtPresses().push_back({GetKeyState(VK_MENU) < 0, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
  switch (message)
  {
  case WM_PAINT: {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH fill = CreateSolidBrush(COLORREF(200 | (30 << 8) | (40 << 16)));
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_LBUTTONDOWN:
  case WM_CHAR:
  case WM_CLOSE:
    Received().push_back({message, wParam, lParam, window});
    break;
  case WM_MOUSEWHEEL:
    Received().push_back({message, wParam, lParam, window});
    return 0;
  default:
    break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

const char* EmbeddedClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = EmbeddedProc;
    windowClass.lpszClassName = "X11EmbedTestWindow";
    return RegisterClassA(&windowClass) != 0;
  }();
  return registered ? "X11EmbedTestWindow" : nullptr;
}

// Fills its editor window and, as an editor's widgets do, takes the keyboard when the pointer
// moves over it while its window is the active one; records the wheel it gets.
LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_MOUSEMOVE && GetActiveWindow() == GetParent(window) && GetFocus() != window)
    SetFocus(window);
  if (message != WM_MOUSEWHEEL)
    return DefWindowProcA(window, message, wParam, lParam);
  Received().push_back({message, wParam, lParam, window});
  return 0;
}

const char* ViewClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ViewProc;
    windowClass.lpszClassName = "X11EmbedTestView";
    return RegisterClassA(&windowClass) != 0;
  }();
  return registered ? "X11EmbedTestView" : nullptr;
}

HWND AddView(HWND editor)
{
  RECT client{};
  GetClientRect(editor, &client);
  return CreateWindowExA(0, ViewClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, editor, nullptr,
                         nullptr, nullptr);
}

// The errors the other program's own connection meets.
std::atomic<int> g_programErrors{0};
int CountProgramError(Display*, XErrorEvent*)
{
  g_programErrors.fetch_add(1);
  return 0;
}

constexpr int kHostX = 150;
constexpr int kHostY = 120;
constexpr int kParentX = 20;
constexpr int kParentY = 30;

class X11EmbedTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    host = XOpenDisplay(display.GetName().c_str());
    ASSERT_NE(host, nullptr);
    XSetErrorHandler(CountProgramError);
    g_programErrors.store(0);
    ResetInput();
    Received().clear();
    HeldAtPresses().clear();
    const Window root = DefaultRootWindow(host);
    hostTop = XCreateSimpleWindow(host, root, kHostX, kHostY, 500, 400, 0, 0, 0x808080);
    parent = XCreateSimpleWindow(host, hostTop, kParentX, kParentY, 400, 300, 0, 0, 0x404040);
    XMapWindow(host, parent);
    XMapWindow(host, hostTop);
    XSync(host, False);

    screen = std::make_unique<CX11Screen>();
    screen->SetGuest();
    std::string error;
    ASSERT_TRUE(screen->Open(display.GetName().c_str(), error)) << error;
    SetScreen(screen.get());
    window = CreateWindowExA(0, EmbeddedClass(), "Editor", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(window, nullptr);
    screen->Embed(window, parent);
    ShowWindow(window, SW_SHOWNORMAL);
    ASSERT_TRUE(PumpUntil([this] { return IsOnScreen(XWindow()) && screen->GetFramesPresented() > 0; }));
  }
  void TearDown() override
  {
    SetScreen(nullptr);
    for (HWND shown : {window, second})
      if (shown != nullptr && IsWindow(shown))
        DestroyWindow(shown);
    screen.reset();
    if (host != nullptr)
      XCloseDisplay(host);
    ResetInput();
  }

  bool PumpUntil(const std::function<bool()>& condition)
  {
    const ZentuTest::CPatience patience(ZentuTest::kPatience);
    while (!patience.IsOver())
    {
      screen->Update();
      MSG message{};
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (condition())
        return true;
      screen->Wait(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    }
    return false;
  }

  Window XWindow(HWND of = nullptr) const { return static_cast<Window>(screen->GetXWindow(of ? of : window)); }

  bool IsOnScreen(Window xWindow)
  {
    XWindowAttributes attributes{};
    return xWindow != 0 && XGetWindowAttributes(host, xWindow, &attributes) != 0 &&
           attributes.map_state == IsViewable;
  }

  XWindowAttributes Attributes(Window xWindow)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(host, xWindow, &attributes);
    return attributes;
  }

  // A window's parent and its children, bottom first; no parent when the window is gone.
  std::pair<Window, std::vector<Window>> Tree(Window xWindow)
  {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(host, xWindow, &root, &up, &children, &count) == 0)
      return {};
    std::vector<Window> below(children, children + count);
    if (children != nullptr)
      XFree(children);
    return {up, below};
  }
  Window ParentOf(Window xWindow) { return Tree(xWindow).first; }
  std::vector<Window> ChildrenOf(Window xWindow) { return Tree(xWindow).second; }

  bool StandInAt(int x, int y)
  {
    return PumpUntil([&] {
      RECT place{};
      GetWindowRect(window, &place);
      return place.left == x && place.top == y;
    });
  }

  const SReceived* Find(UINT message) const
  {
    for (const SReceived& received : Received())
      if (received.message == message)
        return &received;
    return nullptr;
  }

  // The turn of each wheel notch the window got, in order.
  std::vector<int> WheelTurns(HWND of) const
  {
    std::vector<int> turns;
    for (const SReceived& received : Received())
      if (received.message == WM_MOUSEWHEEL && received.window == of)
        turns.push_back(static_cast<short>(HIWORD(received.wParam)));
    return turns;
  }

  // The XEmbed message the other program's window got (its code, -1 for none), waiting for it.
  long AwaitXEmbedMessage(Window to)
  {
    const Atom xembed = XInternAtom(host, "_XEMBED", False);
    long got = -1;
    PumpUntil([&] {
      XEvent event{};
      while (XCheckTypedWindowEvent(host, to, ClientMessage, &event))
        if (event.xclient.message_type == xembed)
          got = event.xclient.data.l[1];
      return got >= 0;
    });
    return got;
  }

  // Sends the XEmbed message to the embedded X window, as its embedder does.
  void SendXEmbed(Window to, long code, long detail = 0, long data1 = 0)
  {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom(host, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = code;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = data1;
    XSendEvent(host, to, False, NoEventMask, &event);
    XFlush(host);
  }

  // A key as the embedder hands it on: sent to the embedded window, the X focus staying its own.
  void HandOnKey(Window to, KeySym key)
  {
    for (const int type : {KeyPress, KeyRelease})
    {
      XEvent event{};
      event.xkey.type = type;
      event.xkey.window = to;
      event.xkey.root = DefaultRootWindow(host);
      event.xkey.time = CurrentTime;
      event.xkey.keycode = XKeysymToKeycode(host, key);
      event.xkey.same_screen = True;
      XSendEvent(host, to, False, NoEventMask, &event);
    }
    XFlush(host);
  }

  // A second editor, in a window of the other program's own beside the first, not shown yet;
  // answers that window.
  Window MakeSecond()
  {
    const Window secondTop = XCreateSimpleWindow(host, DefaultRootWindow(host), 700, 120, 300, 250, 0, 0, 0x808080);
    const Window secondParent = XCreateSimpleWindow(host, secondTop, 10, 10, 260, 200, 0, 0, 0x404040);
    XMapWindow(host, secondParent);
    XMapWindow(host, secondTop);
    XSync(host, False);
    second = CreateWindowExA(0, EmbeddedClass(), "Second", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, nullptr,
                             nullptr);
    screen->Embed(second, secondParent);
    return secondParent;
  }
  bool ShowSecond()
  {
    MakeSecond();
    ShowWindow(second, SW_SHOWNORMAL);
    return PumpUntil([this] { return IsOnScreen(XWindow(second)); });
  }

  // The parent becomes an XEmbed plug of the other program's (a toolkit's wrapper), embedded in
  // the other program's top-level window.
  void MakeTheParentAPlug()
  {
    const Atom info = XInternAtom(host, "_XEMBED_INFO", False);
    const long plugInfo[2] = {0, 1};
    XChangeProperty(host, parent, info, info, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(plugInfo),
                    2);
    XSync(host, False);
  }

  // A window manager runs, as on a desktop: the pointer entering a window activates nothing. The
  // test's connection plays its part, which is to redirect the root's children.
  void ActAsWindowManager()
  {
    XSelectInput(host, DefaultRootWindow(host), SubstructureRedirectMask);
    XSync(host, False);
  }

  // The other program keeps its keyboard in a window of its own beside the parent, as a toolkit
  // does with its focus window: the embedded window then gets no FocusIn while the pointer
  // comes and goes.
  void KeepKeyboardInTheOtherProgram()
  {
    if (focusWindow == 0)
    {
      focusWindow = XCreateSimpleWindow(host, hostTop, 0, 0, 1, 1, 0, 0, 0);
      XMapWindow(host, focusWindow);
      XSync(host, False);
    }
    XSetInputFocus(host, focusWindow, RevertToParent, CurrentTime);
    XSync(host, False);
  }

  ZentuTest::CVirtualDisplay display;
  Display* host = nullptr; // the other program's connection
  Window hostTop = 0;
  Window parent = 0;
  Window focusWindow = 0; // where the other program keeps its keyboard, once it does
  std::unique_ptr<CX11Screen> screen;
  HWND window = nullptr;
  HWND second = nullptr; // a second editor, for the rows that need one
};

TEST_F(X11EmbedTest, TheWindowIsAChildOfTheParentOfItsOwnFixedSizeShowingItsPicture)
{
  const Window shown = XWindow();
  EXPECT_EQ(ParentOf(shown), parent);
  const XWindowAttributes attributes = Attributes(shown);
  EXPECT_EQ(attributes.x, 0);
  EXPECT_EQ(attributes.y, 0);
  EXPECT_EQ(attributes.width, 200);
  EXPECT_EQ(attributes.height, 150);
  EXPECT_FALSE(attributes.override_redirect);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(host, shown, &hints, &supplied), 0);
  EXPECT_EQ(hints.flags & (PMinSize | PMaxSize | PBaseSize), PMinSize | PMaxSize | PBaseSize);
  EXPECT_EQ(hints.base_width, 200);
  EXPECT_EQ(hints.max_height, 150);
  // Nothing for a window manager, which never sees it.
  EXPECT_TRUE(ZentuTest::PropertyValues(host, shown, XInternAtom(host, "_NET_WM_WINDOW_TYPE", False)).empty());
  EXPECT_TRUE(PumpUntil([&] { return ZentuTest::ShownPixels(host, shown, 200, 150) == CaptureWindow(window).pixels; }));
  // The stand-in window is where the person sees it.
  EXPECT_TRUE(StandInAt(kHostX + kParentX, kHostY + kParentY));

  // Its size follows the stand-in window's, its place stays the other program's.
  SetWindowPos(window, nullptr, 0, 0, 240, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(PumpUntil([&] { return Attributes(shown).width == 240 && Attributes(shown).height == 160; }));
  EXPECT_EQ(Attributes(shown).x, 0);
  ASSERT_NE(XGetWMNormalHints(host, shown, &hints, &supplied), 0);
  EXPECT_EQ(hints.min_width, 240);
  EXPECT_TRUE(PumpUntil([&] { return ZentuTest::ShownPixels(host, shown, 240, 160) == CaptureWindow(window).pixels; }));
}

// The other program's window has a visual with alpha, as a toolkit's may: the embedded window
// shows its picture all the same, made for the screen's own visual.
TEST_F(X11EmbedTest, InAWindowWithAlphaItShowsItsPicture)
{
  XVisualInfo alpha{};
  if (XMatchVisualInfo(host, DefaultScreen(host), 32, TrueColor, &alpha) == 0)
    GTEST_SKIP() << "the display has no 32-bit visual";
  XSetWindowAttributes attributes{};
  attributes.colormap = XCreateColormap(host, DefaultRootWindow(host), alpha.visual, AllocNone);
  attributes.background_pixel = 0xFF404040;
  attributes.border_pixel = 0;
  const unsigned long mask = CWColormap | CWBackPixel | CWBorderPixel;
  const Window alphaTop = XCreateWindow(host, DefaultRootWindow(host), 700, 120, 300, 250, 0, 32, InputOutput,
                                        alpha.visual, mask, &attributes);
  const Window alphaParent =
      XCreateWindow(host, alphaTop, 10, 10, 260, 200, 0, 32, InputOutput, alpha.visual, mask, &attributes);
  XMapWindow(host, alphaParent);
  XMapWindow(host, alphaTop);
  XSync(host, False);
  second = CreateWindowExA(0, EmbeddedClass(), "Second", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
  screen->Embed(second, alphaParent);
  ShowWindow(second, SW_SHOWNORMAL);
  ASSERT_TRUE(PumpUntil([this] { return IsOnScreen(XWindow(second)); }));
  EXPECT_TRUE(PumpUntil(
      [&] { return ZentuTest::ShownPixels(host, XWindow(second), 200, 150) == CaptureWindow(second).pixels; }));
  DestroyWindow(second);
  XDestroyWindow(host, alphaTop);
  XFreeColormap(host, attributes.colormap);
}

// The other program moves the embedded window within its own (to centre it), or moves its whole
// window: the stand-in window follows, at once or with the pointer's next visit.
TEST_F(X11EmbedTest, TheStandInWindowFollowsWhereTheOtherProgramPutsIt)
{
  XMoveWindow(host, XWindow(), 30, 40);
  XFlush(host);
  EXPECT_TRUE(StandInAt(kHostX + kParentX + 30, kHostY + kParentY + 40));

  XMoveWindow(host, hostTop, 300, 200);
  XSync(host, False);
  ZentuTest::PointAt(host, XWindow(), 10, 12);
  ASSERT_TRUE(StandInAt(300 + kParentX + 30, 200 + kParentY + 40));
  EXPECT_TRUE(PumpUntil([&] {
    POINT pointer{};
    return GetCursorPos(&pointer) && pointer.x == 300 + kParentX + 30 + 10 && pointer.y == 200 + kParentY + 40 + 12;
  }));
}

TEST_F(X11EmbedTest, AClickReachesItsClientPointAndTakesTheKeyboard)
{
  ZentuTest::PointAt(host, XWindow(), 30, 20);
  ZentuTest::ClickButton(host, 1);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_LBUTTONDOWN) != nullptr; }));
  EXPECT_EQ(LOWORD(Find(WM_LBUTTONDOWN)->lParam), 30);
  EXPECT_EQ(HIWORD(Find(WM_LBUTTONDOWN)->lParam), 20);
  EXPECT_TRUE(PumpUntil([this] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(host, &focus, &revert);
    return focus == XWindow();
  }));
  // Away from the window, the keys still go to it: it has the keyboard.
  ZentuTest::PointAt(host, hostTop, 450, 380);
  ZentuTest::TypeKey(host, XK_a);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_CHAR) != nullptr; }));
  EXPECT_EQ(Find(WM_CHAR)->wParam, WPARAM('a'));
}

// The editor opened again in a host whose window already has the keyboard: the first notch of
// the wheel over it reaches the view under the pointer, though no FocusIn came before it.
TEST_F(X11EmbedTest, TheFirstWheelNotchCountsBeforeTheWindowHasTheKeyboard)
{
  const HWND view = AddView(window);
  ActAsWindowManager();
  KeepKeyboardInTheOtherProgram();
  ZentuTest::PointAt(host, XWindow(), 30, 20);
  ZentuTest::ClickButton(host, 4);
  ASSERT_TRUE(PumpUntil([] { return !Received().empty(); }));
  EXPECT_EQ(WheelTurns(view), std::vector<int>{WHEEL_DELTA});
  ZentuTest::ClickButton(host, 5);
  ASSERT_TRUE(PumpUntil([] { return Received().size() >= 2; }));
  EXPECT_EQ(WheelTurns(view), (std::vector<int>{WHEEL_DELTA, -WHEEL_DELTA}));
}

// Two editors: the one clicked last has the keyboard, and a notch over the other one turns that
// one's wheel.
TEST_F(X11EmbedTest, TheWheelTurnsForTheEditorUnderThePointerNotTheOneWithTheKeyboard)
{
  ActAsWindowManager();
  ASSERT_TRUE(ShowSecond());
  const HWND firstView = AddView(window);
  const HWND secondView = AddView(second);
  ZentuTest::PointAt(host, XWindow(), 30, 20);
  ZentuTest::ClickButton(host, 1);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == firstView; }));
  ZentuTest::PointAt(host, XWindow(second), 40, 30);
  ZentuTest::ClickButton(host, 5);
  ASSERT_TRUE(PumpUntil([] { return !Received().empty(); }));
  EXPECT_EQ(WheelTurns(secondView), std::vector<int>{-WHEEL_DELTA});
  EXPECT_TRUE(WheelTurns(firstView).empty());
}

// A dialog of the embedded window is a top-level window of its own, which a window manager keeps
// above the other program's window; a menu is a pop-up over everything.
TEST_F(X11EmbedTest, ItsDialogsAreTransientForTheOtherProgramsWindowAndItsMenusPopUps)
{
  const HWND dialog = CreateWindowExA(0, EmbeddedClass(), "Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                      200, 200, 120, 90, window, nullptr, nullptr, nullptr);
  const HWND menu = CreateWindowExA(WS_EX_TOPMOST, EmbeddedClass(), "", WS_POPUP | WS_VISIBLE, 220, 220, 60, 80, window,
                                    nullptr, nullptr, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return IsOnScreen(XWindow(dialog)) && IsOnScreen(XWindow(menu)); }));
  const Window root = DefaultRootWindow(host);
  EXPECT_EQ(ParentOf(XWindow(dialog)), root);
  Window transientFor = 0;
  ASSERT_NE(XGetTransientForHint(host, XWindow(dialog), &transientFor), 0);
  EXPECT_EQ(transientFor, hostTop);
  EXPECT_EQ(ParentOf(XWindow(menu)), root);
  EXPECT_TRUE(Attributes(XWindow(menu)).override_redirect);
  DestroyWindow(menu);
  DestroyWindow(dialog);
}

// The other program keeps the X focus in its own window and hands the embedded one the keys it
// has no shortcut of its own for: while a menu of the editor is up, the keys go to the menu
// instead, and are the other program's again once the menu is gone.
TEST_F(X11EmbedTest, AMenuUpTakesTheKeyboardFromTheOtherProgramUntilItCloses)
{
  ZentuTest::PointAt(host, XWindow(), 30, 20);
  ZentuTest::ClickButton(host, 1);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_LBUTTONDOWN) != nullptr; }));
  KeepKeyboardInTheOtherProgram();
  const HWND menu = CreateWindowExA(WS_EX_TOPMOST, EmbeddedClass(), "", WS_POPUP | WS_VISIBLE, 220, 220, 60, 80, window,
                                    nullptr, nullptr, nullptr);
  SetCapture(menu);
  ASSERT_TRUE(PumpUntil([&] { return IsOnScreen(XWindow(menu)); }));
  // The grab follows the capture on the screen's next update.
  ASSERT_TRUE(PumpUntil([this] {
    const bool free = XGrabKeyboard(host, hostTop, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (free)
      XUngrabKeyboard(host, CurrentTime);
    XSync(host, False);
    return !free;
  }));
  ZentuTest::TypeKey(host, XK_a);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_CHAR) != nullptr; }));
  EXPECT_EQ(Find(WM_CHAR)->wParam, WPARAM('a'));

  ReleaseCapture();
  DestroyWindow(menu);
  EXPECT_TRUE(PumpUntil([this] {
    const bool free = XGrabKeyboard(host, hostTop, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (free)
      XUngrabKeyboard(host, CurrentTime);
    XSync(host, False);
    return free;
  }));
}

// The editor's parent is an XEmbed plug of the other program's (a toolkit's wrapper): a click asks
// the plug's embedder for the keyboard focus, which it hands on as keys sent to the editor.
TEST_F(X11EmbedTest, AClickAsksTheXEmbedEmbedderAboveForItsKeys)
{
  MakeTheParentAPlug();
  const Atom info = XInternAtom(host, "_XEMBED_INFO", False);
  EXPECT_EQ(ZentuTest::PropertyValues(host, XWindow(), info), (std::vector<long>{0, 1}));
  KeepKeyboardInTheOtherProgram();
  ZentuTest::PointAt(host, XWindow(), 30, 20);
  ZentuTest::ClickButton(host, 1);
  EXPECT_EQ(AwaitXEmbedMessage(hostTop), 3); // XEMBED_REQUEST_FOCUS, to the plug's embedder
}

// An embedder that speaks XEmbed with the editor itself: its focus given to one of two editors
// makes the keys it hands on that editor's, and a click asks the embedder that announced itself.
TEST_F(X11EmbedTest, TheXEmbedEmbeddersFocusSendsTheKeysItHandsOnToItsEditor)
{
  ASSERT_TRUE(ShowSecond());
  ZentuTest::PointAt(host, XWindow(), 30, 20);
  ZentuTest::ClickButton(host, 1);
  ASSERT_TRUE(PumpUntil([this] { return GetActiveWindow() == window; }));
  KeepKeyboardInTheOtherProgram();
  const Window embedder = ParentOf(XWindow(second));
  SendXEmbed(XWindow(second), 0, 0, static_cast<long>(embedder)); // XEMBED_EMBEDDED_NOTIFY
  SendXEmbed(XWindow(second), 4);                                    // XEMBED_FOCUS_IN
  HandOnKey(XWindow(second), XK_b);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_CHAR) != nullptr; }));
  EXPECT_EQ(Find(WM_CHAR)->window, second);
  EXPECT_EQ(Find(WM_CHAR)->wParam, WPARAM('b'));

  ZentuTest::PointAt(host, XWindow(second), 30, 20);
  ZentuTest::ClickButton(host, 1);
  EXPECT_EQ(AwaitXEmbedMessage(embedder), 3);
}

// The embedder that announced itself to the first editor is destroyed by the other program: a
// click on that editor asks it for the keys, which fails, as a second editor opens. The failure is
// not the second editor's: it shows, with nothing else left in its parent; and the first editor
// forgets the embedder gone: the click's request goes to the one above its parent, as do the
// clicks from then on, however soon they follow.
TEST_F(X11EmbedTest, AnEditorOpensWhileAnotherWindowsRequestFails)
{
  MakeTheParentAPlug();
  const Window announced = XCreateSimpleWindow(host, hostTop, 440, 340, 20, 20, 0, 0, 0);
  XSync(host, False);
  SendXEmbed(XWindow(), 0, 0, static_cast<long>(announced)); // XEMBED_EMBEDDED_NOTIFY
  ZentuTest::PointAt(host, XWindow(), 30, 20);
  ZentuTest::ClickButton(host, 1);
  ASSERT_EQ(AwaitXEmbedMessage(announced), 3);
  ASSERT_TRUE(PumpUntil([this] { return HeldAtPresses().size() == 1 && GetActiveWindow() == window; }));

  const Window secondParent = MakeSecond();
  XDestroyWindow(host, announced);
  ZentuTest::ClickButton(host, 1);
  // The click is on its way to the screen before the second editor shows: both are handled in the
  // same update.
  XSync(host, False);
  ShowWindow(second, SW_SHOWNORMAL);
  EXPECT_TRUE(PumpUntil([&] { return IsOnScreen(XWindow(second)); })) << "the second editor did not open";
  EXPECT_EQ(ChildrenOf(secondParent), std::vector<Window>{XWindow(second)});
  ASSERT_TRUE(PumpUntil([] { return HeldAtPresses().size() == 2; }));
  EXPECT_EQ(AwaitXEmbedMessage(hostTop), 3) << "the click that met the gone embedder was lost";

  ZentuTest::ClickButton(host, 1);
  EXPECT_EQ(AwaitXEmbedMessage(hostTop), 3) << "the click asked no embedder that is there";
}

// A host that makes the window it embeds the editor in at the root and moves it into its own
// window only later, three windows deep, as an XEmbed plug goes: a dialog of the editor is
// transient for the window the window manager manages, which keeps it above the editor when the
// person clicks there.
TEST_F(X11EmbedTest, ItsDialogsStayAboveTheManagedWindowTheHostMovedItInto)
{
  ZentuTest::CWindowManager manager(display.GetName());
  if (!manager.IsStarted())
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_TRUE(ZentuTest::AwaitWindowManager(host));
  const Window root = DefaultRootWindow(host);
  const Window plug = XCreateSimpleWindow(host, root, 0, 0, 260, 200, 0, 0, 0x404040);
  XSync(host, False);
  second = CreateWindowExA(0, EmbeddedClass(), "Second", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, nullptr,
                           nullptr);
  screen->Embed(second, plug);
  ShowWindow(second, SW_SHOWNORMAL);
  ASSERT_TRUE(PumpUntil([this] { return XWindow(second) != 0; }));

  const Window managed = XCreateSimpleWindow(host, root, 300, 200, 420, 320, 0, 0, 0x808080);
  const Window middle = XCreateSimpleWindow(host, managed, 5, 5, 400, 300, 0, 0, 0x606060);
  const Window inner = XCreateSimpleWindow(host, middle, 5, 5, 380, 280, 0, 0, 0x505050);
  XMapWindow(host, middle);
  XMapWindow(host, inner);
  XReparentWindow(host, plug, inner, 10, 10);
  XMapWindow(host, plug);
  XMapWindow(host, managed);
  XSync(host, False);
  const Atom wmState = XInternAtom(host, "WM_STATE", False);
  ASSERT_TRUE(PumpUntil([&] {
    return IsOnScreen(XWindow(second)) && !ZentuTest::PropertyValues(host, managed, wmState).empty();
  }));

  const HWND dialog = CreateWindowExA(0, EmbeddedClass(), "Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                      40, 40, 120, 90, second, nullptr, nullptr, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return IsOnScreen(XWindow(dialog)); }));
  Window transientFor = 0;
  ASSERT_NE(XGetTransientForHint(host, XWindow(dialog), &transientFor), 0);
  EXPECT_EQ(transientFor, managed);

  // The root's child that holds the window: the frame the manager put round it.
  auto frameOf = [&](Window of) {
    for (Window at = of; at != 0;)
    {
      const Window up = ParentOf(at);
      if (up == root || up == 0)
        return at;
      at = up;
    }
    return Window{0};
  };
  auto above = [&](Window upper, Window lower) {
    Window rootReturned = 0;
    Window parentReturned = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(host, root, &rootReturned, &parentReturned, &children, &count) == 0)
      return false;
    const std::vector<Window> order(children, children + count);
    XFree(children);
    const auto upperAt = std::find(order.begin(), order.end(), frameOf(upper));
    const auto lowerAt = std::find(order.begin(), order.end(), frameOf(lower));
    return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
  };
  const Atom activeWindow = XInternAtom(host, "_NET_ACTIVE_WINDOW", False);
  // The manager takes the dialog in and gives it the focus, as it does a new window: should that
  // come after the click, it would undo the click's activation on a busy machine.
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<long> active = ZentuTest::PropertyValues(host, root, activeWindow);
    return !ZentuTest::PropertyValues(host, XWindow(dialog), wmState).empty() && active.size() == 1 &&
           Window(active[0]) == XWindow(dialog);
  }));
  ZentuTest::PointAt(host, XWindow(second), 150, 120);
  ZentuTest::ClickButton(host, 1);
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<long> active = ZentuTest::PropertyValues(host, root, activeWindow);
    return Find(WM_LBUTTONDOWN) != nullptr && active.size() == 1 && Window(active[0]) == managed;
  }));
  XSync(host, False);
  EXPECT_TRUE(above(XWindow(dialog), managed));
  DestroyWindow(dialog);
}

// A modifier pressed or let go while another window had the keyboard (Alt+Tab, a window
// manager's Alt+F4) is held, or not, at the next click as the server says it is.
TEST_F(X11EmbedTest, TheModifiersAtAClickAreThoseTheServerSaysAreHeld)
{
  const Window other = XCreateSimpleWindow(host, DefaultRootWindow(host), 700, 500, 100, 80, 0, 0, 0x808080);
  XMapWindow(host, other);
  XSync(host, False);
  const KeyCode alt = XKeysymToKeycode(host, XK_Alt_L);
  const KeyCode shift = XKeysymToKeycode(host, XK_Shift_L);
  auto clickEditor = [&](std::size_t presses) {
    ZentuTest::PointAt(host, XWindow(), 30, 20);
    ZentuTest::ClickButton(host, 1);
    return PumpUntil([&] { return HeldAtPresses().size() == presses; });
  };
  auto focusOther = [&] {
    ZentuTest::PointAt(host, other, 50, 40);
    XSetInputFocus(host, other, RevertToParent, CurrentTime);
    XSync(host, False);
  };

  ASSERT_TRUE(clickEditor(1));
  XTestFakeKeyEvent(host, alt, True, CurrentTime);
  XFlush(host);
  ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_MENU) < 0; }));
  focusOther();
  XTestFakeKeyEvent(host, alt, False, CurrentTime);
  XFlush(host);
  ASSERT_TRUE(clickEditor(2));
  EXPECT_FALSE(HeldAtPresses()[1].alt);

  // Shift pressed over the other window and held over the editor: a fine drag begins so.
  focusOther();
  XTestFakeKeyEvent(host, shift, True, CurrentTime);
  XFlush(host);
  ASSERT_TRUE(clickEditor(3));
  EXPECT_TRUE(HeldAtPresses()[2].shift);
  EXPECT_FALSE(HeldAtPresses()[2].alt);
  XTestFakeKeyEvent(host, shift, False, CurrentTime);
  XFlush(host);
  EXPECT_TRUE(PumpUntil([] { return GetKeyState(VK_SHIFT) >= 0; }));
  XDestroyWindow(host, other);
}

// A host that keeps the keyboard in a window of its own sends the editor no key events: a
// modifier pressed or let go with the pointer already over the editor counts from what the pointer's
// events say is held, Alt as Alt and Control as Control (Alt+click and Control+click do different
// things).
TEST_F(X11EmbedTest, TheModifiersAtAClickCountThoughTheOtherProgramKeepsTheKeys)
{
  struct SCase
  {
    const char* name;
    KeySym key;
    SHeldAtPress held;
  };
  const SCase cases[] = {
      {"Shift", XK_Shift_L, {false, true, false}},
      {"Alt", XK_Alt_L, {true, false, false}},
      {"Control", XK_Control_L, {false, false, true}},
  };
  const SHeldAtPress none{false, false, false};
  auto click = [&] {
    const std::size_t presses = HeldAtPresses().size() + 1;
    ZentuTest::ClickButton(host, 1);
    return PumpUntil([&] { return HeldAtPresses().size() == presses; });
  };
  auto held = [](const SHeldAtPress& expected) {
    return (GetKeyState(VK_MENU) < 0) == expected.alt && (GetKeyState(VK_SHIFT) < 0) == expected.shift &&
           (GetKeyState(VK_CONTROL) < 0) == expected.control;
  };
  ZentuTest::PointAt(host, XWindow(), 30, 20);
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    const KeyCode key = XKeysymToKeycode(host, c.key);
    ASSERT_NE(key, 0);
    // The editor took the keyboard at its last click: the other program takes it back.
    KeepKeyboardInTheOtherProgram();
    XTestFakeKeyEvent(host, key, True, CurrentTime);
    XSync(host, False);
    ASSERT_TRUE(click());
    EXPECT_EQ(HeldAtPresses().back(), c.held);

    KeepKeyboardInTheOtherProgram();
    // Still held as the pointer moves over the editor, then let go where the keys go.
    ZentuTest::PointAt(host, XWindow(), 34, 22);
    EXPECT_TRUE(PumpUntil([&] { return held(c.held); }));
    XTestFakeKeyEvent(host, key, False, CurrentTime);
    XSync(host, False);
    ASSERT_TRUE(click());
    EXPECT_EQ(HeldAtPresses().back(), none);
    ZentuTest::PointAt(host, XWindow(), 30, 20);
  }

  // Given the keyboard with the pointer elsewhere, no pointer event says what is held: the
  // keyboard's whole state, which comes with the focus, does.
  ZentuTest::PointAt(host, hostTop, 450, 380);
  KeepKeyboardInTheOtherProgram();
  const KeyCode alt = XKeysymToKeycode(host, XK_Alt_L);
  XTestFakeKeyEvent(host, alt, True, CurrentTime);
  XSync(host, False);
  XSetInputFocus(host, XWindow(), RevertToParent, CurrentTime);
  XSync(host, False);
  EXPECT_TRUE(PumpUntil([&] { return held({true, false, false}); }));
  XTestFakeKeyEvent(host, alt, False, CurrentTime);
  XSync(host, False);
}

// The other program closes its window before it lets the editor go: the stand-in window stays
// for its owner to destroy, and is not shown again.
TEST_F(X11EmbedTest, TheParentDestroyedClosesNothing)
{
  XDestroyWindow(host, hostTop);
  XSync(host, False);
  ASSERT_TRUE(PumpUntil([this] { return XWindow() == 0; }));
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(screen->Update());
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(Find(WM_CLOSE), nullptr);
  EXPECT_EQ(XWindow(), 0u);
}

// An editor opened for a parent that is already gone is not shown, and ends nothing.
TEST_F(X11EmbedTest, AParentGoneBeforeTheWindowShowsLeavesItUnshown)
{
  const Window gone = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(host, gone);
  XSync(host, False);
  const HWND late = CreateWindowExA(0, EmbeddedClass(), "Late", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr, nullptr,
                                    nullptr);
  screen->Embed(late, gone);
  ShowWindow(late, SW_SHOWNORMAL);
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(screen->Update());
  EXPECT_EQ(XWindow(late), 0u);
  EXPECT_TRUE(IsWindow(late));
  DestroyWindow(late);
}

// The screen shares the process with the other program's own connection: that one's errors reach
// the program's handler, which is the program's again once the screen goes.
TEST_F(X11EmbedTest, TheOtherProgramKeepsItsErrorHandler)
{
  XMapWindow(host, 0x7FFFFF0); // no such window
  XSync(host, False);
  EXPECT_EQ(g_programErrors.load(), 1);
  SetScreen(nullptr);
  DestroyWindow(window);
  window = nullptr;
  screen.reset();
  EXPECT_EQ(XSetErrorHandler(CountProgramError), &CountProgramError);
}

} // namespace
