#include "Platform/X11/X11Screen.h"

#include "Platform/Win32/Kernel32.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"
#include "Platform/X11/X11KeyMap.h"

// Xlib's macros (None, True, Bool, Status...) come after every stand-in header.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace Win32StandIn {

namespace {

using TClock = std::chrono::steady_clock;

// How long the pointer must stay still before it counts as resting (the system's hover time).
constexpr std::chrono::milliseconds kRestTime(400);
// Where the stand-in's pointer goes while the X pointer is over none of its windows.
constexpr int kNowhere = -30000;

// The protocol errors the screens' own connections met, each by the serial of the request that
// met it: one window's request that fails (a word to a window another client destroyed) must not
// count against another window's request sent meanwhile.
struct SProtocolError
{
  Display* display;
  unsigned long serial;
};
std::mutex g_errorsLock;
std::deque<SProtocolError>& g_errors = *new std::deque<SProtocolError>;
// Errors are rare and looked for soon after they come: older ones than these are forgotten.
constexpr std::size_t kErrorsKept = 256;
std::atomic<bool> g_connectionLost{false};
// A guest screen's connection, and the handlers its program had before: the program's own
// connections keep theirs.
std::atomic<Display*> g_guestDisplay{nullptr};
std::atomic<XErrorHandler> g_programErrorHandler{nullptr};
std::atomic<XIOErrorHandler> g_programLossHandler{nullptr};

// Protocol errors (a window gone between two requests) must not end the program.
int CountProtocolError(Display* display, XErrorEvent* error)
{
  const XErrorHandler program = g_programErrorHandler.load();
  if (program != nullptr && display != g_guestDisplay.load())
    return program(display, error);
  const std::lock_guard<std::mutex> guard(g_errorsLock);
  g_errors.push_back({display, error->serial});
  if (g_errors.size() > kErrorsKept)
    g_errors.pop_front();
  return 0;
}

// Whether one of the display's requests from first up to (not including) end met an error; the
// serials wrap, so the range is measured from first.
bool MetError(Display* display, unsigned long first, unsigned long end)
{
  const std::lock_guard<std::mutex> guard(g_errorsLock);
  return std::any_of(g_errors.begin(), g_errors.end(), [&](const SProtocolError& error) {
    return error.display == display && error.serial - first < end - first;
  });
}

bool MetError(Display* display, unsigned long serial)
{
  return MetError(display, serial, serial + 1);
}

// A closed connection's errors go with it: another may later have its address.
void ForgetErrors(Display* display)
{
  const std::lock_guard<std::mutex> guard(g_errorsLock);
  g_errors.erase(std::remove_if(g_errors.begin(), g_errors.end(),
                                [&](const SProtocolError& error) { return error.display == display; }),
                 g_errors.end());
}

// Whether the display is known to have handled the request (its errors, if any, then came).
bool Handled(Display* display, unsigned long serial)
{
  return static_cast<long>(LastKnownRequestProcessed(display) - serial) >= 0;
}

int NoteLostConnection(Display* display)
{
  const XIOErrorHandler program = g_programLossHandler.load();
  if (program != nullptr && display != g_guestDisplay.load())
    return program(display);
  g_connectionLost.store(true);
  return 0;
}

// Returning keeps Xlib from ending the process; the screen then reports the loss.
void KeepRunning(Display*, void*) {}

// Places one 8-bit colour channel under a visual's mask.
struct SChannel
{
  int shift = 0;
  int bits = 0;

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
    const std::uint32_t scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return static_cast<unsigned long>(scaled) << shift;
  }
};

bool IsChildWindow(HWND window)
{
  return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD) != 0;
}

HWND RootOf(HWND window)
{
  while (window != nullptr && IsChildWindow(window))
    window = GetParent(window);
  return window;
}

// Menus and tooltips: placed exactly, above everything, never decorated by a window manager.
bool IsPopUp(const STopLevelWindow& window)
{
  if ((window.exStyle & WS_EX_TOPMOST) != 0)
    return true;
  return (window.style & WS_POPUP) != 0 && (window.style & WS_CAPTION) != WS_CAPTION && window.owner != nullptr;
}

// How long a paste waits for the program that holds the clipboard.
constexpr std::chrono::milliseconds kClipboardWait(1000);

// Latin-1 (what XLookupString and the STRING target give) as UTF-8.
std::string Utf8FromLatin1(const char* text, std::size_t size)
{
  std::string out;
  for (std::size_t i = 0; i < size; ++i)
  {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
      out += static_cast<char>(c);
    else
    {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The picture of one X window: an image of its size, in shared memory where possible.
struct SPicture
{
  Display* display = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool shared = false;
  std::vector<char> memory;

  SPicture() = default;
  SPicture(const SPicture&) = delete;
  SPicture& operator=(const SPicture&) = delete;
  ~SPicture() { Free(); }

  void Free()
  {
    if (image == nullptr)
      return;
    if (shared)
    {
      XShmDetach(display, &segment);
      XSync(display, False);
      image->data = nullptr;
      XDestroyImage(image);
      shmdt(segment.shmaddr);
    }
    else
    {
      image->data = nullptr; // the vector owns the pixels
      XDestroyImage(image);
    }
    image = nullptr;
    shared = false;
  }

  bool MakeShared(Visual* visual, int depth, int width, int height)
  {
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr)
      return false;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment.shmid >= 0)
    {
      segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
      segment.readOnly = False;
      const unsigned long attach = NextRequest(display);
      const bool attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment) != 0;
      XSync(display, False);
      // Removed now, it goes by itself once both sides detach.
      shmctl(segment.shmid, IPC_RMID, nullptr);
      if (attached && !MetError(display, attach))
      {
        image->data = segment.shmaddr;
        shared = true;
        return true;
      }
      if (segment.shmaddr != reinterpret_cast<char*>(-1))
        shmdt(segment.shmaddr);
    }
    XDestroyImage(image);
    image = nullptr;
    return false;
  }

  bool Make(Display* to, Visual* visual, int depth, int width, int height, bool tryShared)
  {
    Free();
    display = to;
    if (tryShared && MakeShared(visual, depth, width, height))
      return true;
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr)
      return false;
    memory.assign(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height), 0);
    image->data = memory.data();
    return true;
  }
};

// One stand-in window as the X window that shows it.
struct SShown
{
  Window xWindow = 0;
  RECT client{}; // where the X window is, on the screen
  std::string title;
  bool popUp = false;
  bool mapped = false;
  bool whole = true; // the next present sends the whole picture
  bool seen = false;
  bool tool = false; // framed without a title bar
  // Shown inside another program's X window (parent) rather than on the screen: the other
  // program places it, and its dialogs are transient for that program's window (hostTop).
  bool embedded = false;
  Window parent = 0;
  Window hostTop = 0;
  Window embedder = 0; // the XEmbed embedder that announced itself, if one did
  // The serial of the last request for the keys sent to it, until the server handled it, and the
  // time of the click that sent it.
  unsigned long askedEmbedder = 0;
  Time askedAt = CurrentTime;
  // Where the window manager's frame reaches beyond the client (left, top, right, bottom), once
  // it said so.
  RECT extents{};
  bool framed = false;
  // The stand-in chose the place (not the person through the window manager): it is kept
  // where the frame shows whole.
  bool placedHere = true;
  bool modal = false; // announced as modal (_NET_WM_STATE_MODAL)
  SPicture picture;
};

// How far the client must move so that its frame lies on the screen: the title bar above all
// (its top and left edges), the bottom and right edges too when the client lay on the screen.
POINT FrameOnScreenShift(const RECT& client, const RECT& extents, LONG width, LONG height)
{
  auto shift = [](LONG low, LONG high, LONG before, LONG after, LONG size) {
    LONG by = 0;
    if (high + after > size && high <= size)
      by = size - (high + after);
    if (low + by - before < 0)
      by = before - low;
    return by;
  };
  return POINT{shift(client.left, client.right, extents.left, extents.right, width),
               shift(client.top, client.bottom, extents.top, extents.bottom, height)};
}

} // namespace

