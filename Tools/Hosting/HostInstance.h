#pragma once

// One inserted instance, driven the way the host drives it: creation from an effect type,
// channel counts and rate, Initialize, host control changes, MIDI in and out around each
// block, the render call, and the state chunk. Keeps per control the touched flag and the
// automation the plug-in writes while a control is touched.

#include "MIDIMessage.h"
#include "Platform/RTAS/EffectProcess.h"
#include "Platform/RTAS/EffectType.h"
#include "Platform/RTAS/MIDINodes.h"
#include "StateFile.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace WavelornHost {

struct SAutomationPoint
{
  std::int64_t frame;
  std::int32_t control;
  std::int32_t value;
};

// The control value of step k of n, as the library spreads steps over the 32-bit range.
std::int32_t StepValue(std::int32_t k, std::int32_t n);
// The step of n nearest to a control value.
std::int32_t NearestStep(std::int32_t value, std::int32_t n);

using MIDIPacket = std::array<unsigned char, CEffectMIDIRTASBufferedOutputNode::kPacketSize>;

class CHostInstance final : private IControlHost
{
public:
  // The longest block the plug-in is readied for: its buffers for it stay a few hundred kilobytes.
  static constexpr int kMostPreparedFrames = 8192;

  CHostInstance() = default;
  CHostInstance(const CHostInstance&) = delete;
  CHostInstance& operator=(const CHostInstance&) = delete;
  // Deletes the process.
  ~CHostInstance();

  // False with a message when the type makes no process or Initialize fails.
  bool Create(const CEffectType& type, int sampleRate, std::string& error);
  CEffectProcess& GetProcess() const { return *m_process; }
  int GetInputs() const { return m_inputs; }
  int GetOutputs() const { return m_outputs; }

  // Controls, numbered from 1. 0 when no control has that name (case-insensitive, "OUT:"
  // prefix of output controls included).
  std::int32_t FindControl(const std::string& name) const;
  std::string GetControlName(std::int32_t index) const;
  std::string GetValueText(std::int32_t index, std::int32_t value) const;
  // The control value of a text: one of the control's step texts (case-insensitive), "on" or
  // "off" for two-state controls, or a number in the parameter's own units (0 to 1 for a
  // two-state control without numbers of its own). Numbers beyond the range are clamped,
  // stepped controls take the nearest step, and note (when given) then says what was set.
  // False when the text is none of these, or not a number (nan).
  bool ParseValue(std::int32_t index, const std::string& text, std::int32_t& value, std::string* note = nullptr) const;
  // The host (user or automation playback) moves a control.
  void SetControl(std::int32_t index, std::int32_t value);
  std::int32_t GetControlValue(std::int32_t index) const;
  bool IsTouched(std::int32_t index) const;
  // Name, value and kind of every control, one per line, with the texts that name its values
  // when they are a few words.
  std::string DescribeControls() const;
  // The texts that name a control's values, each once in the order of its range, when they are a
  // few words (stepped controls' own, or a continuous control's that are no numbers); else none.
  std::vector<std::string> GetValueTexts(std::int32_t index) const;
  // Points written while their control was touched, and output controls' values.
  const std::vector<SAutomationPoint>& GetRecordedAutomation() const { return m_recorded; }
  // Off: no points are kept (a host that records its own automation, whose sessions have no end).
  void SetRecording(bool recording) { m_recording = recording; }
  // Called whenever the plug-in itself sets a control other than an output control (its editor,
  // a MIDI controller), on the thread that sets it.
  using ControlListener = std::function<void(std::int32_t index, std::int32_t value)>;
  void SetControlListener(ControlListener listener) { m_listener = std::move(listener); }
  // Called when the plug-in's editor takes hold of a control other than an output control
  // (grabbed true: before its first value) and lets go of it, on the thread that does it.
  using GestureListener = std::function<void(std::int32_t index, bool grabbed)>;
  void SetGestureListener(GestureListener listener) { m_gestureListener = std::move(listener); }
  // The plug-in's notes (values it refused or corrected); without a listener they go to stderr.
  using MessageListener = std::function<void(const char* text)>;
  void SetMessageListener(MessageListener listener) { m_messageListener = std::move(listener); }

  void SetSampleRate(int rate);
  // Readies the plug-in for blocks of up to frames, at most kMostPreparedFrames (a host with longer
  // blocks gives them in pieces): rendering them then allocates nothing, from the first block on.
  // Fewer frames than prepared before change nothing. Off the audio thread, while no block runs.
  // False with a message when the plug-in could not (its blocks then size what they need).
  bool PrepareForBlocks(int frames, std::string& error);
  // 0 until PrepareForBlocks succeeded.
  int GetPreparedFrames() const { return m_preparedFrames; }
  // One block; buffers hold GetInputs() and GetOutputs() channels of count samples.
  void Render(float** inputs, float** outputs, int count);
  std::int64_t GetRenderedFrames() const { return m_frames; }

  // A channel message for the next block (data2 unread for a message of one data byte); false
  // when the node is full or absent. Bytes that make no channel message (ReadChannelMessage) are
  // dropped, true: giving them again would not make them one.
  bool QueueMIDI(std::int32_t offset, unsigned char status, unsigned char data1, unsigned char data2);
  // Controller messages the plug-in took so far.
  std::int64_t GetQueuedMIDI() const { return m_queuedMIDI; }
  // How often the plug-in itself set a control other than an output control: 0 after controller
  // messages that none of its MIDI mappings took.
  std::int64_t GetSetByPlugin() const { return m_setByPlugin.load(std::memory_order_relaxed); }
  // The packets the plug-in sent since the last call.
  std::vector<MIDIPacket> TakeMIDIOutput();

  // The state chunk as the host stores it (header included); false when the plug-in gives none
  // or leaves it without text.
  bool SaveState(std::vector<unsigned char>& chunk);
  // Hands a stored chunk back to the plug-in. False, with a message in the reader's words, when
  // its header does not fit the bytes the host holds, it is of another kind than the plug-in's, or
  // the plug-in answers an error (out of memory). The plug-in itself refuses a chunk it cannot read.
  bool LoadState(std::vector<unsigned char> chunk, std::string& error,
                 EStateReader reader = EStateReader::kHostProgram);
  // The plug-in's answer to "is this chunk your current state?".
  bool CompareState(std::vector<unsigned char> chunk);

private:
  void OnControlValueSet(std::int32_t index, std::int32_t value) override;
  void OnControlTouched(std::int32_t index) override;
  void OnControlReleased(std::int32_t index) override;
  void OnProcessMessage(const char* text) override;
  bool IsOutputControl(std::int32_t index) const;
  void TellGesture(std::int32_t index, bool grabbed);

  // The texts of a control's values, as -p and event files take them ("Flow, Loop, Trigger");
  // "" for numbers or too many to list.
  std::string ListTexts(std::int32_t index) const;
  CEffectMIDIOtherBufferedNode* InputNode() const;
  CEffectMIDIRTASBufferedOutputNode* OutputNode() const;

  CEffectProcess* m_process = nullptr;
  int m_inputs = 0;
  int m_outputs = 0;
  std::int64_t m_frames = 0;
  int m_preparedFrames = 0;
  std::int64_t m_queuedMIDI = 0;
  std::atomic<std::int64_t> m_setByPlugin{0};
  std::vector<SAutomationPoint> m_recorded;
  bool m_recording = true;
  // Per control (from 1): whether it is an output control, known once its controls are made.
  std::vector<bool> m_isOutput;
  ControlListener m_listener;
  GestureListener m_gestureListener;
  MessageListener m_messageListener;
};

} // namespace WavelornHost
