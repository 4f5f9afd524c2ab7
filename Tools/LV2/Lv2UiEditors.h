#pragma once

// The editors of one plug-in instance in an LV2 host, which may open several at once. The process
// has one view: the editor opened last shows it, and when that one closes the view goes back to
// the newest one still open. The instance has one listener for the plug-in's own changes: it
// tells them to the host through the editor that shows the view, at once on the host's UI thread,
// from any other thread (a MIDI controller on the audio thread) at that editor's next idle call.
// Every editor of an instance holds it; it goes with the last one. On the host's UI thread.

#include "Lv2UiMailbox.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace WavelornLV2 {

class CLv2Instance;

class CUiEditors
{
public:
  // What an editor does for the others: shows the process's view in its window or lets it go,
  // and tells the host of a control's change.
  class IEditor
  {
  public:
    virtual bool ShowView() = 0;
    virtual void HideView() = 0;
    virtual void Write(std::int32_t control, std::int32_t value) = 0;

  protected:
    ~IEditor() = default;
  };

  // The editors of that instance, made when it has none.
  static std::shared_ptr<CUiEditors> Of(CLv2Instance& instance);
  // Stops the plug-in's changes reaching the editors.
  ~CUiEditors();
  CUiEditors(const CUiEditors&) = delete;
  CUiEditors& operator=(const CUiEditors&) = delete;

  // The editor shows the view from now on; false, the view back where it was, when it cannot.
  bool Add(IEditor& editor);
  // The editor is going: the view, if it had it, goes to the newest one left.
  void Remove(IEditor& editor);
  // The changes made off the UI thread since the last call, told through the editor that shows
  // the view; nothing for the others.
  void TellChanges(IEditor& editor);

private:
  explicit CUiEditors(CLv2Instance& instance);
  void OnPluginSet(std::int32_t control, std::int32_t value);
  IEditor* Showing() const { return m_editors.empty() ? nullptr : m_editors.back(); }

  CLv2Instance& m_instance;
  CUiMailbox m_mailbox;
  std::thread::id m_thread; // the host's UI thread
  std::vector<IEditor*> m_editors; // oldest first
};

} // namespace WavelornLV2
