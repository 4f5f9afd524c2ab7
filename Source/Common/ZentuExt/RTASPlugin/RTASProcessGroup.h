#pragma once

// The plug-in's one process group: who made it, its names and the effect types it offers.

#include "Platform/RTAS/ProcessGroup.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"

namespace ZentuExt {
namespace RTASPlugin {

// Manufacturer identity shown by the host.
constexpr OSType kManufacturerCode = MakeOSType('v', 'y', 'r', 'n');
constexpr const char* kManufacturerNames = "Ostrel Audio\nOSL";

class CRTASProcessGroup : public CEffectGroupMIDI
{
public:
  CRTASProcessGroup(OSType plugInId, const Zentu::DataModel::Objects::IConstProductInfo& productInfo,
                    const Zentu::Audio::DSP::IProcessInfo& processDescription);

  // Offers a mono type beside the main layout (when that is not already mono in, mono out).
  void SetSecondTypeEnabled(bool enabled) { m_secondType = enabled; }
  bool IsSecondTypeEnabled() const { return m_secondType; }

  void BuildPlugInNames(Zentu::Core::CCharString& names) const;

  OSType GetPlugInIdentifier() const { return m_plugInId; }
  const Zentu::DataModel::Objects::CProductInfo& GetProductInfo() const { return m_productInfo; }
  const Zentu::Audio::DSP::CProcessInfo& GetProcessDescription() const { return m_processDescription; }

protected:
  void CreateEffectTypes() override;

private:
  void SetupEffectType(CEffectType& type) const;
  void AddLayout(CEffectType& type, std::int32_t inputFormat, std::int32_t outputFormat) const;

  ProcessCreator m_instanceCallback;
  OSType m_plugInId;
  Zentu::DataModel::Objects::CProductInfo m_productInfo;
  Zentu::Audio::DSP::CProcessInfo m_processDescription;
  bool m_secondType = false;
};

} // namespace RTASPlugin
} // namespace ZentuExt
