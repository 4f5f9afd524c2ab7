// A stand-in window shown on a display of the test's own: its picture, and input made with the
// X server's test extension, as a person at the display would make it.

#include "Platform/X11/X11Presenter.h"
#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"
#include "Platform/X11/X11KeyMap.h"

#include "Support/EnvironmentGuard.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Win32StandIn;

namespace {

// One message as the window procedure got it, with the parameters left packed; the tests unpack
// the words they need.
struct SReceived
{
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The window procedure has no path to the fixture, so both share this list. It keeps arrival order
// and outlives each test, which is why SetUp clears it.
std::vector<SReceived>& Received()
{
  static std::vector<SReceived> received;
  return received;
}

// COLORREF keeps red in the low byte, so Rgb(200, 30, 40) is 0x281EC8, while the pictures compared
// below hold the same colour as 0xC81E28.
constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b)
{
  return COLORREF(r | (g << 8) | (b << 16));
}

// Read on each WM_PAINT, so a new value shows only after the window is invalidated.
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
    // Sharing the edge leaves no gap: at width 200 the halves are columns 0 to 99 and 100 to 199,
    // and an odd width gives the right half the extra column.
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
  default:
    return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Registers the class on the first call only, since a class name can be registered just once;
// later calls reuse the stored result. Null means the registration failed.
const char* PresentedClass()
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PresentedProc;
    windowClass.lpszClassName = "X11PresenterTestWindow";
    return RegisterClassA(&windowClass) != 0;
  }();
  return registered ? "X11PresenterTestWindow" : nullptr;
}

// Two connections meet on one X server: the presenter's own, and the probe, which reads pixels and
// makes input. The checks thus see what another client of the display would see.
class X11PresenterTest : public ::testing::Test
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
    // A popup has no frame, so client point (0, 0) lies at screen point (100, 100); the click test
    // relies on this offset.
    window = CreateWindowExA(0, PresentedClass(), "Scope", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    std::string error;
    ASSERT_TRUE(presenter.Open(display.GetName().c_str(), error)) << error;
    ASSERT_TRUE(presenter.Show(window));
    // Mapping happens asynchronously, and XGetImage fails on a window that is not viewable, so no
    // test body starts before the window is mapped and a frame is drawn.
    ASSERT_TRUE(PumpUntil([this] { return IsMapped() && presenter.GetFramesDrawn() > 0; }));
  }
  // Runs even when an assertion ended SetUp early, hence the null checks.
  void TearDown() override
  {
    if (window != nullptr)
      DestroyWindow(window);
    if (probe != nullptr)
      XCloseDisplay(probe);
    ResetInput();
  }

  // Pumps the presenter and the stand-in's queue until the condition holds (false after 5 s).
  bool PumpUntil(const std::function<bool()>& condition)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
    {
      // The presenter goes first, so that input it takes from X can be dispatched in the same
      // round, before the condition is tested. Its result is dropped here; a condition that needs
      // it must call Pump itself.
      presenter.Pump();
      MSG message{};
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      {
        // Makes WM_CHAR out of WM_KEYDOWN; without it the key test would find no character.
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
      if (condition())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  Window XWindow() const { return static_cast<Window>(presenter.GetXWindow()); }

  bool IsMapped()
  {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(probe, XWindow(), &attributes) != 0 && attributes.map_state == IsViewable;
  }

  XWindowAttributes Attributes()
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(probe, XWindow(), &attributes);
    return attributes;
  }

  // What the display shows in the X window, as 0x00RRGGBB (the server's 24-bit visual).
  std::vector<std::uint32_t> Shown(int width, int height)
  {
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(probe, XWindow(), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    // An empty result equals no real picture, so a polling caller simply tries again.
    if (image == nullptr)
      return pixels;
    // Row by row from the top: at width 200, point (10, 10) lands at index 2010. The comparison
    // with the captured picture depends on this order.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
  }

  // The X window shows the stand-in window's picture, once the paints pending are done.
  bool ShowsTheWindow(int width, int height)
  {
    return PumpUntil([&] { return Shown(width, height) == CaptureWindow(window).pixels; });
  }

  // Moves the display's pointer to a point of the X window.
  void PointAt(int x, int y)
  {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XTest takes root coordinates, so the server is asked where the window really is instead of
    // assuming its position.
    XTranslateCoordinates(probe, XWindow(), DefaultRootWindow(probe), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(probe, DefaultScreen(probe), rootX, rootY, CurrentTime);
    XFlush(probe);
  }

  std::vector<UINT> Messages() const
  {
    std::vector<UINT> messages;
    for (const SReceived& received : Received())
      messages.push_back(received.message);
    return messages;
  }

  // Gives the first match, or null. The pointer goes into the shared vector, so pumping again may
  // invalidate it when another message is recorded.
  const SReceived* Find(UINT message) const
  {
    for (const SReceived& received : Received())
      if (received.message == message)
        return &received;
    return nullptr;
  }

  // Declared before the presenter and so destroyed after it: the display object still exists while
  // the presenter is torn down.
  ZentuTest::CVirtualDisplay display;
  Display* probe = nullptr;
  HWND window = nullptr;
  CX11Presenter presenter;
};

TEST_F(X11PresenterTest, TheXWindowShowsTheStandInWindowAndFollowsItsChanges)
{
  const XWindowAttributes attributes = Attributes();
  ASSERT_EQ(attributes.width, 200);
  ASSERT_EQ(attributes.height, 150);
  EXPECT_TRUE(ShowsTheWindow(200, 150));
  const CWindowImage captured = CaptureWindow(window);
  EXPECT_EQ(captured.At(10, 10), 0xC81E28u);
  EXPECT_EQ(captured.At(190, 140), 0x0000FFu);

  g_fill = Rgb(10, 220, 30);
  InvalidateRect(window, nullptr, TRUE);
  // Waits for the new colour itself (10, 220, 30 is 0x0ADC1E), because comparing the two pictures
  // could also succeed while both were still old.
  ASSERT_TRUE(PumpUntil([this] { return Shown(1, 1) == std::vector<std::uint32_t>{0x0ADC1Eu}; }));
  EXPECT_TRUE(ShowsTheWindow(200, 150));
}

TEST_F(X11PresenterTest, FollowsTheWindowsSizeAndTitle)
{
  SetWindowPos(window, nullptr, 0, 0, 260, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowTextA(window, "Scope 2");
  // The new size must have arrived before the picture is read, as XGetImage rejects an area
  // reaching outside the window.
  ASSERT_TRUE(PumpUntil([this] { return Attributes().width == 260 && Attributes().height == 90; }));
  char* name = nullptr;
  ASSERT_NE(XFetchName(probe, XWindow(), &name), 0);
  EXPECT_STREQ(name, "Scope 2");
  XFree(name);
  EXPECT_TRUE(ShowsTheWindow(260, 90));
}

TEST_F(X11PresenterTest, ClicksReachTheStandInWindowAtTheirClientPoint)
{
  PointAt(30, 20);
  XTestFakeButtonEvent(probe, 1, True, CurrentTime);
  XTestFakeButtonEvent(probe, 1, False, CurrentTime);
  XFlush(probe);
  // The release follows the press, so once it is recorded the press must be there too.
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_LBUTTONUP) != nullptr; }));
  const SReceived* down = Find(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(LOWORD(down->lParam), 30);
  EXPECT_EQ(HIWORD(down->lParam), 20);
  EXPECT_EQ(down->wParam & MK_LBUTTON, MK_LBUTTON);
  POINT pointer{};
  GetCursorPos(&pointer);
  // The cursor position is in screen coordinates: 100 + 30 and 100 + 20.
  EXPECT_EQ(pointer.x, 130);
  EXPECT_EQ(pointer.y, 120);
}

