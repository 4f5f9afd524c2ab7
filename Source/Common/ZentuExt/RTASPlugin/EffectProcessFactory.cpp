#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"

#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/Plugin/PluginNotes.h"
#include "Zentu/Runtime/StaticFactory.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include <memory>
#include <new>
#include <utility>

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
  // The process owns both from here on, also when its construction throws.
  return new CRTASEffectProcess(std::move(ownedFilter), std::move(ownedEditor), &productInfo, refreshRate);
}

CProcess* CreateEffectProcess()
{
  // Made one after the other, so that each has one owner whichever step throws. An instance
  // whose editor cannot be had runs without one. What throws reaches the library, which tells
  // the host why no instance was made. The notes of the files read meanwhile (the global
  // settings) reach the host through the instance, once it knows its host.
  // A module that ran short of memory while it loaded lacks some of its types.
  if (Zentu::Runtime::LoadTimeShortOfMemory())
    throw std::bad_alloc();
  Zentu::Audio::Plugin::CPluginNotes notes;
  std::unique_ptr<Zentu::Audio::Plugin::IPluginGUI> editor(Zentu::Audio::Plugin::CreatePluginGUI());
  std::unique_ptr<Zentu::Audio::DSP::IFilter> filter(Zentu::Audio::Plugin::CreatePluginFilter());
  std::unique_ptr<CProcess> process(
      NewEffectProcess(editor.release(), Zentu::Audio::Plugin::GetProductInfo(), kRefreshRate, filter.release()));
  if (auto* made = dynamic_cast<CRTASEffectProcess*>(process.get()))
    made->KeepNotes(notes.Take());
  return process.release();
}

} // namespace RTASPlugin
} // namespace ZentuExt
