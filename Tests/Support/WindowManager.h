#pragma once

// A window manager (openbox) of the test's own on its display, ended with the test (or with the
// test program, however that ends): how the windows behave framed, titled and placed by one.

#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TempFolder.h"
#include "Support/TiedProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

extern char** environ;

namespace ZentuTest {

class CWindowManager
{
public:
  explicit CWindowManager(const std::string& display)
  {
    STiedStart start;
    start.words = {"openbox"};
    // A home of its own: the settings of the person running the tests stay out, and its log and
    // session files stay out of that person's home.
    const std::string home = m_home.Path().string();
    start.environment = {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                         "XDG_CACHE_HOME=" + home + "/.cache", "XDG_DATA_HOME=" + home + "/.local/share"};
    const std::size_t own = start.environment.size();
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
      const std::string variable(*entry);
      const std::string name = variable.substr(0, variable.find('=') + 1);
      if (std::none_of(start.environment.begin(), start.environment.begin() + own,
                       [&](const std::string& set) { return set.rfind(name, 0) == 0; }))
        start.environment.push_back(variable);
    }
    start.opens = {{1, "/dev/null", O_WRONLY}, {2, "/dev/null", O_WRONLY}};
    // A group of its own, ended whole: what it starts goes with it.
    start.ownGroup = true;
    m_pid = StartTied(start);
    if (m_pid > 0)
      NoteChild(m_pid);
  }
  // openbox looks for signals before it sleeps until the next X event, which may never come once
  // the test's programs are gone: a SIGTERM landing in between is missed, and is sent again.
  ~CWindowManager()
  {
    if (m_pid > 0)
      EndProcess(m_pid, EEnding::kAskFirst, "the window manager");
  }
  CWindowManager(const CWindowManager&) = delete;
  CWindowManager& operator=(const CWindowManager&) = delete;

  bool IsStarted() const { return m_pid > 0; }

private:
  CTempFolder m_home{"zentu-wm-"}; // outlives the process
  pid_t m_pid = -1;
};

namespace WindowManagerDetail {

// Whether the window carries the property, of the type, with at least one item.
inline bool Carries(Display* x, Window window, Atom property, Atom propertyType)
{
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool carried = XGetWindowProperty(x, window, property, 0, 1, False, propertyType, &type, &format, &items,
                                          &after, &data) == Success &&
                       items >= 1;
  if (data != nullptr)
    XFree(data);
  return carried;
}

} // namespace WindowManagerDetail

// Whether a window manager runs on the display and handles what it is sent, once it does. A
// window manager announces itself on the root early in its start, before it reads its settings
// and looks at the windows already there; openbox reads the events that come meanwhile (a
// program's request to map its window) and may then sleep in its event loop with them unhandled
// until another event comes, which on a test's display may be never. So the manager is asked
// what frame a window would get (a request it answers from its event loop) until it answers:
// each request is an event that wakes it.
inline bool AwaitWindowManager(Display* x)
{
  using WindowManagerDetail::Carries;
  const Window root = DefaultRootWindow(x);
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  if (!Eventually([&] { return Carries(x, root, check, XA_WINDOW); }))
    return false;
  const Atom request = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
  const Window probe = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
  auto lastAsked = std::chrono::steady_clock::time_point();
  const bool answered = Eventually([&] {
    if (Carries(x, probe, extents, XA_CARDINAL))
      return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastAsked >= std::chrono::milliseconds(200))
    {
      XEvent ask{};
      ask.xclient.type = ClientMessage;
      ask.xclient.window = probe;
      ask.xclient.message_type = request;
      ask.xclient.format = 32;
      XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
      XFlush(x);
      lastAsked = now;
    }
    return false;
  });
  XDestroyWindow(x, probe);
  XSync(x, False);
  return answered;
}

} // namespace ZentuTest
