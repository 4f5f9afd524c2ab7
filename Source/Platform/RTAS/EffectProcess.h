#pragma once

// Effect processes: one inserted instance of a plug-in, with its controls, chunks, view and
// render hook. The plug-in derives from CEffectProcessMIDI and CEffectProcessRTAS and overrides
// the hooks; the host drives the process through the public operations.

#include "Platform/RTAS/CustomView.h"
#include "Platform/RTAS/PlugInChunk.h"
#include "Platform/RTAS/PluginControl.h"
#include "Platform/RTAS/RTASTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the host learns of control changes made by the process.
class IControlHost
{
public:
  virtual void OnControlValueSet(std::int32_t index, std::int32_t value) = 0;
  virtual void OnControlTouched(std::int32_t index) = 0;
  virtual void OnControlReleased(std::int32_t index) = 0;
  // A note of the plug-in for the user (a value it refused or corrected); hosts without a
  // message channel ignore it. May be called on the audio thread.
  virtual void OnProcessMessage(const char*) {}

protected:
  ~IControlHost() = default;
};

// The samples of a display curve within an interval of its argument: the first, the lowest, the
// highest and the last that are numbers (all four NaN when none is), and how many lie inside
// (none: the four are the straight line between its neighbours, read at the interval's middle).
struct SDisplayRange
{
  float first;
  float low;
  float high;
  float last;
  std::int32_t count;
};

class CEffectProcessRTAS;
class CEffectProcessMIDI;

class CProcess
{
public:
  CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;
  virtual ~CProcess() = default;

  // The library's identifier of the process, unique in the loaded module.
  std::int32_t GetProcessID() const { return m_processId; }

private:
  std::int32_t m_processId;
};

class CDSPProcess : public CProcess
{
};

class CEffectProcess : public CDSPProcess
{
public:
  ~CEffectProcess() override;

  // Hooks. Initialize of the library defines the controls once (CreateControls) and answers
  // its result.
  virtual std::int32_t Initialize();
  virtual std::int32_t CreateControls() { return kPI_NoError; }
  // Stores the rate.
  virtual void OnSampleRateChanged(std::int32_t rate) { m_sampleRate.store(rate, std::memory_order_relaxed); }
  // Stores the value in the control; calls nothing back.
  virtual void OnControlValueChanged(std::int32_t index, std::int32_t value);
  virtual std::int32_t GetChunkSize(OSType type, std::int32_t* size);
  virtual std::int32_t GetChunk(OSType type, SFicPlugInChunk* chunk);
  // Accepts any chunk and answers 0.
  virtual std::int32_t SetChunk(OSType type, SFicPlugInChunk* chunk);
  // Equal for every chunk it does not own.
  virtual std::int32_t CompareChunk(SFicPlugInChunk* chunk, bool* equal);
  virtual CCustomView* CreateView() { return nullptr; }
  // The current view's rectangle, else an empty one.
  virtual void GetViewRect(SRect16* rect);
  virtual void SetViewPort(GrafPtr port) { m_port = port; }
  virtual std::int32_t ReportLatency(std::int32_t* latency);

  // Operations for the plug-in.
  // Takes ownership; controls are numbered from 1 in the order added. Null is ignored.
  void AddControl(CPluginControl* control);
  void DefineMasterBypassControlIndex(std::int32_t index) { m_masterBypass = index; }
  // Stores the value and tells the host, which answers through OnControlValueChanged before it
  // returns: the change is in place for the next block.
  void SetControlValue(std::int32_t index, std::int32_t value);
  // Passes a note to the host's message channel, if it has one.
  void ReportMessage(const char* text);
  void TouchControl(std::int32_t index);
  void ReleaseControl(std::int32_t index);
  void AddChunk(OSType type, const char* name);
  std::int16_t GetNumInputs() const { return m_inputs; }
  std::int16_t GetNumOutputs() const { return m_outputs; }
  std::int32_t GetSampleRate() const { return m_sampleRate.load(std::memory_order_relaxed); }
  bool IsBypassed() const { return m_bypassed.load(std::memory_order_relaxed); }
  void SetBypassed(bool bypassed) { m_bypassed.store(bypassed, std::memory_order_relaxed); }
  CCustomView* GetCurrentView() const { return m_view.get(); }

  // The display data the plug-in publishes, for the host's display probe: a count that moves on
  // at every display period, and the published curves sampled at evenly spaced arguments over
  // their ranges. A plug-in without display data keeps these answers.
  virtual std::int64_t GetDisplayPeriodCount() const { return 0; }
  virtual std::int32_t GetDisplayCurveCount() const { return 0; }
  // Copied like a control name; "" for an unknown curve.
  virtual void GetDisplayCurveName(std::int32_t index, char* buffer, std::int32_t length) const;
  // x and y each receive points values; false for an unknown curve or fewer than 2 points.
  virtual bool SampleDisplayCurve(std::int32_t index, std::int32_t points, float* x, float* y) const;
  // Display periods a second in use: the plug-in's default, or the rate its global settings set;
  // 0 without display data.
  virtual double GetDisplayPeriodsPerSecond() { return 0.0; }
  // The same curves for a reader beside the blocks (an inline display drawn on a host's thread
  // while blocks run); any thread, no wait, no allocation. Once a reader is added, the curves
  // are published at each display period from the next on, and the count of publications moves
  // whenever one was. Positions place a curve in its axes: 0 at an axis's minimum, 1 at its
  // maximum.
  virtual void AddDisplayReader() {}
  // Takes back one AddDisplayReader (any thread, no wait, no allocation): without readers the
  // curves are left unpublished again, and the first period after one comes publishes them.
  virtual void RemoveDisplayReader() {}
  virtual std::uint64_t GetDisplayPublicationCount() const { return 0; }
  // The curve's value positions at points evenly spaced argument positions from 0 to 1; false
  // for an unknown curve or fewer than 2 points.
  virtual bool ReadDisplayCurve(std::int32_t, std::int32_t, float*) const { return false; }
  // Of a curve read from stored samples, the samples of each interval of argument positions
  // edges[i] to edges[i + 1] (count + 1 edges), as value positions: a display's columns, every
  // peak in them. False, nothing written, for an unknown curve or one without samples.
  virtual bool ReadDisplayRanges(std::int32_t, const float*, std::int32_t, SDisplayRange*) const { return false; }
  // A value the plug-in's editor keeps in the instance state under an identifier of its own (a
  // view setting, such as the time span its graphs show), whether or not its window is open, so
  // that a display beside the editor shows what the editor shows. False when the state holds
  // none. Any thread but the audio thread; it never waits for the editor's thread.
  virtual bool ReadEditorValue(const char*, float&) const { return false; }

