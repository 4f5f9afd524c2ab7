#include "Lv2Instance.h"

#include "ExitGate.h"
#include "PluginUris.h"
#include "StateFile.h"
#include "StateRestore.h"

#include <lv2/atom/util.h>
#include <lv2/core/lv2_util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

namespace WavelornLV2 {

using WavelornHost::CHostInstance;

namespace {

// The option's value when the host's options give it as an int; 0 when not.
int IntOptionOf(const LV2_Feature* const* features, LV2_URID_Map* map, const char* key)
{
  if (map == nullptr)
    return 0;
  const LV2_URID wanted = map->map(map->handle, key);
  const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
  for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
  {
    if (std::strcmp((*feature)->URI, LV2_OPTIONS__options) != 0 || (*feature)->data == nullptr)
      continue;
    for (auto* option = static_cast<const LV2_Options_Option*>((*feature)->data); option->key != 0; ++option)
      if (option->key == wanted && option->type == intType && option->size == sizeof(std::int32_t) &&
          option->value != nullptr)
        return *static_cast<const std::int32_t*>(option->value);
  }
  return 0;
}

// The host's largest block as its options tell it (the usual one when it gives no largest); 0 when
// they do not.
int LargestBlockOf(const LV2_Feature* const* features, LV2_URID_Map* map)
{
  const int largest = IntOptionOf(features, map, kMaxBlockLengthOption);
  return largest > 0 ? largest : IntOptionOf(features, map, kNominalBlockLengthOption);
}

// The bytes of the atom port's buffer, when the host's options tell them; 0 when they do not.
std::uint32_t SequenceBytesOf(const LV2_Feature* const* features, LV2_URID_Map* map)
{
  const std::int32_t bytes = IntOptionOf(features, map, kSequenceSizeOption);
  return bytes > 0 ? static_cast<std::uint32_t>(bytes) : 0;
}

LV2_URID_Map* MapOf(const LV2_Feature* const* features)
{
  return static_cast<LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
}

} // namespace

CLv2Instance* CLv2Instance::Create(int channels, double rate, const LV2_Feature* const* features)
{
  const CHostLog log(features);
  try
  {
    std::string error;
    CSharedModule* module = CSharedModule::Acquire(error);
    if (module == nullptr)
    {
      log.Error(error);
      return nullptr;
    }
    std::unique_ptr<CLv2Instance> instance(new CLv2Instance(module, features));
    if (!(rate >= 1.0 && rate <= 2147483647.0))
    {
      log.Error("cannot run at a sample rate of " + std::to_string(rate) + " Hz");
      return nullptr;
    }
    const int largest = LargestBlockOf(features, instance->m_map);
    if (!instance->Make(channels, static_cast<int>(std::lround(rate)), largest > 0 ? largest : kDefaultLargestBlock,
                        error))
    {
      log.Error(error);
      return nullptr;
    }
    return instance.release();
  }
  catch (const std::bad_alloc&)
  {
    log.Error("not enough memory for an instance");
    return nullptr;
  }
  catch (const std::exception& failure)
  {
    log.Error(std::string("cannot make an instance: ") + failure.what());
    return nullptr;
  }
}

CLv2Instance::CLv2Instance(CSharedModule* module, const LV2_Feature* const* features)
  : m_module(module), m_log(features), m_map(MapOf(features)),
    m_unmap(static_cast<LV2_URID_Unmap*>(lv2_features_data(features, LV2_URID__unmap))),
    m_sequenceBytes(SequenceBytesOf(features, m_map)), m_display(features)
{
}

CLv2Instance::~CLv2Instance()
{
  std::function<bool()> going;
  {
    // An editor still opening on another thread has not told its editors of the instance yet.
    std::unique_lock<std::mutex> lock(m_goingLock);
    m_cleaning = true;
    m_openingEnded.wait(lock, [this] { return m_openings == 0; });
    going.swap(m_going);
  }
  // Editors still open let go of the process before it goes below.
  const bool letGo = !going || going();
  SetEditorListener(nullptr);
  SetGestureListener(nullptr);
  {
    const std::lock_guard<std::mutex> guard(m_goingLock);
    m_uiRunner.reset();
  }
  // Its view is still in a window of an editors' thread that ended as the process ends: closing
  // it here would unload its skin and draw on a screen that has gone, beside that thread's end. It
  // stays, with the module it runs, to the process's end.
  if (!letGo)
  {
    CExitGate::Keep(m_host.release());
    m_module.KeepToTheEnd();
  }
  if (m_host != nullptr)
  {
    const std::lock_guard<std::mutex> guard(m_module->GetLock());
    m_host.reset();
  }
}

bool CLv2Instance::Make(int channels, int rate, int largestBlock, std::string& error)
{
  // A host without a map (lv2apply) sends no MIDI and keeps no state.
  if (m_map != nullptr)
  {
    m_midiEvent = m_map->map(m_map->handle, LV2_MIDI__MidiEvent);
    m_chunkType = m_map->map(m_map->handle, LV2_ATOM__Chunk);
    m_stateKey = m_map->map(m_map->handle, kStateUri);
    m_portsKey = m_map->map(m_map->handle, kPortsUri);
    m_stringType = m_map->map(m_map->handle, LV2_ATOM__String);
  }

  WavelornHost::CPluginModule& module = m_module->Get();
  const int type = module.FindType(channels, channels);
  if (type < 0)
  {
    error = "the module has no effect type of " + std::to_string(channels) + " in, " + std::to_string(channels) +
            " out";
    return false;
  }
  // The plug-in's notes go to the host's log from its first one, made while it initialises.
  m_host = std::make_unique<CHostInstance>();
  m_host->SetRecording(false);
  m_host->SetMessageListener([this](const char* text) { m_log.Note(text); });
  m_host->SetControlListener([this](std::int32_t control, std::int32_t value) { OnPluginSet(control, value); });
  m_host->SetGestureListener([this](std::int32_t control, bool grabbed) { OnPluginGesture(control, grabbed); });
  {
    const std::lock_guard<std::mutex> guard(m_module->GetLock());
    if (!m_host->Create(*module.GetType(type), rate, error))
      return false;
  }
  if (!m_ports.Describe(*m_host, error))
    return false;
  // run() allocates nothing from its first call: longer blocks than this run in pieces.
  if (!m_host->PrepareForBlocks(largestBlock, error))
    return false;
  m_display.Attach(m_host->GetProcess(), rate);

  m_layout = {m_ports.GetCount(), m_host->GetInputs(), m_host->GetOutputs()};
  m_controlPorts.assign(static_cast<std::size_t>(m_layout.controls), nullptr);
  m_seen = std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(m_layout.controls));
  m_portsAtSave = std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(m_layout.controls));
  m_toCompare = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(m_layout.controls));
  NotePortsSeen();
  m_audioIn.assign(static_cast<std::size_t>(m_layout.inputs), nullptr);
  m_audioOut.assign(static_cast<std::size_t>(m_layout.outputs), nullptr);
  m_blockIn.assign(static_cast<std::size_t>(m_layout.inputs), nullptr);
  m_blockOut.assign(static_cast<std::size_t>(m_layout.outputs), nullptr);
  m_copyFrames = m_host->GetPreparedFrames();
  m_copies.assign(static_cast<std::size_t>(m_layout.inputs),
                  std::vector<float>(static_cast<std::size_t>(m_copyFrames)));
  m_waiting.resize(kMostWaitingMIDI);
  return true;
}

