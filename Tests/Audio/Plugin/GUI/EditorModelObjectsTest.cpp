// What the editor's skin reaches beyond the object model's own ids: the objects of the plug-in's
// model files through proxies to the model thread, and the MIDI settings whose edits make the
// preset keep its own MIDI settings.

#include "EditorInstanceFixture.h"

#include "Zentu/Audio/Plugin/AudioPluginModel.h"
#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/Audio/Plugin/PluginObjectModel.h"
#include "Zentu/Core/Capture.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/System/TimerSerializer.h"

#include "Platform/Win32/StandIn.h"

#include <chrono>
#include <functional>

namespace {

using namespace PluginTest;

struct CCounter : Core::ICommand
{
  void Execute() override { ++count; }
  int count = 0;
};

// One output parameter, which the product itself does not have.
class COneOutput : public IConstOutputParams
{
public:
  COneOutput() { m_param.GetInfo().CopyFrom(DataModel::Objects::CParamInfo("Level", 2, 0.0f, 1.0f, 0.0f, "", "")); }
  int GetCount() const override { return 1; }
  const DataModel::Objects::CCaptureParam* Get(int index) const override { return index == 0 ? &m_param : nullptr; }

private:
  DataModel::Objects::CCaptureParam m_param;
};

TEST_F(EditorInstance, MIDISettingChangesReachTheTargetsOfTheirDirection)
{
  COneOutput outputs;
  CMIDIController controller(Internals().GetConnections().GetInputParams()->GetCount(), 1);
  CGUIConnections connections;
  connections.Set(&Internals().GetConnections());
  connections.m_outputParams = &outputs;
  connections.m_midiController = &controller;

  System::CTimerSerializer timers{nullptr};
  SkinEngine::CSkinModel model{&timers, nullptr, nullptr};
  SkinEngine::ISkinModelExposure& used = model.GetExposure();
  used.AddUsedId("midi.input1.cc");
  used.AddUsedId("midi.output0.enabled");
  CCounter changed, gesture, input, output;
  BuildPluginObjectModel(connections, model, &used, {&changed, &gesture, &input, &output});
  SkinEngine::ICaptureParam* cc = SkinEngine::GetParam("midi.input1.cc", model.GetObjects());
  SkinEngine::ICaptureParam* enabled = SkinEngine::GetParam("midi.output0.enabled", model.GetObjects());
  ASSERT_NE(cc, nullptr);
  ASSERT_NE(enabled, nullptr);

  cc->SetValue(20.0f);
  EXPECT_EQ(controller.GetInputCCSettings().Get(1)->GetNumber(), 20);
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(gesture.count, 1);
  EXPECT_EQ(input.count, 1);
  EXPECT_EQ(output.count, 0);

  enabled->SetValue(1.0f);
  EXPECT_EQ(changed.count, 2);
  EXPECT_EQ(gesture.count, 2);
  EXPECT_EQ(input.count, 1);
  EXPECT_EQ(output.count, 1);
  model.Clear();
}

class EditorSkinMIDI : public EditorInstance
{
protected:
  void SetUp() override
  {
    Write(Data() / "Skins" / "default.xml",
          "<SKIN><MODEL><EXPOSED_OBJECTS object_ids=\"midi.input1.cc\"/></MODEL></SKIN>");
    Start();
    Open();
    Internals().GetMIDIInputUseGlobal().SetValue(true);
    Internals().GetMIDIOutputUseGlobal().SetValue(true);
  }
  SkinEngine::ICaptureParam* Param(const char* id)
  {
    return SkinEngine::GetParam(id, m_editor->GetSkinWindow().GetSkinModel().GetObjects());
  }
  // A widget's gesture, as the skin's widgets bracket their edits.
  void InGesture(const std::function<void()>& edit)
  {
    Core::CCapture widget;
    SkinEngine::ISkinUI& skin = m_editor->GetSkinWindow().GetSkinUI();
    skin.AddCapture(&widget);
    widget.Capture();
    edit();
    widget.Release();
    skin.RemoveCapture(&widget);
  }
};

TEST_F(EditorSkinMIDI, OnlyAnEditInAGestureMakesThePresetKeepItsOwnInputSettings)
{
  ASSERT_NE(Param("midi.input1.cc"), nullptr);
  Param("midi.input1.cc")->SetValue(30.0f);
  EXPECT_TRUE(Internals().GetMIDIInputUseGlobal().GetValue()) << "not an edit of the user";

  InGesture([this] { Param("midi.input1.cc")->SetValue(31.0f); });
  EXPECT_FALSE(Internals().GetMIDIInputUseGlobal().GetValue());
  EXPECT_TRUE(Internals().GetMIDIOutputUseGlobal().GetValue()) << "the other direction";
}

constexpr const char* kInstanceModel = "<MODEL id=\"inst\"><PARAM id=\"gain\" min=\"0\" max=\"1\" default=\"0.25\" "
                                       "persistent=\"true\"/><PARAM id=\"other\" max=\"1\"/></MODEL>";
constexpr const char* kSharedModel = "<MODEL id=\"common\"><PARAM id=\"level\" max=\"1\" persistent=\"true\"/></MODEL>";

class EditorPluginModels : public EditorInstance
{
protected:
  void SetUp() override
  {
    Write(Data() / "Model" / "model.model", kInstanceModel);
    Write(Data() / "Model" / "shared.model", kSharedModel);
    Write(Data() / "Skins" / "default.xml",
          "<SKIN><MODEL><EXPOSED_OBJECTS object_ids=\"inst.gain;common.level\"/></MODEL></SKIN>");
    Win32StandIn::UseManualTimerClock(true);
    Start();
    m_editor->GetStateChangedEvent().AddListener(m_stateChanges);
    Open();
  }
  // The skin's proxies go before the model files' objects they reach.
  void TearDown() override
  {
    m_editor->GetStateChangedEvent().RemoveListener(&m_stateChanges);
    m_editor->SetConnections(nullptr);
    Win32StandIn::UseManualTimerClock(false);
  }

