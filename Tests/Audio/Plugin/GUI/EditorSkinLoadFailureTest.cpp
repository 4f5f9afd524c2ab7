// A skin whose loading fails part way, after some of the plug-in's objects were registered for
// it, leaves none of them behind: they watch the instance's parameters and must not outlive them.
// A skin the process's end kept from being read is no failure of the skin's.

#include "EditorInstanceFixture.h"

#include "Zentu/Audio/Plugin/AudioPluginModel.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/XmlReader/SaxReader.h"

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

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

// A death test's child runs the test program afresh: the reader it closes stays closed to its end.
class CFreshProcess
{
public:
  CFreshProcess() : m_style(GTEST_FLAG_GET(death_test_style)) { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  ~CFreshProcess() { GTEST_FLAG_SET(death_test_style, m_style); }
  CFreshProcess(const CFreshProcess&) = delete;
  CFreshProcess& operator=(const CFreshProcess&) = delete;

private:
  std::string m_style;
};

class EditorAtTheProcessEnd : public EditorInstance
{
};

// The process is ending (an exit handler closed the XML reader) as the editor opens: its skin is
// refused, which says nothing of the skin. The editor opens without one, quietly: no report of
// the parse, no box saying the skin could not be loaded, no dialog asking for another.
TEST_F(EditorAtTheProcessEnd, ASkinTheProcesssEndRefusedOpensNoBoxAndAsksForNoOtherSkin)
{
  const CFreshProcess fresh;
  // The child leaves by _Exit, past the fixture's clean-up: it takes its own folder with it.
  const auto leave = [this](int code) {
    std::error_code ignored;
    std::filesystem::remove_all(Data().parent_path(), ignored);
    std::_Exit(code);
  };
  EXPECT_EXIT(
      {
        XmlReader::IReader* reader = nullptr;
        {
          const SkinEngine::CParseEnvironment environment;
          reader = environment.GetReader();
        }
        if (reader == nullptr)
          leave(1);
        reader->Close();
        // Answered, should one be shown.
        Win32StandIn::QueueFileDialogCancel();
        m_host = CreateWindowExA(0, HostClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                 nullptr);
        m_editor->Open(m_host);
        int code = 0;
        if (!SkinEngine::IsProcessEnding())
          code = 2;
        else if (!Win32StandIn::TakeMessageBoxes().empty())
          code = 3;
        else if (!Win32StandIn::TakeFileDialogs().empty())
          code = 4;
        else if (m_editor->GetSkinWindow().IsLoaded())
          code = 5;
        leave(code);
      },
      ::testing::ExitedWithCode(0), "")
      << "1: no reader, 2: not ending, 3: a box, 4: a file dialog, 5: a skin loaded";
}

} // namespace
} // namespace PluginTest