WavelornHost::CHostInstance& CLv2Instance::GetHost()
{
  return *m_host;
}

int CLv2Instance::PortOfControl(std::int32_t control) const
{
  return control >= 1 && control <= m_ports.GetCount() ? static_cast<int>(control - 1) : -1;
}

float CLv2Instance::PortValue(std::int32_t control, std::int32_t value) const
{
  const int port = PortOfControl(control);
  return port >= 0 ? m_ports.PortValue(port, value) : 0.0f;
}

std::int32_t CLv2Instance::ControlValue(std::int32_t control, float portValue) const
{
  const int port = PortOfControl(control);
  return port >= 0 ? m_ports.ControlValue(*m_host, port, portValue) : 0;
}

void CLv2Instance::SetEditorListener(EditorListener listener)
{
  SListener* next = listener ? new SListener{std::move(listener)} : nullptr;
  SListener* previous = m_listener.exchange(next);
  AwaitCalls();
  delete previous;
}

void CLv2Instance::SetGestureListener(GestureListener listener)
{
  SGestureListener* next = listener ? new SGestureListener{std::move(listener)} : nullptr;
  SGestureListener* previous = m_gestureListener.exchange(next);
  AwaitCalls();
  delete previous;
}

void CLv2Instance::AwaitCalls() const
{
  // A call that read the previous listener may still be running on the audio thread.
  while (m_calling.load() != 0)
    std::this_thread::yield();
}

