/*
 * Offers presets from two sources, a presets file and the filter's built-in list, through one
 * interface. Each preset holds only its owner and an index, and looks up its data when it is named
 * or applied. A file preset is applied by reading its entry into the owner as state, a built-in
 * one by setting input parameters one at a time.
 */
#include "Zentu/Audio/Plugin/AudioPluginPresets.h"

#include "Zentu/Audio/DSP/LegacyPresets.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/Serialization/VectorSerializer.h"

#include <cstdlib>

namespace Zentu::Audio::Plugin {

namespace {

constexpr const char* kPresetCount = "PresetCount";
constexpr const char* kPresetItem = "Preset";
constexpr const char* kProgramName = "progName";

} // namespace

bool CProgramNameDeSerializer::DeSerialize(const Serialization::IReadDataStream& in)
{
  char* name = nullptr;
  if (!in.ReadString(kProgramName, name))
    return false;
  m_name.Attach(name);
  return true;
}

// Reads the same entry as Apply, but through a reader that takes only the program name, so listing
// names leaves the instance's state alone. The returned text belongs to m_name and may be replaced
// by the next call.
const char* CAudioPluginXMLPreset::GetName()
{
  if (m_owner == nullptr)
    return "";
  CProgramNameDeSerializer reader;
  if (m_owner->GetPresetsFile().ReadObject(Serialization::MakeItemName(kPresetItem, m_index).GetString(), reader))
    m_name = std::move(reader.Name());
  return m_name.GetString();
}

void CAudioPluginXMLPreset::Apply()
{
  if (m_owner == nullptr)
    return;
  m_owner->GetPresetsFile().ReadObject(Serialization::MakeItemName(kPresetItem, m_index).GetString(),
                                       static_cast<Serialization::IDeSerialize&>(*m_owner));
}

const char* CAudioPluginLegacyPreset::GetName()
{
  if (m_owner == nullptr)
    return "";
  const DSP::ILegacyPresets& presets = m_owner->GetFilter().GetLegacyPresets();
  if (m_index >= presets.GetCount())
    return "";
  const DSP::ILegacyPreset* preset = presets.Get(m_index);
  const char* name = preset != nullptr ? preset->GetName() : nullptr;
  return name != nullptr ? name : "";
}

void CAudioPluginLegacyPreset::Apply()
{
  if (m_owner == nullptr)
    return;
  const DSP::ILegacyPresets& presets = m_owner->GetFilter().GetLegacyPresets();
  if (m_index >= presets.GetCount() || presets.Get(m_index) == nullptr)
    return;
  const DSP::ILegacyPreset& preset = *presets.Get(m_index);
  if (IInputParams* params = m_owner->GetConnections().GetInputParams(); params != nullptr && params->GetCount() > 0)
  {
    params->Get(0)->SetValue(0.0f);
    const DSP::IConstParamsValues& values = preset.GetValues();
    // A preset with fewer values than parameters leaves the rest as they are.
    int count = params->GetCount() - 1;
    // Parameter 0 was set above and has no value in the preset, so value i goes to parameter i +
    // 1. With 5 parameters and 3 values, count is min(4, 3) = 3 and parameters 1 to 3 are set.
    if (values.GetCount() < count)
      count = values.GetCount();
    if (preset.GetType() == DSP::ILegacyPreset::eValues)
    {
      for (int i = 0; i < count; ++i)
        params->Get(i + 1)->SetValue(values.GetValue(i));
    }
    else if (preset.GetType() == DSP::ILegacyPreset::eRandomMask)
    {
      DSP::SeedRandomGenerator();
      for (int i = 0; i < count; ++i)
      {
        // Here the values are a mask: zero leaves the parameter as it is, anything else gives it a
        // random value.
        if (values.GetValue(i) == 0.0f)
          continue;
        auto* param = params->Get(i + 1);
        const float min = param->GetInfo().GetMin();
        const float max = param->GetInfo().GetMax();
        const float r = static_cast<float>(std::rand());
        param->SetValue(min + r / 32767.0f * (max - min));
      }
    }
  }
  m_owner->SetProgramName(preset.GetName());
}

CAudioPluginXMLPresets::CAudioPluginXMLPresets(CAudioPluginInternalsBase& owner)
{
  int count = 0;
  if (!owner.GetPresetsFile().ReadInt(kPresetCount, count) || count < 0)
    count = 0;
  if (count > kMaxPresets)
    count = kMaxPresets;
  Fill(&owner, count);
}

CAudioPluginLegacyPresets::CAudioPluginLegacyPresets(CAudioPluginInternalsBase& owner)
{
  const int count = owner.GetFilter().GetLegacyPresets().GetCount();
  // Fill converts the count to an unsigned size for reserve, so a negative one must not reach it.
  Fill(&owner, count > 0 ? count : 0);
}

} // namespace Zentu::Audio::Plugin
