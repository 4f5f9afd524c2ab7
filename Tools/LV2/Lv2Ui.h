#pragma once

// One editor of the plug-in inside an LV2 host: the module's own editor (the same skin and
// pixels as the host program shows) in a stand-in window that is a child of the host's window
// (ui:parent), or a window of its own when the host gives none. The window lives on the plug-in's
// UI thread (CUiThread), which runs it, its menus and dialogs; the host's idle calls only hand over
// what crossed: the plug-in's control changes as writes to the host's ports, a new size, and that
// the editor closed. A control the host sets reaches the process through run(), and the editor
// follows the process. An instance may have several editors at once (CUiEditors). A host that
// gives ui:touch hears when a person takes hold of a control in the editor, before its first
// value, and when they let go, once it has had the last value for a while (CUiTouches). Whatever
// the host did with the editor's values, the plug-in then runs with what its ports hold
// (CUiRetakes).

#include "HostLog.h"
#include "Lv2UiEditors.h"
#include "Lv2UiRetakes.h"
#include "Lv2UiThread.h"
#include "Lv2UiTouches.h"

#include "HostWindow.h"

#include <lv2/ui/ui.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace WavelornLV2 {

class CLv2Instance;

// What the host gives an editor.
struct SUiHost
{
  CLv2Instance* instance = nullptr; // instance-access
  LV2UI_Write_Function write = nullptr;
  LV2UI_Controller controller = nullptr;
  const LV2UI_Resize* resize = nullptr; // null when the host cannot be told the size
  const LV2UI_Touch* touch = nullptr;   // null when the host takes no gestures
  unsigned long parent = 0;             // the X window the editor goes in; 0: a window of its own
  CHostLog log{nullptr};                // the UI's own, else standard error
};

class CLv2Ui final : private CUiEditors::IEditor, private CUiThread::IFollower
{
public:
  // Opens the editor of host.instance, its window made on the UI thread by the time this returns.
  // Null, with a message, when it cannot be shown. The host may clean the instance up first
  // (CUiEditors), or on another thread while this runs (the cleanup waits until the instance's
  // editors know of this one): the editor then shows an empty window and says it is closed. Null
  // when the cleanup had begun before.
  static std::unique_ptr<CLv2Ui> Open(const SUiHost& host, std::string& error);
  // Closes the editor on the UI thread and waits for it: the X window goes before this returns.
  ~CLv2Ui();
  CLv2Ui(const CLv2Ui&) = delete;
  CLv2Ui& operator=(const CLv2Ui&) = delete;

  // The X window the host holds.
  unsigned long GetWidget() const { return m_xWindow; }
  // The host's idle call: the plug-in's changes and the editor's size told to the host. False once
  // the editor's window is gone, for whatever reason (closed, or taken away with the host's window
  // it was in), or its instance; then, and once another editor of the instance took the view, the
  // controls the host was told are held are let go. What the window platform found the machine
  // lacks to draw the editors (fonts with the letters of their words) goes to the host's log. Touches
  // no window, so it returns at once, a menu open or not.
  bool Idle();
  // The host's port_event: the value a port holds in the host. One that answers the editor's last
  // write of the port with another value says the host kept its own (its automation plays the
  // control): the plug-in takes the host's value, and the editor shows it. At its first idle call
  // the editor writes the values the plug-in set while the host looked away (a MIDI controller
  // with no editor open, a state restored) where they differ from what the host showed it. A port
  // the plug-in lacks is ignored. Hosts should call it on their UI thread; one that calls it from
  // several threads at once, beside the idle calls, breaks nothing.
  void HostShows(std::uint32_t port, float value);

private:
  explicit CLv2Ui(const SUiHost& host);

  // On the UI thread.
  bool ShowHere(std::string& error);
  void CloseHere();
  bool ShowView() override;
  void HideView() override;
  void Follow(bool screenAlive) override;
  void NoteSize();

  // Its window or its instance is gone: what the host was told is held is let go; false, for Idle
  // to answer.
  bool Closed();
  // Tells the host the editor's writes and gestures, in their order, and the let-gos now due.
  void Tell(const std::vector<CUiEditors::SWrite>& writes);
  void NoteWritten(std::uint32_t port, float value);
  // What the host's last port_event of the port said; nan when none came, or the plug-in has no
  // such port.
  float HostShowed(std::uint32_t port) const;
  // An editor that closes while a control is held tells the host it was let go, and the plug-in
  // takes every port the editor wrote again.
  void LetGoOfHeld();
  // The ports the host has had the editor's last values of for a while, no longer held, are taken
  // again by the plug-in.
  void RetakeWritten(CUiRetakes::Clock::time_point now);
  // The host is told the editor's size when it changed.
  void TellSize();

  SUiHost m_host;
  std::shared_ptr<CUiThread> m_thread;
  std::shared_ptr<CUiEditors> m_editors;
  // The UI thread's.
  std::unique_ptr<WavelornHost::CHostWindow> m_window;
  bool m_shown = false; // in the editors' list
  // Set on the UI thread, read on the host's.
  unsigned long m_xWindow = 0; // from the opening on
  std::atomic<bool> m_closed{false};
  std::mutex m_sizeLock;
  int m_width = 0;
  int m_height = 0;
  // The host's.
  int m_toldWidth = 0;
  int m_toldHeight = 0;
  CUiTouches m_touches;
  CUiRetakes m_retakes;
  // Of each of the plug-in's control ports, by index: what the host's port_event, on whatever
  // thread, meets. Made once, as the editor opens.
  struct SPortShown
  {
    // The value the host last showed the editor; nan when none came.
    std::atomic<float> hostShows{std::numeric_limits<float>::quiet_NaN()};
    // The value last written whose answer has not come yet (kUnanswered with its bits), or 0: one
    // word, so that one answer takes it, whichever thread it comes on.
    std::atomic<std::uint64_t> unanswered{0};
  };
  static constexpr std::uint64_t kUnanswered = std::uint64_t{1} << 32;
  std::unique_ptr<SPortShown[]> m_ports;
  std::uint32_t m_portCount = 0;
  bool m_toldUnknown = false; // the values the host did not know written, at the first idle call
};

} // namespace WavelornLV2