struct CX11Screen::SState
{
  Display* display = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  bool direct = false; // the visual's pixels are 0x00RRGGBB words
  bool tryShared = false;
  bool usedShared = false;
  Atom protocols = 0;
  Atom deleteWindow = 0;
  Atom clipboard = 0;
  Atom targets = 0;
  Atom utf8String = 0;
  Atom textTarget = 0;
  Atom incremental = 0;
  Atom pasted = 0; // the property a paste arrives in
  Atom wmName = 0;
  Atom windowType = 0;
  Atom typeNormal = 0;
  Atom typeDialog = 0;
  Atom motifHints = 0;
  Atom typePopupMenu = 0;
  Atom typeTooltip = 0;
  Atom activeWindow = 0;
  Atom frameExtents = 0;
  Atom wmState = 0;
  Atom stateModal = 0;
  Atom wmPid = 0;
  Atom xembed = 0;
  Atom xembedInfo = 0;
  // The frame the window manager last gave a window with a title bar [0] and a tool window [1],
  // so that the next one is placed right before its own frame is known.
  RECT lastExtents[2]{};
  bool knowsExtents[2]{};
  std::string instanceName;
  std::string className;
  // Never shown: owns the clipboard and receives what is pasted.
  Window utility = 0;
  XIM inputMethod = nullptr;
  XIC inputContext = nullptr;
  Time lastTime = CurrentTime; // of the person's last key or button
  // The keys of each modifier the stand-in reads (Shift, Control, Alt), and the state bit of Alt
  // (the modifier its keys are mapped to: Mod1 on the usual layouts).
  std::vector<KeyCode> modifierKeys[3];
  unsigned int altMask = Mod1Mask;
  std::string copied;          // the clipboard's text while this program holds it
  std::string selected;        // PRIMARY's text while this program holds it
  std::atomic<int> screenWidth{1920};
  std::atomic<int> screenHeight{1080};
  GC gc = nullptr;
  DWORD threadId = 0;
  int wakeFd = -1;
  std::atomic<bool> signalled{false};
  std::atomic<bool> lost{false}; // read by IsLive on any thread
  bool quitPosted = false;
  bool updating = false;
  // The last wait saw nothing come on the connection: the next update need not read it.
  bool quietAfterWait = false;
  unsigned long flushedBefore = 0; // the serial of the first request not yet flushed
  // Woken on its own thread (a message posted while it ran): the next Wait returns at once,
  // without the round of a write and a read on wakeFd.
  bool wokenHere = false;

  std::map<HWND, std::unique_ptr<SShown>> shown;
  std::set<HWND> closedOutside; // their X windows were destroyed by another client
  // Dialogs of an embedded window whose X window the other program destroyed: off the screen, and
  // told to close once.
  std::set<HWND> closedWithOwner;
  std::map<HWND, Window> embedIn; // the foreign X window each embedded window shows in
  bool guest = false;             // in another program's process, beside its own connections
  std::vector<std::uint32_t> scratch;

  int buttonsDown = 0;
  bool pointerInside = false;
  bool rested = true;
  TClock::time_point lastMotion;
  Window grabbed = 0;
  bool keyboardGrabbed = false; // with the pointer, for a pop-up
  // The top-level window last given the keyboard (or asked of the window manager for it).
  HWND focused = nullptr;
  HWND ownFocus = nullptr; // given by the screen itself, its FocusIn still to come

  TPacer pacer;
  TClock::time_point pacerDue = TClock::time_point::max();

  long frames = 0;
  long long pixels = 0;

  ~SState()
  {
    if (display != nullptr && !lost)
    {
      shown.clear();
      if (gc != nullptr)
        XFreeGC(display, gc);
      if (inputContext != nullptr)
        XDestroyIC(inputContext);
      if (inputMethod != nullptr)
        XCloseIM(inputMethod);
      XCloseDisplay(display);
    }
    if (display != nullptr)
      ForgetErrors(display);
    if (guest)
      GiveHandlersBack();
    else
    {
      // A dead connection must not be written to again.
      for (auto& entry : shown)
        entry.second->picture.image = nullptr;
    }
    if (wakeFd >= 0)
      close(wakeFd);
  }

  // The program's handlers come back, unless it set others meanwhile.
  static void GiveHandlersBack()
  {
    g_guestDisplay.store(nullptr);
    const XErrorHandler errors = XSetErrorHandler(g_programErrorHandler.exchange(nullptr));
    if (errors != CountProtocolError)
      XSetErrorHandler(errors);
    const XIOErrorHandler loss = XSetIOErrorHandler(g_programLossHandler.exchange(nullptr));
    if (loss != NoteLostConnection)
      XSetIOErrorHandler(loss);
  }

  bool CheckLost()
  {
    if (!lost.load() && g_connectionLost.load())
      lost.store(true);
    return lost.load();
  }

  // On the screen's thread: a lost connection tells the thread to quit, so that every loop
  // that waits there (a modal one too, which passes the quit on) ends instead of waiting for a
  // person who can no longer act.
  bool CheckLostHere()
  {
    if (!CheckLost())
      return false;
    if (!quitPosted)
    {
      quitPosted = true;
      PostQuitMessage(0);
    }
    return true;
  }

  HWND Find(Window xWindow) const
  {
    for (const auto& entry : shown)
      if (entry.second->xWindow == xWindow)
        return entry.first;
    return nullptr;
  }

  bool IsOnScreen(HWND window) const
  {
    const auto found = shown.find(RootOf(window));
    return found != shown.end() && found->second->mapped;
  }

  // Whether the window belongs (through its owners) to an embedded window that the other program
  // took away with its own window: a dialog of an editor whose host window is gone would otherwise
  // stay on the screen, over nothing, its owner gone for the person.
  bool OwnerTakenAway(const STopLevelWindow& top) const
  {
    // Owners deeper than this are a loop of owners, not a chain.
    constexpr int kMostOwners = 64;
    HWND owner = RootOf(top.owner);
    for (int depth = 0; owner != nullptr && depth < kMostOwners; ++depth)
    {
      if (closedOutside.count(owner) != 0 && embedIn.count(owner) != 0)
        return true;
      owner = RootOf(GetWindow(owner, GW_OWNER));
    }
    return false;
  }

  // Such a window leaves the screen, and is told to close as a window manager's close button
  // would: it decides, and a modal loop that waits for it ends. A pop-up's own loop ends by
  // itself once its owner is taken away.
  bool GoesWithItsOwner(const STopLevelWindow& top)
  {
    if (!OwnerTakenAway(top))
      return false;
    if (closedWithOwner.insert(top.window).second && !IsPopUp(top))
      Close(top.window);
    return true;
  }

  // --- Windows ------------------------------------------------------------------------------

  void FixSize(Window xWindow, const RECT& client)
  {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
      return;
    // The stand-in decides the size and place; the window manager follows them. The place is the
    // client's own (static gravity): the frame goes round it, so the stand-in's points stay true.
    hints->flags = PMinSize | PMaxSize | PPosition | USPosition | PWinGravity;
    hints->win_gravity = StaticGravity;
    hints->x = client.left;
    hints->y = client.top;
    hints->min_width = hints->max_width = std::max<int>(1, client.right - client.left);
    hints->min_height = hints->max_height = std::max<int>(1, client.bottom - client.top);
    XSetWMNormalHints(display, xWindow, hints);
    XFree(hints);
  }

