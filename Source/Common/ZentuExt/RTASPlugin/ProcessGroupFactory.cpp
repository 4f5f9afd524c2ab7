#include "ZentuExt/RTASPlugin/ProcessGroupFactory.h"

#include "Zentu/Core/NeverDestroyed.h"

#include "PluginsFilters/PluginDefinition.h"

#include <memory>
#include <new>

namespace ZentuExt {
namespace RTASPlugin {

namespace {

// A filter's ports are fixed when it is made: the probe is not given a sample rate, which would
// set up (and zero) every buffer of a filter that never processes.
Zentu::Audio::DSP::CProcessInfo ProbeProcessDescription()
{
  std::unique_ptr<Zentu::Audio::DSP::IFilter> probe(Zentu::Audio::Plugin::CreatePluginFilter());
  if (probe == nullptr)
    throw std::bad_alloc();
  return Zentu::Audio::DSP::CProcessInfo(probe->GetProcessInfo());
}

} // namespace

const Zentu::Audio::DSP::CProcessInfo& CacheProcessDescription()
{
  static const Zentu::Core::TNeverDestroyed<Zentu::Audio::DSP::CProcessInfo> description(ProbeProcessDescription());
  return description.Get();
}

CRTASProcessGroup* NewProcessGroup(OSType plugInId, const Zentu::DataModel::Objects::IConstProductInfo& productInfo,
                                   bool secondType)
{
  auto group = std::make_unique<CRTASProcessGroup>(plugInId, productInfo, CacheProcessDescription());
  group->SetSecondTypeEnabled(secondType);
  return group.release();
}

} // namespace RTASPlugin
} // namespace ZentuExt

CProcessGroupInterface* CreateProcessGroup()
{
  using namespace ZentuExt::RTASPlugin;
  CacheProcessDescription();
  return NewProcessGroup(Zentu::Audio::Plugin::GetPluginId(), Zentu::Audio::Plugin::GetProductInfo(), true);
}
