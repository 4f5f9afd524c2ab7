#include "Platform/X11/X11Presenter.h"

#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"
#include "Platform/X11/X11KeyMap.h"

// Xlib's macros (None, True, Bool, Status...) come after every stand-in header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Win32StandIn {

namespace {

// How long the pointer must stay still before it counts as resting (the system's hover time).
constexpr std::chrono::milliseconds kRestTime(400);
// Where the stand-in's pointer goes while the X pointer is outside the window: over nothing.
constexpr int kNowhere = -30000;

// Protocol errors (a window gone between two requests) must not end the program.
int IgnoreProtocolError(Display*, XErrorEvent*)
{
  // Xlib ignores this value; returning at all is what matters, since its default handler prints
  // the error and exits.
  return 0;
}

// Places one 8-bit colour channel under a visual's mask.
struct SChannel
{
  int shift = 0;
  int bits = 0;

  // Skips the zero bits below the mask, then counts its ones: 0xF800 gives shift 11 and bits 5. A
  // zero mask leaves both at 0, and the test for it keeps the first loop from running forever.
  explicit SChannel(unsigned long mask)
  {
    while (mask != 0 && (mask & 1) == 0)
    {
      mask >>= 1;
      ++shift;
    }
    while ((mask & 1) != 0)
    {
      mask >>= 1;
      ++bits;
    }
  }
  unsigned long Place(std::uint32_t value) const
  {
    // Keeps the top bits of a narrow channel: with 5 bits at shift 11, 0xFF becomes 0x1F and then
    // 0xF800. A 10-bit channel gets 0xFF << 2, or 0x3FC.
    const std::uint32_t scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return static_cast<unsigned long>(scaled) << shift;
  }
};

} // namespace

struct CX11Presenter::SState
{
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  Atom deleteWindow = 0;
  Window xWindow = 0;
  GC gc = nullptr;
  HWND window = nullptr;

  int width = 0;
  int height = 0;
  std::string title;
  // The picture last drawn, kept so that Redraw can skip an identical one.
  CWindowImage shown;
  // Asks for a redraw even when the pixels have not changed, because the server lost what it
  // showed.
  bool exposed = false;
  bool mapped = false;
  // Never cleared once set, so later Pump calls keep returning false. The X window itself stays
  // until the state is destroyed.
  bool closed = false;
  long frames = 0;

  bool pointerInside = false;
  int buttonsDown = 0;
  // Starts true so that no rest is reported before the pointer has first moved.
  bool rested = true;
  std::chrono::steady_clock::time_point lastMotion;

  // The graphics context and window are freed through the connection, so it closes last. The
  // checks allow for a state that was never opened or never shown.
  ~SState()
  {
    if (display == nullptr)
      return;
    if (gc != nullptr)
      XFreeGC(display, gc);
    if (xWindow != 0)
      XDestroyWindow(display, xWindow);
    XCloseDisplay(display);
  }

  void MovePointer(int x, int y)
  {
    POINT point{x, y};
    if (window != nullptr && IsWindow(window))
      ClientToScreen(window, &point);
    InjectMouseMove(point.x, point.y);
    lastMotion = std::chrono::steady_clock::now();
    rested = false;
  }

