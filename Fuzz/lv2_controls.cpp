// Drives an instance of the LV2 plug-in as a careless host might: control ports at any float (NaN,
// infinities, far out of range, denormals), moved between blocks; blocks of any size up to three
// times the host's largest (or with no largest given); inputs and outputs apart, in place or
// crosswise; audio of any floats; a host with or without a URID map and at odd rates. Unless the
// host keeps to the contract only, it also connects port numbers the plug-in does not have.
// Nothing may crash or hang.

#include "Lv2FuzzHost.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace Lv2Fuzz;

constexpr std::int32_t kMostBlock = 2048;

// The rates a host may ask for, the odd among them.
double ConsumeRate(FuzzedDataProvider& input)
{
  static const double kRates[] = {8000.0, 1.0, 384000.0, 22050.5, 0.0, 1e12};
  return input.PickValueInArray(kRates);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzedDataProvider input(data, size);
  const int channels = input.ConsumeBool() ? 2 : 1;
  const bool withoutMap = input.ConsumeIntegralInRange(0, 7) == 0;
  // 0: the host gives no largest block, and the plug-in takes its own.
  const std::int32_t maxBlock = input.PickValueInArray({0, 64, kMostBlock});
  const double rate = input.ConsumeBool() ? ConsumeRate(input) : 48000.0;
  CInstance* kept = KeptInstance(channels, withoutMap, maxBlock, rate, 0, [](CInstance&) {});
  if (kept == nullptr)
  {
    // Only a rate no instance can run at is refused.
    if (rate >= 1.0 && rate <= 2147483647.0)
      std::abort();
    return 0;
  }
  CInstance& instance = *kept;

  static float controls[kControls] = {};
  for (std::uint32_t port = 0; port < kControls; ++port)
    instance.Connect(port, &controls[port]);
  const auto most = static_cast<std::size_t>(3 * (maxBlock > 0 ? maxBlock : kMostBlock));
  // Two buffers a channel: a layout takes any of them for any port.
  std::vector<std::vector<float>> buffers(static_cast<std::size_t>(2 * channels), std::vector<float>(most));
  float stray[4] = {};
  for (int runs = input.ConsumeIntegralInRange(1, 8); runs > 0 && input.remaining_bytes() > 0; --runs)
  {
    for (std::uint32_t port = 0; port < kControls; ++port)
      if (input.ConsumeBool())
        controls[port] = ConsumeFloat(input);
    const auto frames = input.ConsumeIntegralInRange<std::uint32_t>(0, static_cast<std::uint32_t>(most));
    for (std::vector<float>& buffer : buffers)
    {
      const float sample = ConsumeFloat(input);
      const float step = input.ConsumeBool() ? ConsumeFloat(input) : 0.0f;
      for (std::uint32_t n = 0; n < frames; ++n)
        buffer[n] = sample + step * static_cast<float>(n % 64);
    }
    // Each port on any of the buffers: apart, in place, crosswise, two outputs on one.
    for (int c = 0; c < channels; ++c)
    {
      const auto pick = [&] { return input.ConsumeIntegralInRange<std::size_t>(0, buffers.size() - 1); };
      instance.Connect(AudioIn(c), buffers[pick()].data());
      instance.Connect(AudioOut(channels, c), buffers[pick()].data());
    }
    if (!IsWellFormedOnly() && input.ConsumeIntegralInRange(0, 7) == 0)
    {
      // A port past the plug-in's last, or far past it: never one of its own, which the stray
      // buffer is too short for.
      const std::uint32_t last = PortCount(channels);
      const std::uint32_t port = input.ConsumeBool() ? last + input.ConsumeIntegralInRange(0u, 3u)
                                                     : last + input.ConsumeIntegralInRange(0u, UINT32_MAX - last);
      instance.Connect(port, stray);
    }
    instance.Run(frames);
  }
  return 0;
}