  // Queued calls from the model thread run on the skin's refresh ticks.
  // A tenth of a second on the manual clock, in steps short enough for each of the editor's
  // timers to tick at its own period.
  static void Refresh()
  {
    PumpMessages();
    for (int step = 0; step < 20; ++step)
    {
      Win32StandIn::AdvanceTimerClock(std::chrono::milliseconds(5));
      PumpMessages();
    }
  }

  SkinEngine::ICaptureParam* SkinParam(const char* id)
  {
    return SkinEngine::GetParam(id, m_editor->GetSkinWindow().GetSkinModel().GetObjects());
  }
  SkinEngine::ICaptureParam* ModelParam(SkinEngine::ISkinModel* model, const char* id)
  {
    return SkinEngine::GetParam(id, model->GetObjects());
  }
  IAudioPluginModel& PluginModel() { return Internals().GetPluginModel(); }

  CCounter m_stateChanges;
};

TEST_F(EditorPluginModels, TheSkinReachesTheUsedObjectsOfBothModelFilesThroughProxies)
{
  SkinEngine::ICaptureParam* gain = SkinParam("inst.gain");
  SkinEngine::ICaptureParam* level = SkinParam("common.level");
  ASSERT_NE(gain, nullptr);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(m_editor->GetSkinWindow().GetSkinModel().GetObjects().Get("inst.other"), nullptr) << "not used";
  EXPECT_FLOAT_EQ(gain->GetValue(), 0.25f);

  // The skin writes through to the model thread's objects.
  gain->SetValue(0.5f);
  level->SetValue(1.0f);
  EXPECT_FLOAT_EQ(ModelParam(PluginModel().GetModel(), "gain")->GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(ModelParam(PluginModel().GetSharedModel(), "level")->GetValue(), 1.0f);

  // A change made on the model side reaches the skin on the window thread.
  ModelParam(PluginModel().GetModel(), "gain")->SetValue(0.75f);
  Refresh();
  EXPECT_FLOAT_EQ(gain->GetValue(), 0.75f);
}

TEST_F(EditorPluginModels, APersistentChangeOfAModelFileNotifiesTheEditorsStateChangedEvent)
{
  const int before = m_stateChanges.count;
  ModelParam(PluginModel().GetModel(), "gain")->SetValue(0.6f);
  PumpMessages();
  EXPECT_GT(m_stateChanges.count, before);

  // Disconnected, the editor hears the model no more.
  m_editor->SetConnections(nullptr);
  PumpMessages();
  const int disconnected = m_stateChanges.count;
  ModelParam(PluginModel().GetModel(), "gain")->SetValue(0.1f);
  PumpMessages();
  EXPECT_EQ(m_stateChanges.count, disconnected);
}

} // namespace
