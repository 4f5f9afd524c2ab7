// Window titles as a window manager reads them: UTF-8 in _NET_WM_NAME, and WM_NAME in the ICCCM's
// encodings (Latin-1 STRING or COMPOUND_TEXT) for those that read only that.

#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32.h"
#include "Platform/X11/X11Screen.h"

#include "Support/Eventually.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>

using namespace Win32StandIn;

namespace {

// Two connections share one private display: screen makes the window under test, and probe reads
// the properties back from the server as a separate client would. What the tests compare is
// therefore what the server holds, not what the screen believes it has set.
class X11TitleTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    probe = XOpenDisplay(display.GetName().c_str());
    ASSERT_NE(probe, nullptr);
    std::string error;
    ASSERT_TRUE(screen.Open(display.GetName().c_str(), error)) << error;
    SetScreen(&screen);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "X11TitleTestWindow";
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, "X11TitleTestWindow", "Scope", WS_POPUP | WS_VISIBLE, 10, 10, 120, 80, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override
  {
    SetScreen(nullptr);
    // TearDown also runs when an assertion in SetUp has failed, so window and probe can still be
    // null here.
    if (window != nullptr)
      DestroyWindow(window);
    UnregisterClassA("X11TitleTestWindow", nullptr);
    if (probe != nullptr)
      XCloseDisplay(probe);
  }

  // The title as WM_NAME holds it, decoded from its encoding to UTF-8.
  std::string WmName()
  {
    XTextProperty property{};
    Window const xWindow = static_cast<Window>(screen.GetXWindow(window));
    if (xWindow == 0 || XGetWMName(probe, xWindow, &property) == 0)
      return "";
    char** list = nullptr;
    int count = 0;
    std::string text;
    // A negative result means that no conversion was made; a positive one counts characters that
    // could not be converted, and that text is still taken so the comparison shows the damage.
    if (Xutf8TextPropertyToTextList(probe, &property, &list, &count) >= 0 && count > 0)
      text = list[0];
    if (list != nullptr)
      XFreeStringList(list);
    XFree(property.value);
    return text;
  }

  std::string NetWmName()
  {
    Window const xWindow = static_cast<Window>(screen.GetXWindow(window));
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length of 1024 counts 32-bit units, so up to 4096 bytes are read. A property of another
    // type yields no items, which leaves the text empty.
    if (xWindow != 0 &&
        XGetWindowProperty(probe, xWindow, XInternAtom(probe, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(probe, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr)
      text.assign(reinterpret_cast<char const*>(data), items);
    if (data != nullptr)
      XFree(data);
    return text;
  }

  // Sends pending work to the server and reads _NET_WM_NAME back, round after round, until it
  // matches or the patience runs out. The caller must assert the result.
  bool PumpUntil(std::string const& title)
  {
    ZentuTest::CPatience const patience(ZentuTest::kPatience);
    while (!patience.IsOver())
    {
      screen.Update();
      MSG message{};
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
      if (NetWmName() == title)
        return true;
      screen.Wait(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    }
    return false;
  }

  ZentuTest::CVirtualDisplay display;
  Display* probe = nullptr;
  CX11Screen screen;
  HWND window = nullptr;
};

TEST_F(X11TitleTest, TitlesAreSetAsTheirCharacters)
{
  // The first title fits Latin-1, the second has characters outside it, and the third is plain
  // ASCII again, following a title that needed more.
  for (std::string const title : {"M\xC3\xBCsik", "M\xC3\xBCsik \xE2\x82\xAC \xE4\xB8\xAD", "Scope 2"})
  {
    SetWindowTextA(window, title.c_str());
    ASSERT_TRUE(PumpUntil(title)) << title << " / " << NetWmName();
    // PumpUntil waited for _NET_WM_NAME only, so WM_NAME must already be in place by then.
    EXPECT_EQ(WmName(), title);
  }
}

} // namespace
