#pragma once

// The editors of one plug-in instance in an LV2 host, which may open several at once. The process
// has one view: the editor opened last shows it, and when that one closes the view goes back to
// the newest one still open. The instance has one listener for the plug-in's own changes and one
// for its editor's gestures: they are told to the host through the editor that shows the view at
// that editor's next idle call, wherever they were made (the editor itself, a MIDI controller on
// the audio thread), so that the host is only ever called back from the top of an idle call or of
// the editor's opening. What the editor did is told in its order, gestures around their values.
// Every editor of an instance holds it; it goes with the last one. On the host's UI thread.
//
// An instance the host cleans up while editors of it are open takes its view from them first: they
// stay, empty, until their own cleanup, and never call the instance again. The view's windows are
// the UI thread's, and only it can close them: an instance cleaned up on the UI thread (from a call
// the editor makes to the host too, a write or a resize) lets go at once; one cleaned up on another
// thread waits for the UI thread's next call to an editor (an idle call, an opening, a cleanup),
// which lets go there, and lets go itself only when none comes within a few seconds.

#include "Lv2UiChannel.h"
#include "Lv2UiMailbox.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace WavelornLV2 {

class CLv2Instance;

class CUiEditors
{
public:
  // What an editor does for the others: shows the process's view in its window or lets it go,
  // and tells the host of a control's change and of a person taking hold of a control (grabbed)
  // or letting go of it.
  class IEditor
  {
  public:
    virtual bool ShowView() = 0;
    virtual void HideView() = 0;
    virtual void Write(std::int32_t control, std::int32_t value) = 0;
    virtual void Touch(std::int32_t control, bool grabbed) = 0;

  protected:
    ~IEditor() = default;
  };

  // The editors of that instance, made when it has none. Under the lock.
  static std::shared_ptr<CUiEditors> Of(CLv2Instance& instance);
  // Held by an editor while it works with its instance, and by an instance's going; on the UI
  // thread, what another thread's cleanup of an instance waits for is done first.
  static std::unique_lock<std::recursive_mutex> Lock();
  // Stops the plug-in's changes reaching the editors. Under the lock.
  ~CUiEditors();
  CUiEditors(const CUiEditors&) = delete;
  CUiEditors& operator=(const CUiEditors&) = delete;

  // The instance, null once it is gone. Under the lock.
  CLv2Instance* GetInstance() const { return m_instance; }

  // The editor shows the view from now on; false, the view back where it was, when it cannot (the
  // instance gone among the reasons).
  bool Add(IEditor& editor);
  // The editor is going: the view, if it had it, goes to the newest one left.
  void Remove(IEditor& editor);
  // The changes and gestures since the last call, told through the editor that shows the view:
  // those of other threads first, then the UI thread's in their order; nothing for the others.
  void TellChanges(IEditor& editor);

private:
  explicit CUiEditors(CLv2Instance& instance);
  // The instance of that address is going, on whatever thread cleans it up.
  static void OnInstanceGoing(const CLv2Instance* instance);
  // On the UI thread: the editors of instances going on other threads let go.
  static void LetGoWhereAsked();
  // The editors let go of their instance and are known by it no more.
  void LetGo();
  void OnPluginSet(std::int32_t control, std::int32_t value);
  void OnPluginGesture(std::int32_t control, bool grabbed);
  IEditor* Showing() const { return m_editors.empty() ? nullptr : m_editors.back(); }

  CLv2Instance* m_instance;
  CUiMailbox m_mailbox;   // changes made on other threads (the audio thread)
  CUiChannel m_channel;   // the editor's, on the UI thread
  std::thread::id m_thread; // the host's UI thread
  bool m_goingAsked = false; // by another thread's cleanup of the instance
  std::vector<IEditor*> m_editors; // oldest first
};

} // namespace WavelornLV2
