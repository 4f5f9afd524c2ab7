#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"

#include "PluginsFilters/PluginDefinition.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include <memory>

namespace ZentuExt {
namespace RTASPlugin {

namespace {

constexpr double kInitialSampleRate = 44100.0;
constexpr double kRefreshRate = 50.0;

} // namespace

CProcess* NewEffectProcess(Zentu::Audio::Plugin::IPluginGUI* editor,
                           const Zentu::DataModel::Objects::IConstProductInfo& productInfo, double refreshRate,
                           Zentu::Audio::DSP::IFilter* filter)
{
  std::unique_ptr<Zentu::Audio::DSP::IFilter> ownedFilter(filter);
  std::unique_ptr<Zentu::Audio::Plugin::IPluginGUI> ownedEditor(editor);
  if (ownedFilter == nullptr)
    return nullptr;
  bool reset = true;
  ownedFilter->SetSampleRate(kInitialSampleRate, reset);
  auto* process = new CRTASEffectProcess(ownedFilter.get(), ownedEditor.get(), &productInfo, refreshRate);
  ownedFilter.release();
  ownedEditor.release();
  return process;
}

CProcess* CreateEffectProcess()
{
  try
  {
    // An instance whose editor cannot be had runs without one.
    return NewEffectProcess(Zentu::Audio::Plugin::CreatePluginGUI(), Zentu::Audio::Plugin::GetProductInfo(),
                            kRefreshRate, Zentu::Audio::Plugin::CreatePluginFilter());
  }
  catch (...)
  {
    return nullptr;
  }
}

} // namespace RTASPlugin
} // namespace ZentuExt