void CLv2Instance::SetGoingListener(std::function<bool()> listener)
{
  const std::lock_guard<std::mutex> guard(m_goingLock);
  m_going = std::move(listener);
}

void CLv2Instance::SetUiRunner(const void* owner, UiRunner runner)
{
  const std::lock_guard<std::mutex> guard(m_goingLock);
  if (runner)
    m_uiRunner = std::make_shared<const SUiRunner>(SUiRunner{owner, std::move(runner)});
  else if (m_uiRunner != nullptr && m_uiRunner->owner == owner)
    m_uiRunner.reset();
}

void CLv2Instance::RetakePort(std::uint32_t port)
{
  if (port >= static_cast<std::uint32_t>(m_layout.controls))
    return;
  m_portsAtSave[port].store(std::numeric_limits<float>::quiet_NaN());
  m_toCompare[port].store(true);
}

bool CLv2Instance::BeginEditorOpening()
{
  const std::lock_guard<std::mutex> guard(m_goingLock);
  if (m_cleaning)
    return false;
  ++m_openings;
  return true;
}

void CLv2Instance::EndEditorOpening()
{
  // What the opening set up (the editor's fonts and skin, what reading it brought in) goes at exit
  // after the calls inside the gate have returned.
  CExitGate::CloseBeforeExitTakesDown(CExitGate::EStage::kFirstEditor);
  // Told under the lock: the cleanup that waits may delete the instance as soon as it is free.
  const std::lock_guard<std::mutex> guard(m_goingLock);
  --m_openings;
  m_openingEnded.notify_all();
}

void CLv2Instance::OnUiThread(bool atTop, const std::function<void()>& call)
{
  std::shared_ptr<const SUiRunner> runner;
  {
    const std::lock_guard<std::mutex> guard(m_goingLock);
    runner = m_uiRunner;
  }
  if (runner == nullptr || !runner->run(atTop, call))
    call();
}

void CLv2Instance::OnPluginSet(std::int32_t control, std::int32_t value)
{
  if (m_restoring.load(std::memory_order_relaxed))
    return;
  m_calling.fetch_add(1);
  if (SListener* listener = m_listener.load())
    listener->call(control, value);
  m_calling.fetch_sub(1);
}

void CLv2Instance::OnPluginGesture(std::int32_t control, bool grabbed)
{
  m_calling.fetch_add(1);
  if (SGestureListener* listener = m_gestureListener.load())
    listener->call(control, grabbed);
  m_calling.fetch_sub(1);
}

