// The LV2 entry points: two plug-ins (stereo and mono) over the module's effect types, each call
// handed to its instance. No exception leaves them.

#include "ExitGate.h"
#include "Lv2Instance.h"
#include "PluginUris.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstdio>
#include <cstring>

namespace {

using WavelornLV2::CExitGate;
using WavelornLV2::CLv2Instance;

CLv2Instance* Of(LV2_Handle handle)
{
  return static_cast<CLv2Instance*>(handle);
}

// Making an instance and cleaning it up are kept apart from the process's exit: a host may call
// exit() while its other threads are inside them, the first instance's loading the module among
// them. Once the process is ending, no instance is made and one cleaned up is left as it is, to the
// process's end.
[[maybe_unused]] const bool g_gateFromLoad = (CExitGate::CloseBeforeExitTakesDown(CExitGate::EStage::kLoaded), true);

template <int Channels>
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
  const WavelornLV2::CExitGate::CPass pass;
  if (!pass.IsOpen())
    return nullptr;
  CLv2Instance* const instance = CLv2Instance::Create(Channels, rate, features);
  if (instance != nullptr)
    CExitGate::CloseBeforeExitTakesDown(CExitGate::EStage::kFirstInstance);
  return instance;
}

void ConnectPort(LV2_Handle handle, std::uint32_t port, void* data)
{
  Of(handle)->ConnectPort(port, data);
}

void Activate(LV2_Handle handle)
{
  Of(handle)->Activate();
}

void Run(LV2_Handle handle, std::uint32_t frames)
{
  Of(handle)->Run(frames);
}

void Deactivate(LV2_Handle handle)
{
  Of(handle)->Deactivate();
}

void Cleanup(LV2_Handle handle)
{
  const WavelornLV2::CExitGate::CPass pass;
  if (pass.IsOpen())
    delete Of(handle);
  else
    WavelornLV2::CExitGate::Keep(handle);
}

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, std::uint32_t,
                      const LV2_Feature* const*)
{
  try
  {
    return Of(handle)->Save(store, state);
  }
  catch (...)
  {
    std::fprintf(stderr, "wavelorn.lv2: not enough memory to save the state\n");
    return LV2_STATE_ERR_UNKNOWN;
  }
}

LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         std::uint32_t, const LV2_Feature* const*)
{
  try
  {
    return Of(handle)->Restore(retrieve, state);
  }
  catch (...)
  {
    std::fprintf(stderr, "wavelorn.lv2: not enough memory to restore the state\n");
    return LV2_STATE_ERR_UNKNOWN;
  }
}

WavelornLV2::SInlineDisplaySurface* RenderInline(LV2_Handle handle, std::uint32_t width, std::uint32_t height)
{
  try
  {
    return Of(handle)->GetInlineDisplay().Render(width, height);
  }
  catch (...)
  {
    std::fprintf(stderr, "wavelorn.lv2: not enough memory for an inline display of %ux%u\n", width, height);
    return nullptr;
  }
}

const void* ExtensionData(const char* uri)
{
  static const LV2_State_Interface state{Save, Restore};
  static const WavelornLV2::SInlineDisplayInterface inlineDisplay{RenderInline};
  if (std::strcmp(uri, WavelornLV2::kInlineDisplayInterfaceUri) == 0)
    return &inlineDisplay;
  return std::strcmp(uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

const LV2_Descriptor kDescriptors[] = {
    {WavelornLV2::kStereoUri, Instantiate<2>, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData},
    {WavelornLV2::kMonoUri, Instantiate<1>, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData},
};

} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
  return index < sizeof kDescriptors / sizeof kDescriptors[0] ? &kDescriptors[index] : nullptr;
}
