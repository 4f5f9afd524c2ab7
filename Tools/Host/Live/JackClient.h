#pragma once

// The instance as a client of a running JACK server (--jack): an input and an output port per
// channel of the effect type and a MIDI input port; every period the server gives runs through
// the instance on the server's thread, without allocating, locking or a system call, its audio
// passed to the output ports as a render writes it. Controllers on the MIDI port reach the
// instance as those of a --midi file do. Once the server has gone, the client asks the library
// nothing, not even its close (the library may have let go of what the server shared with it):
// what it says of itself (its name, rate and ports) is kept from when the server was there.

#include "HostInstance.h"

#include <jack/jack.h>

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace WavelornHost {

class CJackClient
{
public:
  // The frames the instance is given at most in one call: a longer period runs in pieces.
  static constexpr int kMostFrames = CHostInstance::kMostPreparedFrames;

  CJackClient();
  // Leaves the server (deactivated first), unless it went away: a client whose server is known
  // gone is not closed, and goes with the program (see RemoveServerFiles).
  ~CJackClient();
  CJackClient(const CJackClient&) = delete;
  CJackClient& operator=(const CJackClient&) = delete;

  // Joins the running server as name; never starts one. False with a message when there is no
  // server to join (noServer set) or it refused the client.
  bool Open(const std::string& name, std::string& error, bool& noServer);
  // The name the server gave: another than the one asked for when that was taken.
  const std::string& GetName() const { return m_name; }
  bool WasRenamed() const { return m_renamed; }
  int GetSampleRate() const { return m_rate; }

  // Ports for the instance's channels and the MIDI input, and the instance readied for the server's
  // period (and later for each longer one, before its first period runs); false with a message.
  bool Register(CHostInstance& instance, std::string& error);
  // The instance runs in the server's periods from now on; false with a message.
  bool Activate(std::string& error);
  // The server's thread no longer runs the instance, whatever became of the server: the instance
  // is the caller's thread's alone again.
  void Deactivate();
  // An input (numbered from 0) left unconnected, and why.
  struct SRefusal
  {
    std::size_t input;
    std::string reason;
  };
  // Connects the inputs in order to the ports named; the inputs whose port does not exist go to
  // missing, those that port cannot feed (an input, this client's own port) or the server did not
  // connect to refused.
  void Connect(const std::vector<std::string>& sources, std::vector<std::size_t>& missing,
               std::vector<SRefusal>& refused);
  // Whether the server went away, waiting up to patience for its word, and then asking whether
  // it still takes a client: a request that failed as the client started may have been the first
  // to meet a server that is gone. Once it says so, IsServerGone says so too.
  bool ConfirmServerGone(int patienceMs);
  // "wavelorn:in_1" and so on.
  const std::vector<std::string>& GetInputNames() const { return m_inputNames; }
  const std::string& GetMIDIInputName() const { return m_midiName; }

  // Read on any thread.
  std::int64_t GetFrames() const { return m_frames.load(std::memory_order_acquire); }
  int GetPeriod() const { return m_period.load(std::memory_order_relaxed); }
  long GetXruns() const { return m_xruns.load(std::memory_order_relaxed); }
  // The display periods the instance published, and the frames run when the last one was.
  std::int64_t GetDisplayPeriods() const { return m_displayPeriods.load(std::memory_order_acquire); }
  std::int64_t GetDisplayPeriodEnd() const { return m_displayPeriodEnd.load(std::memory_order_acquire); }
  bool IsServerGone() const { return m_word->gone.load(std::memory_order_acquire); }
  // Once the server went: removes what it made in /dev/shm for this client alone (its futex),
  // which it removes only for a client that closes, and a client whose server went is not closed.
  void RemoveServerFiles() const;
  // Why the server said it went away; "" when it said nothing. Once IsServerGone.
  std::string GetGoneReason() const;
  // A descriptor that turns readable (POLLIN) once the server went away or changed its period.
  int GetWakeDescriptor() const { return m_word->wake; }
  // Empties the wake descriptor.
  void TakeWake();

  // Tests only: called as a thread of the library enters (true) and leaves (false) the
  // instance's period (period true) or the client's answer to a change of period (the server's
  // own thread gives the first before its first period); null for none.
  static void SetProcessProbe(void (*probe)(bool entering, bool period));

private:
  static int OnProcess(jack_nframes_t frames, void* self);
  static int OnBufferSize(jack_nframes_t frames, void* self);
  static int OnXrun(void* self);
  // word: the client's SServerWord.
  static void OnShutdown(jack_status_t code, const char* reason, void* word);
  // Readies the instance for a longer period, with the server's thread kept out of it meanwhile.
  void PrepareFor(jack_nframes_t frames);
  void Process(jack_nframes_t frames);
  // The MIDI port's controllers due in [from, from + count) of the period, for the next call.
  void QueueControllers(void* midi, jack_nframes_t from, jack_nframes_t count);
  void Wake();
  // Whether a server still takes a new client, which it then leaves at once.
  bool IsServerAnswering() const;
  // The library's answer, or fallback once the server has gone: a client told so asks nothing
  // more of it but its close (the library may no longer hold what it would read). The word comes
  // on the library's own thread: a call already under way when it comes still goes to the library.
  template <typename TCall, typename TAnswer>
  auto Ask(TCall call, TAnswer fallback) const -> decltype(call())
  {
    return IsServerGone() ? static_cast<decltype(call())>(fallback) : call();
  }
  // Registers a port of the client and keeps its full name; null with a message.
  jack_port_t* AddPort(const std::string& port, const char* type, unsigned long flags, std::string& error);

  jack_client_t* m_client = nullptr;
  std::string m_name;
  int m_rate = 0;
  bool m_renamed = false;
  bool m_active = false;
  CHostInstance* m_instance = nullptr;
  std::vector<jack_port_t*> m_inputs;
  std::vector<jack_port_t*> m_outputs;
  jack_port_t* m_midi = nullptr;
  std::vector<std::string> m_inputNames;
  std::string m_midiName;
  // The instance reads its own copy of the input: a port's buffer may be another client's.
  std::vector<std::vector<float>> m_inputCopies;
  std::vector<float*> m_inputPointers;
  std::vector<float*> m_outputPointers;
  std::atomic<std::int64_t> m_frames{0};
  std::atomic<int> m_period{0};
  std::atomic<long> m_xruns{0};
  std::atomic<std::int64_t> m_displayPeriods{0};
  std::atomic<std::int64_t> m_displayPeriodEnd{0};
  // The handshake that keeps the server's thread out of the instance once it is stopped.
  std::atomic<bool> m_stopped{false};
  std::atomic<bool> m_inProcess{false};
  // Set while the instance is readied for a longer period: the server's thread passes it by.
  std::atomic<bool> m_preparing{false};
  // The longest piece of a period the instance runs without sizing anything: the frames it was
  // readied for, written only while the server's thread is kept out of it.
  std::atomic<int> m_pieceFrames{kMostFrames};
  // What the library's word of the server's going reaches, and the wake descriptor it writes.
  // The client's own while the library's client is open; a client left unclosed (its server
  // gone) leaves it to the program's end, as the library may still bring its word then.
  struct SServerWord
  {
    SServerWord();
    ~SServerWord();
    SServerWord(const SServerWord&) = delete;
    SServerWord& operator=(const SServerWord&) = delete;
    std::atomic<bool> told{false};
    std::atomic<bool> gone{false};
    std::array<char, 256> reason{};
    int wake = -1;
  };
  // Never reset, so that the library's threads read it while the client goes: deleted by the
  // destructor unless left to the program's end.
  SServerWord* const m_word;
  // The files the server made for the client (its wake-up futex in /dev/shm), as found once it
  // joined: removed when it is left unclosed, unless another file has taken the name since.
  struct SServerFile
  {
    std::string path;
    dev_t device;
    ino_t inode;
  };
  std::vector<SServerFile> m_serverFiles;
  void NoteServerFiles();
};

} // namespace WavelornHost