void CLv2Instance::ConnectPort(std::uint32_t port, void* data)
{
  // A port the plug-in does not have, whatever its number, is the host's mistake: ignored.
  if (port >= static_cast<std::uint32_t>(m_layout.Count()))
    return;
  const int at = static_cast<int>(port);
  if (at < m_layout.controls)
    m_controlPorts[port] = static_cast<const float*>(data);
  else if (at == m_layout.Midi())
    m_midiPort = static_cast<const LV2_Atom_Sequence*>(data);
  else if (at < m_layout.AudioOut(0))
    m_audioIn[static_cast<std::size_t>(at - m_layout.AudioIn(0))] = static_cast<const float*>(data);
  else if (at < m_layout.Count())
    m_audioOut[static_cast<std::size_t>(at - m_layout.AudioOut(0))] = static_cast<float*>(data);
}

void CLv2Instance::NotePortsSeen()
{
  // A port's value as it stands now is seen: only the host's next move of it sets the control.
  for (int port = 0; port < m_layout.controls; ++port)
  {
    const float* value = m_controlPorts[static_cast<std::size_t>(port)];
    m_seen[static_cast<std::size_t>(port)].store(
        value != nullptr ? *value : m_ports.PortValue(port, m_host->GetControlValue(m_ports.GetPort(port).control)));
  }
}

bool CLv2Instance::SameControlValue(int port, float a, float b) const
{
  if (std::isnan(a) || std::isnan(b))
    return false;
  return a == b || m_ports.ControlValue(*m_host, port, a) == m_ports.ControlValue(*m_host, port, b);
}

bool CLv2Instance::ValueUnknownToHost(std::uint32_t port, float hostShows, float& value) const
{
  if (port >= static_cast<std::uint32_t>(m_layout.controls))
    return false;
  const int at = static_cast<int>(port);
  const float seen = m_seen[port].load();
  if (m_toCompare[port].load() || std::isnan(seen) || (!std::isnan(hostShows) && !SameControlValue(at, hostShows, seen)))
    return false;
  const std::int32_t current = m_host->GetControlValue(m_ports.GetPort(at).control);
  if (m_ports.ControlValue(*m_host, at, seen) == current)
    return false;
  value = m_ports.PortValue(at, current);
  return true;
}

void CLv2Instance::ApplyPorts(bool runsAudio)
{
  for (int port = 0; port < m_layout.controls; ++port)
  {
    const float* value = m_controlPorts[static_cast<std::size_t>(port)];
    // A port to compare waits until it has a value.
    if (value == nullptr || std::isnan(*value))
      continue;
    std::atomic<bool>& compareFlag = m_toCompare[static_cast<std::size_t>(port)];
    if (!runsAudio && compareFlag.load(std::memory_order_relaxed))
      continue;
    std::atomic<float>& seen = m_seen[static_cast<std::size_t>(port)];
    // The plug-in's own changes (its editor, MIDI) stand until the host moves the port, or a restore
    // or a refused write has the port compared.
    const bool compare = compareFlag.load(std::memory_order_relaxed) && compareFlag.exchange(false);
    if (!compare && *value == seen.load(std::memory_order_relaxed))
      continue;
    seen.store(*value);
    const std::int32_t control = m_ports.GetPort(port).control;
    const std::int32_t current = m_host->GetControlValue(control);
    if (compare && SameControlValue(port, *value, m_portsAtSave[static_cast<std::size_t>(port)].load()))
    {
      // The state's value stands; a host that shows another learns it.
      if (m_ports.ControlValue(*m_host, port, *value) != current)
        OnPluginSet(control, current);
      continue;
    }
    // A port that shows what the control holds already (the plug-in's own change, echoed back by
    // the host) is not set again: its float would round the control's value.
    if (m_ports.PortValue(port, current) == *value)
      continue;
    m_host->SetControl(control, m_ports.ControlValue(*m_host, port, *value));
  }
}

void CLv2Instance::CompareEveryPortWithNone()
{
  for (int port = 0; port < m_layout.controls; ++port)
  {
    m_portsAtSave[static_cast<std::size_t>(port)].store(std::numeric_limits<float>::quiet_NaN());
    m_toCompare[static_cast<std::size_t>(port)].store(true);
  }
}

