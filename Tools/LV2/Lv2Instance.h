#pragma once

// One instance of the plug-in inside an LV2 host: the module's process driven as the host
// program drives it (HostInstance), its control ports, the MIDI of its atom port and its state.
// The LV2_Handle the host holds points at one of these; the editor's UI reaches it through the
// instance-access feature. The UI lives in a shared object of its own: what it calls here is
// virtual, so that it runs this object's code through the instance, never a copy of it.
//
// The ports after a restore. Beside its state the plug-in saves the ports as run() last took them.
// After every restore, at the first block that runs audio, each port the host has given a value
// (moved since the last block or not) is compared with the port saved beside the state: a port that
// differs is the host's and wins; one that equals it is the host setting back what it saved, and
// the state's value stands (the host then hears of it, as of a controller's move). A state saved
// without ports beside it has the ports as they stood at the restore in their place, so that only a
// port the host moves wins; a restore that brought none of the plug-in's state (a preset of ports
// alone, a state refused) has none, and every port wins. A call without frames decides nothing:
// a host may set its ports after it. The same comparison, with no saved port, takes a port again
// whose write from the editor the host refused, and every port the editor wrote once the host has
// had the write a while (a preset chosen in the editor writes many): whatever the host did with it
// (took it, refused it, took it later, set its own back when the touch ended), the plug-in runs
// with what the host's port holds, and its state and its editor hold that too.

#include "ControlPorts.h"
#include "HostInstance.h"
#include "HostLog.h"
#include "InlineDisplay.h"
#include "SharedModule.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace WavelornLV2 {

class CLv2Instance
{
public:
  using EditorListener = std::function<void(std::int32_t control, std::int32_t value)>;
  // Runs the call on the editors' thread and waits for it; atTop: with no menu or dialog of theirs
  // open under it. False, the call not run, when that thread has ended.
  using UiRunner = std::function<bool(bool atTop, const std::function<void()>& call)>;
  using GestureListener = std::function<void(std::int32_t control, bool grabbed)>;

  // An instance of the module's type with these channels; null with a line on the host's log when
  // none can be made.
  static CLv2Instance* Create(int channels, double rate, const LV2_Feature* const* features);

  CLv2Instance(const CLv2Instance&) = delete;
  CLv2Instance& operator=(const CLv2Instance&) = delete;
  virtual ~CLv2Instance();

  // The module's process; the UI attaches its editor to GetHost().GetProcess().
  virtual WavelornHost::CHostInstance& GetHost();
  // The LV2 port of a module control (numbered from 1 as CHostInstance numbers them); -1 when
  // none.
  virtual int PortOfControl(std::int32_t control) const;
  // The port value of a control value, in the units the plug-in's description gives the port
  // (a step's number for stepped controls, 0 or 1 for switches), and back.
  virtual float PortValue(std::int32_t control, std::int32_t value) const;
  virtual std::int32_t ControlValue(std::int32_t control, float portValue) const;
  // Called on the thread where the plug-in itself sets a control (its editor on the UI thread, a
  // MIDI controller on the audio thread). One listener; null removes it. Safe against run() on
  // another thread: once it returns, the listener it replaced is no longer called. Never from
  // inside the listener.
  virtual void SetEditorListener(EditorListener listener);
  // Called when the plug-in's editor takes hold of a control (grabbed: before the first value it
  // sets) and when it lets go, on the thread of the editor; never for a MIDI controller. One
  // listener; null removes it, as SetEditorListener.
  virtual void SetGestureListener(GestureListener listener);
  // Called once, on the thread that cleans the instance up, while its process is still whole: the
  // editors let go of the process then and never call the instance again. One listener; null
  // removes it. The call is made without a lock of the instance's, so that the listener may wait
  // for an editor that is calling this instance on the UI thread. It answers false when the
  // editors' thread had ended (the process is ending) with the process's view still in an
  // editor's window: the process is then left as it is, to the process's end.
  virtual void SetGoingListener(std::function<bool()> listener);
  // The host's calls that reach the editor's side of the process (a state restored or saved, which
  // the editor's window state and values are part of) run through the runner while one is set, on
  // the thread where the editors' windows live. One runner, set by its owner; null removes it when
  // the owner's. A call that took the runner before it was replaced may still run through it: it
  // holds what it needs, and answers false once its thread has ended.
  virtual void SetUiRunner(const void* owner, UiRunner runner);
  // The host answered the editor's write of that port with another value: it kept its own (a host
  // whose automation plays the control refuses the write); or it has had the editor's write a while,
  // whatever it made of it. run() takes the port's value again at its next block that runs audio,
  // so that the plug-in runs with what the host holds and shows, and the editor, which follows the
  // plug-in, shows it too. Any thread.
  virtual void RetakePort(std::uint32_t port);
  // An editor opening on the instance counts as open from the UI's instantiate on: the cleanup, on
  // whatever thread, waits until the opening has ended (the editor known to the instance by then,
  // or not opened). False, nothing held, once the cleanup has begun. Each true is ended once.
  virtual bool BeginEditorOpening();
  virtual void EndEditorOpening();
  // The value of a port that the host does not know: the plug-in set its control itself (a MIDI
  // controller while no editor was open, a state restored) while the port stayed at the value
  // run() last took from it, which the host shows the editor (hostShows; nan when it did not say)
  // too. False when the port already shows the control, or the host moved the port since, or run()
  // is yet to compare the port after a restore or take it again (run() then decides at its next
  // block that runs audio, and tells the editor a state's value the port does not show). Any
  // thread.
  virtual bool ValueUnknownToHost(std::uint32_t port, float hostShows, float& value) const;

