#pragma once

// One plug-in instance as the host sees it. It embeds the plug-in internals (filter, bypass,
// parameter infos, MIDI settings, instance state) and turns the host library's hooks into calls
// on them: the render callback on the host's audio thread, initialisation, sample-rate changes,
// latency, host controls, MIDI controllers and the custom state chunk.
//
// Threads: RenderAudio runs on the audio thread and takes no lock and allocates nothing for blocks
// up to the length ReserveBuffers prepared (on another thread, while no block runs); the chunk
// hooks run on the host's thread that saves or restores the state; the control hooks on whichever
// thread the host reports from.

#include "Platform/RTAS/EffectProcess.h"
#include "Platform/RTAS/MIDINodes.h"
#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/Audio/Plugin/MIDICCMessage.h"
#include "Zentu/System/CriticalSection.h"
#include "ZentuExt/RTASPlugin/RTASParamAdapter.h"
#include "ZentuExt/RTASPlugin/RTASPluginView.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZentuExt {
namespace RTASPlugin {

// The custom chunk that carries the instance state.
constexpr OSType kStateChunkType = MakeOSType('v', 'y', 'r', 'n');
constexpr const char* kStateChunkName = "Ostrel Audio Plugin State";

class CRTASEffectProcess : public CEffectProcessMIDI, public CEffectProcessRTAS
{
public:
  static constexpr int kMIDIEventCapacity = 1024;
  static constexpr int kMIDIOutputCapacity = 8192;

  // The filter and the editor (may be null) are owned from the call on: a construction that
  // throws deletes each of them once.
  CRTASEffectProcess(std::unique_ptr<Zentu::Audio::DSP::IFilter> filter,
                     std::unique_ptr<Zentu::Audio::Plugin::IPluginGUI> editor,
                     const Zentu::DataModel::Objects::IConstProductInfo* productInfo, double refreshRate);
  CRTASEffectProcess(Zentu::Audio::DSP::IFilter* filter, Zentu::Audio::Plugin::IPluginGUI* editor,
                     const Zentu::DataModel::Objects::IConstProductInfo* productInfo, double refreshRate)
    : CRTASEffectProcess(std::unique_ptr<Zentu::Audio::DSP::IFilter>(filter),
                         std::unique_ptr<Zentu::Audio::Plugin::IPluginGUI>(editor), productInfo, refreshRate)
  {
  }
  ~CRTASEffectProcess() override;

  // Library hooks.
  std::int32_t Initialize() override;
  std::int32_t CreateControls() override;
  void OnSampleRateChanged(std::int32_t rate) override;
  void OnControlValueChanged(std::int32_t index, std::int32_t value) override;
  void RenderAudio(float** inputs, float** outputs, std::int32_t count) override;
  std::int32_t ReserveBuffers(std::int32_t maxLength) override;
  std::int32_t ReportLatency(std::int32_t* latency) override;
  std::int32_t GetChunkSize(OSType type, std::int32_t* size) override;
  std::int32_t GetChunk(OSType type, SFicPlugInChunk* chunk) override;
  std::int32_t SetChunk(OSType type, SFicPlugInChunk* chunk) override;
  std::int32_t CompareChunk(SFicPlugInChunk* chunk, bool* equal) override;
  // The editor's view; null without an editor.
  CCustomView* CreateView() override;
  void GetViewRect(SRect16* rect) override;
  void SetViewPort(GrafPtr port) override;
  std::int64_t GetDisplayPeriodCount() const override { return m_displayPeriods.load(std::memory_order_acquire); }
  std::int32_t GetDisplayCurveCount() const override;
  void GetDisplayCurveName(std::int32_t index, char* buffer, std::int32_t length) const override;
  bool SampleDisplayCurve(std::int32_t index, std::int32_t points, float* x, float* y) const override;
  double GetDisplayPeriodsPerSecond() override { return m_internals.GetOutputDataSync().GetRefreshRate(); }
  void AddDisplayReader() override;
  void RemoveDisplayReader() override;
  std::uint64_t GetDisplayPublicationCount() const override;
  bool ReadDisplayCurve(std::int32_t index, std::int32_t points, float* y) const override;
  bool ReadEditorValue(const char* id, float& value) const override;
  bool ReadDisplayRanges(std::int32_t index, const float* edges, std::int32_t count,
                         SDisplayRange* ranges) const override;

  // Notes told while the instance was made, passed to the host's message channel by Initialize.
  void KeepNotes(std::vector<std::string> notes) { m_notes = std::move(notes); }

