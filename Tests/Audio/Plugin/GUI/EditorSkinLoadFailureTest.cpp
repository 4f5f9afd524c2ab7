// A skin whose loading fails part way, after some of the plug-in's objects were registered for
// it, leaves none of them behind: they watch the instance's parameters and must not outlive them.

#include "EditorInstanceFixture.h"

#include "Zentu/Audio/Plugin/AudioPluginModel.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include <new>

namespace PluginTest {
namespace {

// The plug-in's models, short of memory when the editor reaches for them: that comes after the
// skin's parameter proxies are registered, before its window is made.
class CFailingPluginModel : public IAudioPluginModel
{
public:
  explicit CFailingPluginModel(IAudioPluginModel& model) : m_model(model) {}
  const SkinEngine::ISkinModel* GetModel() const override { throw std::bad_alloc(); }
  SkinEngine::ISkinModel* GetModel() override { throw std::bad_alloc(); }
  const SkinEngine::ISkinModel* GetSharedModel() const override { throw std::bad_alloc(); }
  SkinEngine::ISkinModel* GetSharedModel() override { throw std::bad_alloc(); }
  Core::IEventProvider& GetPersistentChangeEvents() override { return m_model.GetPersistentChangeEvents(); }
  Core::IEventProvider& GetNotifyingChangeEvents() override { return m_model.GetNotifyingChangeEvents(); }

private:
  IAudioPluginModel& m_model;
};

class EditorSkinLoadFailure : public EditorInstance
{
protected:
  void SetUp() override
  {
    Write(Data() / "Skins" / "default.xml",
          "<SKIN><MODEL><EXPOSED_OBJECTS object_ids=\"dsp.input1;dsp.output_curve0\"/></MODEL></SKIN>");
    Start();
  }
};

TEST_F(EditorSkinLoadFailure, AHalfLoadedSkinIsLetGoBeforeTheFailureGoesOn)
{
  CFailingPluginModel failing(Internals().GetPluginModel());
  CGUIConnections connections;
  connections.Set(&Internals().GetConnections());
  connections.m_pluginModel = &failing;
  m_editor->SetConnections(&connections);

  m_host =
      CreateWindowExA(0, HostClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  EXPECT_THROW(m_editor->Open(m_host), std::bad_alloc);
  Win32StandIn::TakeMessageBoxes();
  EXPECT_FALSE(m_editor->GetSkinWindow().IsLoaded());
  const SkinEngine::ISkinDynamicObjectsDictionary& objects = m_editor->GetSkinWindow().GetSkinModel().GetObjects();
  for (const char* id : {"dsp.input1", "dsp.output_curve0"})
    EXPECT_EQ(objects.Get(id), nullptr) << id << " outlives the failed load";

  // The editor goes with the instance, after the parameters its proxies would have watched.
  m_instance.reset();
}

} // namespace
} // namespace PluginTest
