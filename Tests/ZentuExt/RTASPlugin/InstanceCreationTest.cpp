// An instance whose construction throws: everything made for it is freed once, and the library
// tells the host why no instance was made.

#include "ProbeFilter.h"
#include "Support/EditorStub.h"
#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include "Platform/RTAS/EffectType.h"
#include "PluginsFilters/PluginDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace {

int g_filtersDeleted = 0;
int g_editorsDeleted = 0;

// Throws where the instance asks for the filter's pacing, after the instance took the filter
// and the editor and listens to the global settings.
class CFailingFilter : public ZentuTest::CProbeFilter
{
public:
  CFailingFilter() : CProbeFilter(2, 2) {}
  ~CFailingFilter() override { ++g_filtersDeleted; }
  Zentu::Audio::DSP::IOutputDataSync* GetOutputDataSync() override { throw std::bad_alloc(); }
};

class CCountedEditor : public ZentuTest::CEditorStub
{
public:
  ~CCountedEditor() override { ++g_editorsDeleted; }
};

CProcess* CreateFailingProcess()
{
  return ZentuExt::RTASPlugin::NewEffectProcess(new CCountedEditor(), Zentu::Audio::Plugin::GetProductInfo(), 50.0,
                                                new CFailingFilter());
}

TEST(InstanceCreation, AFailedConstructionFreesFilterAndEditorOnceAndTellsWhy)
{
  g_filtersDeleted = g_editorsDeleted = 0;
  EXPECT_THROW(CreateFailingProcess(), std::bad_alloc);
  EXPECT_EQ(g_filtersDeleted, 1);
  EXPECT_EQ(g_editorsDeleted, 1);

  CEffectType type;
  type.SetInstanceCallback(&CreateFailingProcess);
  std::string failure;
  EXPECT_EQ(type.CreateProcess(failure), nullptr);
  EXPECT_EQ(failure, "not enough memory");
  EXPECT_EQ(g_filtersDeleted, 2);
  EXPECT_EQ(g_editorsDeleted, 2);

  // The global settings, which outlive every instance, kept no listener of the failed ones:
  // with the freed instance's memory overwritten, a listener left behind would crash here (and
  // is a use after free to the sanitizer).
  void* reused = ::operator new(sizeof(ZentuExt::RTASPlugin::CRTASEffectProcess));
  std::memset(reused, 0xFF, sizeof(ZentuExt::RTASPlugin::CRTASEffectProcess));
  Zentu::Audio::Plugin::CAudioPluginDefaultSettings& settings =
      Zentu::Audio::Plugin::GetPluginConfig().GetDefaultSettings();
  const double rate = settings.GetOutputRefreshRate();
  settings.SetOutputRefreshRate(rate + 1.0);
  settings.SetOutputRefreshRate(rate);
  settings.SetInputCCSettings(Zentu::Audio::Plugin::CMIDICCSettings(0));
  ::operator delete(reused);
}

} // namespace
