#pragma once

// What the live tests do to an X display from outside, as a person or another program would:
// list the windows on screen, what they show and their properties, point, click and type through XTest, ask a window to
// close, and own the clipboard.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>

#include "Support/FairClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZentuTest {

// A window may go between two requests about it (a list closing, a dialog ending, a program
// exiting): the request then fails, which is no fault of the test's.
inline int IgnoreXError(Display*, XErrorEvent*)
{
  return 0;
}

// The test's own connection to the display under test (nullptr when it cannot be opened), on
// which errors about windows that went end nothing.
inline Display* OpenProbe(const std::string& displayName)
{
  Display* const x = XOpenDisplay(displayName.c_str());
  if (x != nullptr)
    XSetErrorHandler(IgnoreXError);
  return x;
}

// The window's title, empty when it has none (or went).
inline std::string WindowTitle(Display* x, Window window)
{
  char* name = nullptr;
  std::string title;
  if (XFetchName(x, window, &name) != 0 && name != nullptr)
    title = name;
  if (name != nullptr)
    XFree(name);
  return title;
}

struct STopWindow
{
  Window window = 0;
  std::string name;
  XWindowAttributes attributes{};
};

// The viewable top-level windows, bottom first.
inline std::vector<STopWindow> TopWindows(Display* x)
{
  std::vector<STopWindow> found;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0)
    return found;
  for (unsigned i = 0; i < count; ++i)
  {
    STopWindow top;
    top.window = children[i];
    if (XGetWindowAttributes(x, children[i], &top.attributes) == 0 || top.attributes.map_state != IsViewable)
      continue;
    top.name = WindowTitle(x, children[i]);
    found.push_back(top);
  }
  if (children != nullptr)
    XFree(children);
  return found;
}

// The first viewable top-level window titled exactly title, 0 when there is none.
inline Window TopWindowNamed(Display* x, const std::string& title)
{
  for (const STopWindow& top : TopWindows(x))
    if (top.name == title)
      return top.window;
  return 0;
}

// The first viewable top-level window whose title holds text, 0 when there is none.
inline Window TopWindowHolding(Display* x, const std::string& text)
{
  for (const STopWindow& top : TopWindows(x))
    if (top.name.find(text) != std::string::npos)
      return top.window;
  return 0;
}

// What the display shows in the window's top left width x height, row by row, as 0xRRGGBB (the
// test server's 24-bit visual); empty when it cannot be read (a window gone meanwhile).
inline std::vector<std::uint32_t> ShownPixels(Display* x, Window window, int width, int height)
{
  std::vector<std::uint32_t> pixels;
  if (width <= 0 || height <= 0)
    return pixels;
  XImage* image =
      XGetImage(x, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px)
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, px, py) & 0xFFFFFFu));
  XDestroyImage(image);
  return pixels;
}

// The window's property of 32-bit items (atoms, numbers), as Xlib hands them (longs); empty when
// the window has none of that format.
inline std::vector<long> PropertyValues(Display* x, Window window, Atom property)
{
  std::vector<long> values;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, property, 0, 64, False, AnyPropertyType, &type, &format, &items, &after, &data) ==
          Success &&
      data != nullptr && format == 32)
    values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
  if (data != nullptr)
    XFree(data);
  return values;
}

// The programs' own windows: those a window manager lists (not its frames), else the viewable
// top-level windows, bottom first.
inline std::vector<Window> ClientWindows(Display* x)
{
  std::vector<Window> windows;
  for (long window : PropertyValues(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False)))
    windows.push_back(static_cast<Window>(window));
  if (windows.empty())
    for (const STopWindow& top : TopWindows(x))
      windows.push_back(top.window);
  return windows;
}

// The first viewable client window whose title holds text, framed by a window manager or not; 0
// when there is none.
inline Window ClientWindowHolding(Display* x, const std::string& text)
{
  for (Window window : ClientWindows(x))
  {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes) != 0 && attributes.map_state == IsViewable &&
        WindowTitle(x, window).find(text) != std::string::npos)
      return window;
  }
  return 0;
}