  void Button(unsigned int button, bool down, int x, int y)
  {
    // The button acts where the pointer is, so the pointer goes to the event's own position first.
    MovePointer(x, y);
    if (button == Button4 || button == Button5)
    {
      // X reports a wheel notch as a press and a release of button 4 or 5. Only the press scrolls,
      // and neither reaches buttonsDown.
      if (down)
        InjectMouseWheel(button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
      return;
    }
    EMouseButton which = EMouseButton::left;
    if (button == Button2)
      which = EMouseButton::middle;
    else if (button == Button3)
      which = EMouseButton::right;
    else if (button != Button1)
      return;
    buttonsDown += down ? 1 : -1;
    // A release whose press was never counted would leave -1, and the tests for 0 on leaving and
    // resting would then fail.
    if (buttonsDown < 0)
      buttonsDown = 0;
    InjectMouseButton(which, down);
  }

  void Key(XKeyEvent& event, bool down)
  {
    // Index 0 ignores the modifiers: Shift with the 1 key still looks up XK_1 on a US layout.
    const int key = VirtualKeyFromKeySym(XLookupKeysym(&event, 0));
    if (key != 0)
      InjectKey(key, down);
  }

  void Handle(XEvent& event)
  {
    switch (event.type)
    {
    case Expose:
      // Exposes come in runs, with count telling how many follow. The whole picture is redrawn
      // anyway, so the last one is enough.
      if (event.xexpose.count == 0)
        exposed = true;
      break;
    case MotionNotify:
      MovePointer(event.xmotion.x, event.xmotion.y);
      break;
    case ButtonPress:
    case ButtonRelease:
      Button(event.xbutton.button, event.type == ButtonPress, event.xbutton.x, event.xbutton.y);
      break;
    case KeyPress:
    case KeyRelease:
      Key(event.xkey, event.type == KeyPress);
      break;
    case EnterNotify:
      pointerInside = true;
      MovePointer(event.xcrossing.x, event.xcrossing.y);
      break;
    case LeaveNotify:
      pointerInside = false;
      // While a button is down the stand-in's capture follows the pointer out of the window.
      if (buttonsDown == 0)
        InjectMouseMove(kNowhere, kNowhere);
      break;
    case MapNotify:
      mapped = true;
      exposed = true;
      break;
    case UnmapNotify:
      mapped = false;
      break;
    case ClientMessage:
      if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
        closed = true;
      break;
    default:
      break;
    }
  }

  void FixSize(int w, int h)
  {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
      return;
    // The editor decides its size; the window follows it, never the other way round.
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = w;
    hints->min_height = hints->max_height = h;
    XSetWMNormalHints(display, xWindow, hints);
    XFree(hints);
  }

  // Called on every Pump, it sends the title only when it differs. Text beyond 255 bytes is cut
  // before comparing, so a long title is not sent again each time.
  void FollowTitle()
  {
    char text[256] = {};
    GetWindowTextA(window, text, static_cast<int>(sizeof text));
    if (title == text)
      return;
    title = text;
    XStoreName(display, xWindow, title.c_str());
  }

  void Draw(const CWindowImage& image)
  {
    if (image.width <= 0 || image.height <= 0)
      return;
    XImage* picture = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), 32, 0);
    if (picture == nullptr)
      return;
    // Given 0 bytes per line, XCreateImage works out the row length itself, padding included, and
    // the buffer is sized from that.
    std::vector<char> bytes(static_cast<std::size_t>(picture->bytes_per_line) * static_cast<std::size_t>(image.height));
    picture->data = bytes.data();
    const SChannel red(visual->red_mask);
    const SChannel green(visual->green_mask);
    const SChannel blue(visual->blue_mask);
    // Such pixels can be stored as whole words; XPutPixel handles other layouts, at the cost of a
    // call per pixel.
    const bool direct = picture->bits_per_pixel == 32 && picture->byte_order == LSBFirst;
    for (int y = 0; y < image.height; ++y)
    {
      auto* row =
          reinterpret_cast<std::uint32_t*>(bytes.data() + static_cast<std::size_t>(y) * picture->bytes_per_line);
      for (int x = 0; x < image.width; ++x)
      {
        const std::uint32_t rgb = image.At(x, y);
        const unsigned long pixel =
            red.Place((rgb >> 16) & 0xFF) | green.Place((rgb >> 8) & 0xFF) | blue.Place(rgb & 0xFF);
        if (direct)
          row[x] = static_cast<std::uint32_t>(pixel);
        else
          XPutPixel(picture, x, y, pixel);
      }
    }
    // The pixels are copied into the request here, so the buffer may go when Draw returns.
    XPutImage(display, xWindow, gc, picture, 0, 0, 0, 0, static_cast<unsigned>(image.width),
              static_cast<unsigned>(image.height));
    picture->data = nullptr; // the vector owns the pixels
    XDestroyImage(picture);
    ++frames;
  }

  void Redraw()
  {
    CWindowImage image = CaptureWindow(window);
    if (image.width > 0 && image.height > 0 && (image.width != width || image.height != height))
    {
      width = image.width;
      height = image.height;
      // The hints go first: a window manager still holding the old fixed size could refuse the new
      // one.
      FixSize(width, height);
      XResizeWindow(display, xWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
      // By default the server drops a window's contents when it is resized, so the picture is
      // needed again whatever the comparison says.
      exposed = true;
    }
    // What is drawn before the window is on screen is lost: it waits for the mapping.
    if (!mapped || (!exposed && image.pixels == shown.pixels))
      return;
    Draw(image);
    // Replaced only after drawing. While the window is unmapped, both shown and exposed keep their
    // values, so the change is still pending when it is mapped.
    shown = std::move(image);
    exposed = false;
  }
};