  // The LV2 plug-in's calls.
  void ConnectPort(std::uint32_t port, void* data);
  void Activate() {}
  void Run(std::uint32_t frames);
  void Deactivate() {}
  LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
  LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

  const SPortLayout& GetLayout() const { return m_layout; }
  CInlineDisplay& GetInlineDisplay() { return m_display; }

private:
  // The largest block readied for when the host's options tell none.
  static constexpr int kDefaultLargestBlock = 8192;
  // The most controller messages kept for the next block when one block's queue is full.
  static constexpr std::size_t kMostWaitingMIDI = 4096;

  struct SListener
  {
    EditorListener call;
  };
  struct SUiRunner
  {
    const void* owner;
    UiRunner run;
  };
  struct SGestureListener
  {
    GestureListener call;
  };
  using SMIDIMessage = WavelornHost::SMIDIMessage;

  CLv2Instance(CSharedModule* module, const LV2_Feature* const* features);
  bool Make(int channels, int rate, int largestBlock, std::string& error);
  void OnPluginSet(std::int32_t control, std::int32_t value);
  // The call on the editors' thread while they have one, here otherwise.
  void OnUiThread(bool atTop, const std::function<void()>& call);
  void OnPluginGesture(std::int32_t control, bool grabbed);
  // Once it returns, no call that read the listener replaced is running any more.
  void AwaitCalls() const;
  // Control ports whose value moved since run() last looked, set as the host sets -p values, and
  // the ports a restore left to compare (the rule above) once a block runs audio.
  void ApplyPorts(bool runsAudio);
  // Every port compared at the next block that runs audio with none saved: each one wins.
  void CompareEveryPortWithNone();
  // The messages a full queue left from the blocks before, then the MIDI events of the atom port
  // timed within [start, start + count) that are whole channel messages, queued at their offsets;
  // what the queue cannot take waits for the next block, in order, as the host program's MIDI
  // files do.
  void QueueMIDI(std::uint32_t start, std::uint32_t count);
  void Queue(std::int32_t offset, const SMIDIMessage& message);
  void Render(std::uint32_t start, std::uint32_t count, bool copyInputs);
  bool SharesMemory() const;
  void NotePortsSeen();
  // Whether a port value stands for the same control value as another.
  bool SameControlValue(int port, float a, float b) const;
  // The ports as run() last took them, as text stored beside the state, and the values read back
  // from such a text into m_portsAtSave; false, nothing taken, when it is not one.
  std::string PortsText() const;
  bool ReadPortsText(const char* text, std::size_t size);
  // The port values stored beside a state just restored (the ports as they stand where it has none),
  // each port to be compared with them.
  void RestorePortsAtSave(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);
  // The state of the chunk restored into the module; false, the instance as it was, when it could
  // not be.
  bool RestoreChunk(const void* data, std::size_t size, std::uint32_t type);
  // The URI of a URID for the host's log.
  std::string UriText(LV2_URID urid) const;

  CModuleHold m_module;
  CHostLog m_log;
  std::unique_ptr<WavelornHost::CHostInstance> m_host;
  CControlPorts m_ports;
  SPortLayout m_layout;
  LV2_URID_Map* m_map = nullptr;
  LV2_URID_Unmap* m_unmap = nullptr;
  LV2_URID m_midiEvent = 0;
  LV2_URID m_chunkType = 0;
  LV2_URID m_stateKey = 0;
  LV2_URID m_portsKey = 0;
  LV2_URID m_stringType = 0;

  std::vector<const float*> m_controlPorts;
  // The value run() last took from each port; read by a save and by the editors beside run().
  std::unique_ptr<std::atomic<float>[]> m_seen;
  // Of the state restored last, the ports as its plug-in had last taken them when it was saved (nan
  // where none is known), and the ports run() is to compare with them at its next block that runs
  // audio: made once.
  std::unique_ptr<std::atomic<float>[]> m_portsAtSave;
  std::unique_ptr<std::atomic<bool>[]> m_toCompare;
  // While a state is restored: the controls it sets are the state's, not changes the editor tells
  // the host (run() tells it those the ports do not show once it has compared them).
  std::atomic<bool> m_restoring{false};
  const LV2_Atom_Sequence* m_midiPort = nullptr;
  // The atom port's buffer as the host announced it (bufsz:sequenceSize); 0 when it did not.
  std::uint32_t m_sequenceBytes = 0;
  // Messages waiting for the next block: a ring of kMostWaitingMIDI, made once.
  std::vector<SMIDIMessage> m_waiting;
  std::size_t m_firstWaiting = 0;
  std::size_t m_waitingCount = 0;
  bool m_queueFull = false;
  std::vector<const float*> m_audioIn;
  std::vector<float*> m_audioOut;
  // The pointers handed to the process for one block, and copies of inputs that share memory with
  // an output.
  std::vector<float*> m_blockIn;
  std::vector<float*> m_blockOut;
  std::vector<std::vector<float>> m_copies;
  // The frames of one piece of a block: what the instance was readied for.
  int m_copyFrames = 0;

  CInlineDisplay m_display;

  std::mutex m_goingLock;
  std::condition_variable m_openingEnded;
  int m_openings = 0;      // under m_goingLock
  bool m_cleaning = false; // under m_goingLock
  std::function<bool()> m_going;
  std::atomic<SListener*> m_listener{nullptr};
  std::atomic<SGestureListener*> m_gestureListener{nullptr};
  std::atomic<int> m_calling{0};
  std::shared_ptr<const SUiRunner> m_uiRunner; // under m_goingLock
};

} // namespace WavelornLV2
