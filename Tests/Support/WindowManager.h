#pragma once

// A window manager (openbox) of the test's own on its display, ended with the test: how the
// windows behave framed, titled and placed by one.

#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <spawn.h>

#include <string>
#include <vector>

extern char** environ;

namespace ZentuTest {

class CWindowManager
{
public:
  explicit CWindowManager(const std::string& display)
  {
    const std::string variable = "DISPLAY=" + display;
    std::vector<std::string> environment = {variable};
    for (char** entry = environ; *entry != nullptr; ++entry)
      if (std::string(*entry).rfind("DISPLAY=", 0) != 0)
        environment.push_back(*entry);
    std::vector<char*> envp = WordArray(environment);
    char name[] = "openbox";
    char* argv[] = {name, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own, ended whole: what it starts goes with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    if (posix_spawnp(&m_pid, "openbox", &actions, &attributes, argv, envp.data()) != 0)
      m_pid = -1;
    else
      NoteChild(m_pid);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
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
