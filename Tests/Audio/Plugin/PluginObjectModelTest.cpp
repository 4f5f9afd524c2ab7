/*
 * Checks how an instance's connections become named objects of a skin model and defines for its
 * skin. The fixture creates the instance with an editor stub, which catches the connections the
 * instance passes to its editor. Each test then hands these to BuildPluginObjectModel or
 * SetPluginSkinDefines and looks up the resulting names.
 */
#include "InstanceTestSupport.h"

#include "Zentu/Audio/Plugin/PluginObjectModel.h"
#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"
#include "Zentu/System/TimerSerializer.h"

#include "Support/EditorStub.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace PluginTest;
using namespace Zentu;
using Zentu::Audio::Plugin::IPluginGUIConnections;

// Keeps the connections the instance hands to its editor.
class CConnectionsCatcher : public ZentuTest::CEditorStub
{
public:
  void SetConnections(const IPluginGUIConnections* given) override { connections = given; }
  // Null until the instance has called SetConnections, which must have happened before a test uses
  // Connections, as that does not check.
  const IPluginGUIConnections* connections = nullptr;
};

class PluginObjectModel : public testing::Test
{
protected:
  PluginObjectModel() : m_catcher(new CConnectionsCatcher), m_instance(m_folder.Config(), m_catcher) {}
  // Empties the model while the instance its objects were built from still exists.
  ~PluginObjectModel() override { m_model.Clear(); }

  const IPluginGUIConnections& Connections() const { return *m_catcher->connections; }
  bool Has(const char* id) const { return m_model.GetObjects().Get(id) != nullptr; }

  CInstanceFolder m_folder;
  CConnectionsCatcher* m_catcher; // owned by the instance
  CTestInstance m_instance;
  // Declared before the model, which is given its address.
  System::CTimerSerializer m_timers{nullptr};
  SkinEngine::CSkinModel m_model{&m_timers, nullptr, nullptr};
};

// Ids are chosen one by one: using curve 0 does not bring in curve 1 of the same family.
TEST_F(PluginObjectModel, OnlyTheIdentifiersInUseAreRegistered)
{
  SkinEngine::CSkinModelExposure used;
  used.AddUsedId("dsp.output_curve0");
  Audio::Plugin::BuildPluginObjectModel(Connections(), m_model, &used, {});
  EXPECT_TRUE(Has("dsp.output_curve0"));
  for (const char* id : {"dsp.output_curve1", "dsp.input0", "dsp.input1", "dsp.output0", "midi.input0.cc"})
    EXPECT_FALSE(Has(id)) << id;
}

TEST_F(PluginObjectModel, WithoutAnExposureEveryFamilyIsRegistered)
{
  Audio::Plugin::BuildPluginObjectModel(Connections(), m_model, nullptr, {});
  // Ids count from 0, so with 7 inputs dsp.input6 exists and dsp.input7 does not.
  const int inputs = Connections().GetInputParams()->GetCount();
  ASSERT_GT(inputs, 1);
  EXPECT_TRUE(Has("dsp.input0")); // the bypass
  EXPECT_TRUE(Has(("dsp.input" + std::to_string(inputs - 1)).c_str()));
  EXPECT_FALSE(Has(("dsp.input" + std::to_string(inputs)).c_str()));
  for (int i = 0; i < Connections().GetCurveOutputs()->GetCount(); ++i)
    EXPECT_TRUE(Has(("dsp.output_curve" + std::to_string(i)).c_str())) << i;
}

TEST_F(PluginObjectModel, DefinesSizeTheSkinToThePlugIn)
{
  Containers::CNamedAttributes defines;
  Audio::Plugin::SetPluginSkinDefines(defines, Connections());
  EXPECT_STREQ("2", defines.GetValue("PLUGIN_AUDIO_INPUTS_COUNT"));
  ASSERT_NE(nullptr, defines.GetValue("PLUGIN_NAME"));
  EXPECT_STREQ(Connections().GetProductInfo()->GetName(), defines.GetValue("PLUGIN_NAME"));

  // Connections without product info leave the defines out rather than set them to empty strings.
  Containers::CNamedAttributes none;
  Audio::Plugin::SetPluginSkinDefines(none, Audio::Plugin::CGUIConnections());
  EXPECT_EQ(nullptr, none.GetValue("PLUGIN_NAME"));
  EXPECT_EQ(nullptr, none.GetValue("PLUGIN_AUDIO_INPUTS_COUNT"));
}

} // namespace