  Zentu::Audio::Plugin::CAudioPluginInternals& GetInternals() { return m_internals; }
  CRTASParamsAdapter& GetInputAdapters() { return m_inputAdapters; }
  CConstRTASParamsAdapter& GetOutputAdapters() { return m_outputAdapters; }
  CEffectMIDIOtherBufferedNode* GetMIDIInputNode() const { return m_midiInput.get(); }
  CEffectMIDIRTASBufferedOutputNode* GetMIDIOutputNode() const { return m_midiOutput.get(); }

  // Steps of the render road.
  void ReadMIDIInput(std::int32_t count);
  void UpdateOutputsIfDue();
  void SendOutputValues();
  void CopyInputsToOutputs(float** inputs, float** outputs, std::int32_t count) const;

private:
  // The render hook's block, which may throw.
  void RenderBlock(float** inputs, float** outputs, std::int32_t count);
  void SilenceOutputs(float** outputs, std::int32_t count) const;
  void SetUpMIDINodes();
  // The display probe's sampling, which may throw.
  bool SampleCurve(std::int32_t index, std::int32_t points, float* x, float* y) const;
  void SendMIDIOutput(int index, float value);
  void PrepareParameterSets(std::int32_t count);
  // The host values and the bypass as they stand now taken as the last block's: the next block
  // gives them to the filter settled, with no ramp or fade.
  void SettleValues();
  // Whether a host value differs from the one stored at the last block (never for 0 samples).
  bool ValuesMoved(std::int32_t count);
  // The start values and per-sample steps of the block, kept only where they are needed.
  void FillParameterSets(std::int32_t count);
  void ApplyBypass();
  // Points the filter's streams at the host's buffers, or at the shared zero / scratch sample.
  void BindStreams(float** inputs, float** outputs, std::int32_t count);
  bool IsSilent(float** inputs, std::int32_t count);
  // The state as "Preset" XML text (owned by the caller), or null when it cannot be written.
  char* WriteState();
  // Copies the text with its NUL behind the chunk's header when it fits the chunk's size.
  static bool PutState(const char* text, SFicPlugInChunk& chunk);

  // The parameter objects outlive the internals: the editor, its skin and the plug-in model
  // observe them until the internals are gone, also when a construction step throws.
  CRTASParamsAdapter m_inputAdapters;
  CConstRTASParamsAdapter m_outputAdapters;
  Zentu::Audio::Plugin::CAudioPluginInternals m_internals;
  std::unique_ptr<Zentu::Audio::DSP::CAudioStream[]> m_inputStreams;
  std::unique_ptr<Zentu::Audio::DSP::CAudioStream[]> m_outputStreams;
  std::unique_ptr<Zentu::Audio::DSP::CAudioStreams> m_inputStreamList;
  std::unique_ptr<Zentu::Audio::DSP::CAudioStreams> m_outputStreamList;
  Zentu::Audio::DSP::CDynamicParamsVariations m_paramSets;
  // The host values of the last block, one per filter parameter.
  std::vector<float> m_storedValues;
  int m_filterInputs = 0;
  int m_filterOutputs = 0;
  // The host probed the display: the probe reads the published curves from then on.
  bool m_displayProbed = false;
  bool m_rampFlag = true;
  // A block of samples has run since Initialize (audio thread).
  bool m_soundMade = false;
  // The input adapters' change count when their values were last compared.
  std::uint32_t m_seenChanges = 0;
  float m_zeroSample = 0.0f;
  float m_scratchSample = 0.0f;
  std::unique_ptr<CEffectMIDIOtherBufferedNode> m_midiInput;
  std::unique_ptr<CEffectMIDIRTASBufferedOutputNode> m_midiOutput;
  bool m_midiPorts = false;
  // The block's last control change, kept here so that the audio thread builds nothing.
  Zentu::Audio::Plugin::CMIDICCMessage m_lastMIDIMessage;
  std::array<unsigned char, kMIDIEventCapacity * CEffectMIDIOtherBufferedNode::kEventSize> m_midiEvents{};
  std::atomic<std::int64_t> m_displayPeriods{0};
  // Only with an editor.
  std::unique_ptr<CRTASPluginViewHelper> m_viewHelper;
  // The state text that GetChunkSize measured, by the thread that asked: GetChunk on that
  // thread gives it when the state has grown past the host's buffer since then, or cannot be
  // written any more. Another thread's save in between leaves it alone.
  std::map<std::thread::id, std::unique_ptr<char[]>> m_measuredStates;
  std::vector<std::string> m_notes;
  Zentu::System::CCriticalSection m_measuredStateLock;
};

} // namespace RTASPlugin
} // namespace ZentuExt