TEST_F(X11PresenterTest, KeysAndTheWheelReachTheFocusWindow)
{
  SetFocus(window);
  PointAt(50, 50);
  // Key codes depend on the server's keyboard map, so the code for this symbol is looked up.
  const KeyCode a = XKeysymToKeycode(probe, XK_a);
  XTestFakeKeyEvent(probe, a, True, CurrentTime);
  XTestFakeKeyEvent(probe, a, False, CurrentTime);
  // X reports a wheel notch away from the user as a press and release of button 4.
  XTestFakeButtonEvent(probe, 4, True, CurrentTime);
  XTestFakeButtonEvent(probe, 4, False, CurrentTime);
  XFlush(probe);
  ASSERT_TRUE(PumpUntil([this] { return Find(WM_KEYUP) != nullptr && Find(WM_MOUSEWHEEL) != nullptr; }));
  // WM_KEYDOWN carries the virtual key, which is the capital letter even without Shift; WM_CHAR
  // carries the typed character, 'a'.
  EXPECT_EQ(Find(WM_KEYDOWN)->wParam, WPARAM('A'));
  ASSERT_NE(Find(WM_CHAR), nullptr);
  EXPECT_EQ(Find(WM_CHAR)->wParam, WPARAM('a'));
  // The distance is signed: without the cast to short, a notch of -120 would read as 65416.
  EXPECT_EQ(static_cast<short>(HIWORD(Find(WM_MOUSEWHEEL)->wParam)), WHEEL_DELTA);
}

TEST_F(X11PresenterTest, ClosingTheXWindowEndsThePresentationAndLeavesTheWindow)
{
  // Builds the request a window manager sends when the user closes a window.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = XWindow();
  close.xclient.message_type = XInternAtom(probe, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(probe, "WM_DELETE_WINDOW", False));
  XSendEvent(probe, XWindow(), False, NoEventMask, &close);
  XFlush(probe);
  // PumpUntil's own Pump may be the call that takes the close message, so this passes only if Pump
  // keeps returning false afterwards.
  EXPECT_TRUE(PumpUntil([this] { return !presenter.Pump(); }));
  EXPECT_TRUE(IsWindow(window));
}

TEST(X11PresenterOpenTest, WithoutADisplayOpenFailsWithAMessage)
{
  {
    // With a null name Xlib falls back to DISPLAY, so the variable is unset for this block; the
    // second half names its display and needs no guard.
    ZentuTest::CEnvironmentGuard noDisplay("DISPLAY", nullptr);
    CX11Presenter presenter;
    std::string error;
    EXPECT_FALSE(presenter.Open(nullptr, error));
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_FALSE(presenter.Show(nullptr));
    EXPECT_FALSE(presenter.Pump());
  }
  CX11Presenter presenter;
  std::string error;
  EXPECT_FALSE(presenter.Open(":65000", error));
  EXPECT_NE(error.find(":65000"), std::string::npos) << error;
}

TEST(X11KeyMapTest, KeySymbolsBecomeTheStandInsVirtualKeys)
{
  // Small and capital letters both give the capital's code, and 0 means the key symbol has no
  // virtual key here, as with XK_F1 and XK_eacute.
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
      {XK_F1, 0},
      {XK_eacute, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyFromKeySym(c.keySym), c.virtualKey) << std::hex << c.keySym;
}

} // namespace