  // The title is UTF-8: _NET_WM_NAME takes it as it is; WM_NAME takes it as Latin-1 STRING where
  // it fits and as COMPOUND_TEXT otherwise, for window managers that read only that.
  void Name(Window xWindow, const std::string& title)
  {
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty property{};
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) >= 0)
    {
      XSetWMName(display, xWindow, &property);
      XFree(property.value);
    }
    else
    {
      XStoreName(display, xWindow, title.c_str());
    }
    XChangeProperty(display, xWindow, wmName, utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  }

  // The program the window belongs to and the kind of window it is.
  void Describe(Window xWindow, const STopLevelWindow& top, bool popUp)
  {
    XClassHint* names = XAllocClassHint();
    if (names != nullptr)
    {
      names->res_name = const_cast<char*>(instanceName.c_str());
      names->res_class = const_cast<char*>(className.c_str());
      XSetClassHint(display, xWindow, names);
      XFree(names);
    }
    Own(xWindow);
    Atom type = typeNormal;
    if (popUp)
      type = strcasecmp(top.className.c_str(), "tooltips_class32") == 0 ? typeTooltip : typePopupMenu;
    else if (top.owner != nullptr)
      type = typeDialog;
    XChangeProperty(display, xWindow, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (!popUp)
      Decorate(xWindow, top);
  }

  // The process and the machine it runs on: a window manager may then offer to end a program
  // that stopped answering, and tools find the program's windows by its process.
  void Own(Window xWindow)
  {
    char machine[HOST_NAME_MAX + 1] = {};
    if (gethostname(machine, sizeof machine - 1) == 0)
    {
      char* list[] = {machine};
      XTextProperty property{};
      if (XStringListToTextProperty(list, 1, &property) != 0)
      {
        XSetWMClientMachine(display, xWindow, &property);
        XFree(property.value);
      }
    }
    const long process = static_cast<long>(getpid());
    XChangeProperty(display, xWindow, wmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&process), 1);
  }

  // What the window manager may offer: the windows keep their size, so neither resizing nor
  // maximising; only the main window is minimised; a tool window (the fine-edit box over a
  // control) has a border and no title bar.
  void Decorate(Window xWindow, const STopLevelWindow& top)
  {
    enum : long
    {
      kFunctions = 1,
      kDecorations = 2,
      kFunctionMove = 4,
      kFunctionMinimise = 8,
      kFunctionClose = 32,
      kDecorBorder = 2,
      kDecorTitle = 8,
      kDecorMenu = 16,
      kDecorMinimise = 32,
    };
    const bool main = top.owner == nullptr;
    const bool tool = (top.exStyle & WS_EX_TOOLWINDOW) != 0;
    long hints[5] = {kFunctions | kDecorations, kFunctionMove | kFunctionClose, kDecorBorder, 0, 0};
    if (main)
      hints[1] |= kFunctionMinimise;
    if (!tool)
      hints[2] |= kDecorTitle | kDecorMenu | (main ? long{kDecorMinimise} : 0L);
    XChangeProperty(display, xWindow, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
  }

  void Create(SShown& s, const STopLevelWindow& top)
  {
    if (s.embedded)
      return CreateEmbedded(top.window, s, top);
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = s.popUp ? True : False;
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask |
                            FocusChangeMask | KeymapStateMask | (s.popUp ? 0 : PropertyChangeMask);
    s.tool = (top.exStyle & WS_EX_TOOLWINDOW) != 0;
    s.client = top.client;
    if (!s.popUp)
      PlaceFramed(top.window, s, top.client);
    const RECT& client = s.client;
    s.xWindow = XCreateWindow(display, RootWindow(display, screen), client.left, client.top,
                              static_cast<unsigned>(std::max<LONG>(1, client.right - client.left)),
                              static_cast<unsigned>(std::max<LONG>(1, client.bottom - client.top)), 0,
                              CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    if (s.xWindow == 0)
      return;
    if (!s.popUp)
    {
      XSetWMProtocols(display, s.xWindow, &deleteWindow, 1);
      FixSize(s.xWindow, client);
      XWMHints* hints = XAllocWMHints();
      if (hints != nullptr)
      {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(display, s.xWindow, hints);
        XFree(hints);
      }
    }
    const auto owner = shown.find(RootOf(top.owner));
    if (top.owner != nullptr && owner != shown.end() && owner->second->xWindow != 0)
    {
      // Looked for again: a host may make the window it embeds the editor in at the root and
      // move it into its managed window later (an XEmbed plug), after the editor showed.
      SShown& ownerShown = *owner->second;
      if (ownerShown.embedded)
        ownerShown.hostTop = HostTopOf(ownerShown.parent);
      const Window ownerTop = ownerShown.embedded ? ownerShown.hostTop : ownerShown.xWindow;
      if (ownerTop != 0)
        XSetTransientForHint(display, s.xWindow, ownerTop);
    }
    Describe(s.xWindow, top, s.popUp);
    Name(s.xWindow, top.title);
    s.title = top.title;
    SetModal(s, IsModal(top, s.popUp));
    Remake(s);
    XMapRaised(display, s.xWindow);
  }

  // An owned window that runs while its owner is disabled: a window manager then keeps the owner
  // from being activated and sends the person to this one.
  static bool IsModal(const STopLevelWindow& top, bool popUp)
  {
    return !popUp && top.owner != nullptr && !IsWindowEnabled(RootOf(top.owner));
  }

  void SetModal(SShown& s, bool modal)
  {
    if (modal == s.modal)
      return;
    s.modal = modal;
    // A mapped window's state is the window manager's: it is asked. Otherwise the window
    // carries the state it maps with.
    if (s.mapped && HasWindowManager())
    {
      XEvent request{};
      request.xclient.type = ClientMessage;
      request.xclient.window = s.xWindow;
      request.xclient.message_type = wmState;
      request.xclient.format = 32;
      request.xclient.data.l[0] = modal ? 1 : 0; // add, remove
      request.xclient.data.l[1] = static_cast<long>(stateModal);
      request.xclient.data.l[3] = 1; // asked by the program itself
      XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &request);
    }
    else if (modal)
      XChangeProperty(display, s.xWindow, wmState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&stateModal), 1);
    else
      XDeleteProperty(display, s.xWindow, wmState);
  }

  // --- Windows inside another program's window ------------------------------------------------

  // A child of the other program's window, at its origin, of the stand-in window's size. No window
  // manager sees it: its size hints only tell the other program the size it keeps. The X window
  // is made before this returns, so that the other program may use it at once; a parent already
  // gone leaves it without one, and one gone while it was made takes it along. Only the errors of
  // these requests count: another window's request may fail meanwhile.
  void CreateEmbedded(HWND window, SShown& s, const STopLevelWindow& top)
  {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask |
                            FocusChangeMask | KeymapStateMask;
    // The screen's own visual and colormap, whatever the other program's window has (a toolkit
    // gives its windows a colormap of their own, or a visual with alpha): the pictures are made for
    // that visual, and the window is one with the menus and dialogs that open over it. A capture
    // that reads the windows of each colormap through the lowest of them (xwd) would otherwise read
    // the editor through the other program's main window beneath it, which holds nothing there.
    attributes.colormap = DefaultColormap(display, DefaultScreen(display));
    s.client = top.client;
    const unsigned long create = NextRequest(display);
    s.xWindow = XCreateWindow(display, s.parent, 0, 0, static_cast<unsigned>(std::max<LONG>(1, Width(s.client))),
                              static_cast<unsigned>(std::max<LONG>(1, Height(s.client))), 0, depth, InputOutput,
                              visual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    XSync(display, False);
    if (s.xWindow == 0 || MetError(display, create))
    {
      s.xWindow = 0; // nothing was made
      return;
    }
    FixEmbeddedSize(s.xWindow, s.client);
    Own(s.xWindow);
    // An XEmbed client (protocol version 0, mapped), so that an embedder that speaks it hands
    // its keyboard focus on.
    const long info[2] = {0, 1};
    XChangeProperty(display, s.xWindow, xembedInfo, xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(info), 2);
    s.hostTop = HostTopOf(s.parent);
    s.title = top.title;
    Remake(s);
    const unsigned long map = NextRequest(display);
    XMapWindow(display, s.xWindow);
    XSync(display, False);
    if (MetError(display, map))
    {
      // The parent went, and the window with it: destroyed here too, should the server still
      // hold it, so that the failed opening leaves nothing.
      XDestroyWindow(display, s.xWindow);
      s.xWindow = 0;
      return;
    }
    FollowEmbedding(window, s);
  }

  static LONG Width(const RECT& r) { return r.right - r.left; }
  static LONG Height(const RECT& r) { return r.bottom - r.top; }

  void FixEmbeddedSize(Window xWindow, const RECT& client)
  {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
      return;
    hints->flags = PMinSize | PMaxSize | PBaseSize;
    hints->min_width = hints->max_width = hints->base_width = std::max<int>(1, Width(client));
    hints->min_height = hints->max_height = hints->base_height = std::max<int>(1, Height(client));
    XSetWMNormalHints(display, xWindow, hints);
    XFree(hints);
  }

  // The other program's top-level window that holds the parent: the one a window manager
  // manages (it carries WM_STATE), else the root's child above the parent.
  Window HostTopOf(Window parent)
  {
    const Atom managed = XInternAtom(display, "WM_STATE", True);
    Window top = 0;
    for (Window at = parent; at != 0;)
    {
      if (managed != 0 && HasProperty(at, managed))
        return at;
      Window root = 0;
      Window up = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(display, at, &root, &up, &children, &count) == 0)
        break;
      if (children != nullptr)
        XFree(children);
      top = at;
      at = up == root ? 0 : up;
    }
    return top;
  }

  // --- XEmbed: the embedder's keyboard focus ---------------------------------------------------

  enum : long
  {
    kXEmbedEmbeddedNotify = 0,
    kXEmbedRequestFocus = 3,
    kXEmbedFocusIn = 4,
    kXEmbedFocusOut = 5,
  };

  // The window that embeds the nearest XEmbed client at or above from (the parent of the first
  // window that carries _XEMBED_INFO); 0 when there is none.
  Window EmbedderAbove(Window from)
  {
    for (Window at = from; at != 0;)
    {
      Window root = 0;
      Window up = 0;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(display, at, &root, &up, &children, &count) == 0)
        return 0;
      if (children != nullptr)
        XFree(children);
      if (HasProperty(at, xembedInfo))
        return up == root ? 0 : up;
      at = up == root ? 0 : up;
    }
    return 0;
  }

  // A host that keeps the X focus in its own window (a toolkit's) hands keys on to the widget it
  // gives its focus: a click asks the embedder for it, as an XEmbed client does. The host still
  // decides which keys it keeps for its own shortcuts.
  void AskEmbedderForKeys(SShown& s, Time time)
  {
    // A failure of the last request already read counts: the events read with it may hold
    // this click.
    LearnWhetherEmbedderWent(s);
    const Window embedder = s.embedder != 0 ? s.embedder : EmbedderAbove(s.parent);
    if (embedder == 0)
      return;
    if (embedder == s.embedder)
    {
      s.askedEmbedder = NextRequest(display);
      s.askedAt = time;
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = embedder;
    request.xclient.message_type = xembed;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(time);
    request.xclient.data.l[1] = kXEmbedRequestFocus;
    XSendEvent(display, embedder, False, NoEventMask, &request);
  }

  // An embedder that announced itself and is gone since (the other program destroyed it) is
  // forgotten once a request to it failed: the clicks ask the one above the parent from then on,
  // and so does the click whose request failed, which a person would otherwise have to repeat.
  // Clicks that came before the failure was known asked the gone one too: the last of them asks
  // again.
  void ForgetGoneEmbedders()
  {
    for (auto& entry : shown)
    {
      SShown& s = *entry.second;
      const Time askedAt = s.askedAt;
      if (LearnWhetherEmbedderWent(s))
        AskEmbedderForKeys(s, askedAt);
    }
  }

  // Whether the last request to the announced embedder is known to have failed, which forgets it.
  bool LearnWhetherEmbedderWent(SShown& s)
  {
    if (s.askedEmbedder == 0 || !Handled(display, s.askedEmbedder))
      return false;
    const bool gone = MetError(display, s.askedEmbedder);
    if (gone)
      s.embedder = 0;
    s.askedEmbedder = 0;
    return gone;
  }

  // The embedder's word to its client: the keys it hands on from now go to the editor, which
  // becomes the active window; from its focus out, the modifiers held count as let go.
  void HandleXEmbed(HWND window, SShown& s, const XClientMessageEvent& message)
  {
    switch (message.data.l[1])
    {
    case kXEmbedEmbeddedNotify:
      s.embedder = static_cast<Window>(message.data.l[3]);
      s.askedEmbedder = 0;
      break;
    case kXEmbedFocusIn:
      ActivateUnderPointer(window);
      break;
    case kXEmbedFocusOut:
      InjectHeldModifiers(false, false, false);
      break;
    default:
      break;
    }
  }

  bool HasProperty(Window xWindow, Atom property)
  {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, xWindow, property, 0, 0, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data) == Success &&
                       type != 0;
    if (data != nullptr)
      XFree(data);
    return found;
  }

  // The other program moves its window, and the embedded one within it, as it likes: the
  // stand-in window goes where the X window is on the screen, so that menus and dialogs open
  // where the person sees the editor.
  void FollowEmbedding(HWND window, SShown& s)
  {
    int x = 0;
    int y = 0;
    Window child = 0;
    if (s.xWindow != 0 && XTranslateCoordinates(display, s.xWindow, DefaultRootWindow(display), 0, 0, &x, &y, &child))
      MoveStandIn(window, s, x, y);
  }

  void MoveStandIn(HWND window, SShown& s, int x, int y)
  {
    const LONG dx = x - s.client.left;
    const LONG dy = y - s.client.top;
    if (dx == 0 && dy == 0)
      return;
    s.client = RECT{s.client.left + dx, s.client.top + dy, s.client.right + dx, s.client.bottom + dy};
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, frame.left + dx, frame.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The stand-in changed the window: only its size reaches the X window, whose place is the other
  // program's.
  void FollowEmbedded(SShown& s, const STopLevelWindow& top)
  {
    const bool sized = Width(top.client) != Width(s.client) || Height(top.client) != Height(s.client);
    s.client = top.client;
    if (!sized)
      return;
    FixEmbeddedSize(s.xWindow, s.client);
    XResizeWindow(display, s.xWindow, static_cast<unsigned>(std::max<LONG>(1, Width(s.client))),
                  static_cast<unsigned>(std::max<LONG>(1, Height(s.client))));
    Remake(s);
  }

  // --- The window manager's frame -------------------------------------------------------------

  // The stand-in puts the window's client at client: the X window goes there, moved when the
  // frame it is known to get would leave the screen, and the stand-in window follows that move.
  void PlaceFramed(HWND window, SShown& s, const RECT& client)
  {
    s.client = client;
    s.placedHere = true;
    const int kind = s.tool ? 1 : 0;
    if (s.framed)
      KeepFrameOnScreen(window, s, s.extents);
    else if (knowsExtents[kind])
      KeepFrameOnScreen(window, s, lastExtents[kind]);
  }

  // Moves the stand-in's record of the window (not the X window) so that its frame shows whole.
  bool KeepFrameOnScreen(HWND window, SShown& s, const RECT& extents)
  {
    const POINT by = FrameOnScreenShift(s.client, extents, screenWidth.load(), screenHeight.load());
    if (by.x == 0 && by.y == 0)
      return false;
    s.client = RECT{s.client.left + by.x, s.client.top + by.y, s.client.right + by.x, s.client.bottom + by.y};
    RECT frame{};
    GetWindowRect(window, &frame);
    SetWindowPos(window, nullptr, frame.left + by.x, frame.top + by.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }

  // The window manager said what frame the window has: a window the stand-in placed moves
  // where that frame shows whole.
  void FrameKnown(HWND window, SShown& s)
  {
    const std::vector<long> values = PropertyLongs(s.xWindow, frameExtents);
    if (values.size() != 4)
      return;
    s.extents = RECT{static_cast<LONG>(values[0]), static_cast<LONG>(values[2]), static_cast<LONG>(values[1]),
                     static_cast<LONG>(values[3])};
    s.framed = true;
    const int kind = s.tool ? 1 : 0;
    lastExtents[kind] = s.extents;
    knowsExtents[kind] = true;
    if (s.placedHere && KeepFrameOnScreen(window, s, s.extents))
      XMoveWindow(display, s.xWindow, s.client.left, s.client.top);
  }

  std::vector<long> PropertyLongs(Window xWindow, Atom property)
  {
    std::vector<long> values;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, xWindow, property, 0, 16, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr && format == 32)
      values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data != nullptr)
      XFree(data);
    return values;
  }

  void Remake(SShown& s)
  {
    s.picture.Make(display, visual, depth, std::max<LONG>(1, s.client.right - s.client.left),
                   std::max<LONG>(1, s.client.bottom - s.client.top), tryShared);
    if (s.picture.image == nullptr)
      return;
    // A server that refused the shared memory once will refuse it again.
    if (!s.picture.shared)
      tryShared = false;
    usedShared = usedShared || s.picture.shared;
    s.whole = true;
  }

  void Follow(SShown& s, const STopLevelWindow& top)
  {
    if (s.embedded)
      return FollowEmbedded(s, top);
    const bool moved = top.client.left != s.client.left || top.client.top != s.client.top;
    const bool sized = top.client.right - top.client.left != s.client.right - s.client.left ||
                       top.client.bottom - top.client.top != s.client.bottom - s.client.top;
    if (!s.popUp && (moved || sized))
      PlaceFramed(top.window, s, top.client);
    else
      s.client = top.client;
    const RECT client = s.client;
    if (sized)
    {
      if (!s.popUp)
        FixSize(s.xWindow, client);
      XMoveResizeWindow(display, s.xWindow, client.left, client.top,
                        static_cast<unsigned>(std::max<LONG>(1, client.right - client.left)),
                        static_cast<unsigned>(std::max<LONG>(1, client.bottom - client.top)));
      Remake(s);
    }
    else if (moved)
      XMoveWindow(display, s.xWindow, client.left, client.top);
    if (top.title != s.title)
    {
      s.title = top.title;
      Name(s.xWindow, s.title);
    }
    SetModal(s, IsModal(top, s.popUp));
  }

  void Forget(HWND window)
  {
    const auto found = shown.find(window);
    if (found == shown.end())
      return;
    std::unique_ptr<SShown> gone = std::move(found->second);
    shown.erase(found);
    if (focused == window)
      focused = nullptr;
    if (ownFocus == window)
      ownFocus = nullptr;
    gone->picture.Free();
    if (gone->xWindow == grabbed)
      Ungrab();
    if (gone->xWindow != 0)
      XDestroyWindow(display, gone->xWindow);
  }

  void Sync()
  {
    for (auto& entry : shown)
      entry.second->seen = false;
    const std::vector<STopLevelWindow> tops = VisibleTopLevelWindows(threadId);
    // Bottom first, so that what is on top in the stand-in is mapped last, on top.
    for (auto top = tops.rbegin(); top != tops.rend(); ++top)
    {
      if (closedOutside.count(top->window) != 0 || top->client.right <= top->client.left ||
          top->client.bottom <= top->client.top || GoesWithItsOwner(*top))
        continue;
      std::unique_ptr<SShown>& s = shown[top->window];
      if (!s)
      {
        s = std::make_unique<SShown>();
        const auto embedding = embedIn.find(top->window);
        s->embedded = embedding != embedIn.end();
        s->parent = s->embedded ? embedding->second : 0;
        s->popUp = !s->embedded && IsPopUp(*top);
        Create(*s, *top);
        if (s->embedded && s->xWindow == 0)
        {
          shown.erase(top->window);
          closedOutside.insert(top->window);
          continue;
        }
      }
      else
        Follow(*s, *top);
      s->seen = true;
    }
    std::vector<HWND> gone;
    for (const auto& entry : shown)
      if (!entry.second->seen)
        gone.push_back(entry.first);
    for (HWND window : gone)
      Forget(window);
    for (std::set<HWND>* closedSet : {&closedOutside, &closedWithOwner})
      for (auto closed = closedSet->begin(); closed != closedSet->end();)
        closed = IsWindow(*closed) ? std::next(closed) : closedSet->erase(closed);
    for (auto embedding = embedIn.begin(); embedding != embedIn.end();)
      embedding = IsWindow(embedding->first) ? std::next(embedding) : embedIn.erase(embedding);
  }

  // --- Pictures -----------------------------------------------------------------------------

  void Send(HWND window, SShown& s, const RECT& r)
  {
    XImage* image = s.picture.image;
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (direct)
    {
      auto* target = reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::size_t>(r.top) * image->bytes_per_line) + r.left;
      ComposeWindowArea(window, r, target, static_cast<std::size_t>(image->bytes_per_line / 4));
    }
    else
    {
      scratch.assign(static_cast<std::size_t>(width) * height, 0);
      ComposeWindowArea(window, r, scratch.data(), static_cast<std::size_t>(width));
      const SChannel red(visual->red_mask);
      const SChannel green(visual->green_mask);
      const SChannel blue(visual->blue_mask);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
          const std::uint32_t rgb = scratch[static_cast<std::size_t>(y) * width + x];
          XPutPixel(image, r.left + x, r.top + y,
                    red.Place((rgb >> 16) & 0xFF) | green.Place((rgb >> 8) & 0xFF) | blue.Place(rgb & 0xFF));
        }
    }
    if (s.picture.shared)
      XShmPutImage(display, s.xWindow, gc, image, r.left, r.top, r.left, r.top, static_cast<unsigned>(width),
                   static_cast<unsigned>(height), False);
    else
      XPutImage(display, s.xWindow, gc, image, r.left, r.top, r.left, r.top, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
    pixels += static_cast<long long>(width) * height;
  }

  void Present()
  {
    bool sent = false;
    bool sharedSent = false;
    for (auto& entry : shown)
    {
      SShown& s = *entry.second;
      // Taken whatever happens, so that nothing old is sent later.
      std::vector<RECT> rects = TakeWindowDamage(entry.first);
      if (!s.mapped || s.picture.image == nullptr)
        continue;
      const RECT all{0, 0, std::min<LONG>(s.client.right - s.client.left, s.picture.image->width),
                     std::min<LONG>(s.client.bottom - s.client.top, s.picture.image->height)};
      if (s.whole)
        rects.assign(1, all);
      s.whole = false;
      for (RECT r : rects)
      {
        r = RECT{std::max(r.left, all.left), std::max(r.top, all.top), std::min(r.right, all.right),
                 std::min(r.bottom, all.bottom)};
        if (r.right <= r.left || r.bottom <= r.top)
          continue;
        Send(entry.first, s, r);
        sent = true;
        sharedSent = sharedSent || s.picture.shared;
      }
    }
    if (!sent)
      return;
    ++frames;
    // The server reads shared pixels later: they must not change before it did.
    if (sharedSent)
    {
      XSync(display, False);
      flushedBefore = XNextRequest(display);
    }
  }

  // --- Input --------------------------------------------------------------------------------

  // The stand-in gives the wheel to its focus window, which an embedded window gets only once it
  // is active; no window manager activates it, and its FocusIn, if one comes, follows the press.
  // The window the wheel turns over becomes the active one, and the notch waits in Xlib's queue
  // until the program has seen the pointer enter it again: the focus is then where a FocusIn
  // would have put it, whichever window had the keyboard before.
  bool WheelAwaitsActivation(HWND window, XEvent& event)
  {
    if (event.type != ButtonPress || (event.xbutton.button != Button4 && event.xbutton.button != Button5))
      return false;
    MovePointer(window, event.xbutton.x, event.xbutton.y);
    if (!ActivateUnderPointer(window) || !HasQueuedInput())
      return false;
    XPutBackEvent(display, &event);
    return true;
  }

  // Puts the window the person is in on top of the stand-in's windows too, so that the
  // stand-in finds it under the pointer as the person sees it.
  void Raise(HWND window)
  {
    if ((static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) & WS_EX_TOPMOST) == 0 && IsWindowEnabled(window))
      SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  void MovePointer(HWND window, int x, int y)
  {
    POINT point{x, y};
    ClientToScreen(window, &point);
    PointTo(point.x, point.y);
  }

  void PointTo(int screenX, int screenY)
  {
    InjectMouseMove(screenX, screenY);
    lastMotion = TClock::now();
    rested = false;
  }

  void Button(HWND window, unsigned int button, bool down, int x, int y)
  {
    // A release is where the moves before it left the pointer: the server may report it at a
    // place the pointer reached only afterwards (a window manager that held the click replays
    // it), and moving there first would take a click on a switch back.
    if (down)
      MovePointer(window, x, y);
    if (button == Button4 || button == Button5)
    {
      // Over one of the windows, so the person sees where it goes.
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
    if (down)
      Raise(window);
    buttonsDown = std::max(0, buttonsDown + (down ? 1 : -1));
    InjectMouseButton(which, down);
  }

  static HWND GetFocusTarget()
  {
    HWND const focus = GetFocus();
    return focus != nullptr ? focus : GetActiveWindow();
  }

  void Key(XKeyEvent& event, bool down)
  {
    unsigned long keySym = XLookupKeysym(&event, 0);
    // NumLock (the second modifier on every usual layout) makes the keypad type digits.
    if ((event.state & Mod2Mask) != 0)
    {
      const unsigned long second = XLookupKeysym(&event, 1);
      if (IsKeypadKey(second))
        keySym = second;
    }
    int key = VirtualKeyFromKeySym(keySym);
    const std::string typed = down ? Typed(event) : std::string();
    if (key == 0 && !typed.empty())
      key = VK_PACKET;
    // Keys go to the focus window, and only while a person can see it.
    if (key != 0 && IsOnScreen(GetFocusTarget()))
      InjectKey(key, down, down ? typed.c_str() : nullptr);
  }

  // What a key press types with the keyboard's layout and the modifiers held, as UTF-8.
  std::string Typed(XKeyEvent& event)
  {
    std::string text;
    if (inputContext != nullptr)
    {
      char buffer[64];
      KeySym keySym = 0;
      Status status = 0;
      int size = Xutf8LookupString(inputContext, &event, buffer, sizeof(buffer), &keySym, &status);
      if (status == XBufferOverflow)
      {
        std::vector<char> larger(static_cast<std::size_t>(size));
        size = Xutf8LookupString(inputContext, &event, larger.data(), size, &keySym, &status);
        text.assign(larger.data(), static_cast<std::size_t>(std::max(0, size)));
      }
      else if (status == XLookupChars || status == XLookupBoth)
        text.assign(buffer, static_cast<std::size_t>(std::max(0, size)));
    }
    else
    {
      char buffer[32];
      const int size = XLookupString(&event, buffer, sizeof(buffer), nullptr, nullptr);
      text = Utf8FromLatin1(buffer, static_cast<std::size_t>(std::max(0, size)));
    }
    // Delete types nothing in the stand-in's world.
    text.erase(std::remove(text.begin(), text.end(), '\x7F'), text.end());
    return text;
  }

  // Which keys are Shift, Control and Alt on the keyboard's current layout.
  void ReadModifierMap()
  {
    for (std::vector<KeyCode>& keys : modifierKeys)
      keys.clear();
    altMask = Mod1Mask;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map == nullptr)
      return;
    const int perModifier = map->max_keypermod;
    auto keysOf = [&](int modifier) {
      std::vector<KeyCode> keys;
      for (int i = 0; i < perModifier; ++i)
        if (const KeyCode code = map->modifiermap[modifier * perModifier + i]; code != 0)
          keys.push_back(code);
      return keys;
    };
    modifierKeys[0] = keysOf(ShiftMapIndex);
    modifierKeys[1] = keysOf(ControlMapIndex);
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier)
    {
      const std::vector<KeyCode> keys = keysOf(modifier);
      const bool alt = std::any_of(keys.begin(), keys.end(), [&](KeyCode code) {
        const KeySym symbol = XkbKeycodeToKeysym(display, code, 0, 0);
        return symbol == XK_Alt_L || symbol == XK_Alt_R;
      });
      if (alt)
      {
        modifierKeys[2] = keys;
        altMask = 1u << modifier;
        break;
      }
    }
    XFreeModifiermap(map);
  }

  // The modifiers held are those the server tells with each pointer and key event, wherever the
  // person pressed or let go of them: a key let go over another program's window (Alt+Tab, the
  // window manager's Alt+F4) comes to no window here.
  void FollowHeldModifiers(const XEvent& event)
  {
    unsigned int state = 0;
    switch (event.type)
    {
    case KeyPress:
    case KeyRelease:
      state = event.xkey.state;
      break;
    case ButtonPress:
    case ButtonRelease:
      state = event.xbutton.state;
      break;
    case MotionNotify:
      state = event.xmotion.state;
      break;
    case EnterNotify:
    case LeaveNotify:
      state = event.xcrossing.state;
      break;
    default:
      return;
    }
    InjectHeldModifiers((state & ShiftMask) != 0, (state & ControlMask) != 0, (state & altMask) != 0);
  }

  // The whole keyboard, as it is when a window of the screen gets the pointer or the keyboard.
  void FollowKeymap(const XKeymapEvent& event)
  {
    auto held = [&](const std::vector<KeyCode>& keys) {
      return std::any_of(keys.begin(), keys.end(),
                         [&](KeyCode code) { return (event.key_vector[code / 8] & (1 << (code % 8))) != 0; });
    };
    InjectHeldModifiers(held(modifierKeys[0]), held(modifierKeys[1]), held(modifierKeys[2]));
  }

  // X gave the window the keyboard: it becomes the active window, as a click would make it.
  // The pointer is entered again so that what lies under it sees an active window.
  void TakeFocus(HWND window, const XFocusChangeEvent& event)
  {
    // The focus the screen gave itself follows the stand-in's activation: it must not undo a
    // later one.
    if (window == ownFocus && event.mode == NotifyNormal)
    {
      ownFocus = nullptr;
      return;
    }
    if (event.detail == NotifyInferior || event.mode == NotifyGrab || event.mode == NotifyUngrab)
      return;
    ActivateUnderPointer(window);
  }

  // The pointer is entered again so that what lies under it sees an active window.
  bool ActivateUnderPointer(HWND window)
  {
    if (!Activate(window))
      return false;
    POINT pointer{};
    if (pointerInside && grabbed == 0 && buttonsDown == 0 && GetCursorPos(&pointer))
    {
      InjectMouseMove(kNowhere, kNowhere);
      InjectMouseMove(pointer.x, pointer.y);
    }
    return true;
  }

  bool Activate(HWND window)
  {
    if (GetActiveWindow() == window || !IsWindowEnabled(window))
      return false;
    SetActiveWindow(window);
    return true;
  }

  // Without a window manager the keys go to the window under the pointer: entering a window
  // makes it the active one, unless it is disabled (the owner of a modal dialog keeps none).
  void EnterWithoutManager(HWND window, const XCrossingEvent& event)
  {
    if (event.mode != NotifyNormal || event.detail == NotifyInferior || HasWindowManager())
      return;
    Activate(window);
  }

  // Whether another client manages the windows: it alone may redirect the root's children.
  bool HasWindowManager()
  {
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
  }

  // The stand-in's active window has the keyboard: without a window manager the screen gives
  // it the X focus (X would leave it to wherever the pointer is), once X shows the window; a
  // window manager is asked to activate it instead and decides.
  void FollowActive()
  {
    const HWND active = RootOf(GetActiveWindow());
    if (active == focused)
      return;
    const auto found = shown.find(active);
    if (found == shown.end() || found->second->popUp || !found->second->mapped || found->second->xWindow == 0)
      return;
    focused = active;
    // The other program's window has the keyboard until the person clicks into the embedded one.
    if (found->second->embedded)
      return;
    ownFocus = nullptr;
    const Window xWindow = found->second->xWindow;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == xWindow)
      return;
    if (!HasWindowManager())
    {
      XSetInputFocus(display, xWindow, RevertToParent, CurrentTime);
      ownFocus = active;
      return;
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xWindow;
    request.xclient.message_type = activeWindow;
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1; // asked by the program itself
    request.xclient.data.l[1] = static_cast<long>(lastTime);
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  }

  // --- The screen and the clipboard ----------------------------------------------------------

  void HandleRoot(const XEvent& event)
  {
    if (event.type != ConfigureNotify)
      return;
    screenWidth.store(event.xconfigure.width);
    screenHeight.store(event.xconfigure.height);
  }

  void HandleUtility(XEvent& event)
  {
    if (event.type == SelectionClear)
    {
      if (std::string* const held = Held(event.xselectionclear.selection))
        held->clear();
    }
    else if (event.type == SelectionRequest)
      AnswerPaste(event.xselectionrequest);
  }

  // The text this program keeps for a selection it serves (CLIPBOARD or PRIMARY), else null.
  std::string* Held(Atom selection)
  {
    if (selection == clipboard)
      return &copied;
    if (selection == XA_PRIMARY)
      return &selected;
    return nullptr;
  }

  // Another program pastes what was copied here.
  void AnswerPaste(const XSelectionRequestEvent& request)
  {
    XSelectionEvent answer{};
    answer.type = SelectionNotify;
    answer.display = request.display;
    answer.requestor = request.requestor;
    answer.selection = request.selection;
    answer.target = request.target;
    answer.time = request.time;
    answer.property = request.property != 0 ? request.property : request.target;
    const std::string* const held = Held(request.selection);
    const auto* text = held != nullptr ? reinterpret_cast<const unsigned char*>(held->data()) : nullptr;
    if (held == nullptr)
      answer.property = 0;
    else if (request.target == targets)
    {
      const Atom offered[] = {targets, utf8String, XA_STRING, textTarget};
      XChangeProperty(display, request.requestor, answer.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 4);
    }
    else if (request.target == utf8String || request.target == textTarget || request.target == XA_STRING)
      XChangeProperty(display, request.requestor, answer.property, request.target == XA_STRING ? XA_STRING : utf8String,
                      8, PropModeReplace, text, static_cast<int>(held->size()));
    else
      answer.property = 0;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&answer));
    XFlush(display);
  }

  // Takes the selection (CLIPBOARD or PRIMARY) with the text.
  bool Copy(Atom selection, const std::string& text)
  {
    *Held(selection) = text;
    XSetSelectionOwner(display, selection, utility, lastTime);
    XFlush(display);
    return XGetSelectionOwner(display, selection) == utility;
  }

  // The selection's text as the program that holds it gives it; empty when none does or it
  // does not answer in time.
  std::string Paste(Atom selection)
  {
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == utility)
      return *Held(selection);
    if (owner == 0)
      return std::string();
    for (const Atom target : {utf8String, static_cast<Atom>(XA_STRING)})
    {
      XDeleteProperty(display, utility, pasted);
      XConvertSelection(display, selection, target, pasted, utility, lastTime);
      XFlush(display);
      XEvent event{};
      if (!AwaitSelection(event) || event.xselection.property == 0)
        continue;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      std::string text;
      if (XGetWindowProperty(display, utility, pasted, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                             &items, &after, &data) == Success &&
          data != nullptr && format == 8 && type != incremental)
        text = type == XA_STRING ? Utf8FromLatin1(reinterpret_cast<const char*>(data), items)
                                 : std::string(reinterpret_cast<const char*>(data), items);
      if (data != nullptr)
        XFree(data);
      return text;
    }
    return std::string();
  }

  bool AwaitSelection(XEvent& event)
  {
    const TClock::time_point until = TClock::now() + kClipboardWait;
    while (!CheckLost())
    {
      if (XCheckTypedWindowEvent(display, utility, SelectionNotify, &event) != False)
        return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - TClock::now()).count();
      if (left <= 0)
        return false;
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      if (poll(&connection, 1, static_cast<int>(left)) < 0 && errno != EINTR)
        return false;
    }
    return false;
  }

  void Close(HWND window)
  {
    PostMessageA(window, WM_CLOSE, 0, 0);
  }

  // A disabled window (the owner of a modal dialog) takes no input, its close button neither:
  // the window that does take it is brought forward instead.
  void AskToClose(HWND window)
  {
    if (!IsWindowEnabled(window))
    {
      focused = nullptr;
      if (const auto active = shown.find(RootOf(GetActiveWindow())); active != shown.end() && active->second->mapped)
        XRaiseWindow(display, active->second->xWindow);
      return;
    }
    Close(window);
  }

  void Handle(XEvent& event)
  {
    if (event.xany.window == DefaultRootWindow(display))
      return HandleRoot(event);
    if (event.xany.window == utility && utility != 0)
      return HandleUtility(event);
    if (event.type == KeymapNotify)
      return FollowKeymap(event.xkeymap);
    if (event.type == MappingNotify)
    {
      XRefreshKeyboardMapping(&event.xmapping);
      return ReadModifierMap();
    }
    FollowHeldModifiers(event);
    if (event.type == KeyPress || event.type == KeyRelease)
      lastTime = event.xkey.time;
    else if (event.type == ButtonPress || event.type == ButtonRelease)
      lastTime = event.xbutton.time;
    const HWND window = Find(event.xany.window);
    if (window == nullptr || !IsWindow(window))
      return Astray(event);
    SShown& s = *shown[window];
    switch (event.type)
    {
    case Expose:
      if (event.xexpose.count == 0)
        s.whole = true;
      break;
    case MapNotify:
      s.mapped = true;
      s.whole = true;
      break;
    case UnmapNotify:
      s.mapped = false;
      break;
    case DestroyNotify: {
      // Another client destroyed it (the screen forgets its own before destroying them). An
      // embedded window goes with the other program's window, which closes no editor: the
      // program that embedded it decides.
      const bool embedded = s.embedded;
      s.xWindow = 0;
      shown.erase(window);
      closedOutside.insert(window);
      if (!embedded)
        Close(window);
      break;
    }
    case ClientMessage:
      if (event.xclient.message_type == xembed && s.embedded)
        HandleXEmbed(window, s, event.xclient);
      else if (event.xclient.message_type == protocols && event.xclient.format == 32 &&
               static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
        AskToClose(window);
      break;
    case ConfigureNotify:
      FollowWindowManager(window, s, event.xconfigure);
      break;
    case PropertyNotify:
      if (event.xproperty.atom == frameExtents && event.xproperty.state == PropertyNewValue)
        FrameKnown(window, s);
      break;
    case MotionNotify:
      if (s.embedded)
        MoveStandIn(window, s, event.xmotion.x_root - event.xmotion.x, event.xmotion.y_root - event.xmotion.y);
      MovePointer(window, event.xmotion.x, event.xmotion.y);
      break;
    case ButtonPress:
    case ButtonRelease:
      if (s.embedded)
      {
        MoveStandIn(window, s, event.xbutton.x_root - event.xbutton.x, event.xbutton.y_root - event.xbutton.y);
        if (WheelAwaitsActivation(window, event))
          break;
        // No window manager gives an embedded window the keyboard: a click takes it.
        if (event.type == ButtonPress)
        {
          XSetInputFocus(display, s.xWindow, RevertToParent, event.xbutton.time);
          AskEmbedderForKeys(s, event.xbutton.time);
        }
      }
      Button(window, event.xbutton.button, event.type == ButtonPress, event.xbutton.x, event.xbutton.y);
      break;
    case KeyPress:
    case KeyRelease:
      Key(event.xkey, event.type == KeyPress);
      break;
    case FocusIn:
      if (!s.popUp)
        TakeFocus(window, event.xfocus);
      break;
    case FocusOut:
      // Keys let go from now on reach another window: the modifiers count as let go, as X
      // toolkits take them, until an event tells otherwise.
      if (event.xfocus.detail != NotifyInferior)
        InjectHeldModifiers(false, false, false);
      break;
    case EnterNotify:
      if (s.embedded)
        MoveStandIn(window, s, event.xcrossing.x_root - event.xcrossing.x, event.xcrossing.y_root - event.xcrossing.y);
      pointerInside = true;
      if (buttonsDown == 0)
        Raise(window);
      if (!s.popUp && buttonsDown == 0)
        EnterWithoutManager(window, event.xcrossing);
      MovePointer(window, event.xcrossing.x, event.xcrossing.y);
      break;
    case LeaveNotify:
      pointerInside = false;
      // While a button is down the stand-in's capture follows the pointer out of the window.
      if (buttonsDown == 0 && grabbed == 0)
        InjectMouseMove(kNowhere, kNowhere);
      break;
    default:
      break;
    }
  }

  // What the server sent to an X window whose stand-in window is gone (a menu that closed while
  // the person went on): the pointer did move on the screen, where the stand-in's windows are
  // now, and keys go to the focus. Presses are dropped with the window they were meant for.
  void Astray(XEvent& event)
  {
    if (event.type == MotionNotify)
      PointTo(event.xmotion.x_root, event.xmotion.y_root);
    else if (event.type == EnterNotify)
      PointTo(event.xcrossing.x_root, event.xcrossing.y_root);
    else if (event.type == KeyPress || event.type == KeyRelease)
      Key(event.xkey, event.type == KeyPress);
  }

  // A window manager, or without one any other client, that placed a window elsewhere: the
  // stand-in window follows it, so that points on the screen mean the same to both.
  void FollowWindowManager(HWND window, SShown& s, const XConfigureEvent& event)
  {
    if (s.embedded)
      return FollowEmbedding(window, s);
    if (s.popUp)
      return;
    // A real event tells the place within the parent: the screen's only while no window manager
    // framed the window. (A notice of an older move of its own is soon followed by the newer one.)
    if (event.send_event == False && HasWindowManager())
      return;
    const int dx = event.x - s.client.left;
    const int dy = event.y - s.client.top;
    if (dx == 0 && dy == 0)
      return;
    s.placedHere = false;
    RECT frame{};
    GetWindowRect(window, &frame);
    s.client = RECT{s.client.left + dx, s.client.top + dy, s.client.right + dx, s.client.bottom + dy};
    SetWindowPos(window, nullptr, frame.left + dx, frame.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void Ungrab()
  {
    if (grabbed == 0)
      return;
    XUngrabPointer(display, CurrentTime);
    if (keyboardGrabbed)
      XUngrabKeyboard(display, CurrentTime);
    grabbed = 0;
    keyboardGrabbed = false;
  }

  // While a stand-in window holds the mouse capture, the pointer is grabbed for it: a click
  // outside every window of the stand-in still reaches it (a pop-up menu then closes). A pop-up
  // takes the keyboard too: an embedding program that keeps the X focus in a window of its own
  // and hands keys on itself would otherwise keep those it has shortcuts for (Escape), and the
  // menu could not be closed with them.
  void FollowCapture()
  {
    const HWND capture = GetCapture();
    const auto found = capture != nullptr ? shown.find(RootOf(capture)) : shown.end();
    const Window want = found != shown.end() && found->second->mapped ? found->second->xWindow : 0;
    if (want == grabbed)
      return;
    Ungrab();
    if (want == 0 || XGrabPointer(display, want, True,
                                  ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                      LeaveWindowMask,
                                  GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) != GrabSuccess)
      return;
    grabbed = want;
    if (found->second->popUp)
      keyboardGrabbed = XGrabKeyboard(display, want, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  }

  void Rest()
  {
    if (pointerInside && !rested && buttonsDown == 0 && TClock::now() - lastMotion >= kRestTime)
    {
      InjectMouseRest();
      rested = true;
    }
  }

  // Sends the requests made since the last flush. Xlib reads the connection on every flush, so
  // an idle screen, which made none, does not flush.
  void Flush()
  {
    if (XNextRequest(display) == flushedBefore)
      return;
    XFlush(display);
    flushedBefore = XNextRequest(display);
  }

  // Whether the server sent something not yet read, without reading: a read that finds nothing
  // costs as much as one that finds something, and an idle screen would make one per look.
  bool ConnectionReadable()
  {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, 0) > 0 && (connection.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }

  // Handles the events Xlib holds, after reading the connection only when it has something.
  // They are taken in the server's order, and none while input handed in before still waits in
  // the thread's queue: the stand-in addresses input when it comes (capture, focus, the window
  // under the pointer), so a press, the moves of a quick drag and a key after a move go where
  // the program's answer to the earlier input sends them. The rest stays in Xlib's queue, which
  // makes Wait return at once.
  void DrainEvents(bool read)
  {
    if (read && !CheckLost())
      XEventsQueued(display, QueuedAfterReading);
    while (!CheckLost() && XEventsQueued(display, QueuedAlready) > 0 && !HasQueuedInput())
    {
      XEvent event{};
      XNextEvent(display, &event);
      // The input method composes (dead keys, Compose) in the window that has the keys.
      if (event.type == KeyPress && inputContext != nullptr)
        XSetICValues(inputContext, XNFocusWindow, event.xkey.window, nullptr);
      if (XFilterEvent(&event, 0) != False)
        continue;
      Handle(event);
    }
  }
};

CX11Screen::CX11Screen() : m_state(std::make_unique<SState>()) {}

CX11Screen::~CX11Screen()
{
  if (&Screen() == this)
    SetScreen(nullptr);
}

bool CX11Screen::Open(const char* displayName, std::string& error)
{
  SState& state = *m_state;
  if (state.display != nullptr)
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
  const XErrorHandler programErrors = XSetErrorHandler(CountProtocolError);
  const XIOErrorHandler programLoss = XSetIOErrorHandler(NoteLostConnection);
  if (state.guest)
  {
    g_guestDisplay.store(display);
    if (programErrors != CountProtocolError)
      g_programErrorHandler.store(programErrors);
    if (programLoss != NoteLostConnection)
      g_programLossHandler.store(programLoss);
  }
  XSetIOErrorExitHandler(display, KeepRunning, nullptr);
  g_connectionLost.store(false);
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  if (visual == nullptr || visual->c_class != TrueColor)
  {
    XCloseDisplay(display);
    ForgetErrors(display);
    error = std::string("the X display '") + name + "' shows no true colour";
    return false;
  }
  state.display = display;
  state.visual = visual;
  state.depth = DefaultDepth(display, screen);
  state.tryShared = XShmQueryExtension(display) != False;
  XImage* probe = XCreateImage(display, visual, static_cast<unsigned>(state.depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
  state.direct = probe != nullptr && probe->bits_per_pixel == 32 && probe->byte_order == LSBFirst &&
                 visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
  if (probe != nullptr)
    XDestroyImage(probe);
  state.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  state.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  state.gc = XCreateGC(display, RootWindow(display, screen), 0, nullptr);
  state.clipboard = XInternAtom(display, "CLIPBOARD", False);
  state.targets = XInternAtom(display, "TARGETS", False);
  state.utf8String = XInternAtom(display, "UTF8_STRING", False);
  state.textTarget = XInternAtom(display, "TEXT", False);
  state.incremental = XInternAtom(display, "INCR", False);
  state.pasted = XInternAtom(display, "_WIN32_STAND_IN_PASTE", False);
  state.wmName = XInternAtom(display, "_NET_WM_NAME", False);
  state.windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  state.typeNormal = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  state.typeDialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  state.motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  state.typePopupMenu = XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
  state.typeTooltip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
  state.activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  state.frameExtents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  state.wmState = XInternAtom(display, "_NET_WM_STATE", False);
  state.stateModal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
  state.wmPid = XInternAtom(display, "_NET_WM_PID", False);
  state.xembed = XInternAtom(display, "_XEMBED", False);
  state.xembedInfo = XInternAtom(display, "_XEMBED_INFO", False);
  if (state.instanceName.empty())
    state.instanceName = program_invocation_short_name;
  if (state.className.empty())
    state.className = state.instanceName;
  const Window root = RootWindow(display, screen);
  // The root's size is the screen's; it changes with the display's mode (RandR).
  XSelectInput(display, root, StructureNotifyMask);
  state.screenWidth.store(DisplayWidth(display, screen));
  state.screenHeight.store(DisplayHeight(display, screen));
  XSetWindowAttributes hidden{};
  hidden.event_mask = PropertyChangeMask;
  state.utility = XCreateWindow(display, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &hidden);
  XSetLocaleModifiers("");
  state.inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
  if (state.inputMethod != nullptr)
    state.inputContext = XCreateIC(state.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                   XNClientWindow, state.utility, XNFocusWindow, state.utility, nullptr);
  state.threadId = GetCurrentThreadId();
  state.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Held keys then repeat as presses only, which the stand-in counts as repeats.
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  state.ReadModifierMap();
  return true;
}

bool CX11Screen::IsLive() const
{
  return m_state->display != nullptr && !m_state->lost.load();
}

DWORD CX11Screen::GetThreadId() const
{
  return m_state->threadId;
}

bool CX11Screen::Update()
{
  SState& state = *m_state;
  if (state.display == nullptr || state.CheckLostHere())
    return false;
  // A window procedure called from here may run a loop of its own that waits.
  if (state.updating)
    return true;
  state.updating = true;
  if (state.pacer)
    state.pacerDue = state.pacer();
  const bool quiet = state.quietAfterWait;
  state.quietAfterWait = false;
  state.DrainEvents(!quiet && state.ConnectionReadable());
  if (!state.CheckLost())
  {
    state.ForgetGoneEmbedders();
    state.Sync();
    state.FollowActive();
    state.FollowCapture();
    state.Rest();
    state.Present();
    state.Flush();
  }
  state.updating = false;
  return !state.CheckLostHere();
}

void CX11Screen::Wait(TClock::time_point deadline)
{
  SState& state = *m_state;
  TClock::time_point until = std::min(deadline, state.pacerDue);
  if (state.pointerInside && !state.rested && state.buttonsDown == 0)
    until = std::min(until, state.lastMotion + kRestTime);
  if (state.wokenHere)
  {
    state.wokenHere = false;
    return;
  }
  const bool connected = state.display != nullptr && !state.CheckLostHere();
  // Events Xlib read meanwhile (during a reply) are there to handle; what the server sends
  // later wakes the poll.
  if (connected && XEventsQueued(state.display, QueuedAlready) > 0)
    return;
  if (connected)
    state.Flush();
  pollfd fds[2] = {{state.wakeFd, POLLIN, 0}, {connected ? ConnectionNumber(state.display) : -1, POLLIN, 0}};
  timespec timeout{};
  timespec* limit = nullptr;
  if (until != TClock::time_point::max())
  {
    const auto left = std::max(TClock::duration::zero(), until - TClock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    timeout.tv_sec = static_cast<time_t>(seconds.count());
    timeout.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
    limit = &timeout;
  }
  const int ready = ppoll(fds, 2, limit, nullptr);
  state.quietAfterWait = connected && ready >= 0 && fds[1].revents == 0;
  if (ready > 0 && (fds[0].revents & POLLIN) != 0)
  {
    // Read first: a Wake between the two then writes again instead of being lost for good.
    eventfd_t value = 0;
    eventfd_read(state.wakeFd, &value);
    state.signalled.store(false);
  }
}

void CX11Screen::Wake()
{
  SState& state = *m_state;
  if (state.threadId != 0 && GetCurrentThreadId() == state.threadId)
  {
    state.wokenHere = true;
    return;
  }
  if (state.wakeFd >= 0 && !state.signalled.exchange(true))
    eventfd_write(state.wakeFd, 1);
}

void CX11Screen::SetGuest()
{
  m_state->guest = true;
}

void CX11Screen::Embed(HWND window, unsigned long parentXWindow)
{
  m_state->embedIn[window] = static_cast<Window>(parentXWindow);
}

void CX11Screen::SetWindowClass(std::string instanceName, std::string className)
{
  m_state->instanceName = std::move(instanceName);
  m_state->className = std::move(className);
}

SIZE CX11Screen::GetSize() const
{
  return SIZE{m_state->screenWidth.load(), m_state->screenHeight.load()};
}

bool CX11Screen::IsTakenAway(HWND window) const
{
  return m_state->closedOutside.count(window) != 0;
}

bool CX11Screen::ReadClipboard(std::string& text)
{
  SState& state = *m_state;
  if (state.display == nullptr || state.CheckLost())
    return false;
  text = state.Paste(state.clipboard);
  return true;
}

bool CX11Screen::WriteClipboard(const std::string& text)
{
  SState& state = *m_state;
  return state.display != nullptr && !state.CheckLost() && state.Copy(state.clipboard, text);
}

bool CX11Screen::ReadPrimary(std::string& text)
{
  SState& state = *m_state;
  if (state.display == nullptr || state.CheckLost())
    return false;
  text = state.Paste(XA_PRIMARY);
  return true;
}

bool CX11Screen::WritePrimary(const std::string& text)
{
  SState& state = *m_state;
  return state.display != nullptr && !state.CheckLost() && state.Copy(XA_PRIMARY, text);
}

void CX11Screen::SetPacer(TPacer pacer)
{
  m_state->pacer = std::move(pacer);
  m_state->pacerDue = TClock::time_point::max();
}

bool CX11Screen::IsLost() const
{
  return m_state->CheckLost();
}

unsigned long CX11Screen::GetXWindow(HWND window) const
{
  const auto found = m_state->shown.find(window);
  return found != m_state->shown.end() ? found->second->xWindow : 0;
}

long CX11Screen::GetFramesPresented() const
{
  return m_state->frames;
}

long long CX11Screen::GetPixelsSent() const
{
  return m_state->pixels;
}

bool CX11Screen::UsesSharedMemory() const
{
  return m_state->usedShared;
}

} // namespace Win32StandIn
