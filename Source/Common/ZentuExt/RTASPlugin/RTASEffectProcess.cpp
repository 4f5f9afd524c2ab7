#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Platform/RTAS/HookGuard.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZentuExt {
namespace RTASPlugin {

using Zentu::Audio::DSP::CAudioStream;
using Zentu::Audio::DSP::CAudioStreams;
using Zentu::Audio::DSP::CProcessData;
using Zentu::Audio::DSP::IFilter;

namespace {

// Samples within this distance of zero count as silence.
constexpr float kSilenceThreshold = 1e-10f;

int FilterInputCount(const IFilter& filter)
{
  return filter.GetProcessInfo().GetInputs().GetCount();
}

int FilterOutputCount(const IFilter& filter)
{
  return filter.GetProcessInfo().GetOutputs().GetCount();
}

int FilterParamCount(const IFilter& filter)
{
  return filter.GetInputParamInfos().GetCount();
}

// A value that is not a number equals another one here: otherwise it would ramp on every block.
inline bool Moved(float now, float before)
{
  return !(now == before) && !(now != now && before != before);
}

} // namespace

CRTASEffectProcess::CRTASEffectProcess(std::unique_ptr<IFilter> filter,
                                       std::unique_ptr<Zentu::Audio::Plugin::IPluginGUI> editor,
                                       const Zentu::DataModel::Objects::IConstProductInfo* productInfo,
                                       double refreshRate)
  : m_internals(filter.release(), editor.release(), productInfo, refreshRate),
    m_paramSets(2, FilterParamCount(m_internals.GetFilter())),
    m_storedValues(static_cast<std::size_t>(std::max(FilterParamCount(m_internals.GetFilter()), 0)))
{
  AddChunk(kStateChunkType, kStateChunkName);

  IFilter& dsp = m_internals.GetFilter();
  const int inputs = FilterInputCount(dsp);
  const int outputs = FilterOutputCount(dsp);
  // The streams are made for these counts: the blocks use them rather than ask the filter again.
  m_filterInputs = inputs;
  m_filterOutputs = outputs;
  if (inputs > 0)
  {
    m_inputStreams.reset(new CAudioStream[static_cast<std::size_t>(inputs)]);
    m_inputStreamList = std::make_unique<CAudioStreams>(m_inputStreams.get(), inputs);
  }
  if (outputs > 0)
  {
    m_outputStreams.reset(new CAudioStream[static_cast<std::size_t>(outputs)]);
    m_outputStreamList = std::make_unique<CAudioStreams>(m_outputStreams.get(), outputs);
  }

  const auto& inputInfos = m_internals.GetInputParamInfos();
  m_inputAdapters.Connect(this, &inputInfos, 1);
  m_outputAdapters.Connect(this, &m_internals.GetOutputParamInfos(), inputInfos.GetCount() + 1);

  // Every change made in the editor goes through the host controls from here on.
  m_internals.Connect(&m_inputAdapters, &m_outputAdapters);
  if (Zentu::Audio::Plugin::IPluginGUI* editor = m_internals.GetEditor())
    m_viewHelper = std::make_unique<CRTASPluginViewHelper>(*editor, *this);
}

CRTASEffectProcess::~CRTASEffectProcess()
{
  if (m_midiPorts && ShutdownMIDI() == 0)
  {
    m_midiInput.reset();
    m_midiOutput.reset();
  }
  else
  {
    // The library still knows the nodes; they must outlive its registry entries.
    m_midiInput.release();
    m_midiOutput.release();
  }
  m_internals.Disconnect();
  m_viewHelper.reset();
}

CCustomView* CRTASEffectProcess::CreateView()
{
  Zentu::Audio::Plugin::IPluginGUI* editor = m_internals.GetEditor();
  if (editor == nullptr)
    return nullptr;
  return CallHook<CCustomView*>(nullptr, [editor] { return new CRTASPluginView(*editor); });
}

void CRTASEffectProcess::GetViewRect(SRect16* rect)
{
  if (m_viewHelper == nullptr || rect == nullptr)
    return CEffectProcess::GetViewRect(rect);
  if (!CallVoidHook([&] { m_viewHelper->GetViewRect(*rect); }))
    *rect = SRect16();
}

void CRTASEffectProcess::SetViewPort(GrafPtr port)
{
  CEffectProcess::SetViewPort(port);
  if (m_viewHelper != nullptr)
    CallVoidHook([&] { m_viewHelper->SetViewPort(port); });
}

std::int32_t CRTASEffectProcess::Initialize()
{
  return CallHook([this] {
    const std::int32_t result = CEffectProcess::Initialize();
    InitializeRTAS();
    SetFixedBufferLength(true);

    for (int i = 0; i < m_inputAdapters.Count(); ++i)
      m_inputAdapters.Adapter(i).SetValue(m_inputAdapters.Adapter(i).GetInfo().GetDefault());
    for (int i = 0; i < m_outputAdapters.Count(); ++i)
      m_outputAdapters.Adapter(i).SetValue(m_outputAdapters.Adapter(i).GetInfo().GetDefault());

    bool reset = true;
    m_internals.SetSampleRate(static_cast<double>(GetSampleRate()), reset);

    for (const std::string& note : m_notes)
      ReportMessage(note.c_str());
    m_notes.clear();
    return result;
  });
}

void CRTASEffectProcess::OnSampleRateChanged(std::int32_t rate)
{
  const std::int32_t previous = GetSampleRate();
  CEffectProcess::OnSampleRateChanged(rate);
  if (rate == previous)
    return;
  CallVoidHook([&] {
    bool reset = false;
    m_internals.SetSampleRate(static_cast<double>(rate), reset);
  });
}

std::int32_t CRTASEffectProcess::ReportLatency(std::int32_t* latency)
{
  if (latency == nullptr)
    return 0;
  *latency = 0;
  return CallHook([&] {
    *latency = m_internals.GetFilter().GetLatency();
    return 0;
  });
}

void CRTASEffectProcess::RenderAudio(float** inputs, float** outputs, std::int32_t count)
{
  // A negative count is no block at all.
  if (count < 0)
    return;
  // A block the filter could not finish is silence, not what it left half written.
  if (!CallVoidHook([&] { RenderBlock(inputs, outputs, count); }))
    SilenceOutputs(outputs, count);
}

std::int32_t CRTASEffectProcess::ReserveBuffers(std::int32_t maxLength)
{
  if (maxLength <= 0)
    return kPI_NoError;
  return CallHook([&] {
    IFilter& filter = m_internals.GetFilter();
    m_internals.GetBypassManager().ReserveWork(filter, maxLength);
    filter.ReserveBuffers(maxLength);
    return kPI_NoError;
  });
}

void CRTASEffectProcess::RenderBlock(float** inputs, float** outputs, std::int32_t count)
{
  ReadMIDIInput(count);
  // Before its first samples the instance made no sound to move from: the values set since
  // Initialize (the host's controls, a restored state, the bypass, controllers waiting for the
  // block) are where that block starts, with no ramp or fade from the defaults.
  if (!m_soundMade)
    SettleValues();
  m_soundMade = m_soundMade || count > 0;
  PrepareParameterSets(count);
  ApplyBypass();
  BindStreams(inputs, outputs, count);

  IFilter& filter = m_internals.GetFilter();
  CProcessData data;
  data.inputs = m_inputStreamList.get();
  data.outputs = m_outputStreamList.get();
  data.sampleCount = count;
  data.variations = &m_paramSets;
  data.reserved = 0;
  auto& bypass = m_internals.GetBypassManager();
  if (IsSilent(inputs, count) && m_filterInputs != 0)
    bypass.ProcessSilence(data, filter);
  else
    bypass.Process(data, filter);

  m_internals.AdvanceOutputDataSync(count);
  if (m_filterOutputs == 0)
    CopyInputsToOutputs(inputs, outputs, count);
  UpdateOutputsIfDue();
}

void CRTASEffectProcess::PrepareParameterSets(std::int32_t count)
{
  // The common block: settled values that did not move get no set, and need no filling.
  if (!m_rampFlag && !ValuesMoved(count))
  {
    if (m_paramSets.GetCount() != 0)
      m_paramSets.Resize(0, false);
    return;
  }
  FillParameterSets(count);
}

void CRTASEffectProcess::SettleValues()
{
  for (std::size_t k = 0; k < m_storedValues.size(); ++k)
    m_storedValues[k] = m_inputAdapters.Adapter(static_cast<int>(k) + 1).GetValue();
  // The filter is given them once, settled.
  m_rampFlag = true;
  // The bypass as it stands, with no fade: the same rate ends a fade and keeps its step.
  ApplyBypass();
  auto& bypass = m_internals.GetBypassManager();
  bypass.SetSampleRate(bypass.GetSampleRate());
}

bool CRTASEffectProcess::ValuesMoved(std::int32_t count)
{
  const int values = static_cast<int>(m_storedValues.size());
  if (count == 0 || values == 0)
    return false;
  // No value stored since the last look: none can differ from the stored ones.
  const std::uint32_t changes = m_inputAdapters.GetChangeCount();
  if (changes == m_seenChanges)
    return false;
  m_seenChanges = changes;
  // Locals: the atomic reads would make the members be read again for every value.
  const CRTASParamAdapter* adapters = &m_inputAdapters.Adapter(1);
  const float* stored = m_storedValues.data();
  for (int k = 0; k < values; ++k)
  {
    if (Moved(adapters[k].GetValue(), stored[k]))
      return true;
  }
  return false;
}

void CRTASEffectProcess::FillParameterSets(std::int32_t count)
{
  m_paramSets.Resize(2, false);
  auto& start = m_paramSets.GetSet(0);
  auto& step = m_paramSets.GetSet(1);
  for (int k = 0; k < static_cast<int>(m_storedValues.size()); ++k)
  {
    const float now = m_inputAdapters.Adapter(k + 1).GetValue();
    const float before = m_storedValues[static_cast<std::size_t>(k)];
    start.SetValue(k, now);
    step.SetValue(k, 0.0f);
    if (Moved(now, before) && count != 0)
    {
      start.SetValue(k, before);
      m_storedValues[static_cast<std::size_t>(k)] = now;
      step.SetValue(k, static_cast<float>((static_cast<double>(now) - before) / count));
    }
  }
  // After a ramp the filter gets the settled values once more; an unchanged block gets no set.
  m_paramSets.Compact();
  if (m_paramSets.GetCount() >= 2)
  {
    m_rampFlag = true;
  }
  else
  {
    m_paramSets.Resize(m_rampFlag ? 1 : 0, false);
    m_rampFlag = false;
  }
}

void CRTASEffectProcess::ApplyBypass()
{
  m_internals.GetBypassManager().SetBypass(IsBypassed());
}

void CRTASEffectProcess::BindStreams(float** inputs, float** outputs, std::int32_t count)
{
  const int filterInputs = m_filterInputs;
  const int filterOutputs = m_filterOutputs;
  const int hostInputs = inputs != nullptr ? GetNumInputs() : 0;
  const int hostOutputs = outputs != nullptr ? GetNumOutputs() : 0;
  for (int i = 0; i < filterInputs; ++i)
  {
    if (i < hostInputs && inputs[i] != nullptr)
      m_inputStreams[static_cast<std::size_t>(i)].Set(inputs[i], count, 1);
    else
      m_inputStreams[static_cast<std::size_t>(i)].Set(&m_zeroSample, count, 0);
  }
  for (int i = 0; i < filterOutputs; ++i)
  {
    if (i < hostOutputs && outputs[i] != nullptr)
      m_outputStreams[static_cast<std::size_t>(i)].Set(outputs[i], count, 1);
    else
      m_outputStreams[static_cast<std::size_t>(i)].Set(&m_scratchSample, count, 0);
  }
  // A filter may write into a shared input sample; it must read zero again next time.
  m_zeroSample = 0.0f;
}

bool CRTASEffectProcess::IsSilent(float** inputs, std::int32_t count)
{
  if (inputs == nullptr)
    return true;
  const int channels = std::min<int>(GetNumInputs(), m_filterInputs);
  for (int i = 0; i < channels; ++i)
  {
    const float* samples = inputs[i];
    if (samples == nullptr)
      continue;
    for (std::int32_t k = 0; k < count; ++k)
    {
      // A NaN is not silence either.
      if (!(std::fabs(samples[k]) <= kSilenceThreshold))
        return false;
    }
  }
  return true;
}

void CRTASEffectProcess::SilenceOutputs(float** outputs, std::int32_t count) const
{
  if (outputs == nullptr || count <= 0)
    return;
  for (int i = 0; i < GetNumOutputs(); ++i)
    if (outputs[i] != nullptr)
      std::memset(outputs[i], 0, static_cast<std::size_t>(count) * sizeof(float));
}

void CRTASEffectProcess::CopyInputsToOutputs(float** inputs, float** outputs, std::int32_t count) const
{
  if (outputs == nullptr || count <= 0)
    return;
  const int hostInputs = inputs != nullptr ? GetNumInputs() : 0;
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(float);
  for (int i = 0; i < GetNumOutputs(); ++i)
  {
    if (outputs[i] == nullptr)
      continue;
    // The host may hand the same buffer in and out.
    if (i < hostInputs && inputs[i] != nullptr)
      std::memmove(outputs[i], inputs[i], bytes);
    else
      std::memset(outputs[i], 0, bytes);
  }
}

void CRTASEffectProcess::UpdateOutputsIfDue()
{
  Zentu::Audio::DSP::IOutputDataSync& sync = m_internals.GetOutputDataSync();
  if (!sync.IsDataReady())
    return;
  sync.DataRead();
  SendOutputValues();
  m_displayPeriods.fetch_add(1, std::memory_order_release);
}

void CRTASEffectProcess::SendOutputValues()
{
  IFilter& filter = m_internals.GetFilter();
  filter.UpdateOutputs();
  const auto& values = filter.GetOutputParamsValues();
  const auto& automation = m_internals.GetMIDIController().GetAutomationSettings();
  const int count = std::min(m_outputAdapters.Count(), values.GetCount());
  for (int i = 0; i < count; ++i)
  {
    const float value = values.GetValue(i);
    const bool record = i < automation.GetCount() && automation.Get(i)->IsEnabled();
    if (record)
      m_outputAdapters.Adapter(i).SetValue(value);
    else
      m_outputAdapters.Adapter(i).SetOutputValue(value);
    SendMIDIOutput(i, value);
  }
  m_internals.UpdateOutputObjects();
}

} // namespace RTASPlugin
} // namespace ZentuExt