// Where the window's inside is on the screen, whoever framed it.
struct SPlace
{
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int CentreX() const { return left + width / 2; }
  int CentreY() const { return top + height / 2; }
};

inline SPlace PlaceOnScreen(Display* x, Window window)
{
  SPlace place;
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, window, &attributes);
  Window child = 0;
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &place.left, &place.top, &child);
  place.width = attributes.width;
  place.height = attributes.height;
  return place;
}

// All that the window shows, row by row, as 0xRRGGBB; no pixels and no size when it cannot be read.
struct SPicture
{
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int px, int py) const { return pixels[static_cast<std::size_t>(py * width + px)]; }
};

inline SPicture ShownPicture(Display* x, Window window)
{
  SPicture picture;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, window, &attributes) == 0)
    return picture;
  picture.pixels = ShownPixels(x, window, attributes.width, attributes.height);
  if (!picture.pixels.empty())
  {
    picture.width = attributes.width;
    picture.height = attributes.height;
  }
  return picture;
}

// Whether the window shows its picture, mostly not black: a window takes input only once it is
// on screen, which its first picture proves.
inline bool IsPainted(Display* x, Window window)
{
  const SPicture shown = ShownPicture(x, window);
  const auto black = std::count(shown.pixels.begin(), shown.pixels.end(), 0u);
  return !shown.pixels.empty() && static_cast<std::size_t>(black) * 2 < shown.pixels.size();
}

// Moves the display's pointer over the window's point.
inline void PointAt(Display* x, Window window, int px, int py)
{
  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  XTranslateCoordinates(x, window, DefaultRootWindow(x), px, py, &rootX, &rootY, &child);
  XTestFakeMotionEvent(x, DefaultScreen(x), rootX, rootY, CurrentTime);
  XFlush(x);
}

// Presses and lets go of the mouse button where the pointer is, times over (4 and 5 turn the wheel).
inline void ClickButton(Display* x, unsigned button, int times = 1)
{
  for (int i = 0; i < times; ++i)
  {
    XTestFakeButtonEvent(x, button, True, CurrentTime);
    XTestFakeButtonEvent(x, button, False, CurrentTime);
  }
  XFlush(x);
}

// Types the key, with the modifier held when one is given.
inline void TypeKey(Display* x, KeySym key, KeySym modifier = 0)
{
  const KeyCode held = modifier != 0 ? XKeysymToKeycode(x, modifier) : 0;
  if (held != 0)
    XTestFakeKeyEvent(x, held, True, CurrentTime);
  const KeyCode code = XKeysymToKeycode(x, key);
  XTestFakeKeyEvent(x, code, True, CurrentTime);
  XTestFakeKeyEvent(x, code, False, CurrentTime);
  if (held != 0)
    XTestFakeKeyEvent(x, held, False, CurrentTime);
  XFlush(x);
}

// Presses the key with the modifiers held, as a chord. A person's fingers leave some time between
// the keys of a chord: a program reads the modifiers' state when it handles the key.
inline void PressChord(Display* x, KeySym key, std::initializer_list<KeySym> modifiers = {})
{
  const auto pause = [x] {
    XFlush(x);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  };
  for (KeySym modifier : modifiers)
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, modifier), True, CurrentTime);
  if (modifiers.size() != 0)
    pause();
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), True, CurrentTime);
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, key), False, CurrentTime);
  if (modifiers.size() != 0)
    pause();
  for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, *modifier), False, CurrentTime);
  XFlush(x);
}

