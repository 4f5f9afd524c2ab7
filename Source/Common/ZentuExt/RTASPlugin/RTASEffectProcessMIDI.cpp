// MIDI continuous controllers: incoming control changes drive the input parameters through their
// adapters; output parameters are sent as control changes at the output-data pace.

#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Zentu/Math/Function.h"
#include "Zentu/Math/ResponseCurves.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ZentuExt {
namespace RTASPlugin {

namespace {

constexpr unsigned char kControlChange = 0xB0;
constexpr float kControllerScale = 0.007874016f; // 1 / 127
constexpr const char* kOutputNodeSuffix = " Out";

// Shapes x with the curve's forward function; a curve without one leaves x unchanged.
float Forward(int curve, float x)
{
  const Zentu::Math::IFunction* forward = nullptr;
  const Zentu::Math::IFunction* inverse = nullptr;
  Zentu::Math::GetResponseCurveFunctions(curve, forward, inverse);
  return forward != nullptr ? forward->Evaluate(x) : x;
}

} // namespace

// A node that fails to register is dropped again, so a null pointer is what tells ReadMIDIInput
// and SendMIDIOutput to do nothing.
void CRTASEffectProcess::SetUpMIDINodes()
{
  m_midiPorts = true;
  const char* productName = m_internals.GetProductInfo().GetName();
  const std::string name = productName != nullptr ? productName : "";

  // The node is given m_midiEvents as its buffer, the same array ReadMIDIInput parses. The
  // capacity counts events, not bytes.
  m_midiInput =
      std::make_unique<CEffectMIDIOtherBufferedNode>(this, name.c_str(), m_midiEvents.data(), kMIDIEventCapacity);
  if (!RegisterMIDINode(m_midiInput.get()))
    m_midiInput.reset();

  if (m_outputAdapters.Count() > 0)
  {
    m_midiOutput = std::make_unique<CEffectMIDIRTASBufferedOutputNode>(this, (name + kOutputNodeSuffix).c_str(),
                                                                       kMIDIOutputCapacity);
    if (!RegisterMIDINode(m_midiOutput.get()))
      m_midiOutput.reset();
  }
}

void CRTASEffectProcess::ReadMIDIInput(std::int32_t count)
{
  if (m_midiInput == nullptr)
    return;
  m_midiInput->UpdateRouting(GetMIDIRouting());
  if (!m_midiInput->HasPorts())
    return;
  const int events = m_midiInput->FetchEvents(GetLibraryTime(), count);

  auto& controller = m_internals.GetMIDIController();
  // Settings change on other threads; each is read as one consistent set.
  const auto& settings = controller.GetInputCCSettingsList().GetElements();
  bool received = false;
  int lastChannel = 0;
  int lastController = 0;
  int lastValue = 0;
  for (int e = 0; e < events; ++e)
  {
    const unsigned char* event = m_midiEvents.data() + e * CEffectMIDIOtherBufferedNode::kEventSize;
    const unsigned char status = event[CEffectMIDIOtherBufferedNode::kStatusOffset];
    // The low four bits carry the channel, so they are masked off before the compare: 0xB3 is a
    // control change on channel 4.
    if ((status & 0xF0) != kControlChange)
      continue;
    const int channel = (status & 0x0F) + 1;
    const int number = event[CEffectMIDIOtherBufferedNode::kStatusOffset + 1] & 0x7F;
    const int value = event[CEffectMIDIOtherBufferedNode::kStatusOffset + 2] & 0x7F;
    received = true;
    lastChannel = channel;
    lastController = number;
    lastValue = value;
    // The settings and the adapters are paired by index, so the shorter list sets the limit.
    const int mapped = std::min(settings.GetSize(), m_inputAdapters.Count());
    for (int i = 0; i < mapped; ++i)
    {
      const auto setting = settings[i].GetValues();
      if (!setting.enabled || setting.number != number)
        continue;
      // Channels count from 1 here, which leaves 0 in a setting to mean any channel.
      if (setting.channel != 0 && setting.channel != channel)
        continue;
      // Value 64 gives about 0.504; with no curve function and a range of 0 to 10 the parameter
      // becomes about 5.04. The loop goes on after a match, so one controller can drive several
      // parameters.
      const float y = Forward(setting.curve, static_cast<float>(value) * kControllerScale);
      m_inputAdapters.Adapter(i).SetValue(setting.min + y * (setting.max - setting.min));
    }
  }
  // Only the block's last control change is published, whether or not a setting matched it.
  if (received)
  {
    m_lastMIDIMessage.SetChannel(lastChannel);
    m_lastMIDIMessage.SetController(lastController);
    m_lastMIDIMessage.SetValue(lastValue);
    controller.GetLastMessageHolder().Set(m_lastMIDIMessage, /*force*/ true);
  }
}

void CRTASEffectProcess::SendMIDIOutput(int index, float value)
{
  if (m_midiOutput == nullptr)
    return;
  const auto& settings = m_internals.GetMIDIController().GetOutputCCSettingsList().GetElements();
  if (index >= settings.GetSize())
    return;
  const auto setting = settings[index].GetValues();
  if (!setting.enabled)
    return;
  // Only what a MIDI byte can carry goes out.
  const int channel = setting.channel;
  const int number = setting.number;
  if (channel < 1 || channel > 16 || number < 0 || number > 127)
    return;

  // With equal limits the difference stays undivided, which avoids a division by zero, and the
  // clamp below still brings it into 0 to 1.
  float x = value - setting.min;
  if (setting.min != setting.max)
    x = x / (setting.max - setting.min);
  // The negated compare also catches NaN, which becomes 0.
  if (x > 1.0f)
    x = 1.0f;
  else if (!(x >= 0.0f))
    x = 0.0f;
  // Adding 0.5 makes the truncating cast below round to nearest: 0.5 gives 64.0 and sends 64,
  // while 0.25 gives 32.25 and sends 32.
  double scaled = static_cast<double>(Forward(setting.curve, x)) * 127.0 + 0.5;
  // Written as a negation so that a NaN from the curve becomes 127 and never reaches the integer
  // cast, where it would be undefined.
  if (!(scaled < 127.0))
    scaled = 127.0;
  if (!(scaled >= 0.0))
    scaled = 0.0;

  // The packet holds a 4-byte offset, a 4-byte length, then the three MIDI bytes from position 8;
  // the rest stays zero.
  unsigned char packet[CEffectMIDIRTASBufferedOutputNode::kPacketSize] = {};
  const std::int32_t offset = 0;
  const std::int32_t length = 3;
  std::memcpy(packet, &offset, sizeof(offset));
  std::memcpy(packet + 4, &length, sizeof(length));
  // Channel 1 gives status 0xB0 and channel 16 gives 0xBF; the range check above keeps the sum
  // within the control change statuses.
  packet[8] = static_cast<unsigned char>(kControlChange + channel - 1);
  packet[9] = static_cast<unsigned char>(number);
  packet[10] = static_cast<unsigned char>(static_cast<int>(scaled));
  // A full node drops the packet: the next period sends the value again.
  m_midiOutput->PostPacket(packet);
}

} // namespace RTASPlugin
} // namespace ZentuExt