void CLv2Instance::Queue(std::int32_t offset, const SMIDIMessage& message)
{
  if (!m_queueFull && m_waitingCount == 0 && m_host->QueueMIDI(offset, message.status, message.data1, message.data2))
    return;
  m_queueFull = true;
  // Beyond the waiting room a message is lost, as one a full MIDI cable drops.
  if (m_waitingCount == m_waiting.size())
    return;
  m_waiting[(m_firstWaiting + m_waitingCount) % m_waiting.size()] = message;
  ++m_waitingCount;
}

void CLv2Instance::QueueMIDI(std::uint32_t start, std::uint32_t count)
{
  m_queueFull = false;
  for (; m_waitingCount > 0; --m_waitingCount, m_firstWaiting = (m_firstWaiting + 1) % m_waiting.size())
  {
    const SMIDIMessage& waiting = m_waiting[m_firstWaiting];
    if (!m_host->QueueMIDI(0, waiting.status, waiting.data1, waiting.data2))
    {
      m_queueFull = true;
      break;
    }
  }
  if (m_midiPort == nullptr || m_midiEvent == 0 || (m_sequenceBytes != 0 && m_sequenceBytes < sizeof(LV2_Atom)))
    return;
  // Every read stays within what the sequence claims and what the host's buffer holds: a host that
  // claims more, or an event that runs past the end, is read no further.
  std::uint64_t size = m_midiPort->atom.size;
  if (m_sequenceBytes != 0)
    size = std::min<std::uint64_t>(size, m_sequenceBytes - sizeof(LV2_Atom));
  const auto* body = reinterpret_cast<const unsigned char*>(&m_midiPort->body);
  for (std::uint64_t at = sizeof(LV2_Atom_Sequence_Body); at + sizeof(LV2_Atom_Event) <= size;)
  {
    const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + at);
    const std::uint64_t eventSize = event->body.size;
    if (eventSize > size - at - sizeof(LV2_Atom_Event))
      return;
    at += (sizeof(LV2_Atom_Event) + eventSize + 7) / 8 * 8;
    if (event->body.type != m_midiEvent)
      continue;
    const std::int64_t frame = event->time.frames;
    if (frame >= static_cast<std::int64_t>(start) + count)
      break;
    if (frame < static_cast<std::int64_t>(start))
      continue;
    // Whole channel messages only, as a MIDI file's controllers reach the host program.
    SMIDIMessage message;
    if (WavelornHost::ReadChannelMessage(static_cast<const unsigned char*>(LV2_ATOM_BODY(&event->body)),
                                         static_cast<std::size_t>(eventSize), message))
      Queue(static_cast<std::int32_t>(frame - start), message);
  }
}

bool CLv2Instance::SharesMemory() const
{
  for (const float* input : m_audioIn)
    for (const float* output : m_audioOut)
      if (input != nullptr && input == output)
        return true;
  return false;
}

void CLv2Instance::Render(std::uint32_t start, std::uint32_t count, bool copyInputs)
{
  for (std::size_t channel = 0; channel < m_audioIn.size(); ++channel)
  {
    const float* input = m_audioIn[channel] != nullptr ? m_audioIn[channel] + start : nullptr;
    if (copyInputs && input != nullptr)
    {
      std::copy(input, input + count, m_copies[channel].data());
      input = m_copies[channel].data();
    }
    // The process only reads its inputs.
    m_blockIn[channel] = const_cast<float*>(input);
  }
  for (std::size_t channel = 0; channel < m_audioOut.size(); ++channel)
    m_blockOut[channel] = m_audioOut[channel] != nullptr ? m_audioOut[channel] + start : nullptr;
  QueueMIDI(start, count);
  m_host->Render(m_blockIn.data(), m_blockOut.data(), static_cast<int>(count));
  m_display.AfterBlock(count);
}