CX11Presenter::CX11Presenter() : m_state(std::make_unique<SState>()) {}

CX11Presenter::~CX11Presenter() = default;

bool CX11Presenter::Open(const char* displayName, std::string& error)
{
  // A second call keeps the existing connection, even if it names another display.
  if (m_state->display != nullptr)
    return true;
  const char* name = displayName != nullptr ? displayName : XDisplayName(nullptr);
  if (name == nullptr || name[0] == '\0')
  {
    error = "no X display to show the window on (DISPLAY is not set)";
    return false;
  }
  Display* display = XOpenDisplay(name);
  if (display == nullptr)
  {
    error = std::string("cannot open the X display '") + name + "'";
    return false;
  }
  // Xlib has one such handler for the whole process, so it applies to other connections too.
  XSetErrorHandler(IgnoreProtocolError);
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  // Draw builds pixels from the visual's colour masks, which fits true colour only. The state is
  // filled in after this check, so a failed Open can be tried again.
  if (visual == nullptr || visual->c_class != TrueColor)
  {
    XCloseDisplay(display);
    error = std::string("the X display '") + name + "' shows no true colour";
    return false;
  }
  m_state->display = display;
  m_state->visual = visual;
  m_state->depth = DefaultDepth(display, screen);
  m_state->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // Held keys then repeat as presses only, which the stand-in counts as repeats.
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  return true;
}

bool CX11Presenter::Show(HWND window)
{
  SState& state = *m_state;
  if (state.display == nullptr || window == nullptr || !IsWindow(window) || state.xWindow != 0)
    return false;
  RECT client{};
  GetClientRect(window, &client);
  state.window = window;
  // X refuses a window with a zero side, so an empty client area starts as 1 by 1.
  state.width = std::max<int>(1, client.right - client.left);
  state.height = std::max<int>(1, client.bottom - client.top);
  const int screen = DefaultScreen(state.display);
  state.xWindow = XCreateSimpleWindow(state.display, RootWindow(state.display, screen), 0, 0,
                                      static_cast<unsigned>(state.width), static_cast<unsigned>(state.height), 0,
                                      BlackPixel(state.display, screen), BlackPixel(state.display, screen));
  if (state.xWindow == 0)
    return false;
  // Selected before mapping: a missed MapNotify would leave mapped false, and Redraw would never
  // draw.
  XSelectInput(state.display, state.xWindow,
               ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                   EnterWindowMask | LeaveWindowMask | StructureNotifyMask);
  // Without this, a window manager would typically cut the connection on close instead of sending
  // the message Handle looks for.
  XSetWMProtocols(state.display, state.xWindow, &state.deleteWindow, 1);
  state.gc = XCreateGC(state.display, state.xWindow, 0, nullptr);
  state.FixSize(state.width, state.height);
  state.FollowTitle();
  XMapWindow(state.display, state.xWindow);
  XFlush(state.display);
  return true;
}

bool CX11Presenter::Pump()
{
  SState& state = *m_state;
  if (state.xWindow == 0 || state.closed)
    return false;
  while (XPending(state.display) > 0)
  {
    XEvent event{};
    XNextEvent(state.display, &event);
    state.Handle(event);
  }
  if (state.closed || !IsWindow(state.window))
    return false;
  // Reports one rest per stop: after a move at 0 ms, a Pump at 390 does nothing, one at 410
  // injects the rest, and one at 450 stays silent because rested is set.
  if (state.pointerInside && !state.rested && state.buttonsDown == 0 &&
      std::chrono::steady_clock::now() - state.lastMotion >= kRestTime)
  {
    InjectMouseRest();
    state.rested = true;
  }
  state.FollowTitle();
  state.Redraw();
  XFlush(state.display);
  return true;
}

void CX11Presenter::WaitForInput(std::chrono::milliseconds timeout)
{
  // Events Xlib has already read no longer make the socket readable, so poll would sleep on them.
  // XPending also flushes waiting requests.
  if (m_state->display == nullptr || XPending(m_state->display) > 0)
    return;
  pollfd descriptor{ConnectionNumber(m_state->display), POLLIN, 0};
  // Input, timeout and an interrupting signal all end the wait alike. A negative timeout waits
  // without limit.
  poll(&descriptor, 1, static_cast<int>(timeout.count()));
}

unsigned long CX11Presenter::GetXWindow() const
{
  return m_state->xWindow;
}

long CX11Presenter::GetFramesDrawn() const
{
  return m_state->frames;
}

} // namespace Win32StandIn
