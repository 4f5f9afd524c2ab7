#pragma once

// The editors of one plug-in instance in an LV2 host, which may open several at once. The process
// has one view: the editor opened last shows it, and when that one closes the view goes back to
// the newest one still open. The views live on the plug-in's UI thread (CUiThread); so do the
// editors' lists here.
//
// The plug-in's own control changes reach the host through the editor that shows the view, at
// that editor's next idle call on the host's thread: those made on the UI thread (the editor, a
// state restored) in the order they were made, with where a person took hold of a control and let
// go of it around its values, then those made elsewhere (a MIDI controller on the audio thread,
// never a gesture) each with its latest value. No lock of the editors' is held while the host is
// called.
//
// An instance the host cleans up, on whatever thread, takes its view from its editors first: the
// UI thread lets go of it at the top of its loop, with nothing of the view under it, and the
// cleanup waits for that (the UI thread never waits for the host). The editors stay, empty, until
// their own cleanup, and never call the instance again.

#include "Lv2UiChannel.h"
#include "Lv2UiMailbox.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace WavelornLV2 {

class CLv2Instance;
class CUiThread;

class CUiEditors
{
public:
  // What an editor does for the others on the UI thread: shows the process's view in its window
  // or lets it go.
  class IEditor
  {
  public:
    virtual bool ShowView() = 0;
    virtual void HideView() = 0;

  protected:
    ~IEditor() = default;
  };

  // A write to one of the host's ports, or a person taking hold of its control or letting go, as
  // the host is told it.
  struct SWrite
  {
    enum class EKind
    {
      kValue,
      kGrab,
      kRelease
    };
    EKind kind = EKind::kValue;
    std::uint32_t port = 0;
    float value = 0.0f; // kValue
    // kValue: set in the editor (not by a controller, nor one the host did not know), so that the
    // plug-in runs with what the host's port holds once the host has had it (CUiRetakes).
    bool edited = false;
  };

  // The editors of that instance, made when it has none. On the UI thread.
  static std::shared_ptr<CUiEditors> Of(CLv2Instance& instance, const std::shared_ptr<CUiThread>& thread);
  ~CUiEditors();
  CUiEditors(const CUiEditors&) = delete;
  CUiEditors& operator=(const CUiEditors&) = delete;

  // On the UI thread. The instance, null once it is gone.
  CLv2Instance* GetInstance() const { return m_instance; }
  // The editor shows the view from now on; false, the view back where it was, when it cannot (the
  // instance gone among the reasons).
  bool Add(IEditor& editor);
  // The editor is going: the view, if it had it, goes to the newest one left.
  void Remove(IEditor& editor);

  // Any thread: whether the instance is still there.
  bool HasInstance() const;
  // Any thread: whether the editor shows the view, and so tells the host the plug-in's changes.
  bool Shows(const IEditor& editor) const;
  // The host's thread: the plug-in's changes and the editor's gestures since the last call, when
  // the editor shows the view (nothing for the others). False once the instance is gone.
  bool TakeWrites(const IEditor& editor, std::vector<SWrite>& writes);
  // The host's thread, when the editor has just opened: writes of the values the plug-in runs with
  // that the host does not know (CLv2Instance::ValueUnknownToHost), given what the host showed the
  // editor of each port (nan where it said nothing), for the ports writes has no value of yet.
  // Nothing for an editor that does not show the view.
  void AddUnknownToHost(const IEditor& editor, const std::function<float(std::uint32_t port)>& hostShows,
                        std::vector<SWrite>& writes);
  // The host's thread: the host kept a value of its own for that port where the editor wrote
  // another, or has had the editor's last value of it a while; the instance runs with what the
  // host's port holds (CLv2Instance::RetakePort).
  void RetakePort(std::uint32_t port);

private:
  CUiEditors(CLv2Instance& instance, const std::shared_ptr<CUiThread>& thread);
  // The instance of that address is going, on whatever thread cleans it up. False when its view
  // is still shown, by editors whose thread has ended.
  static bool OnInstanceGoing(const CLv2Instance* instance);
  // The editors let go of their instance and are known by it no more: on the UI thread, the view
  // hidden first; elsewhere once that thread has ended, the windows left alone (false when one
  // of them still shows the view).
  bool LetGo(bool onUiThread);
  void OnPluginSet(std::int32_t control, std::int32_t value);
  void OnPluginGesture(std::int32_t control, bool grabbed);
  IEditor* Showing() const { return m_editors.empty() ? nullptr : m_editors.back(); }
  void Append(const CUiChannel::SEntry& entry, bool edited, std::vector<SWrite>& writes) const;

  std::shared_ptr<CUiThread> m_thread;
  CLv2Instance* m_instance; // written on the UI thread under m_lock
  const CLv2Instance* m_address;
  std::vector<IEditor*> m_editors; // oldest first; on the UI thread

  mutable std::mutex m_lock;
  const IEditor* m_teller = nullptr; // the one showing the view, which tells the host
  CUiChannel m_outbox;               // made on the UI thread, in order
  CUiMailbox m_mailbox;              // made elsewhere
};

} // namespace WavelornLV2
