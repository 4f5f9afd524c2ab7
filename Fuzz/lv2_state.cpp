// Restores arbitrary states into an instance of the LV2 plug-in through its state interface: the
// input as the plug-in's property, of its own type or another, or no property at all. A restore
// that fails leaves the instance's state as it was; the instance then runs a block, saves its
// state, and that state restores whole into it and saves again the same. Nothing may crash, leak
// or hang.

#include "Lv2FuzzHost.h"

#include <lv2/state/state.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Lv2Fuzz;

constexpr const char* kStateUri = "urn:ostrel:wavelorn#state";

// One property as a host keeps it between save and restore.
struct SProperty
{
  LV2_URID key = 0;
  LV2_URID type = 0;
  std::string bytes;
  bool present = true;

  static LV2_State_Status Store(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                std::uint32_t type, std::uint32_t)
  {
    auto* property = static_cast<SProperty*>(handle);
    property->key = key;
    property->type = type;
    property->bytes.assign(static_cast<const char*>(value), size);
    property->present = true;
    return LV2_STATE_SUCCESS;
  }
  static const void* Retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                              std::uint32_t* flags)
  {
    const auto* property = static_cast<const SProperty*>(handle);
    if (!property->present || key != property->key)
      return nullptr;
    *size = property->bytes.size();
    *type = property->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return property->bytes.data();
  }
};

std::string Saved(const LV2_State_Interface& state, CInstance& instance)
{
  SProperty saved;
  if (state.save(instance.Handle(), &SProperty::Store, &saved, 0, nullptr) != LV2_STATE_SUCCESS ||
      saved.key != Features().Map(kStateUri) || saved.bytes.empty())
    std::abort();
  return saved.bytes;
}

void Run(CInstance& instance, int channels, std::uint32_t frames)
{
  std::vector<float> in(frames, 0.25f);
  std::vector<float> out(frames);
  for (int c = 0; c < channels; ++c)
  {
    instance.Connect(AudioIn(c), in.data());
    instance.Connect(AudioOut(channels, c), out.data());
  }
  instance.Run(frames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzedDataProvider input(data, size);
  const int channels = input.ConsumeBool() ? 2 : 1;
  const int kind = input.ConsumeIntegralInRange(0, 15);
  CInstance* kept = KeptInstance(channels, false, 512, 44100.0, 0, [](CInstance&) {});
  if (kept == nullptr)
    std::abort();
  CInstance& instance = *kept;
  const auto* state = static_cast<const LV2_State_Interface*>(instance.Extension(LV2_STATE__interface));
  if (state == nullptr)
    std::abort();
  static float controls[kControls] = {};
  for (std::uint32_t port = 0; port < kControls; ++port)
    instance.Connect(port, &controls[port]);
  Run(instance, channels, 64);

  // The property: the plug-in's chunk most of the time, else of another type or key, or none.
  SProperty property;
  property.key = Features().Map(kStateUri);
  property.type = Features().Map(LV2_ATOM__Chunk);
  if (kind == 0)
    property.type = Features().Map(LV2_ATOM__String);
  else if (kind == 1)
    property.key = Features().Map("urn:other:property");
  else if (kind == 2)
    property.present = false;
  property.bytes = input.ConsumeRemainingBytesAsString();

  const std::string before = Saved(*state, instance);
  const LV2_State_Status status = state->restore(instance.Handle(), &SProperty::Retrieve, &property, 0, nullptr);
  if (status != LV2_STATE_SUCCESS && Saved(*state, instance) != before)
    std::abort();
  Run(instance, channels, 512);

  // What the instance saves now comes back whole.
  SProperty again;
  again.bytes = Saved(*state, instance);
  again.key = Features().Map(kStateUri);
  again.type = Features().Map(LV2_ATOM__Chunk);
  if (state->restore(instance.Handle(), &SProperty::Retrieve, &again, 0, nullptr) != LV2_STATE_SUCCESS ||
      Saved(*state, instance) != again.bytes)
    std::abort();
  return 0;
}
