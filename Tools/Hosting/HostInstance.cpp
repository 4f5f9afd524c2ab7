/*
 * Drives a single plug-in instance on behalf of the host. Create has to succeed before the other
 * calls, since they use m_process without checking it. Control texts pass through ParseValue into
 * 32-bit control values, which SetControl hands to the plug-in; changes the plug-in makes itself
 * come back through the OnControl callbacks, which sort them into recorded points, a counter and
 * listeners. Each Render advances m_frames, the clock that stamps those recorded points. State
 * travels as a byte vector that starts with a chunk header, and its sizes are checked on both the
 * way out and the way in.
 */
#include "HostInstance.h"

#include "InputText.h"
#include "PluginModule.h"

#include "Platform/RTAS/ControlValue.h"
#include "Platform/RTAS/PlugInChunk.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace WavelornHost {

namespace {

// SaveState asks for this kind and stamps it into the header, and LoadState refuses any other, so
// changing it would make states stored earlier unloadable.
constexpr OSType kStateChunkType = MakeOSType('v', 'y', 'r', 'n');
constexpr std::int32_t kTextLength = 256;
// Bounds the search in ParseValue, which fetches the text of every step until one matches.
constexpr std::int32_t kMaxSteps = 1024;
// Continuous controls may still show list texts; their values are looked up at this many points.
constexpr std::int32_t kTextProbes = 129;
// The most values --list spells out for a control.
constexpr std::int32_t kMaxListedTexts = 16;

std::string Lower(std::string text)
{
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text)
{
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return "";
  // The last position exists because a first one was found. For "  ab " first is 2 and last is 3,
  // so two characters are kept.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Lays the chunk header over the bytes without copying. Callers check that the vector holds a
// whole header before reading fields, and take the pointer anew after a resize, which may move the
// bytes.
SFicPlugInChunk* AsChunk(std::vector<unsigned char>& bytes)
{
  return reinterpret_cast<SFicPlugInChunk*>(bytes.data());
}

} // namespace

// n must be at least 2, as the range is divided into n - 1 gaps. With n = 3 the steps are
// -2147483648, 0 and 2147483647.
std::int32_t StepValue(std::int32_t k, std::int32_t n)
{
  const double c = std::floor(static_cast<double>(k) / (n - 1) * 4294967295.0 - 2147483648.0 + 0.5);
  return static_cast<std::int32_t>(std::min(c, 2147483647.0));
}

// Inverse of StepValue, again for n of at least 2. With n = 2 the value -1 sits just under
// position 0.5 and gives step 0, while 0 sits just above it and gives step 1.
std::int32_t NearestStep(std::int32_t value, std::int32_t n)
{
  const double position = (static_cast<double>(value) + 2147483648.0) / 4294967295.0 * (n - 1);
  return static_cast<std::int32_t>(std::floor(position + 0.5));
}

CHostInstance::~CHostInstance()
{
  // Also covers a Create that failed halfway, because the pointer is stored before the later
  // checks; when no process was made, deleting null does nothing.
  delete m_process;
}

bool CHostInstance::Create(const CEffectType& type, int sampleRate, std::string& error)
{
  std::string failure;
  CProcess* created = type.CreateProcess(failure);
  if (created == nullptr)
  {
    error = "the plug-in could not create an instance" + (failure.empty() ? std::string() : ": " + failure);
    return false;
  }
  // Stored at once, so that the destructor frees the instance on each failure return below.
  m_process = static_cast<CEffectProcess*>(created);
  if (m_process->GetRTASPart() == nullptr)
  {
    error = "the plug-in's instance has no render hook";
    return false;
  }
  m_inputs = type.GetInputChannelCount();
  m_outputs = type.GetOutputChannelCount();
  // The control host, channel counts and rate are set before Initialize, so they are already in
  // place while it runs.
  m_process->SetControlHost(this);
  m_process->SetHostChannelCounts(static_cast<std::int16_t>(m_inputs), static_cast<std::int16_t>(m_outputs));
  m_process->SetInitialSampleRate(sampleRate);
  const std::int32_t result = m_process->Initialize();
  if (result != kPI_NoError)
  {
    error = "the plug-in failed to initialise (" + ResultText(result) + ")";
    return false;
  }
  if (CEffectMIDIOtherBufferedNode* input = InputNode())
    input->SetPorts(1, 0);
  // Known here, not from each change's name: the plug-in sets controls on the audio thread.
  m_isOutput.assign(static_cast<std::size_t>(m_process->GetNumControls()) + 1, false);
  // Controls count from 1, so the vector has one entry more than there are controls and entry 0
  // stays unused. rfind with position 0 tests only the start of the name.
  for (std::int32_t i = 1; i <= m_process->GetNumControls(); ++i)
    m_isOutput[static_cast<std::size_t>(i)] = GetControlName(i).rfind("OUT:", 0) == 0;
  return true;
}

// Takes the first node that is not an output, or null when the plug-in has no MIDI part or no such
// node. The cast is unchecked: it relies on input nodes being of the buffered type.
CEffectMIDIOtherBufferedNode* CHostInstance::InputNode() const
{
  CEffectProcessMIDI* midi = m_process->GetMIDIPart();
  if (midi == nullptr)
    return nullptr;
  for (CEffectMIDINode* node : midi->GetMIDINodes())
    if (!node->IsOutput())
      return static_cast<CEffectMIDIOtherBufferedNode*>(node);
  return nullptr;
}

CEffectMIDIRTASBufferedOutputNode* CHostInstance::OutputNode() const
{
  CEffectProcessMIDI* midi = m_process->GetMIDIPart();
  if (midi == nullptr)
    return nullptr;
  for (CEffectMIDINode* node : midi->GetMIDINodes())
    if (node->IsOutput())
      return static_cast<CEffectMIDIRTASBufferedOutputNode*>(node);
  return nullptr;
}

std::string CHostInstance::GetControlName(std::int32_t index) const
{
  const CPluginControl* control = m_process->GetControl(index);
  if (control == nullptr)
    return "";
  char name[kTextLength] = {};
  control->GetNameOfLength(name, kTextLength);
  return name;
}

// Compares without regard to case and ignores blanks around the wanted name. If two controls share
// a name, the lower number wins.
std::int32_t CHostInstance::FindControl(const std::string& name) const
{
  const std::string wanted = Lower(Trim(name));
  for (std::int32_t i = 1; i <= m_process->GetNumControls(); ++i)
    if (Lower(GetControlName(i)) == wanted)
      return i;
  return 0;
}

std::string CHostInstance::GetValueText(std::int32_t index, std::int32_t value) const
{
  const CPluginControl* control = m_process->GetControl(index);
  if (control == nullptr)
    return "";
  char text[kTextLength] = {};
  control->GetValueText(text, kTextLength, value);
  return text;
}

// Tries the step texts first, then on/off, then a number, so a step whose text looks like a number
// is matched as text before the number is interpreted. value is written only when the result is
// true, and note only when the value had to be adjusted.
bool CHostInstance::ParseValue(std::int32_t index, const std::string& text, std::int32_t& value,
                               std::string* note) const
{
  const CPluginControl* control = m_process->GetControl(index);
  if (control == nullptr)
    return false;
  const std::string wanted = Lower(Trim(text));
  const std::int32_t steps = control->GetNumSteps();
  // A continuous control may report steps too: its step texts are searched below, but a number
  // given for it is not snapped.
  const bool stepped = steps >= 2 && steps <= kMaxSteps && !control->IsContinuous();
  if (steps >= 2 && steps <= kMaxSteps)
  {
    for (std::int32_t k = 0; k < steps; ++k)
    {
      const std::int32_t candidate = StepValue(k, steps);
      if (Lower(Trim(GetValueText(index, candidate))) == wanted)
      {
        value = candidate;
        return true;
      }
    }
    // Reached only when the control's own two texts did not match, so a control that words its
    // states differently still takes these.
    if (steps == 2 && (wanted == "on" || wanted == "off"))
    {
      value = StepValue(wanted == "on" ? 1 : 0, 2);
      return true;
    }
  }
  double number = 0.0;
  if (!ReadWholeNumber(wanted, number))
  {
    // Probing for words is left to controls with fewer than two steps; for others, a text that
    // matched no step and is no number is refused.
    if (steps >= 2)
      return false;
    // The first run of points showing the text; an end of the range when the run reaches it,
    // else the run's middle.
    std::int32_t first = -1;
    std::int32_t last = -1;
    for (std::int32_t k = 0; k < kTextProbes; ++k)
    {
      const bool shows = Lower(Trim(GetValueText(index, StepValue(k, kTextProbes)))) == wanted;
      if (shows && first < 0)
        first = k;
      if (shows)
        last = k;
      else if (first >= 0)
        break;
    }
    if (first < 0)
      return false;
    // A run over probes 40 to 50 gives 45. A run from probe 0 gives the range's minimum and one
    // ending at probe 128 its maximum, so a text naming an end sets exactly that end. A text shown
    // at all probes counts as starting at 0.
    const std::int32_t k = first == 0 ? 0 : (last == kTextProbes - 1 ? last : (first + last) / 2);
    value = StepValue(k, kTextProbes);
    return true;
  }
  if (std::isnan(number))
    return false;
  // A two-state control that reads no numbers of its own (the bypass) takes them from 0 to 1.
  const bool ownNumbers = !(steps == 2 && control->TextToValue("0") == control->TextToValue("1"));
  std::int32_t read = 0;
  // An infinite number passes the nan test but is reported as outside the range.
  bool outside = !std::isfinite(number);
  if (ownNumbers)
  {
    read = control->TextToValue(wanted.c_str());
    if (!outside && (read == INT32_MIN || read == INT32_MAX))
    {
      // At an end of the range: a number a little further inside that still gives the end lay
      // beyond it.
      const double inward = (read == INT32_MIN ? 1e-5 : -1e-5) * std::max(1.0, std::fabs(number));
      // For a range of 0 to 100, "150" reads as the maximum and so does 149.9985, so it lay
      // outside; "100" is nudged to 99.999, which reads lower, so it was exactly the end. 17
      // digits keep the small shift from being rounded away.
      char nudged[40];
      std::snprintf(nudged, sizeof(nudged), "%.17g", number + inward);
      outside = control->TextToValue(nudged) == read;
    }
  }
  else
  {
    outside = outside || number < 0.0 || number > 1.0;
    read = FloatToControlValue(static_cast<float>(number), 0.0f, 1.0f);
  }
  value = read;
  if (stepped)
    value = StepValue(NearestStep(read, steps), steps);
  // Being outside takes precedence over lying between steps when both apply. The text shown is
  // that of the final value, after snapping.
  if (note != nullptr && (outside || value != read))
    *note = GetControlName(index) + ": " + Shown(Trim(text)) +
            (outside ? " is outside the range" : " lies between steps") + "; set to " + GetValueText(index, value);
  return true;
}

void CHostInstance::SetControl(std::int32_t index, std::int32_t value)
{
  m_process->OnControlValueChanged(index, value);
}

std::int32_t CHostInstance::GetControlValue(std::int32_t index) const
{
  const CPluginControl* control = m_process->GetControl(index);
  // The 0 for an unknown control is also a valid value, the middle of the range, so it cannot
  // serve as a test for existence.
  return control != nullptr ? control->GetValue() : 0;
}

bool CHostInstance::IsTouched(std::int32_t index) const
{
  const CPluginControl* control = m_process->GetControl(index);
  return control != nullptr && control->IsTouched();
}

std::vector<std::string> CHostInstance::GetValueTexts(std::int32_t index) const
{
  const CPluginControl* control = m_process->GetControl(index);
  if (control == nullptr)
    return {};
  const std::int32_t steps = control->GetNumSteps();
  const bool stepped = steps >= 2 && steps <= kMaxListedTexts && !control->IsContinuous();
  // A continuous control's texts are listed only when they are a few words, not numbers.
  std::vector<std::string> texts;
  // A control with more than 16 steps is probed at 129 points like a continuous one, and then
  // falls under the same rule against empty or numeric texts.
  const std::int32_t points = stepped ? steps : kTextProbes;
  for (std::int32_t k = 0; k < points; ++k)
  {
    const std::string text = Trim(GetValueText(index, StepValue(k, points)));
    double number = 0.0;
    if (!stepped && (text.empty() || ReadWholeNumber(text, number)))
      return {};
    if (std::find(texts.begin(), texts.end(), text) == texts.end())
      texts.push_back(text);
    // More than 16 different texts give an empty list rather than a shortened one.
    if (texts.size() > static_cast<std::size_t>(kMaxListedTexts))
      return {};
  }
  return texts;
}

std::string CHostInstance::ListTexts(std::int32_t index) const
{
  const std::vector<std::string> texts = GetValueTexts(index);
  std::string list;
  for (const std::string& text : texts)
    list += (list.empty() ? "" : ", ") + text;
  return list;
}

std::string CHostInstance::DescribeControls() const
{
  std::ostringstream out;
  for (std::int32_t i = 1; i <= m_process->GetNumControls(); ++i)
  {
    const CPluginControl* control = m_process->GetControl(i);
    out << "  " << i << ": " << GetControlName(i) << " = " << GetValueText(i, control->GetValue());
    const std::int32_t steps = control->GetNumSteps();
    const bool continuous = control->IsContinuous() || steps < 2;
    if (continuous)
      out << " (continuous";
    else
      out << " (" << steps << " steps";
    const std::string texts = ListTexts(i);
    out << (texts.empty() ? "" : ": " + texts) << ")\n";
  }
  return out.str();
}

void CHostInstance::SetSampleRate(int rate)
{
  m_process->OnSampleRateChanged(rate);
}

bool CHostInstance::PrepareForBlocks(int frames, std::string& error)
{
  // A request for 20000 frames prepares 8192. After that, a smaller or equal request returns early
  // without reaching the plug-in.
  const int wanted = std::min(frames, kMostPreparedFrames);
  if (wanted <= m_preparedFrames)
    return true;
  const std::int32_t result = m_process->GetRTASPart()->ReserveBuffers(wanted);
  if (result != kPI_NoError)
  {
    error = "the plug-in could not ready its buffers for blocks of " + std::to_string(wanted) + " frames (" +
            ResultText(result) + ")";
    return false;
  }
  // Updated only after success, so a failed call can be tried again with the same size.
  m_preparedFrames = wanted;
  return true;
}

void CHostInstance::Render(float** inputs, float** outputs, int count)
{
  m_process->GetRTASPart()->RenderAudio(inputs, outputs, count);
  // Advanced after the block, so points recorded during it carry the frame at which the block
  // starts: with blocks of 512, those of the second block are stamped 512.
  m_frames += count;
}

bool CHostInstance::QueueMIDI(std::int32_t offset, unsigned char status, unsigned char data1, unsigned char data2)
{
  const unsigned char bytes[] = {status, data1, data2};
  SMIDIMessage message;
  // Only the status and the data bytes it calls for are passed on: two bytes for a program change,
  // three for a note-on.
  if (!ReadChannelMessage(bytes, static_cast<std::size_t>(ChannelDataBytes(status)) + 1, message))
    return true;
  CEffectMIDIOtherBufferedNode* input = InputNode();
  if (input == nullptr || !input->DeliverEvent(offset, message.status, message.data1, message.data2))
    return false;
  // Counts only messages the node accepted, not dropped or refused ones.
  ++m_queuedMIDI;
  return true;
}

std::vector<MIDIPacket> CHostInstance::TakeMIDIOutput()
{
  CEffectMIDIRTASBufferedOutputNode* output = OutputNode();
  if (output == nullptr)
    return {};
  return output->Drain();
}

bool CHostInstance::IsOutputControl(std::int32_t index) const
{
  // The name lookup serves indexes outside the table, which is still empty while Initialize runs.
  // Afterwards the table answers without building a string.
  return index > 0 && static_cast<std::size_t>(index) < m_isOutput.size() ? m_isOutput[static_cast<std::size_t>(index)]
                                                                          : GetControlName(index).rfind("OUT:", 0) == 0;
}

// An ordinary control that nobody touches is counted and reported but not recorded; an output
// control is recorded but neither counted nor reported.
void CHostInstance::OnControlValueSet(std::int32_t index, std::int32_t value)
{
  const bool output = IsOutputControl(index);
  if (m_recording && (IsTouched(index) || output))
    m_recorded.push_back({m_frames, index, value});
  // Relaxed order is enough, as the number stands alone and no other data is published through it.
  if (!output)
    m_setByPlugin.fetch_add(1, std::memory_order_relaxed);
  if (!output && m_listener)
    m_listener(index, value);
}

void CHostInstance::OnProcessMessage(const char* text)
{
  if (m_messageListener)
    m_messageListener(text);
  else
    std::fprintf(stderr, "wavelorn-host: note: %s\n", text);
}

void CHostInstance::OnControlTouched(std::int32_t index)
{
  TellGesture(index, true);
}

void CHostInstance::OnControlReleased(std::int32_t index)
{
  TellGesture(index, false);
}

void CHostInstance::TellGesture(std::int32_t index, bool grabbed)
{
  if (m_gestureListener && !IsOutputControl(index))
    m_gestureListener(index, grabbed);
}

// On a false return chunk may already have been overwritten, so callers should not go on using its
// earlier content.
bool CHostInstance::SaveState(std::vector<unsigned char>& chunk)
{
  std::int32_t size = 0;
  if (m_process->GetChunkSize(kStateChunkType, &size) != kPI_NoError || size < kPlugInChunkHeaderSize + 1)
    return false;
  // The zero fill is what lets the final check notice a chunk the plug-in never wrote to.
  chunk.assign(static_cast<std::size_t>(size), 0);
  AsChunk(chunk)->fSize = size;
  AsChunk(chunk)->fChunkID = kStateChunkType;
  if (m_process->GetChunk(kStateChunkType, AsChunk(chunk)) != kPI_NoError)
    return false;
  const std::int32_t written = AsChunk(chunk)->fSize;
  // The plug-in may use less than it asked for, and the rest is cut off, but it must leave at
  // least one character and the closing zero after the header.
  if (written <= kPlugInChunkHeaderSize + 1 || written > size)
    return false;
  chunk.resize(static_cast<std::size_t>(written));
  // A chunk left as it was given holds no text: storing it would lose the state.
  return chunk[kPlugInChunkHeaderSize] != 0 && chunk.back() == 0;
}

// chunk is taken by value, so the plug-in works on this copy and the caller's bytes stay as they
// were.
bool CHostInstance::LoadState(std::vector<unsigned char> chunk, std::string& error, EStateReader reader)
{
  const SStateWords& words = StateWords(reader);
  if (chunk.size() < static_cast<std::size_t>(kPlugInChunkHeaderSize))
  {
    error = words.tooShort;
    return false;
  }
  const SFicPlugInChunk* header = AsChunk(chunk);
  // The first comparison also catches a negative size before the cast could turn it into a huge
  // one. Bytes beyond the stated size are accepted.
  if (header->fSize < kPlugInChunkHeaderSize || static_cast<std::size_t>(header->fSize) > chunk.size())
  {
    error = words.sizeMismatch;
    return false;
  }
  if (header->fChunkID != kStateChunkType)
  {
    error = words.otherKind(header->fChunkID, kStateChunkType);
    return false;
  }
  // Running out of memory inside the plug-in comes back as its general error: the library has no
  // result of its own for it.
  const std::int32_t result = m_process->SetChunk(kStateChunkType, AsChunk(chunk));
  if (result != kPI_NoError)
  {
    error = "the plug-in could not take the state (" + ResultText(result) + ")";
    return false;
  }
  return true;
}

bool CHostInstance::CompareState(std::vector<unsigned char> chunk)
{
  // A negative size becomes huge in the cast and so fails this test too.
  if (chunk.size() < static_cast<std::size_t>(kPlugInChunkHeaderSize) ||
      static_cast<std::size_t>(AsChunk(chunk)->fSize) > chunk.size())
    return false;
  bool equal = false;
  // An error from the plug-in counts as "not equal", whatever it left in the flag.
  return m_process->CompareChunk(AsChunk(chunk), &equal) == kPI_NoError && equal;
}

} // namespace WavelornHost