  // Operations for the host.
  // The faces a process was built with; null for a face it lacks.
  virtual CEffectProcessRTAS* GetRTASPart() { return nullptr; }
  virtual CEffectProcessMIDI* GetMIDIPart() { return nullptr; }
  void SetHostChannelCounts(std::int16_t inputs, std::int16_t outputs);
  // The rate the process starts with, before Initialize; later changes go through
  // OnSampleRateChanged.
  void SetInitialSampleRate(std::int32_t rate) { m_sampleRate.store(rate, std::memory_order_relaxed); }
  void SetControlHost(IControlHost* host) { m_host = host; }
  std::int32_t GetNumControls() const { return static_cast<std::int32_t>(m_controls.size()); }
  // Null outside 1 <= index <= count.
  CPluginControl* GetControl(std::int32_t index) const;
  std::int32_t GetMasterBypassControlIndex() const { return m_masterBypass; }
  bool IsChunkTypeRegistered(OSType type) const;
  // Asks CreateView and keeps the view (deleting the previous one).
  CCustomView* OpenView();
  GrafPtr GetViewPort() const { return m_port; }

private:
  struct CChunkType
  {
    OSType type;
    std::string name;
  };

  std::vector<std::unique_ptr<CPluginControl>> m_controls;
  std::vector<CChunkType> m_chunkTypes;
  std::unique_ptr<CCustomView> m_view;
  IControlHost* m_host = nullptr;
  GrafPtr m_port = nullptr;
  std::atomic<std::int32_t> m_sampleRate{44100};
  std::atomic<bool> m_bypassed{false};
  std::int32_t m_masterBypass = 0;
  std::int16_t m_inputs = 0;
  std::int16_t m_outputs = 0;
  bool m_controlsCreated = false;
};

// The native, host-processor part of an effect process.
class CEffectProcessRTAS : public virtual CEffectProcess
{
public:
  // The library's own set-up of this part.
  void InitializeRTAS() {}
  // Set once the process can no longer take blocks of other lengths.
  void SetFixedBufferLength(bool fixed) { m_fixedBufferLength = fixed; }
  bool IsBufferLengthFixed() const { return m_fixedBufferLength; }

  // The render hook: one block of count samples; the arrays hold the host's channel counts.
  virtual void RenderAudio(float** inputs, float** outputs, std::int32_t count);
  // The host's longest block from now on: what the process sizes per block gets room for blocks
  // of up to maxLength samples, so that rendering them allocates nothing. kPI_NoError, or the
  // library's error when the room cannot be had (blocks then size it as they come).
  virtual std::int32_t ReserveBuffers(std::int32_t maxLength);

  CEffectProcessRTAS* GetRTASPart() override { return this; }

private:
  bool m_fixedBufferLength = false;
};

class CEffectMIDINode;

// The MIDI part of an effect process.
class CEffectProcessMIDI : public virtual CEffectProcess
{
public:
  ~CEffectProcessMIDI() override;

  CEffectProcessMIDI* GetMIDIPart() override { return this; }

  // 0 on success; afterwards nodes may be registered. The host can make it fail.
  std::int32_t SetupMIDI();
  // 0 on success: the plug-in then deletes its nodes.
  std::int32_t ShutdownMIDI();
  // Registers a node (not owned) after SetupMIDI; false when the library refuses it.
  bool RegisterMIDINode(CEffectMIDINode* node);

  // The routing value the host currently assigns and the library's time of the next block.
  std::int32_t GetMIDIRouting() const { return m_routing.load(std::memory_order_relaxed); }
  std::uint32_t GetLibraryTime() const { return m_time.load(std::memory_order_relaxed); }

  // Host side.
  void SetMIDIRouting(std::int32_t routing) { m_routing.store(routing, std::memory_order_relaxed); }
  void SetLibraryTime(std::uint32_t time) { m_time.store(time, std::memory_order_relaxed); }
  void SetMIDIFailure(std::int32_t setupResult, std::int32_t shutdownResult, bool refuseNodes);
  const std::vector<CEffectMIDINode*>& GetMIDINodes() const { return m_nodes; }
  bool IsMIDIActive() const { return m_midiActive; }

private:
  std::vector<CEffectMIDINode*> m_nodes;
  std::atomic<std::int32_t> m_routing{0};
  std::atomic<std::uint32_t> m_time{0};
  std::int32_t m_setupResult = 0;
  std::int32_t m_shutdownResult = 0;
  bool m_refuseNodes = false;
  bool m_midiActive = false;
};
