// The effect process's host controls: the bypass first, then one control per input parameter,
// then one per output parameter.

#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Platform/RTAS/HookGuard.h"
#include "ZentuExt/RTASPlugin/RTASPluginControl.h"

namespace ZentuExt {
namespace RTASPlugin {

namespace {

constexpr OSType kBypassCode = MakeOSType('b', 'y', 'p', 'a');
constexpr const char* kBypassNames = "Bypass\nByp";
constexpr std::int32_t kBypassControl = 1;

} // namespace

// Numbers the controls in the order that OnControlValueChanged decodes: input i is control i + 1,
// and the outputs follow the last input. Changing the order here means changing the index
// arithmetic there.
std::int32_t CRTASEffectProcess::CreateControls()
{
  AddControl(new CPluginControl_OnOff(kBypassCode, kBypassNames, /*defaultOn*/ false, 1));
  DefineMasterBypassControlIndex(kBypassControl);

  const auto& inputs = m_internals.GetInputParamInfos();
  std::int32_t index = kBypassControl;
  // Starts at 1 because the bypass control already stands for input 0; input 1 becomes control 2.
  for (int i = 1; i < inputs.GetCount(); ++i)
    AddControl(new CRTASPluginControl(*inputs.Get(i), ++index, /*output*/ false));
  const auto& outputs = m_internals.GetOutputParamInfos();
  for (int j = 0; j < outputs.GetCount(); ++j)
    AddControl(new CRTASPluginControl(*outputs.Get(j), ++index, /*output*/ true));

  const std::int32_t midi = SetupMIDI();
  // A failed MIDI setup ends here with its own code, before any node is made.
  if (midi != 0)
    return midi;
  SetUpMIDINodes();
  return 0;
}

void CRTASEffectProcess::OnControlValueChanged(std::int32_t index, std::int32_t value)
{
  // No return here: control 1 also lies in the input range below, so input adapter 0 gets the
  // bypass value too.
  if (index == kBypassControl)
    SetBypassed(value > 0);
  const int inputCount = m_inputAdapters.Count();
  const int outputCount = m_outputAdapters.Count();
  CallVoidHook([&] {
    // With 3 inputs, controls 1 to 3 reach input adapters 0 to 2 and control 4 reaches output
    // adapter 0.
    if (index >= 1 && index < inputCount + 1)
      m_inputAdapters.Adapter(index - 1).OnHostValue(value);
    else if (index > inputCount && index - inputCount < outputCount + 1)
      m_outputAdapters.Adapter(index - inputCount - 1).OnHostValue(value);
  });
  CEffectProcess::OnControlValueChanged(index, value);
}

} // namespace RTASPlugin
} // namespace ZentuExt
