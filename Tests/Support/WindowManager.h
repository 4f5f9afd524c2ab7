#pragma once

// A window manager (openbox) of the test's own on its display, ended with the test (or with the
// test program, however that ends): how the windows behave framed, titled and placed by one.

#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TiedProcess.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>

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
    start.environment = {"DISPLAY=" + display};
    for (char** entry = environ; *entry != nullptr; ++entry)
      if (std::string(*entry).rfind("DISPLAY=", 0) != 0)
        start.environment.push_back(*entry);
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
  pid_t m_pid = -1;
};

// Whether a window manager runs on the display, once it does.
inline bool AwaitWindowManager(Display* x)
{
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  return Eventually([&] {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool running = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                                            &items, &after, &data) == Success &&
                         items == 1;
    if (data != nullptr)
      XFree(data);
    return running;
  });
}

} // namespace ZentuTest