// Types the text on the display's keyboard, with Shift where its layout needs it; false, having
// stopped there, at a character that no key gives.
inline bool TypeText(Display* x, const std::string& text)
{
  for (const char c : text)
  {
    // The keysyms of Latin-1 are its character codes.
    const KeySym keySym = static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(x, keySym);
    if (code == 0)
      return false;
    TypeKey(x, keySym, XkbKeycodeToKeysym(x, code, 0, 0) != keySym ? XK_Shift_L : 0);
  }
  return true;
}

// Pastes the selection (PRIMARY, CLIPBOARD) as another program does, as UTF-8 text, asking for it
// on the requestor window; false when nobody gives it within patience.
inline bool PasteSelection(Display* x, Window requestor, const char* selection, std::string& text,
                           std::chrono::milliseconds patience)
{
  const Atom into = XInternAtom(x, "LIVE_TEST_PASTE", False);
  const Atom asked = XInternAtom(x, selection, False);
  XConvertSelection(x, asked, XInternAtom(x, "UTF8_STRING", False), into, requestor, CurrentTime);
  XFlush(x);
  const CPatience waited(patience);
  XEvent answer{};
  // A late answer to an earlier request that ran out of patience may still come: one for another
  // selection is not this one's.
  for (;;)
  {
    if (XCheckTypedWindowEvent(x, requestor, SelectionNotify, &answer) == True)
    {
      if (answer.xselection.selection == asked)
        break;
      continue;
    }
    if (waited.IsOver())
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (answer.xselection.property == 0)
    return false;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  text.clear();
  if (XGetWindowProperty(x, requestor, into, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &items, &after,
                         &data) == Success &&
      data != nullptr)
    text.assign(reinterpret_cast<char*>(data), items);
  if (data != nullptr)
    XFree(data);
  return true;
}

// Asks window to close, as a window manager's close button does.
inline void SendClose(Display* x, Window window)
{
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  XSendEvent(x, window, False, NoEventMask, &close);
  XFlush(x);
}

// Another program that has copied text: a connection of its own owns the clipboard (or another
// selection, as PRIMARY) and answers every request for it with the text, until this object goes
// (the selection then has no owner).
class CClipboardOwner
{
public:
  CClipboardOwner(const std::string& displayName, std::string text, const char* selection = "CLIPBOARD")
    : m_text(std::move(text))
  {
    m_display = XOpenDisplay(displayName.c_str());
    if (m_display == nullptr)
      return;
    const Window owner = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(m_display, XInternAtom(m_display, selection, False), owner, CurrentTime);
    XSync(m_display, False);
    m_answering = std::thread([this] { Answer(); });
  }
  ~CClipboardOwner()
  {
    if (m_display == nullptr)
      return;
    m_stop = true;
    m_answering.join();
    XCloseDisplay(m_display);
  }
  CClipboardOwner(const CClipboardOwner&) = delete;
  CClipboardOwner& operator=(const CClipboardOwner&) = delete;

  bool IsOpen() const { return m_display != nullptr; }

private:
  void Answer()
  {
    pollfd readable{ConnectionNumber(m_display), POLLIN, 0};
    while (!m_stop)
    {
      // A short wait, so that the end is seen soon without a request to wake it.
      if (XPending(m_display) == 0)
      {
        ::poll(&readable, 1, 10);
        continue;
      }
      XEvent request{};
      XNextEvent(m_display, &request);
      if (request.type != SelectionRequest)
        continue;
      const XSelectionRequestEvent& asked = request.xselectionrequest;
      XChangeProperty(m_display, asked.requestor, asked.property, asked.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(m_text.data()), static_cast<int>(m_text.size()));
      XSelectionEvent answer{};
      answer.type = SelectionNotify;
      answer.requestor = asked.requestor;
      answer.selection = asked.selection;
      answer.target = asked.target;
      answer.property = asked.property;
      answer.time = asked.time;
      XSendEvent(m_display, asked.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
      XFlush(m_display);
    }
  }

  std::string m_text;
  Display* m_display = nullptr;
  std::atomic<bool> m_stop{false};
  std::thread m_answering;
};

} // namespace ZentuTest
