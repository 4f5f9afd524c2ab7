/*
 * Builds the plug-in's object model straight into a skin model owned by the fixture, with no
 * editor opened, and looks ids up in it. An exposure lists the ids a skin uses, and the build
 * registers objects accordingly; a null exposure sets no such limit.
 */
#include "EditorInstanceFixture.h"

#include "Zentu/Audio/Plugin/PluginObjectModel.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"
#include "Zentu/System/TimerSerializer.h"

namespace {

using namespace PluginTest;

class PausedSwitches : public EditorInstance
{
protected:
  // Empties the model while its timers and the base fixture's members still exist.
  ~PausedSwitches() override { m_model.Clear(); }

  void Build(const SkinEngine::ISkinModelExposure* used)
  {
    BuildPluginObjectModel(Internals().GetConnections(), m_model, used, {});
  }
  SkinEngine::ICaptureParam* Param(const char* id) { return SkinEngine::GetParam(id, m_model.GetObjects()); }
  bool Has(const char* id) const { return m_model.GetObjects().Get(id) != nullptr; }

  // Declared before the model, which holds its address, so it is destroyed after it.
  System::CTimerSerializer m_timers{nullptr};
  SkinEngine::CSkinModel m_model{&m_timers, nullptr, nullptr};
};

TEST_F(PausedSwitches, ASwitchAloneKeepsItsProxyUnregisteredAndPausesIt)
{
  // Only the switches are listed, not the objects they pause, so the bare ids must stay absent.
  SkinEngine::CSkinModelExposure used;
  used.AddUsedId("dsp.input2.paused");
  used.AddUsedId("dsp.output_curve0.paused");
  Build(&used);
  EXPECT_FALSE(Has("dsp.input2"));
  EXPECT_FALSE(Has("dsp.output_curve0"));
  EXPECT_FALSE(Has("dsp.input1.paused"));

  for (const char* id : {"dsp.input2.paused", "dsp.output_curve0.paused"})
  {
    SkinEngine::ICaptureParam* paused = Param(id);
    ASSERT_NE(paused, nullptr) << id;
    const auto& info = paused->GetInfo();
    EXPECT_STREQ(info.GetName(), id);
    EXPECT_EQ(info.GetType(), 0);
    EXPECT_EQ(info.GetMin(), 0.0f);
    EXPECT_EQ(info.GetMax(), 1.0f);
    EXPECT_EQ(info.GetDefault(), 0.0f);
    // The conversion allocates the text, and the caller releases it with delete[].
    char* text = nullptr;
    info.GetValueToText().ToText(1.0f, text);
    EXPECT_STREQ(text, "1.00");
    delete[] text;

    EXPECT_EQ(paused->GetValue(), 0.0f);
    paused->SetValue(1.0f);
    EXPECT_EQ(paused->GetValue(), 1.0f) << id;
    paused->SetValue(0.0f);
    EXPECT_EQ(paused->GetValue(), 0.0f) << id;
  }
}

TEST_F(PausedSwitches, WithoutAnExposureEveryFamilyGetsItsSwitch)
{
  Build(nullptr);
  for (const char* id : {"dsp.input0", "dsp.output_curve0"})
  {
    EXPECT_TRUE(Has(id)) << id;
    EXPECT_NE(Param((std::string(id) + ".paused").c_str()), nullptr) << id;
  }
}

} // namespace