void CLv2Instance::Run(std::uint32_t frames)
{
  ApplyPorts(frames > 0);
  if (frames == 0)
    return;
  const auto most = static_cast<std::uint32_t>(m_copyFrames);
  if (!SharesMemory() && frames <= most)
    return Render(0, frames, false);
  // An output written where its input still waits to be read: the input is read from a copy. A
  // block longer than the instance was readied for runs in pieces.
  const bool copyInputs = SharesMemory();
  for (std::uint32_t start = 0; start < frames; start += std::min(most, frames - start))
    Render(start, std::min(most, frames - start), copyInputs);
}

LV2_State_Status CLv2Instance::Save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
  if (m_map == nullptr)
  {
    m_log.Error("the host gives no URID map (" LV2_URID__map "): the state cannot be saved");
    return LV2_STATE_ERR_NO_FEATURE;
  }
  std::vector<unsigned char> chunk;
  bool saved = false;
  // Read where it pumps: a menu of the editor's open meanwhile stays open.
  OnUiThread(false, [this, &chunk, &saved] { saved = m_host->SaveState(chunk); });
  if (!saved)
  {
    m_log.Error("the plug-in gave no state to save");
    return LV2_STATE_ERR_UNKNOWN;
  }
  // Without the ports beside it, a state restored gives way to the ports the host saved, as before.
  const std::string ports = PortsText();
  store(handle, m_portsKey, ports.c_str(), ports.size() + 1, m_stringType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
  // The plug-in's own state last: a host that keeps only the last property it is given keeps it.
  return store(handle, m_stateKey, chunk.data(), chunk.size(), m_chunkType,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

std::string CLv2Instance::PortsText() const
{
  // A line a port: its symbol and its value, in the shortest text that reads back as the same float.
  std::string text;
  for (int port = 0; port < m_layout.controls; ++port)
  {
    char number[32] = {};
    const float value = m_seen[static_cast<std::size_t>(port)].load();
    const std::to_chars_result written = std::to_chars(number, number + sizeof number, value);
    if (written.ec != std::errc() || std::isnan(value))
      continue;
    text += m_ports.GetPort(port).symbol + ' ' + std::string(number, written.ptr) + '\n';
  }
  return text;
}

bool CLv2Instance::ReadPortsText(const char* text, std::size_t size)
{
  std::vector<float> values(static_cast<std::size_t>(m_layout.controls), std::numeric_limits<float>::quiet_NaN());
  const char* const end = std::find(text, text + size, '\0');
  for (const char* line = text; line < end;)
  {
    const char* const lineEnd = std::find(line, end, '\n');
    const char* const space = std::find(line, lineEnd, ' ');
    float value = 0.0f;
    const std::from_chars_result read = std::from_chars(std::min(space + 1, lineEnd), lineEnd, value);
    if (space == lineEnd || read.ec != std::errc() || read.ptr != lineEnd || !std::isfinite(value))
      return false;
    // A port of another version of the plug-in is passed by.
    const std::string symbol(line, space);
    for (int port = 0; port < m_layout.controls; ++port)
      if (m_ports.GetPort(port).symbol == symbol)
        values[static_cast<std::size_t>(port)] = value;
    line = lineEnd == end ? end : lineEnd + 1;
  }
  for (std::size_t port = 0; port < values.size(); ++port)
    m_portsAtSave[port].store(values[port]);
  return true;
}

void CLv2Instance::RestorePortsAtSave(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
  std::size_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t flags = 0;
  const void* data = retrieve(handle, m_portsKey, &size, &type, &flags);
  // A state saved before the ports were saved beside it, or by a host that kept only the state: the
  // ports as they stand are those the host sets back.
  const bool beside = data != nullptr && type == m_stringType;
  if (!beside || !ReadPortsText(static_cast<const char*>(data), size))
  {
    if (beside)
      m_log.Warning("the port values saved beside the state are damaged: the host's ports are taken as they come");
    NotePortsSeen();
    for (int port = 0; port < m_layout.controls; ++port)
      m_portsAtSave[static_cast<std::size_t>(port)].store(m_seen[static_cast<std::size_t>(port)].load());
  }
  for (int port = 0; port < m_layout.controls; ++port)
    m_toCompare[static_cast<std::size_t>(port)].store(true);
}

std::string CLv2Instance::UriText(LV2_URID urid) const
{
  const char* uri = m_unmap != nullptr ? m_unmap->unmap(m_unmap->handle, urid) : nullptr;
  return uri != nullptr ? std::string(uri) : "URID " + std::to_string(urid) + " (the host gives no URID unmap)";
}

LV2_State_Status CLv2Instance::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
  if (m_map == nullptr)
  {
    m_log.Error("the host gives no URID map (" LV2_URID__map "): the state cannot be restored");
    return LV2_STATE_ERR_NO_FEATURE;
  }
  // The ports are compared once the state is in: a block that runs meanwhile (a host that restores
  // beside run()) leaves the controls to the state, also one a restore before left to compare. A
  // preset of ports alone, or a state refused, leaves every port to the host (lilv restores a
  // preset's state, with none of the plug-in's properties, before it sets the ports).
  for (int port = 0; port < m_layout.controls; ++port)
    m_toCompare[static_cast<std::size_t>(port)].store(false);
  std::size_t size = 0;
  std::uint32_t type = 0;
  std::uint32_t flags = 0;
  const void* data = retrieve(handle, m_stateKey, &size, &type, &flags);
  if (data == nullptr)
  {
    CompareEveryPortWithNone();
    return LV2_STATE_SUCCESS;
  }
  if (!RestoreChunk(data, size, type))
  {
    CompareEveryPortWithNone();
    return type != m_chunkType ? LV2_STATE_ERR_BAD_TYPE : LV2_STATE_ERR_UNKNOWN;
  }
  RestorePortsAtSave(retrieve, handle);
  return LV2_STATE_SUCCESS;
}

bool CLv2Instance::RestoreChunk(const void* data, std::size_t size, std::uint32_t type)
{
  if (type != m_chunkType)
  {
    m_log.Error("the state the host saved is of type " + UriText(type) + ", not a chunk of bytes (" LV2_ATOM__Chunk
                "); nothing was restored");
    return false;
  }
  std::vector<unsigned char> chunk;
  std::string error;
  using WavelornHost::EStateReader;
  if (!WavelornHost::ReadStateChunk(std::string(static_cast<const char*>(data), size), "the state the host saved",
                                    chunk, error, EStateReader::kLv2Host))
  {
    m_log.Error(error + "; nothing was restored");
    return false;
  }
  std::string skipped;
  // The editor's window state is restored too: with no menu or dialog of the editor's left open
  // over what it changes.
  auto restored = WavelornHost::ERestored::kFailed;
  OnUiThread(true, [&] {
    m_restoring.store(true);
    restored = WavelornHost::RestoreState(*m_host, chunk, skipped, error, EStateReader::kLv2Host);
    m_restoring.store(false);
  });
  switch (restored)
  {
  case WavelornHost::ERestored::kWhole:
    return true;
  case WavelornHost::ERestored::kInPart:
    m_log.Warning("the plug-in did not take all of the state the host saved (damaged or from another version); not "
                  "restored as stored: " +
                  skipped);
    return true;
  case WavelornHost::ERestored::kRefused:
    m_log.Error("the plug-in refused the state the host saved (damaged, or not one of its states); nothing was "
                "restored");
    return false;
  case WavelornHost::ERestored::kFailed:
    m_log.Error("the state the host saved: " + error + "; nothing was restored");
    return false;
  }
  return false;
}

} // namespace WavelornLV2
