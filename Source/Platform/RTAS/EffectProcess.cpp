/*
 * Keeps one plug-in instance's controls, chunk types, view and MIDI nodes, and supplies the
 * default answers for hooks a plug-in leaves alone. Control indices run from 1; GetControl turns
 * them into vector slots for the setters and touch calls, which drop an index it rejects. A value
 * set by the plug-in goes to the control, then the host, then the virtual change hook. On the MIDI
 * side SetupMIDI has to succeed before nodes register, and a successful ShutdownMIDI empties their
 * list.
 */
#include "Platform/RTAS/EffectProcess.h"

#include "Platform/RTAS/MIDINodes.h"

#include <algorithm>
#include <cstring>

namespace {

// Relaxed order is enough: fetch_add is atomic, so processes constructed on two threads still get
// different numbers, and no other data depends on the counter.
std::atomic<std::int32_t> g_nextProcessId{1};

} // namespace

CProcess::CProcess() : m_processId(g_nextProcessId.fetch_add(1, std::memory_order_relaxed)) {}

CEffectProcess::~CEffectProcess() = default;

std::int32_t CEffectProcess::Initialize()
{
  if (m_controlsCreated)
    return kPI_NoError;
  // Set before the call, so that a nested or repeated Initialize does not add the controls a
  // second time.
  m_controlsCreated = true;
  return CreateControls();
}

void CEffectProcess::OnControlValueChanged(std::int32_t index, std::int32_t value)
{
  if (CPluginControl* control = GetControl(index))
    control->SetValue(value);
}

std::int32_t CEffectProcess::GetChunkSize(OSType, std::int32_t* size)
{
  if (size != nullptr)
    *size = kPlugInChunkHeaderSize;
  return kPI_NoError;
}

std::int32_t CEffectProcess::GetChunk(OSType type, SFicPlugInChunk* chunk)
{
  if (chunk == nullptr)
    return kPI_UnknownError;
  // Only these two fields are written; the version, the other identifiers and the name stay as the
  // caller left them.
  chunk->fSize = kPlugInChunkHeaderSize;
  chunk->fChunkID = type;
  return kPI_NoError;
}

std::int32_t CEffectProcess::SetChunk(OSType, SFicPlugInChunk*)
{
  return kPI_NoError;
}

std::int32_t CEffectProcess::CompareChunk(SFicPlugInChunk*, bool* equal)
{
  if (equal != nullptr)
    *equal = true;
  return kPI_NoError;
}

void CEffectProcess::GetViewRect(SRect16* rect)
{
  if (rect == nullptr)
    return;
  *rect = m_view != nullptr ? m_view->GetViewRect() : SRect16();
}

std::int32_t CEffectProcess::ReportLatency(std::int32_t* latency)
{
  if (latency != nullptr)
    *latency = 0;
  return kPI_NoError;
}

void CEffectProcess::AddControl(CPluginControl* control)
{
  // Owned from the first line, so the control is deleted if growing the vector throws.
  std::unique_ptr<CPluginControl> owned(control);
  if (owned == nullptr)
    return;
  m_controls.push_back(std::move(owned));
  // The size after the push is the 1-based index: the first control gets 1.
  control->SetControlIndex(GetNumControls());
}

void CEffectProcess::SetControlValue(std::int32_t index, std::int32_t value)
{
  CPluginControl* control = GetControl(index);
  if (control == nullptr)
    return;
  // Stored before the host is told, so a host that reads the control inside its callback finds the
  // new value.
  control->SetValue(value);
  if (m_host != nullptr)
    m_host->OnControlValueSet(index, value);
  // A host answers by updating its control, which reaches the process's change hook; the plug-in
  // relies on that hook for what it does not read every block (the bypass).
  OnControlValueChanged(index, value);
}

void CEffectProcess::ReportMessage(const char* text)
{
  if (m_host != nullptr)
    m_host->OnProcessMessage(text != nullptr ? text : "");
}

void CEffectProcess::TouchControl(std::int32_t index)
{
  CPluginControl* control = GetControl(index);
  if (control == nullptr)
    return;
  control->SetTouched(true);
  if (m_host != nullptr)
    m_host->OnControlTouched(index);
}

void CEffectProcess::ReleaseControl(std::int32_t index)
{
  CPluginControl* control = GetControl(index);
  if (control == nullptr)
    return;
  control->SetTouched(false);
  if (m_host != nullptr)
    m_host->OnControlReleased(index);
}

void CEffectProcess::AddChunk(OSType type, const char* name)
{
  // A type added twice keeps the name it was first given.
  if (!IsChunkTypeRegistered(type))
    m_chunkTypes.push_back({type, name != nullptr ? name : ""});
}

bool CEffectProcess::IsChunkTypeRegistered(OSType type) const
{
  return std::any_of(m_chunkTypes.begin(), m_chunkTypes.end(),
                     [type](const CChunkType& chunk) { return chunk.type == type; });
}

void CEffectProcess::SetHostChannelCounts(std::int16_t inputs, std::int16_t outputs)
{
  m_inputs = inputs;
  m_outputs = outputs;
}

CPluginControl* CEffectProcess::GetControl(std::int32_t index) const
{
  // With three controls, 1 to 3 pass and 3 reads slot 2, while 0 and 4 give null.
  if (index < 1 || index > GetNumControls())
    return nullptr;
  return m_controls[static_cast<std::size_t>(index - 1)].get();
}

void CEffectProcess::GetDisplayCurveName(std::int32_t, char* buffer, std::int32_t length) const
{
  CPluginControl::CopyText("", buffer, length);
}

bool CEffectProcess::SampleDisplayCurve(std::int32_t, std::int32_t, float*, float*) const
{
  return false;
}

CCustomView* CEffectProcess::OpenView()
{
  // CreateView runs before reset deletes the previous view, so both exist for a moment; a null
  // result leaves no view.
  m_view.reset(CreateView());
  return m_view.get();
}

void CEffectProcessRTAS::RenderAudio(float**, float**, std::int32_t) {}

std::int32_t CEffectProcessRTAS::ReserveBuffers(std::int32_t)
{
  return kPI_NoError;
}

CEffectProcessMIDI::~CEffectProcessMIDI() = default;

std::int32_t CEffectProcessMIDI::SetupMIDI()
{
  m_midiActive = m_setupResult == 0;
  return m_setupResult;
}

std::int32_t CEffectProcessMIDI::ShutdownMIDI()
{
  if (m_shutdownResult == 0)
  {
    // The nodes are not owned, so this only forgets them. When shutdown fails they stay registered
    // and MIDI stays active.
    m_nodes.clear();
    m_midiActive = false;
  }
  return m_shutdownResult;
}

bool CEffectProcessMIDI::RegisterMIDINode(CEffectMIDINode* node)
{
  if (node == nullptr || !m_midiActive || m_refuseNodes)
    return false;
  m_nodes.push_back(node);
  return true;
}

void CEffectProcessMIDI::SetMIDIFailure(std::int32_t setupResult, std::int32_t shutdownResult, bool refuseNodes)
{
  // Read by the next set-up, shutdown or registration; a set-up that already succeeded stays
  // active.
  m_setupResult = setupResult;
  m_shutdownResult = shutdownResult;
  m_refuseNodes = refuseNodes;
}
