// Drives an instance of the LV2 plug-in with arbitrary atom sequences on its MIDI port: events of
// any time (out of order, before the block, past it, negative), any type and size, any MIDI bytes,
// and sequences of any size, each one placed so that it ends where an unreadable page starts. The
// instance runs blocks of any size up to three times the host's largest, its buffers apart or
// shared, with or without a state that maps a controller. Nothing may crash, hang or read past
// the sequence the host gave.

#include "Lv2FuzzHost.h"

#include "Host/StateChunk.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Lv2Fuzz;

constexpr std::size_t kMostSequenceBytes = 16384;
constexpr std::int32_t kMostBlock = 1024;

void RestoreMapping(CInstance& instance)
{
  // Controller 7 of channel 1 moves the fifth control.
  static const std::string chunk = ZentuTest::StateChunk(
      "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
      "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
      "<setting4><channel>1</channel><version>1</version><number>7</number><enabled>1</enabled>"
      "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>");
  const auto* state = static_cast<const LV2_State_Interface*>(instance.Extension(LV2_STATE__interface));
  const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle, std::uint32_t, std::size_t* size,
                                                  std::uint32_t* type, std::uint32_t* flags) -> const void* {
    *size = chunk.size();
    *type = Features().Map(LV2_ATOM__Chunk);
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return chunk.data();
  };
  if (state == nullptr || state->restore(instance.Handle(), retrieve, nullptr, 0, nullptr) != LV2_STATE_SUCCESS)
    std::abort();
}

// An event's time in frames: mostly within or near the block, else anything.
std::int64_t ConsumeTime(FuzzedDataProvider& input, std::uint32_t frames)
{
  switch (input.ConsumeIntegralInRange(0, 3))
  {
  case 0:
    return input.ConsumeIntegralInRange<std::int64_t>(0, frames);
  case 1:
    return input.ConsumeIntegralInRange<std::int64_t>(-2, 2) + frames;
  case 2:
    return input.ConsumeIntegralInRange<std::int64_t>(-2, 2);
  default:
    return input.ConsumeIntegral<std::int64_t>();
  }
}

// The sequence's events, each whole and padded as a host writes them: the body (after the
// sequence's own header) in bytes.
std::vector<unsigned char> ConsumeEvents(FuzzedDataProvider& input, std::uint32_t frames)
{
  const LV2_URID midi = Features().Map(LV2_MIDI__MidiEvent);
  const LV2_URID integer = Features().Map(LV2_ATOM__Int);
  std::vector<unsigned char> body;
  const int count = input.ConsumeIntegralInRange(0, 200);
  for (int e = 0; e < count && input.remaining_bytes() > 0; ++e)
  {
    LV2_Atom_Event event{};
    event.time.frames = ConsumeTime(input, frames);
    const int kind = input.ConsumeIntegralInRange(0, 7);
    event.body.type = kind < 6 ? midi : kind == 6 ? integer : input.ConsumeIntegral<std::uint32_t>();
    std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 8));
    // A controller of channel 1 most of the time, so that the mapped one is met.
    if (kind < 3 && !bytes.empty())
      bytes[0] = 0xB0;
    event.body.size = static_cast<std::uint32_t>(bytes.size());
    const std::size_t at = body.size();
    body.resize(at + lv2_atom_pad_size(static_cast<std::uint32_t>(sizeof event + bytes.size())), 0);
    std::memcpy(&body[at], &event, sizeof event);
    if (!bytes.empty())
      std::memcpy(&body[at + sizeof event], bytes.data(), bytes.size());
  }
  return body;
}

// A sequence for the next block at the end of memory, the port connected to it. Unless the host
// keeps to the contract only, its body may be any bytes: events that claim more than is left.
void ConnectSequence(FuzzedDataProvider& input, CInstance& instance, CGuardedBytes& memory, std::uint32_t frames)
{
  const bool raw = !IsWellFormedOnly() && input.ConsumeBool();
  std::vector<unsigned char> body =
      raw ? input.ConsumeBytes<unsigned char>(input.ConsumeIntegralInRange<std::size_t>(0, 4096))
          : ConsumeEvents(input, frames);
  const std::size_t used = sizeof(LV2_Atom_Sequence) + body.size();
  // Its start 64-bit aligned, as every atom is; a raw body's last bytes are then the memory's last.
  const std::size_t total = std::min(kMostSequenceBytes, (used + 7) / 8 * 8);
  unsigned char* start = memory.End(total);
  std::memset(start, 0, total);
  LV2_Atom_Sequence head{};
  head.atom.type = Features().Map(LV2_ATOM__Sequence);
  head.atom.size = static_cast<std::uint32_t>(std::min(used, total) - sizeof(LV2_Atom));
  if (raw)
  {
    // Any size up to the bytes there are, any type, any unit.
    head.atom.size = input.ConsumeIntegralInRange<std::uint32_t>(0, head.atom.size);
    if (input.ConsumeBool())
      head.atom.type = input.ConsumeIntegral<std::uint32_t>();
    head.body.unit = input.ConsumeBool() ? Features().Map(LV2_ATOM__beatTime) : 0;
  }
  // A raw body's bytes end where the memory does; events, padded, fill it from the header on.
  if (!body.empty())
    std::memcpy(start + total - body.size(), body.data(), body.size());
  std::memcpy(start, &head, sizeof head);
  instance.Connect(kMidiPort, start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static CGuardedBytes memory(kMostSequenceBytes);
  FuzzedDataProvider input(data, size);
  const int channels = input.ConsumeBool() ? 2 : 1;
  const std::int32_t maxBlock = input.PickValueInArray({1, 7, 64, 256, kMostBlock});
  // Half the instances with a controller mapped.
  const bool mapped = input.ConsumeBool();
  CInstance* kept = KeptInstance(channels, false, maxBlock, 48000.0, mapped ? 1 : 0, [mapped](CInstance& made) {
    if (mapped)
      RestoreMapping(made);
  });
  if (kept == nullptr)
    std::abort();
  CInstance& instance = *kept;

  static float controls[kControls] = {};
  for (std::uint32_t port = 0; port < kControls; ++port)
    instance.Connect(port, &controls[port]);
  const auto most = static_cast<std::size_t>(3 * maxBlock);
  std::vector<std::vector<float>> in(static_cast<std::size_t>(channels), std::vector<float>(most));
  std::vector<std::vector<float>> out = in;
  for (int runs = input.ConsumeIntegralInRange(1, 4); runs > 0 && input.remaining_bytes() > 0; --runs)
  {
    const auto frames = input.ConsumeIntegralInRange<std::uint32_t>(0, static_cast<std::uint32_t>(most));
    const bool inPlace = input.ConsumeBool();
    for (int c = 0; c < channels; ++c)
    {
      std::vector<float>& buffer = in[static_cast<std::size_t>(c)];
      for (std::uint32_t n = 0; n < frames; ++n)
        buffer[n] = static_cast<float>(std::sin(0.05 * n + c));
      instance.Connect(AudioIn(c), buffer.data());
      instance.Connect(AudioOut(channels, c), inPlace ? buffer.data() : out[static_cast<std::size_t>(c)].data());
    }
    if (input.ConsumeIntegralInRange(0, 7) == 0)
      instance.Connect(kMidiPort, nullptr);
    else
      ConnectSequence(input, instance, memory, frames);
    instance.Run(frames);
  }
  return 0;
}
