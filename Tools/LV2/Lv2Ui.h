#pragma once

// One editor of the plug-in inside an LV2 host: the module's own editor (the same skin and
// pixels as the host program shows) in a stand-in window that is a child of the host's window
// (ui:parent), or a window of its own when the host gives none. It lives on the host's UI thread,
// which drives it through the idle calls. A control the plug-in sets (a knob moved in the editor,
// a MIDI controller on the audio thread) reaches the host as a write to its port; a control the
// host sets reaches the process through run(), and the editor follows the process. An instance
// may have several editors at once (CUiEditors). A host that gives ui:touch hears when a person
// takes hold of a control in the editor, before its first value, and when they let go.

#include "Lv2UiEditors.h"
#include "Lv2UiScreen.h"

#include "HostWindow.h"

#include <lv2/ui/ui.h>

#include <cstdint>
#include <memory>
#include <string>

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
};

class CLv2Ui final : private CUiEditors::IEditor
{
public:
  // Opens the editor of host.instance. Null, with a message, when it cannot be shown. The host may
  // clean the instance up first (CUiEditors): the editor then shows an empty window and says it is
  // closed.
  static std::unique_ptr<CLv2Ui> Open(const SUiHost& host, std::string& error);
  // Stops the plug-in's changes reaching it, closes the editor and lets the X window go.
  ~CLv2Ui();
  CLv2Ui(const CLv2Ui&) = delete;
  CLv2Ui& operator=(const CLv2Ui&) = delete;

  // The X window the host holds.
  unsigned long GetWidget() const;
  // The host's idle call on the UI thread: a bounded slice of the editor's work, the plug-in's
  // changes told to the host, the display served. False once the editor's window is gone, for
  // whatever reason (closed, or taken away with the host's window it was in), or its instance.
  bool Idle();

private:
  explicit CLv2Ui(const SUiHost& host);

  bool Show(std::string& error);
  // Its window is gone: false, for Idle to answer.
  bool Closed();
  bool ShowView() override;
  void HideView() override;
  void Write(std::int32_t control, std::int32_t value) override;
  void Touch(std::int32_t control, bool grabbed) override;
  // The host is told the editor's size when it changes.
  void TellSize();

  SUiHost m_host;
  std::shared_ptr<CUiScreen> m_screen;
  std::unique_ptr<WavelornHost::CHostWindow> m_window;
  std::shared_ptr<CUiEditors> m_editors;
  int m_width = 0;
  int m_height = 0;
  bool m_closed = false;
};

} // namespace WavelornLV2
