/*
 * Describes the plug-in to the host library: the constructor sets the group's manufacturer, names
 * and ID, and CreateEffectTypes adds the effect types. For each type, SetupEffectType sets what
 * the types share, AddLayout sets its channel formats, and AddEffectType takes over the finished
 * object. The main layout comes from the process description. SetSecondTypeEnabled has to be
 * called before CreateEffectTypes to have an effect, as the flag is read only there.
 */
#include "ZentuExt/RTASPlugin/RTASProcessGroup.h"

#include "ZentuExt/RTASPlugin/ChannelLayout.h"
#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "ZentuExt/RTASPlugin/PlugInNames.h"

#include <memory>

namespace ZentuExt {
namespace RTASPlugin {

namespace {

// Values whose meaning lies in the host library.
constexpr std::int32_t kGroupOptionFlags = 1;
constexpr std::int32_t kEffectCategory = 6;
constexpr std::int32_t kTypeCapabilities[] = {8, 48, 55, 60};
constexpr std::int32_t kLayoutCapability = 29;

// Both types carry the same plug-in ID, so these numbers are what tells them apart.
constexpr std::int32_t kMainType = 0;
constexpr std::int32_t kMonoType = 1;
constexpr std::int32_t kMonoStemFormat = 0;

} // namespace

CRTASProcessGroup::CRTASProcessGroup(OSType plugInId, const Zentu::DataModel::Objects::IConstProductInfo& productInfo,
                                     const Zentu::Audio::DSP::IProcessInfo& processDescription)
  : m_instanceCallback(&CreateEffectProcess),
    m_plugInId(plugInId),
    m_productInfo(productInfo),
    m_processDescription(processDescription)
{
  DefineManufacturerNames(kManufacturerNames);
  DefineManufacturerID(kManufacturerCode);
  Zentu::Core::CCharString names;
  BuildPlugInNames(names);
  DefinePlugInNames(names.GetString());
  SetOptionFlags(kGroupOptionFlags);
  DefinePlugInID(plugInId);
}

void CRTASProcessGroup::BuildPlugInNames(Zentu::Core::CCharString& names) const
{
  // The namespace is needed: an unqualified call would find this member first and not the free
  // function.
  RTASPlugin::BuildPlugInNames(m_productInfo.GetName(), names);
}

void CRTASProcessGroup::SetupEffectType(CEffectType& type) const
{
  Zentu::Core::CCharString names;
  BuildPlugInNames(names);
  type.DefineTypeNames(names.GetString());
  type.SetCategory(kEffectCategory);
  for (std::int32_t capability : kTypeCapabilities)
    type.AddCapability(capability);
  type.SetInstanceCallback(m_instanceCallback);
}

void CRTASProcessGroup::AddLayout(CEffectType& type, std::int32_t inputFormat, std::int32_t outputFormat) const
{
  type.AddCapability(kLayoutCapability);
  type.DefineStemFormats(inputFormat, outputFormat);
  // A side without a stem format has no channels to count, so its count is not set.
  if (inputFormat != kStemFormat_None)
    type.SetInputChannelCount(StemFormatChannelCount(inputFormat));
  if (outputFormat != kStemFormat_None)
    type.SetOutputChannelCount(StemFormatChannelCount(outputFormat));
}

void CRTASProcessGroup::CreateEffectTypes()
{
  // Held by unique_ptr until it is added, so that an exception during the setup frees it.
  auto mainType = std::make_unique<CEffectTypeRTAS>(kMainType, m_plugInId);
  SetupEffectType(*mainType);
  int inputs = 0;
  int outputs = 0;
  GetChannelCounts(m_processDescription, inputs, outputs);
  AddLayout(*mainType, ChannelCountToStemFormat(inputs), ChannelCountToStemFormat(outputs));
  AddEffectType(mainType.release());

  // A main layout of 1 in, 1 out would only be offered twice; with 1 in, 2 out the mono type is
  // added.
  if (m_secondType && !(inputs == 1 && outputs == 1))
  {
    auto monoType = std::make_unique<CEffectTypeRTAS>(kMonoType, m_plugInId);
    SetupEffectType(*monoType);
    AddLayout(*monoType, kMonoStemFormat, kMonoStemFormat);
    AddEffectType(monoType.release());
  }
}

} // namespace RTASPlugin
} // namespace ZentuExt
